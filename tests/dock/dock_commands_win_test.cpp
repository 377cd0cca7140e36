/*
 * Runs dock commands and an overlay tick against real Win32 windows, the clipboard and a
 * preferences file in a temporary directory, then checks what they leave behind. Each test gets a
 * new dock run, puts items or settings into its state, and reads the outcome from the notice, the
 * state, the window handles or the saved JSON. Windows created here belong to the test's own
 * thread, so messages posted to them take effect only once that thread pumps its queue.
 */
#include <windows.h>

#include "dock/dock_commands_win.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "base/utf.hpp"
#include "dock/dock_window_win.hpp"
#include "dock/popup_lifecycle_win.hpp"
#include "shell/app_window_fixture_win.hpp"
#include "testing/eventually.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::dock {
namespace {

// Returns as soon as the queue is empty, without waiting for later messages. PM_REMOVE matters: a
// message left in the queue would be found again on the next pass.
void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

HWND create_window(const wchar_t* class_name, const wchar_t* title) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = class_name;
    RegisterClassW(&wc);  // a second registration in this process fails harmlessly
    // The style lacks WS_VISIBLE, so the window starts hidden and a test about visibility has to
    // show it first.
    return CreateWindowExW(0, class_name, title, WS_OVERLAPPEDWINDOW, 40, 40, 200, 120, nullptr,
                           nullptr, wc.hInstance, nullptr);
}

// A dock run with no windows of its own but the dock window, which owns the clipboard.
class DockCommandsWin : public ::testing::Test {
  protected:
    DockCommandsWin() : run_(DockRunOptions{}) {
        run_.state.services = minimal_dock_services();
        run_.state.dock_window.emplace(
            create_window(L"VelloraDockCommandsTestDock", L"Vellora Dock Commands Test"));
    }

    // The process id is read from the live window, so the entry agrees with what Windows reports
    // for that handle.
    shell::DockItem item_with(HWND window) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        shell::WindowEntry entry;
        entry.title = "Window";
        entry.window = reinterpret_cast<shell::WindowHandle>(window);
        entry.process_id = pid;
        entry.host_process_id = pid;
        shell::DockItem item;
        item.Id = "app";
        item.Name = "App";
        item.windows = {entry};
        return item;
    }

    std::string notice() const { return run_.state.notice ? run_.state.notice->text : ""; }

    DockRun run_;
};

TEST_F(DockCommandsWin, CopyPathPutsThePathOnTheClipboard) {
    const std::string path = "C:\\Program Files\\工具\\app.exe";
    ASSERT_TRUE(run_dock_command(run_, DockCommand{command::CopyPath{path}}).ok());
    EXPECT_EQ(notice(), "已复制文件地址");

    // Opening fails while another window has the clipboard open, so this also requires the command
    // to have closed it again.
    ASSERT_TRUE(OpenClipboard(nullptr));
    std::wstring text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            // The memory belongs to the clipboard, so the text is copied out before closing and
            // the handle is not freed.
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    EXPECT_EQ(text, utf8_to_wide(path));
}

TEST_F(DockCommandsWin, CloseWindowsClosesTheAppsWindow) {
    testing::AppWindowFixture app(L"Vellora Close Windows Target");
    ASSERT_TRUE(app.started());
    run_.state.items.items.visible = {item_with(app.window())};
    ASSERT_TRUE(run_dock_command(run_, DockCommand{command::CloseWindows{"app"}}).ok());
    EXPECT_EQ(notice(), "");
    EXPECT_TRUE(testing::eventually([&] { return !IsWindow(app.window()); }));
}

TEST_F(DockCommandsWin, CloseWindowsNeverClosesAShellHost) {
    HWND taskbar = create_window(L"Shell_SecondaryTrayWnd", L"");
    ASSERT_NE(taskbar, nullptr);
    EXPECT_TRUE(is_shell_host_window(taskbar));
    run_.state.items.items.visible = {item_with(taskbar)};
    // A refused close still returns ok; the refusal shows in the notice checked below.
    ASSERT_TRUE(run_dock_command(run_, DockCommand{command::CloseWindows{"app"}}).ok());
    // A posted WM_CLOSE would still be waiting in this thread's queue, and without pumping the
    // window would survive whether or not the command spared it.
    pump();
    EXPECT_TRUE(IsWindow(taskbar));  // a WM_CLOSE would have destroyed it here
    EXPECT_EQ(notice(), "操作未完成");
    DestroyWindow(taskbar);

    HWND ordinary = create_window(L"VelloraDockCommandsOrdinary", L"Ordinary");
    EXPECT_FALSE(is_shell_host_window(ordinary));
    DestroyWindow(ordinary);
}

TEST_F(DockCommandsWin, QuitItemAppKeepsTheExitRequestForTheTick) {
    testing::AppWindowFixture app(L"Vellora Quit Item Target");
    ASSERT_TRUE(app.started());
    run_.state.items.items.all = {item_with(app.window())};
    ASSERT_TRUE(run_dock_command(run_, DockCommand{command::QuitItemApp{"app"}}).ok());
    EXPECT_EQ(notice(), "");
    EXPECT_TRUE(run_.state.close_app_requests.contains("app"));
    EXPECT_TRUE(testing::eventually([&] { return !IsWindow(app.window()); }));
}

TEST_F(DockCommandsWin, TurningTheDockOffHidesItAndKeepsTheChoice) {
    testing::TempDir data;
    run_.state.settings = appearance::new_settings_store(data.path(), data / "style.json");
    run_.state.run.application_run = true;
    HWND dock = run_.state.dock_window->get();
    // Shown first, because a window that was still hidden would pass the IsWindowVisible check
    // without the command doing anything.
    ShowWindow(dock, SW_SHOWNOACTIVATE);

    ASSERT_TRUE(run_dock_command(run_, DockCommand{command::CloseDock{}}).ok());
    EXPECT_FALSE(run_.state.dock_enabled);
    EXPECT_FALSE(IsWindowVisible(dock));
    const std::string saved = data.read("preferences.json");
    EXPECT_NE(saved.find("\"DockEnabled\":false"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"HideWindowsTaskbar\":false"), std::string::npos) << saved;
    EXPECT_EQ(run_.state.commands.settings_notice_kind, kNoticeNeutral);
    EXPECT_EQ(notice(), "");

    // Turning it off again changes nothing.
    ASSERT_TRUE(set_dock_enabled(run_, false).ok());
    EXPECT_FALSE(run_.state.dock_enabled);
    ASSERT_TRUE(set_dock_enabled(run_, true).ok());
    EXPECT_TRUE(run_.state.dock_enabled);
    EXPECT_NE(data.read("preferences.json").find("\"DockEnabled\":true"), std::string::npos);
}

// A guard that ends by itself (the restore hot key, say) before the tick looks at it.
struct EndedGuard final : TaskbarGuardService {
    bool running() const override { return !dropped; }
    Result<void> set_taskbar_hidden(bool) override { return {}; }
    // std::exchange sets the flag and yields its old value: the first call sees false and returns
    // true, the second sees true and returns false. The end is reported once, and not at all after
    // stop().
    bool poll_ended() override { return !std::exchange(dropped, true); }
    void stop() override { dropped = true; }
    bool dropped = false;
};

TEST_F(DockCommandsWin, AGuardThatEndedIsDroppedAndAnInteractiveRunKeepsTheTaskbarShown) {
    for (const bool timed : {false, true}) {
        SCOPED_TRACE(timed ? "timed run" : "interactive run");
        testing::TempDir data;
        DockState& s = run_.state;
        s.settings = appearance::new_settings_store(data.path(), data / "style.json");
        s.run.application_run = true;
        s.run.timed = timed;
        // Each pass needs a new guard, since the one from the first pass has already reported its
        // end.
        s.services.taskbar_guard = std::make_unique<EndedGuard>();

        const auto changed = tick_overlays(run_, system_clock().now(), timed);
        ASSERT_TRUE(changed.ok()) << changed.error().text();
        EXPECT_TRUE(*changed) << "the dock moves down to the edge the taskbar left";
        EXPECT_FALSE(s.services.taskbar_guard->running());
        // The interactive pass expects false and the timed pass true, so a new store has to start
        // with this preference on and a timed run must leave it alone.
        EXPECT_EQ(s.settings.preferences.HideWindowsTaskbar, timed);
        const std::string saved = data.read("preferences.json");
        EXPECT_EQ(saved.find("\"HideWindowsTaskbar\":false") != std::string::npos, !timed) << saved;
    }
}

}  // namespace
}  // namespace vellora::dock
