/*
 * Starts one window scan on its own thread and polls the job slot until the result arrives, then
 * checks that it carries the settings and status given at the start.
 */
#include "dock/scan_apply_win.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "dock/scan_apply.hpp"

namespace vellora::dock {
namespace {

TEST(WindowScanThread, DeliversOneResultMadeFromTheGivenSettings) {
    App pin;
    pin.Id = "notepad";
    pin.Name = "Notepad";
    pin.LaunchItem = "C:\\Windows\\System32\\notepad.exe";
    JobSlot<ScanResult> slot;
    const StatusSnapshot status{"12:00:00", "1月2日 周五", "", false, 0};
    ASSERT_TRUE(start_window_scan_thread({pin}, false, [status] { return status; },
                                         slot.start()));
    ScanResult result;
    JobPoll poll = JobPoll::Pending;
    // The deadline turns a scan that never delivers into a failed assertion on poll instead of a
    // hung test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (poll == JobPoll::Pending && std::chrono::steady_clock::now() < deadline) {
        poll = slot.poll(result);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(poll, JobPoll::Ready);
    EXPECT_TRUE(scan_matches_settings(result, std::vector<App>{pin}, false));
    // Same pins, other flag: the flag alone is enough to make the result no longer match.
    EXPECT_FALSE(scan_matches_settings(result, std::vector<App>{pin}, true));
    EXPECT_EQ(result.status, status);
    // The settings item, the pin and the recycle bin make three; stopping here also guards the
    // element reads below.
    ASSERT_GE(result.items.size(), 3u);
    EXPECT_EQ(result.items.front().Id, kSettingsItemId);
    EXPECT_EQ(result.items[1].Id, "notepad");
    EXPECT_EQ(result.items.back().Id, kRecycleBinItemId);
    EXPECT_FALSE(slot.busy());
}

}  // namespace
}  // namespace vellora::dock
