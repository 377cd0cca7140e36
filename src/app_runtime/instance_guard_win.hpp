#pragma once
// One application instance per session: the named mutexes and quit event the running instance
// holds, and the hand-off of a second start's request to it.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "base/clock.hpp"
#include "base/error.hpp"
#include "base/unique_handle_win.hpp"

namespace vellora::app_runtime {

// Held by the application instance for its whole run; dropping it releases every name.
struct InstanceGuard {
    UniqueKernelHandle app_mutex;
    UniqueKernelHandle quit_event;  // empty when the event could not be created
    std::vector<UniqueKernelHandle> older_build_mutexes;  // empty for runs on a given data folder
};

// The single-instance check of an application start. A guard: this process is the instance.
// Nothing: the request was handed to the running instance (or there was nothing to ask), and
// the process ends after its hand-off report. An error: the start fails.
// The clock only paces the wait for a running instance that is still starting.
Result<std::optional<InstanceGuard>> check_single_instance(std::uint8_t settings_page, bool quit,
                                                           bool background, bool data_dir_given,
                                                           Clock& clock = system_clock());

// True once another start has asked this instance to quit through the quit event.
bool quit_requested(const InstanceGuard& guard) noexcept;

}  // namespace vellora::app_runtime
