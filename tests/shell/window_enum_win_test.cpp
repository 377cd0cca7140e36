#include "shell/window_enum_win.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/com_win.hpp"
#include "base/unicode_case.hpp"
#include "platform/win/wine_compat_win.hpp"
#include "shell/fixture_process_win.hpp"
#include "shell/process_info_win.hpp"

namespace vellora::shell {
namespace {

using testing::FixtureProcess;

std::vector<std::string> titles_of(const std::vector<WindowEntry>& list, std::uint32_t pid) {
    std::vector<std::string> titles;
    for (const WindowEntry& e : list) {
        if (e.process_id == pid) titles.push_back(e.title);
    }
    std::sort(titles.begin(), titles.end());
    return titles;
}

class WindowEnumeration : public ::testing::Test {
  protected:
    CoInitScope com{COINIT_APARTMENTTHREADED};
};

TEST_F(WindowEnumeration, ListsAppWindowsOfRealProcesses) {
    FixtureProcess app(L"--title Enum --windows main,tool,owned,hidden,dialog");
    FixtureProcess lonely_dialog(L"--title Lone --windows dialog");
    FixtureProcess tiny_dialog(L"--title Tiny --windows tiny-dialog");
    ASSERT_TRUE(app.started() && lonely_dialog.started() && tiny_dialog.started());

    const auto listed = enumerate_app_windows(false, true);
    // The tool window, the owned window and the tool-styled dialog give way to the main window;
    // the hidden one is not visible.
    EXPECT_EQ(titles_of(listed, app.pid()), std::vector<std::string>{"Enum main"});
    // A dialog-styled tool window of a process without another window stands for its app...
    EXPECT_EQ(titles_of(listed, lonely_dialog.pid()), std::vector<std::string>{"Lone dialog"});
    // ...unless it is too small to be one.
    EXPECT_TRUE(titles_of(listed, tiny_dialog.pid()).empty());
    // Dialogs count only when asked for.
    EXPECT_TRUE(titles_of(enumerate_app_windows(false, false), lonely_dialog.pid()).empty());

    const auto with_hidden = titles_of(enumerate_app_windows(true, false), app.pid());
    EXPECT_NE(std::find(with_hidden.begin(), with_hidden.end(), "Enum hidden"), with_hidden.end());
    EXPECT_NE(std::find(with_hidden.begin(), with_hidden.end(), "Enum main"), with_hidden.end());
    EXPECT_EQ(std::find(with_hidden.begin(), with_hidden.end(), "Enum owned"), with_hidden.end());

    const auto entry = std::find_if(listed.begin(), listed.end(), [&](const WindowEntry& e) {
        return e.process_id == app.pid();
    });
    ASSERT_NE(entry, listed.end());
    EXPECT_EQ(entry->host_process_id, app.pid());
    ASSERT_TRUE(entry->process_image_path);
    EXPECT_TRUE(
        ends_with_ignore_ascii_case(*entry->process_image_path, "\\shell_window_fixture.exe"));
    EXPECT_FALSE(entry->program_path);
    // The program's own windows never appear.
    EXPECT_TRUE(titles_of(listed, GetCurrentProcessId()).empty());
}

TEST_F(WindowEnumeration, WindowHelpers) {
    FixtureProcess app(L"--title Helpers --windows main");
    ASSERT_TRUE(app.started());
    const auto listed = enumerate_app_windows(false, true);
    const auto entry = std::find_if(listed.begin(), listed.end(), [&](const WindowEntry& e) {
        return e.process_id == app.pid();
    });
    ASSERT_NE(entry, listed.end());
    const HWND w = to_hwnd(entry->window);
    EXPECT_EQ(window_title(w), L"Helpers main");
    EXPECT_EQ(window_class_name(w), "VelloraShellFixture");
    EXPECT_TRUE(window_icon(w));  // falls back to the stock icon

    TrackedTitle tracked{w, L"", 0};
    EXPECT_TRUE(window_title_changed(tracked));
    EXPECT_EQ(tracked.changes, 0u);  // from nothing to a title is no change of title
    EXPECT_FALSE(window_title_changed(tracked));
    SetWindowTextW(w, L"Renamed");
    EXPECT_TRUE(window_title_changed(tracked));
    EXPECT_EQ(tracked.changes, 1u);

    const auto by_process = list_app_windows_by_process(64);
    const auto mine =
        std::find_if(by_process.begin(), by_process.end(),
                     [&](const ProcessWindows& p) { return p.process_id == app.pid(); });
    ASSERT_NE(mine, by_process.end());
    EXPECT_EQ(mine->windows.size(), 1u);
    EXPECT_TRUE(mine->icon);
    EXPECT_FALSE(find_music_client_windows());
}

TEST(ProcessIdentityWin, ImagePathAndGuardedAppId) {
    // Under Wine the app-model query would abort the process; it must be skipped there.
    const ProcessIdentity own = process_image_and_app_id(GetCurrentProcessId());
    ASSERT_TRUE(own.image_path);
    EXPECT_TRUE(ends_with_ignore_ascii_case(*own.image_path, "shell_tests.exe"));
    if (platform::running_under_wine()) {
        EXPECT_FALSE(own.app_id);
    }
    EXPECT_EQ(process_image_and_app_id(0), ProcessIdentity{});
    ProcessIdentityCache cache;
    EXPECT_EQ(&cache.get(GetCurrentProcessId()), &cache.get(GetCurrentProcessId()));
}

}  // namespace
}  // namespace vellora::shell
