#include "taskbar/guard_run.hpp"

#include "taskbar/taskbar_passes.hpp"

namespace vellora::taskbar {
namespace {

std::uint8_t code(GuardExit exit) {
    return static_cast<std::uint8_t>(exit);
}

// The checks before anything on screen changes, in the order their codes are tested.
std::optional<GuardExit> validate(std::string_view ready_name, GuardPort& port) {
    if (!ready_event_name_valid(ready_name)) {
        return GuardExit::BadArguments;
    }
    if (!port.dock_is_same_executable()) {
        return GuardExit::NotSameExecutable;
    }
    if (!port.dock_in_same_session()) {
        return GuardExit::OtherSession;
    }
    if (!port.open_dock()) {
        return GuardExit::DockNotOpenable;
    }
    if (!port.open_ready_event()) {
        return GuardExit::ReadyEventMissing;
    }
    if (!port.open_restore_event()) {
        return GuardExit::RestoreEventMissing;
    }
    if (!port.open_request_events()) {
        return GuardExit::RequestEventMissing;
    }
    return std::nullopt;
}

// Waits until Restore, the dock's end, the hot key or WM_QUIT; false when the wait failed.
bool wait_loop(GuardPort& port) {
    for (;;) {
        const GuardWake wake = port.wait(port.revealing() ? kRevealWait : kIdleWait);
        switch (wake) {
            case GuardWake::Restore:
            case GuardWake::DockEnded:
                return true;
            case GuardWake::Failed:
                return false;
            case GuardWake::StartRequest:
                port.serve_start_request();
                continue;
            case GuardWake::QuickLinkRequest:
                port.serve_quick_link_request();
                continue;
            case GuardWake::Input:
            case GuardWake::Timeout:
                break;
        }
        while (const auto message = port.next_message()) {
            if (message_ends_guard(*message)) {
                return true;
            }
        }
        if (port.revealing()) {
            // The taskbar stays revealed while a menu opened from it is up.
            if (!port.reveal_closed()) {
                continue;
            }
            port.end_reveal();
        }
        const bool reappeared = port.take_taskbar_reappeared();
        if ((wake == GuardWake::Timeout || reappeared) && !port.restore_requested() &&
            !port.dock_ended()) {
            port.hide_taskbars();
        }
    }
}

}  // namespace

bool message_ends_guard(const QueuedMessage& message) noexcept {
    return message.message == kQuitMessage ||
           (message.message == kHotKeyMessage && message.wparam == kRestoreHotKeyId);
}

std::uint8_t run_guard(std::string_view ready_name, GuardPort& port, Clock& clock) {
    if (const auto refused = validate(ready_name, port)) {
        return code(*refused);
    }
    const bool hot_key = port.register_hot_key();
    port.watch_taskbar_shows();

    // Every way out from here gives back what was hidden, and any cloak a dead reveal left:
    // the user must never be left with an invisible, click-through taskbar.
    const auto leave = [&](bool loop_ok) {
        if (port.revealing()) {
            port.end_reveal();
        }
        if (hot_key) {
            port.unregister_hot_key();
        }
        const bool shown = port.show_taskbars();
        port.uncloak_taskbars();
        return loop_ok && shown;
    };
    const auto refuse = [&](GuardExit exit) {
        leave(false);
        return code(exit);
    };

    if (port.restore_requested()) {
        return refuse(GuardExit::RestoreAlreadySet);
    }
    if (port.dock_ended()) {
        return refuse(GuardExit::DockAlreadyEnded);
    }
    // A cloak left by a reveal whose guard died would make hiding skip the window as if a
    // reveal were still running, so it goes first.
    port.uncloak_taskbars();
    if (const auto failed = port.hide_taskbars()) {
        return refuse(*failed);
    }
    if (!wait_until_taskbar_hidden([&] { return port.taskbar_visible(); }, clock)) {
        return refuse(GuardExit::StillVisible);
    }
    port.signal_ready();
    const bool loop_ok = wait_loop(port);
    return code(leave(loop_ok) ? GuardExit::Restored : GuardExit::WaitOrRestoreFailed);
}

}  // namespace vellora::taskbar
