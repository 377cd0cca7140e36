// The desktop clock of a running vellora.exe: with the clock turned on in the preferences it
// appears inside the desktop's shell window, and it is gone once the run ends.
#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>

#include "dock_process_win.hpp"
#include "testing/child_process_win.hpp"
#include "testing/eventually.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::testing {
namespace {

using namespace std::chrono_literals;

HWND clock_window(HWND shell) {
    return FindWindowExW(shell, nullptr, kDockClass, L"Vellora Desktop Clock");
}

TEST(DesktopClock, ShownOnTheDesktopWhileTheDockRuns) {
    if (GetShellWindow() != nullptr) {
        GTEST_SKIP() << "a desktop shell already runs";
    }
    ChildProcess desktop(test_bin_folder() / "fake_desktop.exe", L"--limit-ms 30000",
                         L"Vellora.FakeDesktop");
    ASSERT_TRUE(desktop.started());
    const HWND shell = GetShellWindow();
    ASSERT_NE(shell, nullptr);

    TempDir dir;
    dir.write("data/preferences.json",
              R"({"DesktopClock":{"Enabled":true,"Size":1,"X":500,"Y":500}})");
    DockProcess dock({L"--appearance-preview", L"--data-dir", (dir / "data").wstring()});
    ASSERT_TRUE(dock.started());
    const HWND window = dock.wait_for_window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(
        eventually([&] { return IsWindowVisible(clock_window(shell)) != FALSE; }, 50ms, 5s));
    DWORD owner = 0;
    GetWindowThreadProcessId(clock_window(shell), &owner);
    EXPECT_EQ(owner, dock.pid());

    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(dock.wait(30s).has_value());
    EXPECT_EQ(clock_window(shell), nullptr);
}

}  // namespace
}  // namespace vellora::testing
