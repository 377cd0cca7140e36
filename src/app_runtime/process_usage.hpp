#pragma once
// The process's own memory and CPU use as plain numbers, for run summaries and reports;
// process_usage_win reads them from the system.

#include <cstdint>

namespace vellora::app_runtime {

// Private working set and private commit in bytes, kernel + user time in 100 ns units.
struct ProcessUsage {
    std::uint64_t private_working_set = 0;
    std::uint64_t private_commit = 0;
    std::uint64_t cpu_100ns = 0;
};

}  // namespace vellora::app_runtime
