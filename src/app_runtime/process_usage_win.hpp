#pragma once
// The process's own memory and CPU use, for run summaries and reports.

#include "app_runtime/process_usage.hpp"

namespace vellora::app_runtime {

// Private working set and private commit from the extended memory counters, kernel + user
// time from the process times. A call that fails leaves its values 0.
ProcessUsage process_usage_sample() noexcept;

}  // namespace vellora::app_runtime
