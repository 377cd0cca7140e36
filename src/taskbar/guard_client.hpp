#pragma once
// The dock's decisions about its taskbar guard process, apart from the handles they act on: how
// often an old guard's Restore event is waited out, what a start reports when the guard ends or
// stays silent, when a stop or a poll must show the taskbar itself.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/clock.hpp"
#include "base/error.hpp"

namespace vellora::taskbar {

// A zero-timeout look at the guard process.
struct GuardProcessFacts {
    enum class State : std::uint8_t {
        running,
        ended,            // exit_code holds the code
        code_unreadable,  // ended, but its exit code could not be read; error holds why
        wait_failed,      // error holds the Win32 error
    };
    State state = State::running;
    std::uint32_t exit_code = 0;
    std::uint32_t error = 0;
};

// What creating the Restore event found.
struct RestoreCreation {
    enum class Outcome : std::uint8_t { created, existed, failed };
    Outcome outcome = Outcome::created;
    std::uint32_t error = 0;  // the Win32 error of a failed creation
};

// The system calls behind the decisions; the dock's side implements it over its handles.
class GuardClientPort {
  public:
    virtual ~GuardClientPort() = default;
    // Creates the Restore event; one that existed is left open for `release_existing_restore`.
    virtual RestoreCreation create_restore_event() = 0;
    // Sets the Restore event that was found existing and closes this process's handle to it.
    virtual void release_existing_restore() = 0;
    virtual void set_restore() = 0;
    virtual GuardProcessFacts guard_process() = 0;
    // Waits at most `limit` for the guard's ready event; true when it is signalled.
    virtual bool wait_ready(Duration limit) = 0;
    virtual bool taskbar_visible() = 0;
    // Shows the taskbar windows directly, without a guard.
    virtual void force_show_taskbar() = 0;
};

// The guard's command line: the program path quoted (it may hold spaces), then
// "--taskbar-guard", the dock's process id in decimal and the ready event's name.
std::string guard_command_line(std::string_view program_path, std::uint32_t dock_pid,
                               std::string_view ready_name);

inline constexpr int kRestoreCreationAttempts = 10;
inline constexpr auto kRestoreRetryWait = std::chrono::milliseconds(60);
inline constexpr int kReadyWaits = 30;
inline constexpr auto kReadyWaitStep = std::chrono::milliseconds(60);
inline constexpr auto kStopLimit = std::chrono::milliseconds(500);
inline constexpr auto kStopPollStep = std::chrono::milliseconds(30);

// Creates the Restore event, telling an earlier guard that still holds it to restore and end
// and waiting 60 ms between attempts. Fails after the tenth creation that still finds it.
Result<void> create_restore_event_with_retries(GuardClientPort& port, Clock& clock);

// Waits for the started guard to report that the taskbar is hidden. A guard that ends first
// fails the start with the text of its exit code; one that neither ends nor reports in time
// fails it as not ready.
Result<void> await_guard_ready(GuardClientPort& port);

// Sets Restore and waits at most 500 ms for the guard to end; a guard that was active and ended
// with a failure leaves the taskbar to be shown directly when it is not visibly shown.
void stop_guard(GuardClientPort& port, Clock& clock, bool active);

// One tick's look at the guard: true while it runs (or its state cannot be read). Once it has
// ended, active is cleared, and a guard that was active and ended without restoring has the
// taskbar shown directly when it is not visibly shown.
bool poll_guard(GuardClientPort& port, bool& active);

}  // namespace vellora::taskbar
