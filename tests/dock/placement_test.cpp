/*
 * Checks the dock's layout arithmetic, without reading the real screen, and the timing of its
 * cursor checks. The steps feed one another: the scale turns the placement's pixel width into DIP
 * for the metrics, metrics and placement give the dock rectangle, and that gives the window and
 * glass rectangles. The band tests start from conditions, turn them into a height request, pass it
 * through a fake shell and end at a narrower placement. Lengths in DIP are scaled and rounded to
 * pixels term by term, so several expected numbers depend on where the rounding falls.
 */
#include "dock/placement.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace vellora::dock {
namespace {

using std::chrono::milliseconds;

Appearance style(double icon_size = 32, double bottom_gap = 10) {
    Appearance a;
    a.iconSize = icon_size;
    a.bottomGap = bottom_gap;
    return a;
}

// The metrics take the placement's width in DIP, so 2560 px at scale 1.5 goes in as about 1707.
// Icon size 32 and ten frames give a window 874 DIP wide: a bar of 707 with 83.5 on each side.
DockMetrics metrics_for(const PixelRect& placement, double scale, std::size_t frames = 10) {
    return compute_dock_metrics(style(), frames, placement_width_dip(placement, scale), 237);
}

TEST(MonitorScale, EffectiveDpiElseSystemDpiNeverBelowOne) {
    struct Row {
        std::optional<std::uint32_t> monitor;
        std::uint32_t system;
        double scale;
    };
    // A monitor reading of 72 is below 96 and gives way to the system's 120, hence 1.25, while a
    // reading of 120 wins over a system value of 144. Without a reading, 144 / 96 gives 1.5, and a
    // system value of 0 or 72 ends at 1.
    const Row rows[] = {
        {96, 96, 1},     {144, 96, 1.5}, {120, 144, 1.25},     {std::nullopt, 144, 1.5},
        {72, 120, 1.25}, {72, 96, 1},    {std::nullopt, 0, 1}, {std::nullopt, 72, 1},
        {288, 96, 3},
    };
    for (const Row& r : rows) {
        // The trace packs both inputs into one number, with a missing monitor reading as 0: 144
        // and 96 show as 144096.
        SCOPED_TRACE(r.monitor.value_or(0) * 1000 + r.system);
        EXPECT_DOUBLE_EQ(monitor_scale(r.monitor, r.system), r.scale);
    }
    // A DPI wobble below a tenth of a percent is no change of scale.
    EXPECT_FALSE(scale_changed(1.5, 1.5009));
    // The limit is on the plain difference of the two factors: 0.0009 is ignored and 0.0011
    // counts.
    EXPECT_TRUE(scale_changed(1.5, 1.5011));
    EXPECT_FALSE(render_size_changed(1.25, {1093, 165}, 1.2505, {1093, 165}));
    // One pixel of width is enough at an unchanged scale, and a new scale is enough at an
    // unchanged pixel size.
    EXPECT_TRUE(render_size_changed(1.25, {1093, 165}, 1.25, {1094, 165}));
    EXPECT_TRUE(render_size_changed(1.25, {1093, 165}, 1.5, {1093, 165}));
}

TEST(DockRectangle, TwoMonitorSizesAndASecondaryMonitor) {
    struct Row {
        const char* name;
        PixelRect placement;
        double scale;
        std::optional<std::int32_t> live_dock_bottom;
        DockRectangle expected;
    };
    // In the first row x is (1920 - 874) / 2 = 523 and y is 1040 - 10 - 130 = 900, since the bar's
    // bottom line lies 130 DIP down in the window. The odd leftover of 407 px is halved to 203
    // before the edge is added: -1281 + 203 = -1078. Above a live dock the bar's bottom line
    // stands 68 DIP over that dock's bottom: 1030 - 68 - 130 = 832, and at scale 1.5 it is 1425 -
    // 102 - 195 = 1128.
    const Row rows[] = {
        {"1920 x 1080 above a 40 px taskbar",
         {0, 0, 1920, 1040},
         1,
         std::nullopt,
         {{523, 900}, {874, 132}, 83.5, 74}},
        {"2560 x 1440 at scale 1.5, taskbar hidden",
         {0, 0, 2560, 1440},
         1.5,
         std::nullopt,
         {{624, 1230}, {1311, 198}, 83.5, 74}},
        {"secondary monitor left of the primary",
         {-1280, 200, 0, 1224},
         1,
         std::nullopt,
         {{-1077, 1084}, {874, 132}, 83.5, 74}},
        {"odd leftover on a negative edge truncates towards zero",
         {-1281, 0, 0, 1000},
         1,
         std::nullopt,
         {{-1078, 860}, {874, 132}, 83.5, 74}},
        {"comparison dock above a shown live dock",
         {0, 0, 1920, 1040},
         1,
         1030,
         {{523, 832}, {874, 132}, 83.5, 74}},
        {"comparison dock at scale 1.5",
         {0, 0, 2560, 1440},
         1.5,
         1425,
         {{624, 1128}, {1311, 198}, 83.5, 74}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const DockMetrics m = metrics_for(r.placement, r.scale);
        ASSERT_DOUBLE_EQ(m.window_width, 874);
        EXPECT_EQ(dock_rectangle(m, r.placement, r.scale, 10, r.live_dock_bottom), r.expected);
    }
}

TEST(DockRectangle, ScaleOneAndAHalfOfTheWorkedExample) {
    const DockMetrics m = metrics_for({0, 0, 1920, 1080}, 1.5);
    const DockRectangle r = dock_rectangle(m, {0, 0, 1920, 1080}, 1.5, 0, std::nullopt);
    EXPECT_EQ(r.size, (PixelSize{1311, 198}));
    // With no gap, the window's top stands above the placement's bottom by the scaled bar line
    // alone: 130 * 1.5 = 195.
    EXPECT_EQ(1080 - r.origin.y, 195);
}

TEST(DockBand, WantedOnlyForTheApplicationsPlainBottomDock) {
    const BandConditions wanted{
        .application_run = true, .dock_enabled = true, .taskbar_guard_present = true};
    EXPECT_TRUE(dock_band_wanted(wanted));
    // Pointers to members let the loop change one condition at a time from a set that is known to
    // want the band, so a failure can be laid to that condition.
    bool BandConditions::*const switches_on[] = {&BandConditions::application_run,
                                                 &BandConditions::dock_enabled,
                                                 &BandConditions::taskbar_guard_present};
    for (auto member : switches_on) {
        BandConditions c = wanted;
        c.*member = false;
        EXPECT_FALSE(dock_band_wanted(c));
    }
    bool BandConditions::*const switches_off[] = {
        &BandConditions::auto_hide, &BandConditions::smart_hide, &BandConditions::follow_cursor};
    for (auto member : switches_off) {
        BandConditions c = wanted;
        c.*member = true;
        EXPECT_FALSE(dock_band_wanted(c));
        EXPECT_EQ(dock_band_request(c, {0, 0, 1920, 1080}, style(), std::nullopt, 1), std::nullopt);
    }
}

TEST(DockBand, ReservedHeightRoundsEachTermOnItsOwn) {
    EXPECT_EQ(dock_band_height(10, 32, 1), 70);      // 10 + 130 - 74 + 4
    EXPECT_EQ(dock_band_height(10, 32, 1.5), 103);   // 15 + 195 - 111 + 4
    // For icon size 48 the bar is 72 DIP high and its top lies at 130 - 72 = 58 DIP, which is 72.5
    // px and rounds to 73. The last 4 is in pixels and stays 4 at each scale.
    EXPECT_EQ(dock_band_height(10, 48, 1.25), 107);  // 13 + 163 - 73 + 4: halves round up
    EXPECT_EQ(dock_band_height(0, 16, 1), 54);       // the bar is at least 50 high
}

// Answers the query with a narrower strip, as when another bar holds the monitor's left side.
class SideBarShell final : public AppBarShell {
  public:
    // Keeps the strip as it was asked for, before the left edge is moved, so the test can check
    // the request apart from the answer.
    std::vector<PixelRect> queried;
    bool register_bar() override { return true; }
    PixelRect query_position(PixelRect want) override {
        queried.push_back(want);
        want.left += 60;
        return want;
    }
    PixelRect set_position(PixelRect want) override { return want; }
    void remove_bar() override {}
};

TEST(DockBand, RequestThroughTheAppBarRuleNarrowsThePlacement) {
    const PixelRect monitor{1920, 0, 4480, 1440};
    const PixelRect work{1920, 0, 4480, 1400};
    const BandConditions c{
        .application_run = true, .dock_enabled = true, .taskbar_guard_present = true};
    // The live size controls decide the bar; the gap stays the style's.
    const auto request = dock_band_request(c, monitor, style(32, 10), Controls{48, 1.2, 30}, 1.5);
    ASSERT_TRUE(request.has_value());
    // Icon size 48 from the controls puts the bar's top at 58 * 1.5 = 87 px, where the style's 32
    // would give 111. The 15 is the style's gap of 10; the controls' 30 would have given 45.
    EXPECT_EQ(*request, (AppBarRequest{monitor, 15 + 195 - 87 + 4}));

    SideBarShell shell;
    AppBarRecord record;
    record.callback_message = 0xC0DE;
    const auto accepted = update_appbar_record(record, shell, request->monitor, request->height);
    ASSERT_TRUE(accepted.has_value());
    ASSERT_EQ(shell.queried.size(), 1u);
    EXPECT_EQ(shell.queried[0], (PixelRect{1920, 1440 - 127, 4480, 1440}));

    // Left and right from the shell's strip; the bottom is the monitor's while the guard runs.
    EXPECT_EQ(placement_rectangle(work, monitor, accepted, true), (PixelRect{1980, 0, 4480, 1440}));
}

TEST(Placement, RectangleFromWorkAreaBandAndTaskbarGuard) {
    const PixelRect monitor{0, 0, 1920, 1080};
    const PixelRect work{0, 0, 1920, 1040};
    EXPECT_EQ(placement_rectangle(work, monitor, std::nullopt, false), work);
    EXPECT_EQ(placement_rectangle(work, monitor, std::nullopt, true),
              (PixelRect{0, 0, 1920, 1080}));
    // An accepted band narrows left and right but leaves the vertical extent alone: its top of
    // 1010 is not used, and the bottom stays at the work area's 1040 without the guard.
    EXPECT_EQ(placement_rectangle(work, monitor, PixelRect{100, 1010, 1800, 1080}, false),
              (PixelRect{100, 0, 1800, 1040}));
}

TEST(FollowCursor, WhichMonitorIsMeasured) {
    EXPECT_EQ(cursor_monitor_query(true, false), MonitorQuery::Cursor);
    // A context menu (or any other interaction) keeps the dock on its monitor.
    EXPECT_EQ(cursor_monitor_query(true, true), MonitorQuery::None);
    // Without cursor following the answer is the primary monitor, and an interaction does not turn
    // it into None.
    EXPECT_EQ(cursor_monitor_query(false, false), MonitorQuery::Primary);
    EXPECT_EQ(cursor_monitor_query(false, true), MonitorQuery::Primary);
    EXPECT_EQ(relayout_monitor_query(true), MonitorQuery::Cursor);
    EXPECT_EQ(relayout_monitor_query(false), MonitorQuery::Primary);
}

TEST(FollowCursor, WhatAsksForARelayout) {
    const PlacedMonitor placed{.scale = 1.25,
                               .monitor = {0, 0, 2560, 1440},
                               .placement = {0, 0, 2560, 1400},
                               .band_registered = false};
    const MonitorMetrics same{
        .work = {0, 0, 2560, 1400}, .monitor = {0, 0, 2560, 1440}, .scale = 1.2505};
    EXPECT_FALSE(monitor_needs_relayout(placed, same));

    MonitorMetrics other_scale = same;
    other_scale.scale = 1.5;
    EXPECT_TRUE(monitor_needs_relayout(placed, other_scale));

    // Only the monitor rectangle differs here; work area and scale are left as placed, so this
    // comparison has to notice the move by itself.
    MonitorMetrics other_monitor = same;
    other_monitor.monitor = {2560, 0, 4480, 1080};
    EXPECT_TRUE(monitor_needs_relayout(placed, other_monitor));

    MonitorMetrics taller_taskbar = same;
    taller_taskbar.work.bottom = 1380;
    EXPECT_TRUE(monitor_needs_relayout(placed, taller_taskbar));
    // With the band registered the work area is the dock's own doing and is not compared.
    PlacedMonitor banded = placed;
    banded.band_registered = true;
    EXPECT_FALSE(monitor_needs_relayout(banded, taller_taskbar));
}

// Ticks that keep missing a narrow window of the clock: 16 ms frames, then a stretch of slow
// 45 ms ticks and a 130 ms stall.
std::vector<milliseconds> uneven_ticks() {
    std::vector<milliseconds> steps;
    // The steps add up to 640 + 2700 + 130 + 990 = 4460 ms.
    for (int i = 0; i < 40; ++i) {
        steps.push_back(milliseconds(16));
    }
    for (int i = 0; i < 60; ++i) {
        steps.push_back(milliseconds(45));
    }
    steps.push_back(milliseconds(130));
    for (int i = 0; i < 30; ++i) {
        steps.push_back(milliseconds(33));
    }
    return steps;
}

TEST(CursorMonitorCadence, RunsOnceHalfASecondHasPassedHoweverTheTicksFall) {
    ManualClock clock;
    const Instant start = clock.now();
    CursorMonitorCadence cadence(start);
    EXPECT_FALSE(cadence.take(start));

    // The start counts as the first entry although take() refused it, so the first real interval
    // is measured like the later ones.
    std::vector<Instant> checks{start};
    milliseconds longest_tick{0};
    for (milliseconds step : uneven_ticks()) {
        clock.advance(step);
        longest_tick = std::max(longest_tick, step);
        if (cadence.take(clock.now())) {
            checks.push_back(clock.now());
        }
    }
    const Duration run = clock.now() - start;
    ASSERT_GE(checks.size(), 2u);
    // The longest wait is under 500 + 130 ms, so 4460 / 630 asks for at least 7 entries, the start
    // included.
    EXPECT_GE(checks.size(), static_cast<std::size_t>(run / milliseconds(500 + 130)));
    for (std::size_t i = 1; i < checks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(checks[i] - checks[i - 1], milliseconds(500));
        // The tick before a check came less than 500 ms after the previous check, so the wait can
        // exceed 500 ms by less than one tick. For example, the 32nd tick of 16 ms, at 512 ms, is
        // the first one past the half second.
        EXPECT_LT(checks[i] - checks[i - 1], milliseconds(500) + longest_tick);
    }
    EXPECT_LT(clock.now() - checks.back(), milliseconds(500) + longest_tick);
}

TEST(CursorMonitorCadence, ALateTickStillChecks) {
    const Instant start{};
    // 490 ms and 520 ms after the start both lie outside the first 20 ms of a half second.
    EXPECT_FALSE(cursor_monitor_check_due(start, start + milliseconds(490)));
    EXPECT_TRUE(cursor_monitor_check_due(start, start + milliseconds(520)));
    EXPECT_TRUE(cursor_monitor_check_due(start, start + milliseconds(500)));
    // Being due has no upper end: ten half seconds after the last check it still holds, so a stall
    // delays a check but does not lose it.
    EXPECT_TRUE(cursor_monitor_check_due(start, start + milliseconds(5000)));
}

TEST(DockWindows, RaiseOnlyWhenTheZOrderMayNotBeKept) {
    struct Row {
        bool keep, application_run, guard, visible;
        WindowRaise raise;
    };
    // Moving without a raise needs a visible window and, besides that, either keep or an
    // application run without the guard. The last row has keep set but is hidden, so it is raised.
    const Row rows[] = {
        {true, false, false, true, WindowRaise::MoveOnly},
        {true, true, true, true, WindowRaise::MoveOnly},
        {false, true, false, true, WindowRaise::MoveOnly},
        {false, true, true, true, WindowRaise::RaiseTopmost},
        {false, false, false, true, WindowRaise::RaiseTopmost},
        {true, true, false, false, WindowRaise::RaiseTopmost},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.keep << r.application_run << r.guard << r.visible);
        EXPECT_EQ(dock_window_raise(r.keep, r.application_run, r.guard, r.visible), r.raise);
    }
}

TEST(DockWindows, RectanglesWithSlideInAndHideOffsets) {
    const PixelRect placement{0, 0, 2560, 1440};
    const DockMetrics m = metrics_for(placement, 1.5);
    const DockRectangle rect = dock_rectangle(m, placement, 1.5, 10, std::nullopt);
    // Both offsets are pixels and are not scaled again: 12 is added as it is and 7.5 rounds to 8.
    // Together they lower the window from 1230 to 1250 and leave its size alone.
    const auto rects = dock_window_rects(rect, m, 1.5, 12, 7.5, true, false);
    ASSERT_TRUE(rects.has_value());
    EXPECT_EQ(rects->dock, (PixelRect{624, 1230 + 12 + 8, 624 + 1311, 1250 + 198}));
    // The glass lies under the bar: content offset 83.5 DIP, bar top 74 DIP, 707 x 56 DIP.
    EXPECT_EQ(rects->glass, (PixelRect{624 + 125, 1250 + 111, 624 + 125 + 1061, 1250 + 111 + 84}));

    // Rectangles come back for the flags true and false in that order; the two other pairs tried
    // here give none.
    EXPECT_EQ(dock_window_rects(rect, m, 1.5, 0, 0, false, false), std::nullopt);
    EXPECT_EQ(dock_window_rects(rect, m, 1.5, 0, 0, true, true), std::nullopt);
}

}  // namespace
}  // namespace vellora::dock
