#include <windows.h>

#include "dock/launch_tracking_win.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "base/com_win.hpp"
#include "base/utf.hpp"
#include "shell/fixture_process_win.hpp"
#include "shell/running_apps_win.hpp"
#include "testing/child_process_win.hpp"
#include "testing/eventually.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::dock {
namespace {

using namespace std::chrono_literals;

Instant now() {
    return system_clock().now();
}

// A pinned app that is not running, clicked twice, is started once by its shell job; its record
// starts, takes the job's reply and finishes when a real scan shows the app's window, then
// comes to rest and goes.
TEST(LaunchTrackingWin, AClickedAppIsFollowedToItsFirstWindow) {
    CoInitScope com(COINIT_APARTMENTTHREADED);
    if (GetShellWindow() != nullptr) GTEST_SKIP() << "a desktop shell already runs";
    // Programs are started under the desktop shell's process: a stand-in shell for the test.
    testing::FixtureProcess shell(L"--title Shell --windows main --shell");
    ASSERT_TRUE(shell.started());
    // A copy under its own name, so no other test's fixture counts as this app running.
    testing::TempDir temp;
    const auto exe = temp / "tracked_app.exe";
    std::filesystem::copy_file(testing::test_bin_folder() / L"app_window_fixture.exe", exe);

    appearance::App pin;
    pin.Id = "tracked-app";
    pin.Name = "Tracked";
    pin.LaunchItem = utf8_from_path(exe);
    pin.ImagePath = pin.LaunchItem;
    const std::vector<shell::DockItem> all = {shell::dock_item_from_app(pin)};

    LaunchTracking tracking;
    shell::ShellJobTable jobs;
    ASSERT_TRUE(launch_item(tracking, jobs, all, all[0], false, now()));
    EXPECT_TRUE(launch_item(tracking, jobs, all, all[0], false, now()));
    EXPECT_EQ(jobs.size(), 1u);
    ASSERT_TRUE(tracking.records.contains(pin.Id));
    const PendingLaunch& record = tracking.records.at(pin.Id);

    bool failed = false;
    ASSERT_TRUE(testing::eventually([&] {
        failed |= collect_launch_results(tracking, jobs, now());
        return jobs.size() == 0;
    }));
    EXPECT_FALSE(failed) << tracking.failure_notice.value_or("");
    ASSERT_TRUE(record.reply && record.reply->process_id);
    testing::ProcessReaper reaper(*record.reply->process_id);
    EXPECT_TRUE(record.started());
    EXPECT_TRUE(record.pending());
    EXPECT_TRUE(launch_pending(tracking));

    // The dock's scans run until one shows the window (it may take Wine a moment to map it).
    std::vector<shell::DockItem> items;
    ASSERT_TRUE(testing::eventually(
        [&] {
            shell::ScanResult scan;
            scan.started = now();
            scan.items = shell::collect_running_apps(std::vector<appearance::App>{pin}, false);
            match_pending_launches(tracking, scan, now());
            items = std::move(scan.items);
            return !record.pending();
        },
        50ms));
    EXPECT_FALSE(launch_pending(tracking));
    const auto own = std::find_if(items.begin(), items.end(),
                                  [&](const shell::DockItem& i) { return i.Id == pin.Id; });
    ASSERT_NE(own, items.end());
    EXPECT_FALSE(own->windows.empty());

    // At rest within a hop and a settle; the record then goes.
    ASSERT_TRUE(testing::eventually([&] {
        match_launches_to_windows(tracking, items, items, now());
        return tracking.records.empty();
    }));
}

// A tray app whose icon is gone and that cannot be started instead: the job fails with its own
// text for the user, and the record finishes.
TEST(LaunchTrackingWin, AFailedStartFinishesTheRecordAndIsReported) {
    appearance::App pin;
    pin.Id = "vellora:tray:vellora no such icon";
    pin.Name = "Missing";
    pin.LaunchItem = pin.Id;
    const std::vector<shell::DockItem> all = {shell::dock_item_from_app(pin)};

    LaunchTracking tracking;
    shell::ShellJobTable jobs;
    ASSERT_TRUE(launch_item(tracking, jobs, all, all[0], false, now()));
    bool failed = false;
    ASSERT_TRUE(testing::eventually([&] {
        failed |= collect_launch_results(tracking, jobs, now());
        return jobs.size() == 0;
    }));
    EXPECT_TRUE(failed);
    EXPECT_EQ(tracking.failure_notice, "托盘应用当前不可用");
    ASSERT_TRUE(tracking.records.contains(pin.Id));
    EXPECT_FALSE(tracking.records.at(pin.Id).pending());
}

}  // namespace
}  // namespace vellora::dock
