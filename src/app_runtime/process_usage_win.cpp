#include <windows.h>

#include "app_runtime/process_usage_win.hpp"

#include <psapi.h>

#include "platform/win/process_memory_win.hpp"

namespace vellora::app_runtime {
namespace {

std::uint64_t ticks(const FILETIME& t) noexcept {
    return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

}  // namespace

ProcessUsage process_usage_sample() noexcept {
    ProcessUsage usage;
    HANDLE self = GetCurrentProcess();
    platform::PROCESS_MEMORY_COUNTERS_EX2 counters{};
    counters.cb = sizeof(counters);
    if (K32GetProcessMemoryInfo(self, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                sizeof(counters))) {
        usage.private_working_set = counters.PrivateWorkingSetSize;
        usage.private_commit = counters.PrivateUsage;
    }
    FILETIME created{}, exited{}, kernel{}, user{};
    if (GetProcessTimes(self, &created, &exited, &kernel, &user)) {
        usage.cpu_100ns = ticks(kernel) + ticks(user);
    }
    return usage;
}

}  // namespace vellora::app_runtime
