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
    if (usage.private_commit == 0) {
        // Systems without the extended record (Windows 10 before 1809, Wine) still report the
        // commit charge, which is the same private commit, in the basic record; the private
        // working set stays unknown (0) there.
        PROCESS_MEMORY_COUNTERS basic{};
        basic.cb = sizeof(basic);
        if (K32GetProcessMemoryInfo(self, &basic, sizeof(basic))) {
            usage.private_commit = basic.PagefileUsage;
        }
    }
    FILETIME created{}, exited{}, kernel{}, user{};
    if (GetProcessTimes(self, &created, &exited, &kernel, &user)) {
        usage.cpu_100ns = ticks(kernel) + ticks(user);
    }
    return usage;
}

}  // namespace vellora::app_runtime
