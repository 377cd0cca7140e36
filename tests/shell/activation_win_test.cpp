#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/com_win.hpp"
#include "base/utf.hpp"
#include "shell/activation.hpp"
#include "shell/fixture_process_win.hpp"
#include "shell/shell_env_win.hpp"
#include "shell/window_enum_win.hpp"
#include "testing/eventually.hpp"

namespace vellora::shell {
namespace {

using namespace std::chrono_literals;
using testing::FixtureProcess;

std::optional<WindowEntry> window_of(std::uint32_t pid, bool include_hidden) {
    for (const WindowEntry& e : enumerate_app_windows(include_hidden, !include_hidden)) {
        if (e.process_id == pid) return e;
    }
    return std::nullopt;
}

appearance::App fixture_item() {
    appearance::App item;
    item.Id = "fixture";
    item.Name = "Fixture";
    item.ImagePath = utf8_from_path(testing::shell_fixture_path());
    item.LaunchItem = *item.ImagePath;
    return item;
}

TEST(ActivationWin, HiddenOnlyWindowIsShownAndActivated) {
    testing::end_stray_fixture_processes();
    CoInitScope com(COINIT_APARTMENTTHREADED);
    FixtureProcess app(L"--title Tucked --windows hidden");
    ASSERT_TRUE(app.started());
    const auto hidden = window_of(app.pid(), true);
    ASSERT_TRUE(hidden);
    ASSERT_FALSE(IsWindowVisible(to_hwnd(hidden->window)));

    WinShellEnv env;
    EXPECT_TRUE(app_process_running(env, fixture_item()));
    const auto outcome = activate_or_launch(env, fixture_item(), true);
    ASSERT_TRUE(outcome) << outcome.error().text();
    EXPECT_FALSE(outcome->process_id);  // nothing was started
    // The window is shown asynchronously: its own thread carries the request out when it next
    // pumps messages, so wait for that rather than sampling once.
    EXPECT_TRUE(vellora::testing::eventually(
        [&] { return IsWindowVisible(to_hwnd(hidden->window)) != FALSE; }));
}

TEST(ActivationWin, ToggleMinimisesTheFrontWindow) {
    CoInitScope com(COINIT_APARTMENTTHREADED);
    FixtureProcess app(L"--title Front --windows main");
    ASSERT_TRUE(app.started());
    const auto window = window_of(app.pid(), false);
    ASSERT_TRUE(window);
    WinShellEnv env;
    DockItem item = dock_item_from_app(fixture_item());
    item.windows = {*window};
    ASSERT_TRUE(toggle_running_item(env, item, false));  // brings it to the front
    if (GetForegroundWindow() != to_hwnd(window->window)) {
        GTEST_SKIP() << "the window manager kept the foreground";
    }
    EXPECT_TRUE(toggle_running_item(env, item, false));  // in front already: nothing to do
    EXPECT_FALSE(IsIconic(to_hwnd(window->window)));
    EXPECT_TRUE(toggle_running_item(env, item, true));
    EXPECT_TRUE(vellora::testing::eventually(
        [&] { return IsIconic(to_hwnd(window->window)) != FALSE; }, 20ms));
    // A minimised window is restored by the next click.
    EXPECT_TRUE(toggle_running_item(env, item, true));
    EXPECT_TRUE(vellora::testing::eventually(
        [&] { return IsIconic(to_hwnd(window->window)) == FALSE; }, 20ms));
}

TEST(ActivationWin, AppNotRunningWithoutProcessOrWindow) {
    CoInitScope com(COINIT_APARTMENTTHREADED);
    WinShellEnv env;
    appearance::App item = fixture_item();
    item.ImagePath = "C:\\Vellora\\Nowhere\\absent.exe";
    item.LaunchItem = *item.ImagePath;
    item.Id = "absent";
    EXPECT_FALSE(app_process_running(env, item));
}

}  // namespace
}  // namespace vellora::shell
