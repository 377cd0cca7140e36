#include "tray_overflow/tray_overflow_win.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/com_win.hpp"
#include "windowing/gui_object_count_win.hpp"
#include "windowing/test_window_class_win.hpp"

namespace vellora::tray_overflow {
namespace {

using namespace std::chrono_literals;
using windowing::testing::dock_class_instance;
using windowing::testing::ex_style;
using windowing::testing::pump_messages;
using windowing::testing::window_title;

constexpr PixelRect kWork{0, 0, 800, 600};

TrayResidentItem resident(std::size_t i) {
    TrayResidentItem r;
    r.item.Id = "app." + std::to_string(i);
    r.item.Name = "App " + std::to_string(i);
    r.item.LaunchItem = "C:\\windows\\notepad.exe";
    r.item.ImagePath = "C:\\windows\\notepad.exe";
    r.item.InTray = true;
    return r;
}

TrayOverflowOptions options_with(std::size_t n, PixelPoint anchor = {700, 590}) {
    TrayOverflowOptions o;
    o.instance = dock_class_instance();
    o.anchor = anchor;
    o.work_area = kWork;
    o.scale = 1;
    o.light = true;
    for (std::size_t i = 0; i < n; ++i) {
        o.resident.push_back(resident(i));
    }
    return o;
}

std::unique_ptr<TrayOverflowPopup> open(const TrayOverflowOptions& o) {
    auto made = create_tray_overflow_popup(o, system_clock().now());
    EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error().text());
    return made.ok() ? std::move(*made) : nullptr;
}

// Ticks until the open or close animation has run out.
void settle(TrayOverflowPopup& popup) {
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(10ms);
        pump_messages();
        auto ticked = tick_tray_overflow(popup, system_clock().now());
        ASSERT_TRUE(ticked.ok()) << ticked.error().text();
        if (!*ticked) {
            return;
        }
    }
    FAIL() << "the popup kept animating";
}

RECT window_rect(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
}

// The screen point at a DIP point of the popup (scale 1).
PixelPoint at(HWND w, std::int32_t x, std::int32_t y) {
    const RECT r = window_rect(w);
    return PixelPoint{r.left + x, r.top + y};
}

class TrayOverflowWindow : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_NE(dock_class_instance(), nullptr); }
    CoInitScope com_{COINIT_APARTMENTTHREADED};
};

TEST_F(TrayOverflowWindow, OpensAsAListInsideTheWorkArea) {
    // Under Wine the tray cannot be read: only the resident items show.
    auto popup = open(options_with(3, PixelPoint{700, 590}));
    ASSERT_NE(popup, nullptr);
    settle(*popup);
    const HWND w = tray_overflow_window(*popup);
    EXPECT_EQ(window_title(w), L"Vellora Vesk Tray Overflow");
    EXPECT_TRUE(IsWindowVisible(w));
    const RECT r = window_rect(w);
    // 216 x 134 DIP; the right edge is held inside the work area, the bottom sits at the anchor.
    EXPECT_EQ(r.right - r.left, 216);
    EXPECT_EQ(r.bottom - r.top, 134);
    EXPECT_EQ(r.left, 800 - 216);
    EXPECT_EQ(r.bottom, 590);
    EXPECT_TRUE(tray_overflow_contains(*popup, at(w, 0, 0)));
    EXPECT_FALSE(tray_overflow_contains(*popup, at(w, 216, 10)));

    const auto [anchor, rect] = tray_overflow_menu_anchor(*popup, at(w, 30, 60));
    EXPECT_EQ(anchor, (PixelPoint{r.left, r.top + 48}));
    EXPECT_EQ(rect, (PixelRect{r.left, r.top, r.right, r.bottom}));
    EXPECT_TRUE(update_tray_overflow_badges(*popup, {"app.1"}).ok());
}

TEST_F(TrayOverflowWindow, ButtonsGiveClicksAndDrops) {
    auto popup = open(options_with(3));
    ASSERT_NE(popup, nullptr);
    settle(*popup);
    const HWND w = tray_overflow_window(*popup);
    const PixelPoint row0 = at(w, 100, 26);
    const PixelPoint row1 = at(w, 100, 67);

    ASSERT_TRUE(tray_overflow_button_down(*popup, row1, true).ok());
    EXPECT_TRUE(tray_overflow_pressing(*popup));
    EXPECT_EQ(GetCapture(), w) << "an armed press holds the mouse";
    EXPECT_EQ(tray_overflow_button_up(*popup, row1, false),
              (TrayOverflowClick{TrayAppClick{"app.1", false}}));
    EXPECT_FALSE(tray_overflow_pressing(*popup));
    EXPECT_NE(GetCapture(), w);

    ASSERT_TRUE(tray_overflow_button_down(*popup, row0, false).ok());
    EXPECT_FALSE(tray_overflow_pressing(*popup)) << "a right press arms nothing";
    EXPECT_EQ(tray_overflow_button_up(*popup, row0, true),
              (TrayOverflowClick{TrayAppClick{"app.0", true}}));

    // A drag out of the popup: the ghost follows, the release drops the item.
    ASSERT_TRUE(tray_overflow_button_down(*popup, row0, true).ok());
    const PixelPoint away{row0.x - 200, row0.y - 150};
    auto moved = tray_overflow_mouse_move(*popup, away);
    ASSERT_TRUE(moved.ok()) << moved.error().text();
    EXPECT_TRUE(*moved);
    const HWND ghost = FindWindowW(nullptr, L"Vellora Drag Icon");
    EXPECT_NE(ghost, nullptr);
    moved = tray_overflow_mouse_move(*popup, PixelPoint{away.x + 10, away.y});
    ASSERT_TRUE(moved.ok());
    EXPECT_TRUE(*moved);
    const TrayOverflowClick dropped =
        tray_overflow_button_up(*popup, PixelPoint{away.x + 10, away.y}, false);
    const auto* drop = std::get_if<TrayAppDrop>(&dropped);
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->app.Id, "app.0");
    EXPECT_TRUE(drop->app.InTray);
    EXPECT_EQ(drop->point, (PixelPoint{away.x + 10, away.y}));
    EXPECT_FALSE(IsWindow(ghost)) << "the ghost goes with the release";
    EXPECT_NE(GetCapture(), w);
}

TEST_F(TrayOverflowWindow, PagesWithTheWheelAndCloses) {
    auto popup = open(options_with(21));
    ASSERT_NE(popup, nullptr);
    settle(*popup);
    const HWND w = tray_overflow_window(*popup);
    const RECT r = window_rect(w);
    EXPECT_EQ(r.right - r.left, 214);
    EXPECT_EQ(r.bottom - r.top, 286);

    const PixelPoint first_cell = at(w, 32, 54);
    const PixelPoint second_cell = at(w, 82, 54);
    ASSERT_TRUE(page_tray_overflow(*popup, -120).ok());
    ASSERT_TRUE(page_tray_overflow(*popup, -120).ok());  // already on the last page
    ASSERT_TRUE(tray_overflow_button_down(*popup, second_cell, true).ok());
    EXPECT_EQ(tray_overflow_button_up(*popup, second_cell, false), TrayOverflowClick{})
        << "page 2 holds one icon";
    ASSERT_TRUE(tray_overflow_button_down(*popup, first_cell, true).ok());
    EXPECT_EQ(tray_overflow_button_up(*popup, first_cell, false),
              (TrayOverflowClick{TrayAppClick{"app.20", false}}));

    ASSERT_TRUE(tray_overflow_button_down(*popup, first_cell, true).ok());
    begin_tray_overflow_close(*popup, system_clock().now());
    EXPECT_FALSE(tray_overflow_pressing(*popup)) << "closing ends the press";
    EXPECT_NE(GetCapture(), w);
    EXPECT_NE(ex_style(w) & WS_EX_TRANSPARENT, 0) << "clicks pass while it fades";
    settle(*popup);
    EXPECT_TRUE(tray_overflow_closed(*popup));
    EXPECT_FALSE(IsWindowVisible(w));
}

TEST_F(TrayOverflowWindow, EmptyPopupOpensWithItsMessage) {
    auto popup = open(options_with(0));
    ASSERT_NE(popup, nullptr);
    settle(*popup);
    const RECT r = window_rect(tray_overflow_window(*popup));
    EXPECT_EQ(r.right - r.left, 168);
    EXPECT_EQ(r.bottom - r.top, 46);
    EXPECT_EQ(tray_overflow_button_up(*popup, PixelPoint{r.left + 5, r.top + 5}, true),
              TrayOverflowClick{});
}

class TrayOverflowLeak : public windowing::testing::GuiLeakTestBase {};

TEST_F(TrayOverflowLeak, OpenDragAndCloseLeaveNothingBehind) {
    expect_no_leak([] {
        auto popup = open(options_with(6));
        ASSERT_NE(popup, nullptr);
        const HWND w = tray_overflow_window(*popup);
        const PixelPoint cell = at(w, 32, 54);
        ASSERT_TRUE(tray_overflow_button_down(*popup, cell, true).ok());
        ASSERT_TRUE(tray_overflow_mouse_move(*popup, PixelPoint{cell.x + 60, cell.y}).ok());
        tray_overflow_button_up(*popup, PixelPoint{cell.x + 60, cell.y}, false);
        begin_tray_overflow_close(*popup, system_clock().now());
        settle(*popup);
        popup.reset();
        pump_messages();
    });
}

}  // namespace
}  // namespace vellora::tray_overflow
