// The dock standing aside on a running vellora.exe: a full-screen program in front hides it and
// it comes back when that program goes; with auto-hide it slides below the work area while the
// pointer is away and returns when the pointer touches the bottom edge; with smart hide it does
// so only while the window in front lies over the bar.
#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dock_process_win.hpp"
#include "testing/child_process_win.hpp"
#include "testing/eventually.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::testing {
namespace {

using namespace std::chrono_literals;

constexpr wchar_t kHiddenProperty[] = L"Vellora.HiddenForForegroundApp";
// Icon 32 gives a 56 DIP bar; the window is 132 DIPs tall with the bar line 130 DIPs down.
constexpr char kDockSettings[] = R"({"iconSize":32,"hoverScale":1.0,"bottomGap":10})";

MONITORINFO primary_monitor() {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    return info;
}

LONG window_top(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect.top;
}

std::vector<std::wstring> preview_arguments(TempDir& dir) {
    return {L"--appearance-preview", L"--data-dir", (dir / "data").wstring(), L"--report",
            (dir / "report.json").wstring()};
}

TEST(DockHiding, AFullScreenProgramInFrontHidesTheDockUntilItCloses) {
    TempDir dir;
    dir.write("data/dock-settings.json", kDockSettings);
    DockProcess dock(preview_arguments(dir));
    ASSERT_TRUE(dock.started());
    const HWND window = dock.wait_for_window();
    ASSERT_NE(window, nullptr);
    std::this_thread::sleep_for(500ms);
    const LONG placed_top = window_top(window);
    EXPECT_EQ(GetPropW(window, kHiddenProperty), nullptr);

    {
        ChildProcess video(test_bin_folder() / "app_window_fixture.exe",
                           L"--title \"Full Screen Fixture\" --fullscreen yes --limit-ms 20000",
                           L"Vellora.FullScreen");
        ASSERT_TRUE(video.started());
        ASSERT_TRUE(eventually([&] { return !IsWindowVisible(window); }, 50ms, 5s))
            << "a full-screen program in front hides the dock";
        EXPECT_EQ(GetPropW(window, kHiddenProperty), reinterpret_cast<HANDLE>(1));
        // While it stays in front the dock stays hidden.
        std::this_thread::sleep_for(400ms);
        EXPECT_FALSE(IsWindowVisible(window));
    }

    ASSERT_TRUE(eventually([&] { return IsWindowVisible(window) != FALSE; }, 50ms, 5s))
        << "the dock comes back when the full-screen program is gone";
    EXPECT_EQ(window_top(window), placed_top) << "at its place at once, without easing";
    EXPECT_EQ(GetPropW(window, kHiddenProperty), nullptr);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(dock.wait(30s).has_value());
}

// At scale 1 the shown window's bar line stands the 10 DIP gap above the work area's bottom;
// hidden, the window is lower by the bar, the gap and 6 DIPs: 56 + 10 + 6.
LONG shown_top(const MONITORINFO& monitor) {
    return monitor.rcWork.bottom - 10 - 130;
}
LONG hidden_top(const MONITORINFO& monitor) {
    return shown_top(monitor) + 72;
}

void move_away(const MONITORINFO& monitor) {
    move_to(POINT{monitor.rcMonitor.left + 20, monitor.rcMonitor.top + 20});
}

TEST(DockHiding, AutoHideSlidesTheBarBelowTheWorkAreaUntilThePointerTouchesTheEdge) {
    TempDir dir;
    dir.write("data/dock-settings.json", kDockSettings);
    dir.write("data/preferences.json", R"({"AutoHideDock":true})");
    const MONITORINFO monitor = primary_monitor();
    const LONG shown = shown_top(monitor);
    const LONG hidden = hidden_top(monitor);
    move_away(monitor);

    DockProcess dock(preview_arguments(dir));
    ASSERT_TRUE(dock.started());
    const HWND window = dock.wait_for_window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(eventually([&] { return window_top(window) == hidden; }, 50ms, 5s))
        << "the pointer is away: the bar slides down; top " << window_top(window);
    EXPECT_TRUE(IsWindowVisible(window)) << "auto-hide moves the dock, it does not hide it";

    const LONG middle = (monitor.rcMonitor.left + monitor.rcMonitor.right) / 2;
    move_to(POINT{middle, monitor.rcMonitor.bottom - 1});
    ASSERT_TRUE(eventually([&] { return window_top(window) == shown; }, 50ms, 5s))
        << "the pointer at the bottom edge reveals the bar; top " << window_top(window);

    move_away(monitor);
    EXPECT_TRUE(eventually([&] { return window_top(window) == hidden; }, 50ms, 5s))
        << "the pointer left: the bar slides down again; top " << window_top(window);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(dock.wait(30s).has_value());
}

TEST(DockHiding, SmartHideGivesWayOnlyToAWindowOverTheBar) {
    TempDir dir;
    dir.write("data/dock-settings.json", kDockSettings);
    dir.write("data/preferences.json", R"({"SmartHideDock":true})");
    const MONITORINFO monitor = primary_monitor();
    move_away(monitor);

    DockProcess dock(preview_arguments(dir));
    ASSERT_TRUE(dock.started());
    const HWND window = dock.wait_for_window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(eventually([&] { return window_top(window) == shown_top(monitor); }, 50ms, 5s))
        << "nothing lies over the bar: the dock stays; top " << window_top(window);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(window_top(window), shown_top(monitor));

    {
        ChildProcess app(test_bin_folder() / "app_window_fixture.exe",
                         L"--title \"Bottom Band Fixture\" --bottom-band yes --limit-ms 20000",
                         L"Vellora.BottomBand");
        ASSERT_TRUE(app.started());
        ASSERT_TRUE(eventually([&] { return window_top(window) == hidden_top(monitor); }, 50ms, 5s))
            << "a window in front over the bar: the dock slides down; top " << window_top(window);
        EXPECT_TRUE(IsWindowVisible(window));
    }

    EXPECT_TRUE(eventually([&] { return window_top(window) == shown_top(monitor); }, 50ms, 5s))
        << "the window went: the dock comes back; top " << window_top(window);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(dock.wait(30s).has_value());
}

}  // namespace
}  // namespace vellora::testing
