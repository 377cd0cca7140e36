// The system area of a running vellora.exe under real input: a click on the show-desktop strip
// at the right-hand end of the bar sends Win+D, which a low-level keyboard hook of this process
// sees go by.
#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dock_process_win.hpp"
#include "testing/keyboard_watch_win.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::testing {
namespace {

using namespace std::chrono_literals;

// An unmagnified dock (hover scale 1) of one pin without the bell: frames of 32 DIP, 14 apart,
// 12 from the items' edge, the items and the 237 DIP system area centred in the window. The
// system area begins 4 DIP before the items' right edge; the show-desktop strip lies 219..235
// DIP into it, on the bar's centre line 101 DIP below the window's top.
class DockSystemArea : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_.write("data/pins.json", pins_file({fixture_path(L"app_window_fixture.exe")}));
        dir_.write("data/dock-settings.json", R"({"iconSize":32,"hoverScale":1.0,"bottomGap":10})");
        dir_.write("data/preferences.json", R"({"ShowNotificationBell":false})");
        dock_ = std::make_unique<DockProcess>(std::vector<std::wstring>{
            L"--appearance-preview", L"--data-dir", (dir_ / "data").wstring()});
        ASSERT_TRUE(dock_->started());
        window_ = dock_->wait_for_window();
        ASSERT_NE(window_, nullptr);
        std::this_thread::sleep_for(700ms);
        ASSERT_TRUE(GetWindowRect(window_, &rect_));
        ASSERT_EQ(rect_.bottom - rect_.top, 132) << "scale 1";
    }

    // The screen point `dx` DIP into the system area, on the bar's centre line.
    POINT area_point(LONG dx) const {
        const LONG frames = 4;  // Start, the settings item, the pin, the recycle bin
        const LONG items = 24 + 46 * frames - 14;
        const LONG content_x = rect_.left + ((rect_.right - rect_.left) - (items + 237)) / 2;
        return POINT{content_x + items - 4 + dx, rect_.top + 101};
    }

    TempDir dir_;
    std::unique_ptr<DockProcess> dock_;
    HWND window_ = nullptr;
    RECT rect_{};
};

TEST_F(DockSystemArea, AClickOnTheShowDesktopStripSendsWinD) {
    const POINT strip = area_point(227);
    const HWND window = window_;
    DockProcess& dock = *dock_;

    KeyboardWatch watch;
    ASSERT_TRUE(watch.hooked());
    move_to(strip);
    send_mouse(MOUSEEVENTF_LEFTDOWN);
    std::this_thread::sleep_for(80ms);
    send_mouse(MOUSEEVENTF_LEFTUP);
    const std::vector<std::pair<DWORD, bool>> expected{
        {VK_LWIN, false}, {'D', false}, {'D', true}, {VK_LWIN, true}};
    EXPECT_EQ(watch.keys(expected.size()), expected);

    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(dock.wait(30s).has_value());
}

// The quick-controls button lies 73..128 DIP into the system area. A wheel turn and a middle
// press there drive the master volume; on a machine without a sound output both fail, and the
// dock carries on without an error and closes cleanly.
TEST_F(DockSystemArea, VolumeGesturesOnTheQuickControlsButtonSurviveAMissingOutput) {
    const POINT button = area_point(100);
    const HWND window = window_;
    const RECT rect = rect_;
    DockProcess& dock = *dock_;

    // The wheel carries screen coordinates, the middle press client ones.
    for (const short delta : {120, -360}) {
        PostMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(button.x, button.y));
    }
    PostMessageW(window, WM_MBUTTONDOWN, MK_MBUTTON,
                 MAKELPARAM(button.x - rect.left, button.y - rect.top));
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(IsWindow(window)) << "the dock is still running";

    PostMessageW(window, WM_CLOSE, 0, 0);
    const auto status = dock.wait(30s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0u);
}

}  // namespace
}  // namespace vellora::testing
