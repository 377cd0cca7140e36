// The taskbar given back on every way a dock run can end, on a fake taskbar: the guard hides it
// while vellora.exe runs, brings it back when the dock ends or is killed, the dock shows it
// when its guard is killed, "--restore-taskbar" reaches a running guard or shows it directly,
// and a taskbar a dead Start reveal left invisible and click-through is uncloaked on the way.
#include <windows.h>
#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/json.hpp"
#include "dock_process_win.hpp"
#include "process_win.hpp"
#include "testing/child_process_win.hpp"
#include "testing/eventually.hpp"
#include "testing/taskbar_looks_win.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::testing {
namespace {

using namespace std::chrono_literals;

struct FakeTaskbar {
    explicit FakeTaskbar(const std::wstring& args = L"--limit-ms 120000")
        : process(program_dir() / "fake_taskbar.exe", args, L"Local\\VelloraE2E.FakeTaskbar") {}
    HWND window() const { return taskbar_of(process.pid()); }
    ChildProcess process;
};

// An application run of the dock on its own data folder, timed so it never writes settings.
std::vector<std::wstring> app_args(const TempDir& dir, int seconds) {
    return {L"--native-app",          L"--data-dir", (dir / "data").wstring(),       L"--seconds",
            std::to_wstring(seconds), L"--report",   (dir / "report.json").wstring()};
}

// A dock about to be killed: it keeps to the cursor's monitor, so it reserves no desktop-toolbar
// strip, which a killed dock could not give back and Wine keeps for a window that is gone.
void prepare_killed_dock(const TempDir& dir) {
    dir.write("data/preferences.json", R"({"FollowCursorMonitor":true})");
}

// The guard: vellora.exe started by the dock.
std::optional<DWORD> guard_of(DWORD dock_pid) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::optional<DWORD> found;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found;
         more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID == dock_pid &&
            _wcsicmp(entry.szExeFile, L"vellora.exe") == 0) {
            found = entry.th32ProcessID;
        }
    }
    CloseHandle(snapshot);
    return found;
}

bool terminate(DWORD pid) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    if (process == nullptr) {
        return false;
    }
    const bool ended =
        TerminateProcess(process, 1) && WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

// The run report's "taskbar_error": null after a guard that started.
bool taskbar_error_null(const TempDir& dir) {
    auto parsed = json::parse(dir.read("report.json"));
    if (!parsed.ok()) {
        ADD_FAILURE() << "no report: " << dir.read("report.json");
        return false;
    }
    const json::Value* error = parsed.value().find("taskbar_error");
    EXPECT_NE(error, nullptr);
    if (error != nullptr && !error->is_null()) {
        ADD_FAILURE() << "taskbar_error: " << json::to_compact(*error);
        return false;
    }
    return error != nullptr;
}

TEST(TaskbarGuardRun, TheDockHidesTheTaskbarWhileItRunsAndGivesItBackAtItsEnd) {
    for (const bool start_cloaked : {false, true}) {
        SCOPED_TRACE(start_cloaked ? "taskbar left cloaked" : "plain taskbar");
        FakeTaskbar taskbar(start_cloaked ? L"--cloaked --limit-ms 120000" : L"--limit-ms 120000");
        ASSERT_TRUE(taskbar.process.started());
        const HWND window = taskbar.window();
        ASSERT_NE(window, nullptr);

        TempDir dir;
        DockProcess dock(app_args(dir, 3));
        ASSERT_TRUE(dock.started());
        EXPECT_TRUE(eventually([&] { return !IsWindowVisible(window); }))
            << "the dock's guard hides the taskbar";
        const auto status = dock.wait();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 0u);
        EXPECT_TRUE(eventually([&] { return shows(window); }));
        EXPECT_TRUE(taskbar_error_null(dir));
    }
}

TEST(TaskbarGuardRun, AStartThatFailsLeavesTheTaskbarAndNamesWhyInTheReport) {
    FakeTaskbar taskbar;
    ASSERT_TRUE(taskbar.process.started());
    const HWND window = taskbar.window();
    // An earlier guard that never lets go of its Restore event.
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, L"Local\\VelloraVesk.Taskbar.Restore");
    ASSERT_NE(held, nullptr);
    TempDir dir;
    DockProcess dock(app_args(dir, 1));
    ASSERT_TRUE(dock.started());
    const auto status = dock.wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0u) << "the dock runs on beside the taskbar";
    EXPECT_EQ(WaitForSingleObject(held, 0), WAIT_OBJECT_0) << "the old guard was told to restore";
    CloseHandle(held);
    EXPECT_TRUE(shows(window));
    auto parsed = json::parse(dir.read("report.json"));
    ASSERT_TRUE(parsed.ok()) << dir.read("report.json");
    const json::Value* error = parsed.value().find("taskbar_error");
    ASSERT_NE(error, nullptr);
    ASSERT_NE(error->as_string(), nullptr);
    EXPECT_NE(error->as_string()->find("旧的任务栏守护进程仍在退出，请稍后再试"), std::string::npos)
        << *error->as_string();
}

TEST(TaskbarGuardRun, ADockKilledHardLeavesTheTaskbarToItsGuard) {
    FakeTaskbar taskbar;
    ASSERT_TRUE(taskbar.process.started());
    const HWND window = taskbar.window();
    TempDir dir;
    prepare_killed_dock(dir);
    DockProcess dock(app_args(dir, 60));
    ASSERT_TRUE(dock.started());
    ASSERT_TRUE(eventually([&] { return !IsWindowVisible(window); }));
    // Killed while the guard had the taskbar cloaked for a Start request.
    cloak(window);
    ASSERT_TRUE(terminate(dock.pid()));
    EXPECT_TRUE(eventually([&] { return shows(window); }));
}

TEST(TaskbarGuardRun, AGuardKilledHardIsFollowedByTheDocksOwnShow) {
    FakeTaskbar taskbar;
    ASSERT_TRUE(taskbar.process.started());
    const HWND window = taskbar.window();
    TempDir dir;
    DockProcess dock(app_args(dir, 5));
    ASSERT_TRUE(dock.started());
    ASSERT_TRUE(eventually([&] { return !IsWindowVisible(window); }));
    const auto guard = guard_of(dock.pid());
    ASSERT_TRUE(guard.has_value());
    cloak(window);
    ASSERT_TRUE(terminate(*guard));
    EXPECT_TRUE(eventually([&] { return shows(window); }));
    const auto status = dock.wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0u) << "the dock runs on without its guard";
    EXPECT_TRUE(taskbar_error_null(dir));
}

TEST(TaskbarGuardRun, RestoreTaskbarReachesTheRunningGuardOrShowsTheTaskbarItself) {
    FakeTaskbar taskbar;
    ASSERT_TRUE(taskbar.process.started());
    const HWND window = taskbar.window();
    {
        TempDir dir;
        DockProcess dock(app_args(dir, 5));
        ASSERT_TRUE(dock.started());
        ASSERT_TRUE(eventually([&] { return !IsWindowVisible(window); }));
        EXPECT_EQ(run_process(vellora_exe(), {L"--restore-taskbar"}).exit_code, 0u);
        EXPECT_TRUE(eventually([&] { return shows(window); }));
        const auto status = dock.wait();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 0u);
        EXPECT_TRUE(shows(window)) << "the dock forgot its ended guard and left the taskbar";
    }
    // No guard: the taskbar a dead reveal left hidden and cloaked is shown and uncloaked.
    ShowWindow(window, SW_HIDE);
    cloak(window);
    EXPECT_EQ(run_process(vellora_exe(), {L"--restore-taskbar"}).exit_code, 0u);
    EXPECT_TRUE(shows(window));
}

TEST(TaskbarGuardRun, ADockThatKeepsTheTaskbarStillUncloaksIt) {
    FakeTaskbar taskbar(L"--cloaked --limit-ms 120000");
    ASSERT_TRUE(taskbar.process.started());
    const HWND window = taskbar.window();
    ASSERT_TRUE(cloaked(window));
    TempDir dir;
    dir.write("data/preferences.json", R"({"HideWindowsTaskbar":false})");
    DockProcess dock(app_args(dir, 1));
    ASSERT_TRUE(dock.started());
    const auto status = dock.wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0u);
    EXPECT_TRUE(shows(window));
}

// Outside CI: VELLORA_GUARD_SOAK=<runs> repeats start, hide, kill and restore, and prints how
// many restores came back and the slowest.
TEST(TaskbarGuardRun, SoakKillingTheDockAlwaysGivesTheTaskbarBack) {
    const char* runs_text = std::getenv("VELLORA_GUARD_SOAK");
    const int runs = runs_text != nullptr ? std::atoi(runs_text) : 0;
    if (runs <= 0) {
        GTEST_SKIP() << "set VELLORA_GUARD_SOAK to the number of runs";
    }
    FakeTaskbar taskbar(L"--limit-ms 3600000");
    ASSERT_TRUE(taskbar.process.started());
    const HWND window = taskbar.window();
    int hidden = 0;
    int restored = 0;
    auto slowest = std::chrono::steady_clock::duration::zero();
    for (int run = 0; run < runs; ++run) {
        TempDir dir;
        prepare_killed_dock(dir);
        DockProcess dock(app_args(dir, 60));
        if (!dock.started() || !eventually([&] { return !IsWindowVisible(window); })) {
            ADD_FAILURE() << "run " << run << ": the taskbar was not hidden";
            continue;
        }
        ++hidden;
        const auto killed = std::chrono::steady_clock::now();
        if (!terminate(dock.pid())) {
            ADD_FAILURE() << "run " << run << ": the dock could not be killed";
            continue;
        }
        if (eventually([&] { return shows(window); }, 1ms)) {
            ++restored;
            slowest = std::max(slowest, std::chrono::steady_clock::now() - killed);
        } else {
            ADD_FAILURE() << "run " << run << ": the taskbar stayed hidden";
        }
    }
    const auto slowest_ms = std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count();
    std::cout << "guard soak: " << runs << " runs, " << hidden << " hidden, " << restored
              << " restored, slowest restore " << slowest_ms << " ms" << std::endl;
    RecordProperty("restored", restored);
    RecordProperty("slowest_restore_ms", static_cast<int>(slowest_ms));
    EXPECT_EQ(restored, runs);
}

}  // namespace
}  // namespace vellora::testing
