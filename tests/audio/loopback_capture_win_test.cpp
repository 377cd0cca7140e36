// The loopback capture on the real system. Wine has no process loopback: there the capture must
// end by itself with a failure status and leave the counters at zero.
#include <windows.h>

#include "audio/loopback_capture_win.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/win/wine_compat_win.hpp"
#include "testing/eventually.hpp"

namespace vellora::audio {
namespace {

bool wait_finished(const CaptureState& state) {
    return vellora::testing::eventually([&] { return state.finished(); });
}

TEST(LoopbackCapture, WithoutProcessLoopbackTheCaptureEndsWithAStatus) {
    if (!platform::running_under_wine()) {
        GTEST_SKIP() << "process loopback exists here; the failure path is Wine's";
    }
    auto state = start_capture(GetCurrentProcessId());
    ASSERT_TRUE(wait_finished(*state));
    const CaptureStats stats = read_capture_stats(*state);
    EXPECT_TRUE(stats.finished);
    ASSERT_TRUE(stats.status.has_value());
    EXPECT_LT(*stats.status, 0) << std::hex << *stats.status;
    EXPECT_EQ(stats.packets, 0u);
    EXPECT_EQ(stats.voiced_frames, 0u);
    EXPECT_EQ(read_spectrum_bands(*state), spectrum::BandLevels{});
}

TEST(LoopbackCapture, OwnerSwitchesAndStopsCaptures) {
    CaptureOwner owner;
    set_capture_process(owner, GetCurrentProcessId());
    ASSERT_TRUE(owner.capture());
    const std::shared_ptr<CaptureState> first = owner.capture();
    set_capture_process(owner, GetCurrentProcessId());
    EXPECT_EQ(owner.capture(), first);

    set_capture_process(owner, 0);
    EXPECT_FALSE(owner.capture());
    EXPECT_TRUE(first->stop);
    // Stopped or failed, the thread ends and records it.
    EXPECT_TRUE(wait_finished(*first));
}

}  // namespace
}  // namespace vellora::audio
