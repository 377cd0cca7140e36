#pragma once
// The dock's side of the chat app's unread badge: the tracker in the item model is polled on
// the frame tick and told about flashing windows, and what it finds is copied into the item
// model's badge, which the notices, the urgency order and the painter read.

#include "base/clock.hpp"
#include "dock/scan_apply.hpp"
#include "shell/window_entry.hpp"

namespace vellora::dock {

// True when the badge changed and the dock should repaint.
bool poll_chat_badge(ItemModel& items, Instant now);

// True when the flashing window is the chat app's and the badge is set now.
bool note_chat_flash(ItemModel& items, shell::WindowHandle window, Instant now);

}  // namespace vellora::dock
