#include <windows.h>

#include "taskbar/guard_client_win.hpp"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "base/utf.hpp"
#include "taskbar/guard_client.hpp"
#include "taskbar/guard_protocol.hpp"
#include "testing/child_process_win.hpp"
#include "testing/eventually.hpp"
#include "testing/taskbar_looks_win.hpp"

namespace vellora::taskbar {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::eventually;
using testing::test_bin_folder;

using testing::taskbar_of;

using testing::cloak;
using testing::cloaked;
using testing::shows;

struct FakeTaskbar {
    explicit FakeTaskbar(const std::wstring& args = L"--limit-ms 30000")
        : process(test_bin_folder() / "fake_taskbar.exe", args, L"Local\\VelloraTest.FakeTaskbar") {
    }
    HWND window() const { return taskbar_of(process.pid()); }
    ChildProcess process;
};

DWORD exit_code_of(HANDLE process) {
    // The starting value keeps a failed query from looking like exit code 0. A process that is
    // still running reports the same value.
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process, &code);
    return code;
}

TEST(TaskbarGuardClient, TheGuardHidesTheTaskbarUntilItsRecordIsReleased) {
    for (const bool start_cloaked : {false, true}) {
        SCOPED_TRACE(start_cloaked ? "cloaked taskbar" : "plain taskbar");
        FakeTaskbar taskbar(start_cloaked ? L"--cloaked --limit-ms 30000" : L"--limit-ms 30000");
        ASSERT_TRUE(taskbar.process.started());
        const HWND window = taskbar.window();
        ASSERT_NE(window, nullptr);

        // Optional so that reset can release the record in the middle of the test while the checks
        // go on.
        std::optional<TaskbarGuard> guard;
        {
            auto started = start_taskbar_guard();
            ASSERT_TRUE(started.ok()) << started.error().text();
            guard.emplace(std::move(started).value());
        }
        EXPECT_TRUE(guard->active);
        EXPECT_FALSE(IsWindowVisible(window)) << "ready means hidden and verified";
        EXPECT_TRUE(poll_taskbar_guard(*guard));
        EXPECT_NE(guard->start_menu_event.get(), nullptr);

        const HANDLE process = guard->process.get();
        HANDLE watched = nullptr;
        // Releasing the record gives up its own handle. The duplicate keeps the process object
        // alive, so the exit code can still be read after the guard has ended. Its rights cover
        // just the wait and the exit code query.
        ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), process, GetCurrentProcess(), &watched,
                                    SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, 0));
        guard.reset();
        // Another process brings the window back, so the check has to be repeated until it
        // succeeds.
        EXPECT_TRUE(eventually([&] { return shows(window); }))
            << "the taskbar is back, opaque and clickable";
        EXPECT_EQ(WaitForSingleObject(watched, 5000), WAIT_OBJECT_0);
        EXPECT_EQ(exit_code_of(watched), 0u);
        CloseHandle(watched);
    }
}

TEST(TaskbarGuardClient, AGuardKilledFromOutsideIsFoundEndedAndTheTaskbarShownDirectly) {
    FakeTaskbar taskbar;
    ASSERT_TRUE(taskbar.process.started());
    const HWND window = taskbar.window();
    auto started = start_taskbar_guard();
    ASSERT_TRUE(started.ok()) << started.error().text();
    TaskbarGuard guard = std::move(started).value();
    ASSERT_FALSE(IsWindowVisible(window));

    // Killed while a Start request had the taskbar cloaked.
    cloak(window);
    ASSERT_TRUE(TerminateProcess(guard.process.get(), 1));
    // TerminateProcess returns before the process is gone; without this wait the poll could still
    // find it running.
    ASSERT_EQ(WaitForSingleObject(guard.process.get(), 5000), WAIT_OBJECT_0);
    // The exit code 1 marks the end as a failure, so the poll itself must undo both the hiding and
    // the cloak.
    EXPECT_FALSE(poll_taskbar_guard(guard));
    EXPECT_FALSE(guard.active);
    EXPECT_TRUE(shows(window));
}

TEST(TaskbarGuardClient, ARestoreEventThatStaysFailsTheStartAndIsSetEachTime) {
    FakeTaskbar taskbar;
    ASSERT_TRUE(taskbar.process.started());
    // Held here, the event outlives every retry, as an old guard that never ends would keep it.
    HANDLE held =
        CreateEventW(nullptr, TRUE, FALSE, utf8_to_wide(std::string(kRestoreEventName)).c_str());
    ASSERT_NE(held, nullptr);
    const auto started = start_taskbar_guard();
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error().message(), kOldGuardExitingText);
    // The event is manual-reset, so it stays set after the failed start, and a wait with no
    // timeout simply reads its state.
    EXPECT_EQ(WaitForSingleObject(held, 0), WAIT_OBJECT_0) << "the old guard was told to restore";
    EXPECT_TRUE(IsWindowVisible(taskbar.window())) << "nothing was hidden";
    CloseHandle(held);
}

TEST(TaskbarGuardClient, ARestoreRequestReachesARunningGuardOfEitherBuild) {
    FakeTaskbar taskbar;
    ASSERT_TRUE(taskbar.process.started());
    const HWND window = taskbar.window();

    {
        auto started = start_taskbar_guard();
        ASSERT_TRUE(started.ok()) << started.error().text();
        TaskbarGuard guard = std::move(started).value();
        EXPECT_TRUE(request_taskbar_restore());
        // The guard reacts to the request in its own time, so polling goes on until it is found
        // ended.
        EXPECT_TRUE(eventually([&] { return !poll_taskbar_guard(guard); }));
        EXPECT_EQ(exit_code_of(guard.process.get()), 0u);
        EXPECT_TRUE(eventually([&] { return shows(window); }));
    }

    // An older build's guard waits on its own event name; this build's is gone with its guard.
    HANDLE legacy = CreateEventW(nullptr, TRUE, FALSE,
                                 utf8_to_wide(std::string(kLegacyRestoreEventName)).c_str());
    ASSERT_NE(legacy, nullptr);
    EXPECT_TRUE(request_taskbar_restore());
    // A single request must also set the older name, and must have done so by the time it returns.
    EXPECT_EQ(WaitForSingleObject(legacy, 0), WAIT_OBJECT_0);
    CloseHandle(legacy);
}

TEST(TaskbarGuardClient, WithNoGuardARestoreShowsAndUncloaksTheTaskbarItself) {
    FakeTaskbar taskbar;
    ASSERT_TRUE(taskbar.process.started());
    const HWND window = taskbar.window();
    ShowWindow(window, SW_HIDE);
    // Hidden and cloaked are separate states of a window, so the restore has to undo both.
    cloak(window);
    EXPECT_TRUE(request_taskbar_restore());
    // No guard takes part, so the window must already be back when the request returns.
    EXPECT_TRUE(shows(window));
}

TEST(TaskbarGuardClient, TheCommandLineSplitsIntoTheGuardsArgumentsWhateverThePath) {
    const std::string name = ready_event_name(0x1234ULL, 0x5678ULL);
    for (const char* path :
         {"C:\\Program Files\\Vellora Dock\\vellora.exe", "C:\\vellora.exe", "D:\\a b\\c d.exe"}) {
        const std::wstring line = utf8_to_wide(guard_command_line(path, 77, name));
        int count = 0;
        LPWSTR* args = CommandLineToArgvW(line.c_str(), &count);
        ASSERT_NE(args, nullptr);
        // Without quotes, the path "D:\a b\c d.exe" would break into three pieces and give six
        // arguments instead of four.
        ASSERT_EQ(count, 4) << path;
        EXPECT_EQ(wide_to_utf8(args[0]), path);
        EXPECT_EQ(wide_to_utf8(args[1]), "--taskbar-guard");
        EXPECT_EQ(wide_to_utf8(args[2]), "77");
        EXPECT_EQ(wide_to_utf8(args[3]), name);
        // The array and its strings share one allocation, so a single LocalFree releases them all.
        LocalFree(args);
    }
}

}  // namespace
}  // namespace vellora::taskbar
