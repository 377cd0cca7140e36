/*
 * Opens real panel windows and checks their size, position, scrolling, clicks and closing. A test
 * builds options with options_with, creates a panel through open, then lets run_for pump messages
 * and tick it, because the animations and the background read need those ticks to make progress.
 * Outcomes are read back from outside: the window rectangle and title, the mouse capture, and the
 * snapshot that the panel hands over. Tests that depend on a missing notification listener skip
 * themselves where the system has one.
 */
#include "status_panels/status_panel_win.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/com_win.hpp"
#include "windowing/gui_object_count_win.hpp"
#include "windowing/test_window_class_win.hpp"

namespace vellora::status_panels {
namespace {

using namespace std::chrono_literals;
using windowing::testing::dock_class_instance;
using windowing::testing::pump_messages;
using windowing::testing::window_title;

// The anchor (700, 590) lies inside this area with room to spare: a 328 px wide panel reaches left
// to 372, and one 452 px high reaches up to 138.
constexpr PixelRect kWork{0, 0, 800, 600};

// Builds n entries with distinct ids from 100 upwards. The creation times fall by one per entry,
// so entry 0 is the newest and the list is already ordered newest first.
NotificationSnapshot cards(std::size_t n) {
    std::vector<NotificationEntry> entries(n);
    for (std::size_t i = 0; i < n; ++i) {
        entries[i].id = static_cast<std::uint32_t>(100 + i);
        entries[i].created = 133000000000000000LL - static_cast<std::int64_t>(i);
        entries[i].app_name = "App";
        entries[i].title = "Title " + std::to_string(i);
        entries[i].body = "Body text";
    }
    return {1U, std::make_shared<const std::vector<NotificationEntry>>(std::move(entries)), true,
            true};
}

StatusPanelOptions options_with(NotificationSnapshot snapshot, PixelRect work = kWork) {
    StatusPanelOptions o;
    o.instance = dock_class_instance();
    o.anchor = {700, 590};
    o.work_area = work;
    // At scale 1 a DIP equals a pixel, so the tests can compare window rectangles with DIP sizes
    // directly.
    o.scale = 1;
    o.light = false;
    o.snapshot = std::move(snapshot);
    return o;
}

// A failed creation is recorded as a test failure and comes back as null, so callers check for
// null before they dereference the panel.
std::unique_ptr<StatusPanel> open(PanelKind kind, const StatusPanelOptions& o) {
    auto made = create_status_panel(kind, o, system_clock().now());
    EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error().text());
    return made.ok() ? std::move(*made) : nullptr;
}

RECT window_rect(const StatusPanel& panel) {
    RECT r{};
    GetWindowRect(status_panel_window(panel), &r);
    return r;
}

// Ticks for a while: the animation runs out and the workers answer.
void run_for(StatusPanel& panel, std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    // The loop is timed by the steady clock, so a change of the system time cannot stretch or cut
    // the span, while the panel itself is ticked with system time.
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(10ms);
        pump_messages();
        auto ticked = tick_status_panel(panel, system_clock().now());
        // A fatal assertion leaves this helper but not the calling test, which goes on with its
        // next line.
        ASSERT_TRUE(ticked.ok()) << ticked.error().text();
    }
}

// Turns an offset inside the panel into a screen point. The rectangle is read anew on every call,
// so the point stays right after the panel has changed size.
PixelPoint at(const StatusPanel& panel, std::int32_t x, std::int32_t y) {
    const RECT r = window_rect(panel);
    return {r.left + x, r.top + y};
}

class StatusPanelWindow : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running.
    void SetUp() override { ASSERT_NE(dock_class_instance(), nullptr); }
    // As a fixture member this outlives the panels, which are locals of the test bodies, so COM is
    // still initialised when they are destroyed.
    CoInitScope com_{COINIT_APARTMENTTHREADED};
};

// Before any read the panel says so; the read it starts finds no listener here (Wine) and the
// panel tells that it cannot read, at the same height, and hands the read to the dock.
TEST_F(StatusPanelWindow, NotificationsPanelReadsWithoutAListener) {
    auto panel = open(PanelKind::Notifications, options_with({}));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(window_title(status_panel_window(*panel)), L"Vellora Vesk Notifications");
    run_for(*panel, 600ms);
    RECT r = window_rect(*panel);
    EXPECT_EQ(r.right - r.left, 328);
    EXPECT_EQ(r.bottom - r.top, 96);
    EXPECT_EQ(r.right, 700) << "the anchor is the bottom-right corner";
    EXPECT_EQ(r.bottom, 590);
    const auto read = take_status_panel_snapshot(*panel);
    ASSERT_TRUE(read.has_value());
    // With a listener present the read could return real notifications, so the expectations below
    // would not hold.
    if (read->access) {
        GTEST_SKIP() << "this system has a notification listener";
    }
    EXPECT_TRUE(read->read);
    EXPECT_TRUE(read->list().empty());
    EXPECT_FALSE(take_status_panel_snapshot(*panel)) << "taken once";
    EXPECT_TRUE(status_panel_contains(*panel, at(*panel, 0, 0)));
    // The right edge is exclusive: a 328 px wide panel covers offsets 0 to 327.
    EXPECT_FALSE(status_panel_contains(*panel, at(*panel, 328, 10)));
}

// Cards from the dock's last read show at once; the next read (no listener) empties the list and
// the panel shrinks back.
TEST_F(StatusPanelWindow, SharedCardsShowUntilTheNextRead) {
    auto panel = open(PanelKind::Notifications, options_with(cards(12)));
    ASSERT_NE(panel, nullptr);
    const RECT r = window_rect(*panel);
    // 390 for the list and 62 for the rest of the panel give 452, although twelve cards would need
    // more.
    EXPECT_EQ(r.bottom - r.top, 390 + 62) << "the list is capped at 390 DIP";
    // The wheel moves a list longer than its viewport; the thumb drag takes the capture.
    ASSERT_TRUE(scroll_status_panel(*panel, -1).ok());
    // Offset 318 is 10 px in from the right edge, where this press lands on the scroll thumb.
    ASSERT_TRUE(status_panel_button_down(*panel, at(*panel, 318, 60)).ok());
    EXPECT_TRUE(status_panel_dragging(*panel));
    EXPECT_EQ(GetCapture(), status_panel_window(*panel));
    // The release arrives as a click at the same point. It must end the drag and give back the
    // capture, or later mouse input would keep going to this window.
    ASSERT_TRUE(on_status_panel_click(*panel, at(*panel, 318, 60)).ok());
    EXPECT_FALSE(status_panel_dragging(*panel));
    EXPECT_NE(GetCapture(), status_panel_window(*panel));
    run_for(*panel, 600ms);
    const auto read = take_status_panel_snapshot(*panel);
    ASSERT_TRUE(read.has_value());
    if (read->access) {
        GTEST_SKIP() << "this system has a notification listener";
    }
    EXPECT_EQ(window_rect(*panel).bottom - window_rect(*panel).top, 96);
}

TEST_F(StatusPanelWindow, CalendarSwitchesToNotificationsAndNarrowScreensShrinkIt) {
    auto panel = open(PanelKind::Calendar, options_with({}));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(window_title(status_panel_window(*panel)), L"Vellora Vesk Calendar");
    RECT r = window_rect(*panel);
    EXPECT_EQ(r.bottom - r.top, 371);
    auto month = on_status_panel_click(*panel, at(*panel, 298, 83));  // the next month
    ASSERT_TRUE(month.ok());
    // The click result is false while the calendar handles the click itself, and true when the
    // click asks for the other panel.
    EXPECT_FALSE(*month);
    auto switched = on_status_panel_click(*panel, at(*panel, 290, 340));  // "通知"
    ASSERT_TRUE(switched.ok());
    EXPECT_TRUE(*switched);

    // 200 px cannot hold 328 + 16 DIP: the panel shrinks and keeps 8 DIP x scale on each side.
    auto narrow = open(PanelKind::Calendar, options_with({}, PixelRect{0, 0, 200, 600}));
    ASSERT_NE(narrow, nullptr);
    r = window_rect(*narrow);
    // 184 / 328 is about 0.561, which makes the expected width 184 px. Rounding below keeps a
    // product just under 184 from being cut to 183.
    const double scale = (200.0 - 16.0) / 328.0;
    EXPECT_EQ(r.right - r.left, static_cast<LONG>(std::lround(328 * scale)));
    EXPECT_GE(r.left, 0);
}

class StatusPanelLeak : public windowing::testing::GuiLeakTestBase {};

TEST_F(StatusPanelLeak, OpenAndCloseLeaveNothingBehind) {
    // Each pass closes its panel completely and then destroys it, so whatever the check still
    // counts afterwards was left behind by the panel.
    expect_no_leak([] {
        for (const PanelKind kind : {PanelKind::Calendar, PanelKind::Notifications}) {
            auto panel = open(kind, options_with(cards(3)));
            ASSERT_NE(panel, nullptr);
            run_for(*panel, 300ms);
            begin_status_panel_close(*panel, system_clock().now());
            // Closing is animated as well, so the panel needs further ticks after the request
            // before it reports itself closed.
            run_for(*panel, 400ms);
            EXPECT_TRUE(status_panel_closed(*panel));
        }
    });
}

}  // namespace
}  // namespace vellora::status_panels
