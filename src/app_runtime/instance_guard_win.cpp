/*
 * Uses the existence of a named mutex to decide whether this start becomes the instance or hands
 * its request over. The plan functions choose what to do, and the code here carries it out with
 * Win32 calls. A quit request travels through a named event that the running instance polls with
 * quit_requested; activations, and a hint to quit sooner, travel as a posted window message. The
 * guard's handles keep the names alive, so it must be held for the whole run.
 */
#include "app_runtime/instance_guard_win.hpp"

#include <string>

#include "app_runtime/instance_rules.hpp"
#include "base/utf.hpp"
#include "base/win_error_win.hpp"

namespace vellora::app_runtime {

namespace {

const wchar_t* wide(std::u16string_view text) {
    // The name constants are NUL-terminated literals; wchar_t and char16_t share their layout.
    return reinterpret_cast<const wchar_t*>(text.data());
}

struct CreatedMutex {
    UniqueKernelHandle handle;
    bool existed = false;
};

Result<CreatedMutex> create_named_mutex(std::u16string_view name) {
    // Cleared so that an ERROR_ALREADY_EXISTS left by an earlier call cannot be mistaken for this
    // call's answer.
    SetLastError(ERROR_SUCCESS);
    // FALSE leaves the mutex unowned: what counts is that the name exists, not who holds the lock.
    // An existing name also yields a valid handle.
    HANDLE raw = CreateMutexW(nullptr, FALSE, wide(name));
    if (!raw) {
        return last_error();
    }
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    return CreatedMutex{UniqueKernelHandle(raw), existed};
}

Result<std::optional<InstanceGuard>> become_instance(UniqueKernelHandle app_mutex,
                                                     const InstanceRequest& request) {
    const FirstInstancePlan plan = plan_first_instance(request);
    // Returning here destroys app_mutex, so a quit request that found no instance does not keep
    // the name.
    if (plan.end_handed_off) {
        return std::optional<InstanceGuard>{};
    }
    InstanceGuard guard;
    guard.app_mutex = std::move(app_mutex);
    // The event may outlive an earlier instance while a quitting start still holds it; a stale
    // signal must not end this run at its first tick.
    guard.quit_event = UniqueKernelHandle(CreateEventW(nullptr, TRUE, FALSE, wide(kQuitEventName)));
    // A missing event does not stop the start; quit_requested then stays false.
    if (guard.quit_event) {
        ResetEvent(guard.quit_event.get());
    }
    if (!plan.claim_older_build_names) {
        return std::optional<InstanceGuard>(std::move(guard));
    }
    // Holding both names lets an older build see that an instance is running. If either exists
    // already, the start fails, and destroying the guard on return releases everything claimed so
    // far, the app mutex included.
    for (std::u16string_view name : {kOlderAppMutexName, kOlderDockMutexName}) {
        auto created = create_named_mutex(name);
        if (!created) {
            return std::move(created).error();
        }
        const bool existed = created->existed;
        guard.older_build_mutexes.push_back(std::move(created->handle));
        if (existed) {
            return Error(kEFail, std::string(kOlderBuildRunningMessage));
        }
    }
    return std::optional<InstanceGuard>(std::move(guard));
}

void signal_quit_event() {
    // Opens without creating, so no event comes into being when nobody holds one.
    UniqueKernelHandle event(OpenEventW(EVENT_MODIFY_STATE, FALSE, wide(kQuitEventName)));
    if (event) {
        SetEvent(event.get());
    }
}

HWND find_runtime_window(int lookups, Clock& clock) {
    for (int i = 0; i < lookups; ++i) {
        if (HWND window = FindWindowW(nullptr, wide(kRuntimeWindowTitle))) {
            return window;
        }
        // Pauses only between lookups: three lookups make two pauses, and a single lookup returns
        // at once.
        if (i + 1 < lookups) {
            clock.sleep_for(kRuntimeWindowLookupPause);
        }
    }
    return nullptr;
}

// The foreground right is granted before the message is posted, because the receiver may act on it
// immediately. Posting does not wait for the other process, and the outcome is not reported.
void post_activation(HWND window, std::uintptr_t wparam) {
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    if (process_id != 0) {
        // Lets the running instance bring its settings window to the front for us.
        AllowSetForegroundWindow(process_id);
    }
    // Registering the same name gives the same message number in both processes.
    const UINT message = RegisterWindowMessageW(wide(kActivateMessageName));
    if (message != 0) {
        PostMessageW(window, message, static_cast<WPARAM>(wparam), 0);
    }
}

Result<std::optional<InstanceGuard>> hand_off(const InstanceRequest& request, Clock& clock) {
    const SecondInstancePlan plan = plan_second_instance(request);
    // The event is set before the window is looked for, so a quit request gets through even if
    // there is no window yet.
    if (plan.set_quit_event) {
        signal_quit_event();
    }
    if (plan.window_lookups == 0) {
        return std::optional<InstanceGuard>{};
    }
    HWND window = find_runtime_window(plan.window_lookups, clock);
    if (!window) {
        // A missing window is an error only for a plan that needs one. A quit has already been
        // delivered by the event.
        if (plan.fail_when_window_missing) {
            return Error(kEFail, std::string(kStillStartingMessage));
        }
        return std::optional<InstanceGuard>{};
    }
    post_activation(window, plan.activation_wparam);
    return std::optional<InstanceGuard>{};
}

}  // namespace

Result<std::optional<InstanceGuard>> check_single_instance(std::uint8_t settings_page, bool quit,
                                                           bool background, bool data_dir_given,
                                                           Clock& clock) {
    const InstanceRequest request{.settings_page = settings_page,
                                  .quit = quit,
                                  .background = background,
                                  .data_dir_given = data_dir_given};
    auto app_mutex = create_named_mutex(kAppMutexName);
    if (!app_mutex) {
        return std::move(app_mutex).error();
    }
    if (!app_mutex->existed) {
        // The handle moves on into the guard, so the name stays claimed without a gap.
        return become_instance(std::move(app_mutex->handle), request);
    }
    // Our handle on the running instance's mutex is dropped on every way out.
    return hand_off(request, clock);
}

bool quit_requested(const InstanceGuard& guard) noexcept {
    // A zero timeout makes this a poll that never blocks. The event is created as manual-reset, so
    // waiting does not clear it and later calls still return true.
    return guard.quit_event && WaitForSingleObject(guard.quit_event.get(), 0) == WAIT_OBJECT_0;
}

}  // namespace vellora::app_runtime
