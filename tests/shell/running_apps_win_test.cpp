/*
 * Scans the real desktop while fixture processes run and checks how their windows come back as
 * dock items. Each scan is a snapshot, so a test changes something, waits until it has taken
 * effect, then scans again and looks its item up anew. The last test runs the same scan as a job
 * on its own thread and reads the outcome from a channel.
 */
#include "shell/running_apps_win.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "base/com_win.hpp"
#include "base/unicode_case.hpp"
#include "base/utf.hpp"
#include "shell/fixture_process_win.hpp"
#include "shell/window_enum_win.hpp"
#include "testing/eventually.hpp"

namespace vellora::shell {

using appearance::App;

namespace {

using namespace std::chrono_literals;
using testing::FixtureProcess;

std::string fixture_exe() {
    return utf8_from_path(testing::shell_fixture_path());
}

// The result points into `items` and is null when no id matches. Assigning a new scan to that
// vector invalidates it, so callers look the item up again after each scan.
const DockItem* find_item(const std::vector<DockItem>& items, std::string_view id) {
    const auto it = std::find_if(items.begin(), items.end(), [&](const DockItem& i) {
        return equals_ignore_ascii_case(i.Id, id);
    });
    return it == items.end() ? nullptr : &*it;
}

class RunningAppsScan : public ::testing::Test {
  protected:
    CoInitScope com{COINIT_APARTMENTTHREADED};
};

TEST_F(RunningAppsScan, PinnedFixtureFollowsItsWindows) {
    App pin;
    pin.Id = "fixture";
    pin.Name = "Fixture";
    pin.LaunchItem = fixture_exe();
    const std::vector<App> pins{pin};

    // Taken before the fixture starts, as the baseline; it holds only if no other copy of the
    // fixture program is running.
    auto items = collect_running_apps(pins, false);
    ASSERT_NE(find_item(items, "fixture"), nullptr);
    EXPECT_EQ(find_item(items, "fixture")->state, kStateNotRunning);
    EXPECT_EQ(items.front().Id, "vellora:settings");
    EXPECT_EQ(items.back().Id, "vellora:recycle-bin");

    FixtureProcess app(L"--title Scan --windows main,hidden");
    ASSERT_TRUE(app.started());
    items = collect_running_apps(pins, false);
    const DockItem* item = find_item(items, "fixture");
    ASSERT_NE(item, nullptr);
    // The process was asked for a main and a hidden window, and only the visible one may be
    // reported.
    ASSERT_EQ(item->windows.size(), 1u);
    EXPECT_EQ(item->windows[0].title, "Scan main");
    EXPECT_EQ(item->windows[0].process_id, app.pid());
    // A lower bound, because the new window may also have come to the foreground, which is a
    // higher state than merely open.
    EXPECT_GE(item->state, kStateWindowOpen);

    ShowWindow(to_hwnd(item->windows[0].window), SW_MINIMIZE);
    // The window belongs to another process, so the scan waits until it really is minimised.
    // `item` is still valid here, as `items` is not replaced until afterwards.
    vellora::testing::eventually(
        [&] { return IsIconic(to_hwnd(item->windows[0].window)) != FALSE; }, 20ms);
    items = collect_running_apps(pins, false);
    item = find_item(items, "fixture");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->state, kStateAllMinimized);
}

TEST_F(RunningAppsScan, UnpinnedWindowsAndRunningWithoutWindow) {
    FixtureProcess visible(L"--title Loose --windows main");
    ASSERT_TRUE(visible.started());
    auto items = collect_running_apps({}, false);
    // Searched by process id, because the item's id is what the test goes on to check.
    const auto loose = std::find_if(items.begin(), items.end(), [&](const DockItem& i) {
        return !i.windows.empty() && i.windows[0].process_id == visible.pid();
    });
    ASSERT_NE(loose, items.end());
    // Not pinned: the id is the image path, the name the file stem.
    EXPECT_TRUE(ends_with_ignore_ascii_case(loose->Id, "\\shell_window_fixture.exe"));
    EXPECT_EQ(loose->Name, "shell_window_fixture");
    EXPECT_EQ(loose->LaunchItem, loose->Id);
    EXPECT_FALSE(loose->Background);

    // A pinned program that runs without any window shows as running.
    FixtureProcess windowless(L"--hang --limit-ms 20000");
    App pin;
    pin.Id = "ghost";
    pin.LaunchItem = fixture_exe();
    pin.ImagePath = fixture_exe();
    pin.Background = true;  // its windows would go to it; it has none besides the loose one
    items = collect_running_apps(std::vector<App>{pin}, false);
    const DockItem* ghost = find_item(items, "ghost");
    ASSERT_NE(ghost, nullptr);
    // No exact state is expected: the loose window runs the same program and may be given to this
    // pin, which would show it as open.
    EXPECT_NE(ghost->state, kStateNotRunning);
}

TEST_F(RunningAppsScan, ScanWorkerSendsOneResult) {
    FixtureProcess app(L"--title Worker --windows main");
    ASSERT_TRUE(app.started());
    App pin;
    pin.Id = "fixture";
    pin.LaunchItem = fixture_exe();
    // Nothing reads until the worker has ended, so the channel needs room for its one result.
    auto [tx, rx] = make_channel<ScanResult>(1);
    std::thread worker(
        window_scan_job, std::vector<App>{pin}, true,
        [] {
            return StatusSnapshot{"12:00:00", "1月1日 周一", "中", false, 1};
        },
        std::move(tx));
    // Once the thread has ended its sender is gone, so the second receive reports a disconnected
    // channel and not merely an empty one.
    worker.join();
    ScanResult result;
    ASSERT_EQ(rx.try_recv(result), RecvStatus::Value);
    // Receives into the same variable, so the checks below rely on a failed receive leaving the
    // first result in place.
    EXPECT_EQ(rx.try_recv(result), RecvStatus::Disconnected);  // exactly one
    ASSERT_EQ(result.pins.size(), 1u);
    EXPECT_TRUE(result.show_wallpaper_engine);
    EXPECT_EQ(result.status.time_text, "12:00:00");
    const DockItem* item = find_item(result.items, "fixture");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->windows.size(), 1u);
}

}  // namespace
}  // namespace vellora::shell
