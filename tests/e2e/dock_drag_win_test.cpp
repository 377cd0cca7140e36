// Dragging a pinned app along a running dock with the real mouse, and reading the pins file
// back after the run.
#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/json.hpp"
#include "dock_process_win.hpp"
#include "process_win.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::testing {
namespace {

using namespace std::chrono_literals;

constexpr wchar_t kGhostTitle[] = L"Vellora Drag Icon";

// An untimed run on a data folder edits the stored pins: the first of three pins dragged past
// the third lands last, and the file says so once the run has ended. The pins file is written
// by the dock's pin edits (reorder_pin).
TEST(DockDrag, APinDraggedPastTheLastPinMovesToTheEndOfThePinsFile) {
    TempDir dir;
    const std::string first = fixture_path(L"app_window_fixture.exe");
    const std::string second = fixture_path(L"close_app_fixture.exe");
    const std::string third = fixture_path(L"instance_probe.exe");
    dir.write("data/pins.json", pins_file({first, second, third}));
    // No magnification, so the frames stand where the rest layout puts them.
    dir.write("data/dock-settings.json", R"({"iconSize":32,"hoverScale":1.0,"bottomGap":10})");

    DockProcess dock({L"--appearance-preview", L"--data-dir", (dir / "data").wstring(), L"--report",
                      (dir / "report.json").wstring()});
    ASSERT_TRUE(dock.started());
    const HWND window = dock.wait_for_window();
    ASSERT_NE(window, nullptr);
    std::this_thread::sleep_for(500ms);
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(window, &rect));
    ASSERT_EQ(rect.bottom - rect.top, 132) << "the layout below is worked out at scale 1";

    // Six frames (Start, settings, three pins, recycle bin) of 32 DIP, 14 apart, 12 from the
    // items' edge: the items are 286 DIP and the system area 237 beside them, centred in the
    // window; the bar is 56 high, its top 74 below the window's, the icons 11 below that.
    const LONG content_x = rect.left + ((rect.right - rect.left) - (286 + 237)) / 2;
    const auto slot_centre = [&](int slot) {
        return POINT{content_x + 12 + 46 * slot + 16, rect.top + 74 + 11 + 16};
    };

    move_to(slot_centre(2));
    send_mouse(MOUSEEVENTF_LEFTDOWN);
    std::this_thread::sleep_for(150ms);
    const POINT from = slot_centre(2);
    // Well past the last pin's centre but still over it: the drop goes after it even when the
    // bar's layout settles a few pixels away from the one worked out above.
    const POINT to{slot_centre(4).x + 14, slot_centre(4).y};
    for (int step = 1; step <= 8; ++step) {
        move_to(POINT{from.x + (to.x - from.x) * step / 8, from.y});
    }
    // The dragged icon follows the cursor in a window of its own, gone once the drag ends. It
    // is drawn when the drag starts, which takes a moment under Wine's software renderer.
    HWND ghost = nullptr;
    RECT ghost_rect{};
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < end) {
        ghost = FindWindowW(kDockClass, kGhostTitle);
        if (ghost != nullptr && IsWindowVisible(ghost) && GetWindowRect(ghost, &ghost_rect) &&
            ghost_rect.left == to.x - 18) {
            break;
        }
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_NE(ghost, nullptr);
    EXPECT_TRUE(IsWindowVisible(ghost));
    EXPECT_EQ(ghost_rect.right - ghost_rect.left, 36) << "the icon size plus 4";
    EXPECT_EQ(ghost_rect.left, to.x - 18);
    EXPECT_EQ(ghost_rect.top, to.y - 27);
    send_mouse(MOUSEEVENTF_LEFTUP);
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(IsWindow(ghost));

    PostMessageW(window, WM_CLOSE, 0, 0);
    const auto status = dock.wait();
    ASSERT_TRUE(status.has_value()) << "WM_CLOSE ends the untimed run";
    EXPECT_EQ(*status, 0u);
    EXPECT_EQ(pin_ids(dir), (std::vector<std::string>{second, third, first}));
}

// A press that moves less than the drag distance is a click, and a click changes no pin.
TEST(DockDrag, AShortMoveIsAClickThatLeavesThePinsAlone) {
    TempDir dir;
    // The click starts the first program: one that ends at once without a window, so no window
    // outlives the test.
    const std::string clicked = fixture_path(L"desktop_probe.exe");
    const std::string second = fixture_path(L"close_app_fixture.exe");
    dir.write("data/pins.json", pins_file({clicked, second}));
    dir.write("data/dock-settings.json", R"({"iconSize":32,"hoverScale":1.0,"bottomGap":10})");

    DockProcess dock({L"--appearance-preview", L"--data-dir", (dir / "data").wstring(), L"--report",
                      (dir / "report.json").wstring()});
    ASSERT_TRUE(dock.started());
    const HWND window = dock.wait_for_window();
    ASSERT_NE(window, nullptr);
    std::this_thread::sleep_for(500ms);
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(window, &rect));
    ASSERT_EQ(rect.bottom - rect.top, 132);
    // Five frames: items 240 DIP wide.
    const LONG content_x = rect.left + ((rect.right - rect.left) - (240 + 237)) / 2;
    const POINT first{content_x + 12 + 46 * 2 + 16, rect.top + 74 + 11 + 16};

    move_to(first);
    send_mouse(MOUSEEVENTF_LEFTDOWN);
    std::this_thread::sleep_for(100ms);
    move_to(POINT{first.x + GetSystemMetrics(SM_CXDRAG) - 1, first.y});
    send_mouse(MOUSEEVENTF_LEFTUP);
    std::this_thread::sleep_for(300ms);

    PostMessageW(window, WM_CLOSE, 0, 0);
    const auto status = dock.wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0u);
    EXPECT_EQ(pin_ids(dir), (std::vector<std::string>{clicked, second}));
}

}  // namespace
}  // namespace vellora::testing
