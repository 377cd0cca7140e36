/*
 * Runs the real guard against windows of a fake shell process and judges it by window state and
 * exit code. A test starts the fake taskbar, creates the dock's events, starts the guard on a
 * thread or as a process, and waits for the ready event before it acts. It then ends the guard
 * through an event, a thread message or the death of the dock process. Locals are destroyed in
 * reverse, so the guard goes first, while its events and the taskbar still exist.
 */
#include "taskbar/taskbar_guard_win.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "taskbar/guard_protocol.hpp"
#include "taskbar/taskbar_windows_win.hpp"
#include "testing/child_process_win.hpp"
#include "testing/eventually.hpp"
#include "windowing/cloak_record.hpp"
#include "windowing/shell_cloak_win.hpp"

namespace vellora::taskbar {
namespace {

// Widens byte by byte, which is right for ASCII text such as the event names but would garble
// multi-byte UTF-8.
std::wstring wide(std::string_view text) {
    return std::wstring(text.begin(), text.end());
}

// The event starts unset. If an event of that name already exists, Windows opens it as it is and
// ignores the reset mode given here, so leftovers from an earlier case would show through.
HANDLE make_event(std::string_view name, bool manual_reset) {
    return CreateEventW(nullptr, manual_reset, FALSE, wide(name).c_str());
}

// The dock's half of the protocol: the four events, created as a dock creates them.
class DockEvents {
  public:
    // The counter gives each instance its own ready name, while the other three names are fixed
    // and so shared by every instance alive at once. Restore and ready are manual-reset: once set
    // they stay set for later waits. The two requests are auto-reset, so one wait uses up one
    // request.
    DockEvents() {
        static std::uint64_t count = 0;
        ready_name = ready_event_name(GetCurrentProcessId(), ++count);
        restore = make_event(kRestoreEventName, true);
        start_menu = make_event(kStartMenuEventName, false);
        quick_link = make_event(kQuickLinkEventName, false);
        ready = make_event(ready_name, true);
    }
    // A named event lives until its last handle closes. Closing these after the guard has ended
    // lets the next case begin with an unset Restore.
    ~DockEvents() {
        for (HANDLE h : {restore, start_menu, quick_link, ready}) {
            CloseHandle(h);
        }
    }
    DockEvents(const DockEvents&) = delete;
    DockEvents& operator=(const DockEvents&) = delete;

    std::string ready_name;
    HANDLE restore = nullptr;
    HANDLE start_menu = nullptr;
    HANDLE quick_link = nullptr;
    HANDLE ready = nullptr;
};

// The fake shell process with its taskbar windows.
class FakeTaskbar {
  public:
    explicit FakeTaskbar(const std::wstring& options = L"")
        : process_(testing::test_bin_folder() / L"fake_taskbar.exe", options + L" --limit-ms 60000",
                   L"Local\\VelloraFakeTaskbar") {}
    bool started() const { return process_.started(); }
    std::uint32_t pid() const { return process_.pid(); }
    // Steps through the top-level windows of the class and takes the first one owned by the fake
    // process. Without the owner check, a real shell's taskbar on the same desktop could be taken
    // for the fake one. Returns null if the process has no such window.
    HWND window(const wchar_t* class_name = L"Shell_TrayWnd") const {
        HWND w = nullptr;
        while ((w = FindWindowExW(nullptr, w, class_name, nullptr)) != nullptr) {
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == process_.pid()) {
                return w;
            }
        }
        return nullptr;
    }
    HWND secondary() const { return window(L"Shell_SecondaryTrayWnd"); }

  private:
    testing::ChildProcess process_;
};

bool visible(HWND w) {
    return IsWindowVisible(w) != FALSE;
}

// Shown, opaque and not click-through: what a user needs of a taskbar.
bool usable(HWND w) {
    // The attribute call fails for a window that is not layered, and alpha_zero is then false.
    // When it succeeds, the alpha value counts only if LWA_ALPHA is in force.
    const auto ex = GetWindowLongPtrW(w, GWL_EXSTYLE);
    BYTE alpha = 255;
    DWORD flags = 0;
    const bool alpha_zero = GetLayeredWindowAttributes(w, nullptr, &alpha, &flags) &&
                            (flags & LWA_ALPHA) != 0 && alpha == 0;
    // A leftover cloak property also makes the window unusable here, even if it looks right,
    // because it means the cloak was not fully undone.
    return visible(w) && (ex & WS_EX_TRANSPARENT) == 0 && !alpha_zero &&
           GetPropW(w, windowing::kCloakStyleProperty) == nullptr;
}

// A guard run in this process on a thread of its own, with this process as its dock.
class GuardThread {
  public:
    // The thread starts in the constructor body because thread_ is declared before the members its
    // lambda writes. Started from the initializer list, it could run before they are initialized.
    GuardThread(std::uint32_t dock_pid, std::string ready_name) {
        thread_ = std::thread([this, dock_pid, name = std::move(ready_name)] {
            thread_id_ = GetCurrentThreadId();
            // The code is stored before done_ is set, and join() reads it after the thread has
            // ended, so code_ needs no atomic.
            code_ = run_taskbar_guard(dock_pid, name);
            done_ = true;
        });
    }
    // A test that stopped half-way still ends its guard.
    ~GuardThread() {
        // A std::thread destroyed while still joinable terminates the program, so the destructor
        // must get the guard to leave and then wait for it.
        if (!done_) {
            post(WM_QUIT, 0);
        }
        join();
    }

    // Reported ready on `ready`, and still running.
    bool ready(HANDLE ready_event) const {
        // Also stops waiting when the guard has returned, so a refusal shows at once instead of
        // using up the timeout. The final test of done_ turns that case into false.
        return testing::eventually(
                   [&] { return done_ || WaitForSingleObject(ready_event, 0) == WAIT_OBJECT_0; }) &&
               !done_;
    }
    // The id is 0 until the new thread has stored it, and a message needs a real thread id, hence
    // the wait before posting.
    void post(UINT message, WPARAM wparam) const {
        testing::eventually([&] { return thread_id_ != 0; });
        PostThreadMessageW(thread_id_, message, wparam, 0);
    }
    // May be called repeatedly: later calls, including the destructor's, skip the join and return
    // the same code.
    std::uint8_t join() {
        if (thread_.joinable()) {
            thread_.join();
        }
        return code_;
    }

  private:
    std::thread thread_;
    std::atomic<DWORD> thread_id_{0};
    std::atomic<bool> done_{false};
    std::uint8_t code_ = 255;
};

TEST(TaskbarGuard, HidesEveryTaskbarUntilAskedAndGivesThemBackEveryWay) {
    const struct {
        const char* name;
        void (*leave)(DockEvents&, GuardThread&);
    } cases[] = {
        {"Restore", [](DockEvents& d, GuardThread&) { SetEvent(d.restore); }},
        {"hot key", [](DockEvents&, GuardThread& g) { g.post(WM_HOTKEY, 1); }},
        {"quit message", [](DockEvents&, GuardThread& g) { g.post(WM_QUIT, 0); }},
    };
    for (const auto& c : cases) {
        FakeTaskbar taskbar(L"--secondary");
        ASSERT_TRUE(taskbar.started());
        DockEvents dock;
        GuardThread guard(GetCurrentProcessId(), dock.ready_name);
        // The message is built only on failure; its join() then supplies the exit code of a guard
        // that refused to start.
        ASSERT_TRUE(guard.ready(dock.ready)) << c.name << ": " << int(guard.join());
        EXPECT_FALSE(visible(taskbar.window())) << c.name;
        EXPECT_FALSE(visible(taskbar.secondary())) << c.name;
        EXPECT_FALSE(taskbar_visible()) << c.name;
        // Messages other than the hot key's are dropped and change nothing.
        guard.post(WM_HOTKEY, 2);
        guard.post(WM_USER, 0);
        c.leave(dock, guard);
        EXPECT_EQ(guard.join(), 0) << c.name;
        EXPECT_TRUE(usable(taskbar.window())) << c.name;
        EXPECT_TRUE(usable(taskbar.secondary())) << c.name;
    }
}

TEST(TaskbarGuard, HidesATaskbarTheShellShowsAgain) {
    FakeTaskbar taskbar;
    ASSERT_TRUE(taskbar.started());
    DockEvents dock;
    GuardThread guard(GetCurrentProcessId(), dock.ready_name);
    ASSERT_TRUE(guard.ready(dock.ready));
    // Shown from the test's thread, behind the guard's back, as a shell would do it. The guard has
    // to notice by itself, so the test polls for the result.
    ASSERT_TRUE(show_taskbar_window(taskbar.window()));
    ASSERT_TRUE(visible(taskbar.window()));
    EXPECT_TRUE(testing::eventually([&] { return !visible(taskbar.window()); }));
    SetEvent(dock.restore);
    EXPECT_EQ(guard.join(), 0);
    EXPECT_TRUE(usable(taskbar.window()));
}

TEST(TaskbarGuard, RefusesToStartAndLeavesTheTaskbarAsItWas) {
    FakeTaskbar taskbar;
    ASSERT_TRUE(taskbar.started());
    const struct {
        const char* name;
        bool bad_name;
        bool other_dock;
        bool restore_set;
        std::uint8_t code;
    } cases[] = {
        {"malformed ready name", true, false, false, 2},
        {"dock of another program", false, true, false, 3},
        {"Restore already set", false, false, true, 12},
    };
    // The guard is called directly on the test's thread, since each of these starts is refused and
    // returns without serving anything.
    for (const auto& c : cases) {
        DockEvents dock;
        if (c.restore_set) {
            SetEvent(dock.restore);
        }
        // The fake taskbar is a live process with a different image, so this row fails on what the
        // process runs, not on whether it exists.
        const std::uint32_t dock_pid = c.other_dock ? taskbar.pid() : GetCurrentProcessId();
        const std::string name = c.bad_name ? dock.ready_name + "0" : dock.ready_name;
        EXPECT_EQ(run_taskbar_guard(dock_pid, name), c.code) << c.name;
        EXPECT_TRUE(usable(taskbar.window())) << c.name;
        // The ready event must stay unset, or a dock waiting on it would take the refused guard
        // for a running one.
        EXPECT_NE(WaitForSingleObject(dock.ready, 0), WAIT_OBJECT_0) << c.name;
    }
}

TEST(TaskbarGuard, RefusesWhenTheShellHasNoTaskbar) {
    // With a real taskbar present, the direct call below could find something to hide and keep
    // this thread instead of refusing.
    if (!find_taskbar_windows().empty()) {
        GTEST_SKIP() << "this desktop's shell has a taskbar window of its own";
    }
    DockEvents dock;
    EXPECT_EQ(run_taskbar_guard(GetCurrentProcessId(), dock.ready_name), 14);
}

TEST(TaskbarGuard, UndoesACloakADeadRevealLeftAtStartAndAtTheEnd) {
    const struct {
        const char* name;
        const wchar_t* options;
        bool recorded;  // the cloak carries its record, as a reveal makes it
    } cases[] = {
        {"unrecorded cloak", L"--cloaked", false},
        {"recorded cloak", L"", true},
    };
    for (const auto& c : cases) {
        FakeTaskbar taskbar(c.options);
        ASSERT_TRUE(taskbar.started());
        const HWND tray = taskbar.window();
        // In the unrecorded row the window is already cloaked at this point, so this is the
        // cloaked style. That is why the comparison at the end applies to the recorded row alone.
        const auto style_before = GetWindowLongPtrW(tray, GWL_EXSTYLE);
        if (c.recorded) {
            ASSERT_TRUE(windowing::cloak_shell_window(tray).has_value()) << c.name;
        }
        // Proves that the setup really cloaked the window; otherwise the checks after the guard
        // would pass without any recovery.
        ASSERT_FALSE(usable(tray)) << c.name;
        DockEvents dock;
        GuardThread guard(GetCurrentProcessId(), dock.ready_name);
        ASSERT_TRUE(guard.ready(dock.ready)) << c.name << ": " << int(guard.join());
        // Uncloaked first, so it was hidden rather than skipped as a running reveal's.
        EXPECT_FALSE(visible(tray)) << c.name;
        EXPECT_EQ(GetPropW(tray, windowing::kCloakStyleProperty), nullptr) << c.name;
        SetEvent(dock.restore);
        EXPECT_EQ(guard.join(), 0) << c.name;
        EXPECT_TRUE(usable(tray)) << c.name;
        if (c.recorded) {
            EXPECT_EQ(GetWindowLongPtrW(tray, GWL_EXSTYLE), style_before) << c.name;
        }
    }
}

TEST(TaskbarGuard, AStartRequestRevealsTheTaskbarInvisiblyAndTheHotKeyEndsIt) {
    FakeTaskbar taskbar;
    ASSERT_TRUE(taskbar.started());
    const HWND tray = taskbar.window();
    DockEvents dock;
    GuardThread guard(GetCurrentProcessId(), dock.ready_name);
    ASSERT_TRUE(guard.ready(dock.ready));
    SetEvent(dock.start_menu);
    // No Start menu comes to the front here: the taskbar stays shown, cloaked, until the reveal
    // gives up on it.
    ASSERT_TRUE(testing::eventually([&] {
        return visible(tray) && GetPropW(tray, windowing::kCloakStyleProperty) != nullptr;
    }));
    // Hiding and uncloaking are separate changes to the window, so the poll waits until both have
    // happened.
    EXPECT_TRUE(testing::eventually([&] {
        return !visible(tray) && GetPropW(tray, windowing::kCloakStyleProperty) == nullptr;
    }));
    EXPECT_EQ(GetWindowLongPtrW(tray, GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0);

    // A second request, then the hot key while it is served.
    SetEvent(dock.start_menu);
    ASSERT_TRUE(testing::eventually([&] {
        return visible(tray) && GetPropW(tray, windowing::kCloakStyleProperty) != nullptr;
    }));
    // The guard leaves in the middle of a reveal, so it must undo the cloak as well as leave the
    // window shown; usable() fails if either is missing.
    guard.post(WM_HOTKEY, 1);
    EXPECT_EQ(guard.join(), 0);
    EXPECT_TRUE(usable(tray));
}

// The guard host fixture plays both the dock and the guard, as two processes of one program.
std::filesystem::path guard_host() {
    return testing::test_bin_folder() / L"taskbar_guard_host.exe";
}

class GuardProcess {
  public:
    // The path is quoted because the folder may contain spaces, and the command is a local string
    // because CreateProcessW may write to that buffer. If the start fails, process_ stays null,
    // ready() gives false and exit_code() gives no value.
    GuardProcess(const std::filesystem::path& exe, std::uint32_t dock_pid,
                 const std::string& ready_name) {
        std::wstring command = L"\"" + exe.wstring() + L"\" --guard " + std::to_wstring(dock_pid) +
                               L" " + wide(ready_name);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (CreateProcessW(exe.wstring().c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                           nullptr, nullptr, &startup, &info)) {
            CloseHandle(info.hThread);
            process_ = info.hProcess;
        }
    }
    // Ends a guard that a failed test left running, so it cannot go on hiding taskbars in later
    // tests.
    ~GuardProcess() {
        if (process_) {
            if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
                TerminateProcess(process_, 99);
            }
            CloseHandle(process_);
        }
    }
    GuardProcess(const GuardProcess&) = delete;
    GuardProcess& operator=(const GuardProcess&) = delete;

    // The ready event stands first because the wait reports the lowest signalled index. A guard
    // that exits without reporting ready yields index 1, hence false, without waiting out the
    // minute.
    bool ready(HANDLE ready_event) const {
        const HANDLE waits[] = {ready_event, process_};
        return process_ && WaitForMultipleObjects(2, waits, FALSE, 60000) == WAIT_OBJECT_0;
    }
    // Empty when the process did not start or still runs after a minute, so neither can be
    // mistaken for exit code 0.
    std::optional<DWORD> exit_code() const {
        if (!process_ || WaitForSingleObject(process_, 60000) != WAIT_OBJECT_0) {
            return std::nullopt;
        }
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        return code;
    }

  private:
    HANDLE process_ = nullptr;
};

TEST(TaskbarGuard, GivesTheTaskbarBackWhenTheDockProcessDies) {
    // The dock is started through a second path to the same file, as a hard link makes one.
    const std::filesystem::path link = testing::test_bin_folder() / L"taskbar_guard_host_link.exe";
    std::error_code ignored;
    // A link left by an interrupted run would make the creation below fail.
    std::filesystem::remove(link, ignored);
    const bool linked =
        CreateHardLinkW(link.wstring().c_str(), guard_host().wstring().c_str(), nullptr) != FALSE;
    const struct {
        const char* name;
        std::filesystem::path dock_exe;
    } cases[] = {
        {"same path", guard_host()},
        {"hard link", linked ? link : guard_host()},
    };
    for (const auto& c : cases) {
        FakeTaskbar taskbar;
        ASSERT_TRUE(taskbar.started());
        auto dock_process =
            std::make_unique<testing::ChildProcess>(c.dock_exe, L"", L"Local\\VelloraGuardDock");
        ASSERT_TRUE(dock_process->started()) << c.name;
        // The events belong to the test process, not to the dock process, and survive its death.
        // Nothing sets Restore in this test, so the guard has to notice the end of the process
        // itself.
        DockEvents dock;
        GuardProcess guard(guard_host(), dock_process->pid(), dock.ready_name);
        ASSERT_TRUE(guard.ready(dock.ready)) << c.name << ": " << guard.exit_code().value_or(999);
        EXPECT_FALSE(visible(taskbar.window())) << c.name;
        dock_process->end();
        EXPECT_EQ(guard.exit_code(), 0u) << c.name;
        EXPECT_TRUE(usable(taskbar.window())) << c.name;
    }
    std::filesystem::remove(link, ignored);
}

TEST(TaskbarGuard, RefusesADockThatEndedBeforeTheTaskbarWasHidden) {
    FakeTaskbar taskbar;
    ASSERT_TRUE(taskbar.started());
    testing::ChildProcess dock_process(guard_host(), L"--limit-ms 0", L"Local\\VelloraGuardDock");
    ASSERT_TRUE(dock_process.started());
    // Its process object outlives it while this handle is open, so the guard can still open it.
    HANDLE held = OpenProcess(SYNCHRONIZE, FALSE, dock_process.pid());
    ASSERT_NE(held, nullptr);
    // Waits until the dock has really ended before the guard starts; the open handle also keeps
    // its process id from being reused meanwhile.
    ASSERT_EQ(WaitForSingleObject(held, 60000), WAIT_OBJECT_0);
    DockEvents dock;
    GuardProcess guard(guard_host(), dock_process.pid(), dock.ready_name);
    // Differs from the 3 given for a dock of another program: this dock has the right image but is
    // no longer running.
    EXPECT_EQ(guard.exit_code(), 13u);
    EXPECT_TRUE(usable(taskbar.window()));
    CloseHandle(held);
}

}  // namespace
}  // namespace vellora::taskbar
