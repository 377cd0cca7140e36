#include "dock/chat_badge_win.hpp"

#include "shell/tray_actions_win.hpp"
#include "unread_badge/badge_capture_win.hpp"

namespace vellora::dock {

namespace {

// Asked on the badge worker when the picture cannot tell; it reads the hidden taskbar as it is.
std::uint8_t taskbar_button_attention(const std::string& app_id) {
    return static_cast<std::uint8_t>(shell::taskbar_attention(app_id));
}

unread_badge::WindowsBadgeSystem badge_system() {
    return unread_badge::WindowsBadgeSystem(taskbar_button_attention);
}

void mirror(ItemModel& items) {
    const unread_badge::UnreadBadgeTracker& t = items.badge_tracker;
    items.unread_badge.present = t.watched;
    items.unread_badge.process_id = t.process_id;
    items.unread_badge.state = t.state;
}

}  // namespace

bool poll_chat_badge(ItemModel& items, Instant now) {
    unread_badge::WindowsBadgeSystem system = badge_system();
    const bool changed =
        unread_badge::poll_unread_badge(items.badge_tracker, now, items.items.all, system);
    mirror(items);
    return changed;
}

bool note_chat_flash(ItemModel& items, shell::WindowHandle window, Instant now) {
    unread_badge::WindowsBadgeSystem system = badge_system();
    const bool took =
        unread_badge::note_window_flash(items.badge_tracker, window, now, items.items.all, system);
    mirror(items);
    return took;
}

}  // namespace vellora::dock
