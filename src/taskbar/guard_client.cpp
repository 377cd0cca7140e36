/*
 * Holds the dock's decisions about its guard process and reaches the system only through a
 * GuardClientPort and a Clock. The Restore event has to exist before the guard is started, because
 * the guard opens it by name and quits without it; readiness is awaited next, then come polls and
 * finally a stop. Polling and stopping share one fallback that shows the taskbar when an active
 * guard ended with a nonzero code.
 */
#include "taskbar/guard_client.hpp"

#include <string>

#include "taskbar/guard_protocol.hpp"

namespace vellora::taskbar {
namespace {

using State = GuardProcessFacts::State;

// A guard that ended while it was active without restoring must not leave the taskbar hidden.
void show_taskbar_after_failed_guard(GuardClientPort& port, std::uint32_t exit_code, bool active) {
    // Exit code 0 means the guard restored the taskbar itself. A guard that ends with 11 while
    // active gets the visibility check, and the taskbar is forced back only if that check finds it
    // hidden.
    if (exit_code != 0 && active && !port.taskbar_visible()) {
        port.force_show_taskbar();
    }
}

}  // namespace

std::string guard_command_line(std::string_view program_path, std::uint32_t dock_pid,
                               std::string_view ready_name) {
    std::string line = "\"";
    line += program_path;
    line += "\" --taskbar-guard ";
    line += std::to_string(dock_pid);
    line += ' ';
    // The ready name goes in unquoted, which works because its prefix and hex digits hold no
    // space.
    line += ready_name;
    return line;
}

Result<void> create_restore_event_with_retries(GuardClientPort& port, Clock& clock) {
    for (int attempt = 0; attempt < kRestoreCreationAttempts; ++attempt) {
        const RestoreCreation created = port.create_restore_event();
        switch (created.outcome) {
            case RestoreCreation::Outcome::created:
                return {};
            case RestoreCreation::Outcome::failed:
                return Error::from_win32(created.error, "creating the taskbar Restore event");
            case RestoreCreation::Outcome::existed:
                port.release_existing_restore();
                // The wait follows the tenth attempt too, so giving up takes about 600 ms in all.
                clock.sleep_for(kRestoreRetryWait);
                break;
        }
    }
    return Error(kEFail, std::string(kOldGuardExitingText));
}

Result<void> await_guard_ready(GuardClientPort& port) {
    for (int wait = 0; wait < kReadyWaits; ++wait) {
        // Looking at the process before each wait lets a guard that quit early be reported by its
        // exit code instead of as a timeout. Thirty waits of 60 ms give about 1.8 s.
        const GuardProcessFacts facts = port.guard_process();
        switch (facts.state) {
            case State::ended:
                return Error(kEFail, guard_exit_text(facts.exit_code));
            case State::code_unreadable:
            case State::wait_failed:
                return Error::from_win32(facts.error, "waiting for the taskbar guard");
            case State::running:
                break;
        }
        if (port.wait_ready(kReadyWaitStep)) {
            return {};
        }
    }
    return Error(kEFail, std::string(kGuardNotReadyText));
}

void stop_guard(GuardClientPort& port, Clock& clock, bool active) {
    port.set_restore();
    const Instant start = clock.now();
    // The process is looked at before the first sleep, so a guard that has already ended costs no
    // wait. An unreadable state just keeps the loop going until the limit.
    while (clock.now() - start < kStopLimit) {
        const GuardProcessFacts facts = port.guard_process();
        if (facts.state == State::ended) {
            show_taskbar_after_failed_guard(port, facts.exit_code, active);
            return;
        }
        clock.sleep_for(kStopPollStep);
    }
    // Still running: the guard has Restore set and watches this process, so it restores alone.
}

bool poll_guard(GuardClientPort& port, bool& active) {
    const GuardProcessFacts facts = port.guard_process();
    if (facts.state != State::ended) {
        return true;
    }
    show_taskbar_after_failed_guard(port, facts.exit_code, active);
    // Cleared only after the fallback has used it; later polls of the same ended guard then leave
    // the taskbar alone.
    active = false;
    return false;
}

}  // namespace vellora::taskbar
