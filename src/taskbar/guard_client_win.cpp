/*
 * Carries out the guard decisions with Win32 events and process handles. Starting creates the
 * named events, launches this executable as the guard and waits for its ready event; polling and
 * stopping wrap the same TaskbarGuard in a short-lived port and hand over to the shared decisions.
 * The process handle marks a guard that must be stopped, so destruction and move assignment test
 * it first. A restore request works without any TaskbarGuard, by opening the events by name.
 */
#include <windows.h>

#include "taskbar/guard_client_win.hpp"

#include <optional>
#include <string>
#include <utility>

#include "base/clock.hpp"
#include "base/guid.hpp"
#include "base/module_path_win.hpp"
#include "base/utf.hpp"
#include "base/win_error_win.hpp"
#include "taskbar/guard_client.hpp"
#include "taskbar/guard_protocol.hpp"
#include "taskbar/taskbar_windows_win.hpp"

namespace vellora::taskbar {
namespace {

// A taskbar given back without a guard: a cloak a dead reveal left is undone as well, or the
// taskbar would show but stay invisible and click-through.
void show_taskbar_directly() {
    (void)uncloak_taskbar_windows();
    force_show_taskbar_windows();
}

// The guard's handles as the decisions see them. The ready event exists only during a start.
class WinGuardPort final : public GuardClientPort {
  public:
    // A null ready handle is fine as long as wait_ready is not called; the creation, poll and stop
    // paths never call it.
    WinGuardPort(TaskbarGuard& guard, HANDLE ready) : guard_(guard), ready_(ready) {}

    RestoreCreation create_restore_event() override {
        // Cleared so that an ERROR_ALREADY_EXISTS left by an earlier call cannot be taken for this
        // creation's result.
        SetLastError(ERROR_SUCCESS);
        // Manual reset: once set, the event stays set, so a guard that looks at it late, or more
        // than once, still finds the request.
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, utf8_to_wide(kRestoreEventName).c_str());
        const DWORD error = GetLastError();
        if (event == nullptr) {
            return {RestoreCreation::Outcome::failed, error};
        }
        if (error == ERROR_ALREADY_EXISTS) {
            // Kept apart from the guard's own restore_event, since this one belongs to an earlier
            // guard and is only to be signalled and let go.
            existing_.reset(event);
            return {RestoreCreation::Outcome::existed, 0};
        }
        guard_.restore_event.reset(event);
        return {};
    }
    void release_existing_restore() override {
        SetEvent(existing_.get());
        // The name lives as long as any handle to it is open. Keeping this one would make every
        // further attempt find the event existing, even after the old guard had ended.
        existing_.reset();
    }
    void set_restore() override { SetEvent(guard_.restore_event.get()); }
    GuardProcessFacts guard_process() override {
        using State = GuardProcessFacts::State;
        switch (WaitForSingleObject(guard_.process.get(), 0)) {
            case WAIT_TIMEOUT:
                return {};
            case WAIT_OBJECT_0: {
                DWORD code = 0;
                // Asked only once the process is signalled as ended; for a running one the call
                // would succeed with STILL_ACTIVE, 259, as if that were its exit code.
                if (!GetExitCodeProcess(guard_.process.get(), &code)) {
                    return {State::code_unreadable, 0, GetLastError()};
                }
                return {State::ended, code, 0};
            }
            default:
                return {State::wait_failed, 0, GetLastError()};
        }
    }
    bool wait_ready(Duration limit) override {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(limit).count();
        return WaitForSingleObject(ready_, static_cast<DWORD>(ms)) == WAIT_OBJECT_0;
    }
    bool taskbar_visible() override { return taskbar::taskbar_visible(); }
    void force_show_taskbar() override { show_taskbar_directly(); }

  private:
    // Borrowed, and written to when the Restore event is created, so the guard must outlive the
    // port.
    TaskbarGuard& guard_;
    HANDLE ready_ = nullptr;
    UniqueKernelHandle existing_;
};

// An event that already exists under the name is accepted here, unlike the Restore event. The
// ready event is manual-reset; the two request events reset themselves, so one set releases one
// wait.
Result<UniqueKernelHandle> create_event(bool manual_reset, std::string_view name) {
    HANDLE event =
        CreateEventW(nullptr, manual_reset ? TRUE : FALSE, FALSE, utf8_to_wide(name).c_str());
    if (event == nullptr) {
        return last_error().with_context("creating a taskbar guard event");
    }
    return UniqueKernelHandle(event);
}

}  // namespace

TaskbarGuard& TaskbarGuard::operator=(TaskbarGuard&& other) noexcept {
    if (this != &other) {
        // Stopping comes before the handles are replaced: it needs this guard's own Restore event
        // to signal and its own process to wait for.
        if (process) {
            stop_taskbar_guard(*this);
        }
        process = std::move(other.process);
        thread = std::move(other.thread);
        restore_event = std::move(other.restore_event);
        start_menu_event = std::move(other.start_menu_event);
        quick_link_event = std::move(other.quick_link_event);
        active = std::exchange(other.active, false);
    }
    return *this;
}

TaskbarGuard::~TaskbarGuard() {
    // The members are still open while this body runs, which the stop relies on. A start that
    // failed before the process existed has nothing to stop and just closes its events.
    if (process) {
        stop_taskbar_guard(*this);
    }
}

Result<TaskbarGuard> start_taskbar_guard() {
    VELLORA_ASSIGN_OR_RETURN(const Guid guid, new_guid());
    const std::string ready_name = std::string(kReadyEventPrefix) + guid_to_hex32(guid);

    TaskbarGuard guard;
    {
        WinGuardPort restore_port(guard, nullptr);
        VELLORA_TRY(create_restore_event_with_retries(restore_port, system_clock()));
    }
    // All the events exist before the process is created, since the guard opens them by name
    // during its first checks and quits if one is missing.
    VELLORA_ASSIGN_OR_RETURN(const UniqueKernelHandle ready, create_event(true, ready_name));
    VELLORA_ASSIGN_OR_RETURN(guard.start_menu_event, create_event(false, kStartMenuEventName));
    VELLORA_ASSIGN_OR_RETURN(guard.quick_link_event, create_event(false, kQuickLinkEventName));

    const auto program = own_executable_path();
    if (!program) {
        return last_error().with_context("reading the program's path");
    }
    // The application name is given as well, so the path is never searched for or split at a
    // space; the quoted first token keeps the guard's own arguments in their places.
    std::wstring command_line =
        utf8_to_wide(guard_command_line(wide_to_utf8(*program), GetCurrentProcessId(), ready_name));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into the command line buffer, hence the mutable string. No handles
    // are inherited.
    if (!CreateProcessW(program->c_str(), command_line.data(), nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info)) {
        return last_error().with_context("starting the taskbar guard");
    }
    guard.process.reset(info.hProcess);
    guard.thread.reset(info.hThread);

    // A failure here releases the guard that is not yet active: it is told to restore and
    // waited for before the error goes back.
    WinGuardPort port(guard, ready.get());
    VELLORA_TRY(await_guard_ready(port));
    // Set only after readiness, so a guard that fails during the start is stopped without the
    // direct showing of the taskbar.
    guard.active = true;
    return guard;
}

bool poll_taskbar_guard(TaskbarGuard& guard) {
    WinGuardPort port(guard, nullptr);
    return poll_guard(port, guard.active);
}

void stop_taskbar_guard(TaskbarGuard& guard) {
    WinGuardPort port(guard, nullptr);
    // The handles and the active flag stay as they are, so the destructor stops the guard again;
    // if it has ended, that second pass returns at its first look.
    stop_guard(port, system_clock(), guard.active);
}

bool request_taskbar_restore() {
    // The current name is tried first, and only the first event that opens is set.
    for (const std::string_view name : {kRestoreEventName, kLegacyRestoreEventName}) {
        const UniqueKernelHandle event(
            OpenEventW(EVENT_MODIFY_STATE, FALSE, utf8_to_wide(name).c_str()));
        if (event) {
            const bool set = SetEvent(event.get()) != FALSE;
            (void)uncloak_taskbar_windows();
            // Tells whether the request was delivered; the guard's restoring is not waited for.
            return set;
        }
    }
    show_taskbar_directly();
    return taskbar_visible();
}

}  // namespace vellora::taskbar
