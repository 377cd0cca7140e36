#include <windows.h>

#include "app_runtime/process_usage_win.hpp"

#include <gtest/gtest.h>
#include <psapi.h>

#include <cstddef>

#include "platform/win/process_memory_win.hpp"

namespace vellora::app_runtime {
namespace {

using platform::PROCESS_MEMORY_COUNTERS_EX2;

// Our declaration extends the SDK's record without moving any of its fields.
static_assert(offsetof(PROCESS_MEMORY_COUNTERS_EX2, WorkingSetSize) ==
              offsetof(PROCESS_MEMORY_COUNTERS_EX, WorkingSetSize));
static_assert(offsetof(PROCESS_MEMORY_COUNTERS_EX2, PrivateUsage) ==
              offsetof(PROCESS_MEMORY_COUNTERS_EX, PrivateUsage));
static_assert(offsetof(PROCESS_MEMORY_COUNTERS_EX2, PrivateWorkingSetSize) ==
              sizeof(PROCESS_MEMORY_COUNTERS_EX));

TEST(ProcessUsage, ExtendedCountersAreAcceptedAndFilled) {
    PROCESS_MEMORY_COUNTERS_EX2 counters{};
    counters.cb = sizeof(counters);
    ASSERT_TRUE(K32GetProcessMemoryInfo(GetCurrentProcess(),
                                        reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                        sizeof(counters)));
    EXPECT_GT(counters.WorkingSetSize, 0u);
    EXPECT_GE(counters.PeakWorkingSetSize, counters.WorkingSetSize);
}

TEST(ProcessUsage, SampleCountsTheProcessCpuTime) {
    // Some work of our own, so the times cannot be zero.
    volatile std::uint64_t sink = 0;
    for (std::uint64_t i = 0; i < 50'000'000; ++i) {
        sink = sink + i;
    }
    const ProcessUsage first = process_usage_sample();
    EXPECT_GT(first.cpu_100ns, 0u);
    // Known also where the system lacks the extended counters (as Wine does).
    EXPECT_GT(first.private_commit, 0u);
}

}  // namespace
}  // namespace vellora::app_runtime
