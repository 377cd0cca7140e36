#pragma once
// The dock's side of the taskbar guard: starting the guard process and waiting until it reports
// the taskbar hidden, a look at it on every frame tick, stopping it, and asking a guard the dock
// holds no record of (this build's or an older one's) to give the taskbar back.

#include <windows.h>

#include "base/error.hpp"
#include "base/unique_handle_win.hpp"

namespace vellora::taskbar {

// A running guard. Releasing it stops the guard (Restore set, at most 500 ms of waiting, the
// taskbar shown directly when the guard failed), then closes its handles.
struct TaskbarGuard {
    UniqueKernelHandle process;
    UniqueKernelHandle thread;
    UniqueKernelHandle restore_event;
    UniqueKernelHandle start_menu_event;  // the dock's Start button sets it
    UniqueKernelHandle quick_link_event;
    bool active = false;  // the guard reported readiness and has not been found ended

    TaskbarGuard() = default;
    TaskbarGuard(TaskbarGuard&&) noexcept = default;
    TaskbarGuard& operator=(TaskbarGuard&& other) noexcept;
    TaskbarGuard(const TaskbarGuard&) = delete;
    TaskbarGuard& operator=(const TaskbarGuard&) = delete;
    ~TaskbarGuard();
};

// Starts this executable as the guard and waits (at most about 2.4 s) until it reports the
// taskbar hidden. A failed start leaves no guard running.
Result<TaskbarGuard> start_taskbar_guard();

// True while the guard process runs (or its state cannot be read), false once it has ended.
bool poll_taskbar_guard(TaskbarGuard& guard);

// Asks the guard to restore the taskbar and end, and waits for it at most 500 ms.
void stop_taskbar_guard(TaskbarGuard& guard);

// Sets the Restore event of a running guard of this or an older build; with neither running,
// shows the taskbar windows directly. True when a guard was asked, or the taskbar now shows.
bool request_taskbar_restore();

}  // namespace vellora::taskbar
