#include "shell_actions/close_app_win.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "base/utf.hpp"
#include "shell/executable_identity.hpp"
#include "shell/process_info_win.hpp"
#include "shell/window_enum_win.hpp"
#include "shell_actions/shell_actions_win.hpp"
#include "testing/child_process_win.hpp"
#include "testing/eventually.hpp"

namespace vellora::shell_actions {
namespace {

// One close_app_fixture.exe in the given mode; terminated when the test ends.
class CloseFixture : public testing::ChildProcess {
  public:
    explicit CloseFixture(const std::wstring& mode)
        : ChildProcess(testing::test_bin_folder() / L"close_app_fixture.exe",
                       L"--mode " + mode + L" --title \"Close " + mode + L"\"",
                       L"Local\\VelloraCloseFixture") {}

    // The fixture's main window as the dock's window list describes it.
    shell::WindowEntry window_entry() const {
        struct Search {
            DWORD pid;
            HWND found = nullptr;
        } search{pid()};
        EnumWindows(
            [](HWND w, LPARAM p) -> BOOL {
                auto* s = reinterpret_cast<Search*>(p);
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                if (pid == s->pid && IsWindowVisible(w) && GetWindow(w, GW_OWNER) == nullptr) {
                    s->found = w;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        shell::WindowEntry e;
        e.title = "fixture";
        e.window = shell::to_window_handle(search.found);
        e.process_id = pid();
        e.host_process_id = pid();
        e.process_image_path = shell::process_image_path(pid());
        return e;
    }

    // The item the dock would hold for the fixture: its window, or none when it has none.
    shell::DockItem item(bool with_window) const {
        shell::DockItem item;
        item.Id = "close-fixture";
        item.ImagePath = utf16_to_utf8(from_wide(exe().wstring())).value_or("");
        if (with_window) {
            item.windows.push_back(window_entry());
            item.state = shell::kStateWindowOpen;
        } else {
            item.state = shell::kStateRunningWithoutWindow;
        }
        return item;
    }
};

std::optional<bool> quit(const shell::DockItem& item) {
    Receiver<bool> reply =
        request_app_exit(item.windows, shell::item_process_paths(item, std::nullopt));
    bool all_gone = false;
    if (reply.recv_for(all_gone, std::chrono::seconds(20)) != RecvStatus::Value) {
        return std::nullopt;
    }
    return all_gone;
}

TEST(CloseAppOnWine, PoliteAppClosesByItself) {
    CloseFixture app(L"polite");
    ASSERT_TRUE(app.started());
    EXPECT_EQ(quit(app.item(true)), true);
    EXPECT_FALSE(app.running());
    EXPECT_EQ(app.exit_code(), 3u) << "it ended through its own WM_CLOSE, not by force";
}

TEST(CloseAppOnWine, AppAskingToSaveSurvives) {
    CloseFixture app(L"prompt");
    ASSERT_TRUE(app.started());
    EXPECT_EQ(quit(app.item(true)), false);
    EXPECT_TRUE(app.running()) << "the unsaved work is still there";
}

TEST(CloseAppOnWine, ResponsiveAppThatStaysIsLeftRunning) {
    CloseFixture app(L"stay");
    ASSERT_TRUE(app.started());
    EXPECT_EQ(quit(app.item(true)), false);
    EXPECT_TRUE(app.running());
}

TEST(CloseAppOnWine, HungAppIsTerminated) {
    CloseFixture app(L"hung");
    ASSERT_TRUE(app.started());
    EXPECT_EQ(quit(app.item(true)), true);
    EXPECT_FALSE(app.running());
    EXPECT_EQ(app.exit_code(), 0u);
}

TEST(CloseAppOnWine, BackgroundProcessWithoutWindowIsEnded) {
    CloseFixture app(L"windowless");
    ASSERT_TRUE(app.started());
    EXPECT_EQ(quit(app.item(false)), true);
    EXPECT_FALSE(app.running());
}

TEST(CloseAppOnWine, TrayAppWithUnseenHelperWindowsIsEnded) {
    CloseFixture app(L"tray");
    ASSERT_TRUE(app.started());
    EXPECT_EQ(quit(app.item(false)), true);
    EXPECT_FALSE(app.running());
}

TEST(CloseAppOnWine, ResponsivenessProbe) {
    CloseFixture stay(L"stay");
    CloseFixture hung(L"hung");
    CloseFixture windowless(L"windowless");
    CloseFixture tray(L"tray");
    ASSERT_TRUE(stay.started() && hung.started() && windowless.started() && tray.started());
    EXPECT_TRUE(process_responds(stay.pid()));
    EXPECT_FALSE(process_responds(hung.pid()));
    EXPECT_FALSE(process_responds(windowless.pid()));
    EXPECT_FALSE(process_responds(tray.pid())) << "its windows answer, but nobody sees them";
}

TEST(CloseAppOnWine, FindsProcessesByPathAndId) {
    CloseFixture a(L"windowless");
    CloseFixture b(L"windowless");
    ASSERT_TRUE(a.started() && b.started());
    const std::string path = *shell::process_image_path(a.pid());
    const std::vector<std::string> paths = {path};
    const auto by_path = find_app_processes(paths, {});
    EXPECT_EQ(live_process_entries(by_path).size(), 2u);
    const std::vector<std::uint32_t> ids = {b.pid()};
    const auto by_id = find_app_processes({}, ids);
    ASSERT_EQ(by_id.size(), 1u);
    EXPECT_EQ(by_id[0].process_id, b.pid());
    EXPECT_NE(by_id[0].created, 0u);
    HANDLE b_process = OpenProcess(SYNCHRONIZE, FALSE, b.pid());
    terminate_processes(ids);
    WaitForSingleObject(b_process, 60000);
    CloseHandle(b_process);
    EXPECT_FALSE(b.running());
    EXPECT_TRUE(a.running());
}

TEST(CloseAppOnWine, CloseWindowChecksTheOwner) {
    CloseFixture app(L"polite");
    ASSERT_TRUE(app.started());
    shell::WindowEntry entry = app.window_entry();
    shell::WindowEntry stale = entry;
    stale.process_id = app.pid() + 4;
    EXPECT_FALSE(close_window(stale));
    EXPECT_TRUE(close_window(entry));
    EXPECT_TRUE(vellora::testing::eventually([&] { return !app.running(); },
                                             std::chrono::milliseconds(50)));
}

}  // namespace
}  // namespace vellora::shell_actions
