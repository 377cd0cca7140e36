// The dock's placement on screens of other sizes than the test display's: each run gets a Wine
// virtual desktop of its own size, and a probe started in that desktop reads the window back.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "process_win.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::testing {
namespace {

// Wine's ntdll exports this function and Windows' own does not. The module handle is borrowed, so
// there is nothing to free.
bool running_under_wine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::filesystem::path explorer_exe() {
    wchar_t folder[MAX_PATH] = {};
    GetWindowsDirectoryW(folder, MAX_PATH);
    return std::filesystem::path(folder) / L"explorer.exe";
}

struct ScreenCase {
    int width;
    int height;
};

class DockOnScreenSize : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(DockOnScreenSize, TheWindowStandsCentredOnTheBottomEdgeOfThatScreen) {
    if (!running_under_wine()) {
        GTEST_SKIP() << "virtual desktops of a chosen size are Wine's";
    }
    const ScreenCase screen = GetParam();
    TempDir dir;
    dir.write("data/dock-settings.json", R"({"iconSize":32,"hoverScale":1.1,"bottomGap":10})");
    // For 1280 by 720 this reads "/desktop=vellora1280,1280x720": the desktop's name, then its
    // size. The name holds the width alone, so two cases of equal width would share a name. Dock
    // and probe pass the same text and so meet on one desktop.
    const std::wstring desktop = L"/desktop=vellora" + std::to_wstring(screen.width) + L"," +
                                 std::to_wstring(screen.width) + L"x" +
                                 std::to_wstring(screen.height);
    ProcessResult dock_result;
    // run_process returns with the finished result, so the dock needs a thread while the probe
    // looks at it. Until the join below, dock_result belongs to that thread, and no ASSERT may
    // stand in between: its early return would destroy a joinable thread and end the whole test
    // program.
    std::thread dock([&] {
        dock_result = run_process(explorer_exe(),
                                  {desktop, vellora_exe().wstring(), L"--appearance-preview",
                                   L"--data-dir", (dir / "data").wstring(), L"--seconds", L"6",
                                   L"--report", (dir / "report.json").wstring()},
                                  90000);
    });
    const ProcessResult probe =
        run_process(explorer_exe(),
                    {desktop, (program_dir() / L"desktop_probe.exe").wstring(),
                     (dir / "window.txt").wstring(), L"40000"},
                    60000);
    dock.join();
    ASSERT_TRUE(probe.started);
    ASSERT_TRUE(dock_result.started);
    EXPECT_FALSE(dock_result.timed_out);

    // The window's left, top, right and bottom, then the same four for the work area. A short or
    // empty line converts fewer than eight numbers and stops the test here.
    long r[8] = {};
    const std::string line = dir.read("window.txt");
    ASSERT_EQ(std::sscanf(line.c_str(), "%ld %ld %ld %ld %ld %ld %ld %ld", &r[0], &r[1], &r[2],
                          &r[3], &r[4], &r[5], &r[6], &r[7]),
              8)
        << "the probe did not find the dock window: '" << line << "'";
    const long left = r[0], top = r[1], right = r[2], bottom = r[3];
    const long work_left = r[4], work_right = r[6], work_bottom = r[7];
    EXPECT_EQ(work_right - work_left, screen.width) << "the probe ran in the sized desktop";
    EXPECT_EQ(bottom - top, 132);
    EXPECT_LE(std::abs((left + right) - (work_left + work_right)), 1);
    // With a work area ending at 720 the top is 580 and the window ends at 712.
    EXPECT_EQ(top + 130, work_bottom - 10);
    EXPECT_GE(left, work_left);
    EXPECT_LE(right, work_right);
    EXPECT_FALSE(dir.read("report.json").empty());
}

INSTANTIATE_TEST_SUITE_P(Screens, DockOnScreenSize,
                         ::testing::Values(ScreenCase{1280, 720}, ScreenCase{800, 600}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // size is joined with "x", as in "800x600".
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace vellora::testing
