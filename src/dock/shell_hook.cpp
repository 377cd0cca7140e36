#include "dock/shell_hook.hpp"

#include <algorithm>

namespace vellora::dock {

namespace {

bool window_list_changed(std::uint64_t code) noexcept {
    return code == kShellWindowCreated || code == kShellWindowDestroyed ||
           code == kShellWindowActivated || code == kShellRudeAppActivated;
}

bool activated(std::uint64_t code) noexcept {
    return code == kShellWindowActivated || code == kShellRudeAppActivated;
}

ShellHookOutcome handle_flash(WindowHandle window, Instant now, FlashRecords& records,
                              ShellHookHost& host) {
    const bool tracker_took = host.note_window_flash(window);
    if (records.chat_flash_throttle.due(now)) {
        bool chat_flash = tracker_took;
        if (!chat_flash) {
            const std::uint32_t process_id = host.window_process_id(window);
            chat_flash = process_id != 0 && host.is_chat_app_process(process_id);
        }
        if (chat_flash) {
            records.chat_flash_throttle.mark(now);
            records.next_badge_check =
                std::min(records.next_badge_check, now + kFlashBadgeCheckDelay);
            host.note_tracker_flash(now);
        }
    }
    ShellHookOutcome outcome;
    // The tracker draws the chat app's badge itself; other windows are marked until they are
    // activated or closed. A window flashes many times per request: only the first repaints.
    if (!tracker_took && !records.flashing_windows.insert(window).second) {
        outcome.dispatch = false;
        return outcome;
    }
    outcome.paint = true;
    return outcome;
}

}  // namespace

ShellHookOutcome handle_shell_hook(std::uint64_t code, WindowHandle window, Instant now,
                                   FlashRecords& records, ShellHookHost& host) {
    ShellHookOutcome outcome;
    if (code == kShellFlash) {
        return window != 0 ? handle_flash(window, now, records, host) : outcome;
    }
    if (!window_list_changed(code)) {
        return outcome;
    }
    // Without a pending launch or the taskbar guard the tick's own scan cadence is soon enough.
    outcome.spawn_scan = host.launch_pending() || host.taskbar_guard_running();
    if (code == kShellWindowCreated) {
        return outcome;
    }
    const bool was_flashing = records.flashing_windows.erase(window) > 0;
    if (activated(code)) {
        const bool foreground_changed = host.note_foreground_app();
        outcome.paint = was_flashing || foreground_changed;
    } else {
        outcome.paint = was_flashing;
    }
    return outcome;
}

}  // namespace vellora::dock
