#include "audio/capture_control.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "testing/eventually.hpp"

namespace vellora::audio {
namespace {

// Waits (without asserting on how long it took) for a capture thread to record its end.
bool wait_finished(const CaptureState& state) {
    return vellora::testing::eventually([&] { return state.finished(); });
}

TEST(CaptureControl, ThreadRecordsHowTheCaptureEnded) {
    for (const CaptureEnd end : {CaptureEnd{}, CaptureEnd{0}, CaptureEnd{-1},
                                 CaptureEnd{static_cast<std::int32_t>(0x80004001u)}}) {
        // Shared, not on this stack: the detached thread may outlive a failed wait.
        auto seen_pid = std::make_shared<std::atomic<std::uint32_t>>(0);
        auto state = start_capture(4242, [seen_pid, end](std::uint32_t pid, CaptureState& s) {
            *seen_pid = pid;
            s.packets = 3;
            return end;
        });
        ASSERT_TRUE(wait_finished(*state)) << "pid " << *seen_pid << " packets " << state->packets
                                           << " end " << end.value_or(77) << " rep";
        const CaptureStats stats = read_capture_stats(*state);
        EXPECT_EQ(*seen_pid, 4242u);
        EXPECT_TRUE(stats.finished);
        EXPECT_EQ(stats.status, end);
        EXPECT_EQ(stats.packets, 3u);
    }
}

TEST(CaptureControl, RunningCaptureEndsAfterTheOwnerLetsGo) {
    std::weak_ptr<CaptureState> watch;
    {
        CaptureOwner owner;
        set_capture_process(owner, 7, [](std::uint32_t pid) {
            return start_capture(pid, [](std::uint32_t, CaptureState& s) -> CaptureEnd {
                while (!s.stop) {
                    s.publish_bands(spectrum::BandLevels{0.5f});
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                return std::nullopt;
            });
        });
        ASSERT_TRUE(owner.capture());
        watch = owner.capture();
        EXPECT_FALSE(owner.capture()->finished());
    }
    // The thread still holds its reference until it sees the flag; then the state is freed.
    EXPECT_TRUE(vellora::testing::eventually([&] { return watch.expired(); }));
}

TEST(CaptureControl, SwitchingProcessesStopsTheOldCapture) {
    std::vector<std::uint32_t> started;
    std::vector<std::shared_ptr<CaptureState>> made;
    const CaptureStarter starter = [&](std::uint32_t pid) {
        started.push_back(pid);
        made.push_back(std::make_shared<CaptureState>());
        return made.back();
    };
    CaptureOwner owner;
    set_capture_process(owner, 0, starter);  // none wanted, none held: nothing happens
    EXPECT_TRUE(started.empty());
    EXPECT_FALSE(owner.capture());

    set_capture_process(owner, 100, starter);
    set_capture_process(owner, 100, starter);  // the same process keeps its capture
    EXPECT_EQ(started, std::vector<std::uint32_t>{100});
    EXPECT_EQ(owner.capture(), made[0]);
    EXPECT_EQ(owner.process_id(), 100u);

    set_capture_process(owner, 200, starter);
    EXPECT_TRUE(made[0]->stop);
    EXPECT_FALSE(made[1]->stop);
    EXPECT_EQ(owner.capture(), made[1]);
    EXPECT_EQ(owner.process_id(), 200u);

    set_capture_process(owner, 0, starter);
    EXPECT_TRUE(made[1]->stop);
    EXPECT_FALSE(owner.capture());
    EXPECT_EQ(owner.process_id(), 0u);
    EXPECT_EQ(started.size(), 2u);

    // Moving an owner hands the capture over; the moved-to owner stops it when it goes.
    set_capture_process(owner, 300, starter);
    {
        CaptureOwner other(std::move(owner));
        EXPECT_EQ(other.process_id(), 300u);
        EXPECT_EQ(owner.process_id(), 0u);  // NOLINT(use-after-move): moved-from is empty
        EXPECT_FALSE(made[2]->stop);
    }
    EXPECT_TRUE(made[2]->stop);
}

}  // namespace
}  // namespace vellora::audio
