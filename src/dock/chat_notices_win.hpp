#pragma once
// Chat notices over a dock run: the app in front, the bell's reads on the overlay tick, the
// badge each item shows and the message preview that opens over an item with a notice.

#include <windows.h>

#include <cstddef>

#include "base/clock.hpp"
#include "base/error.hpp"
#include "dock/item_notices.hpp"
#include "shell/dock_item.hpp"
#include "status_panels/notifications.hpp"

namespace vellora::dock {

struct DockRun;

// What the item shows: the unread badge's word, its unseen notices or its flashing window.
NoticeState item_notice(const DockRun& run, const shell::DockItem& item);

// Re-reads the foreground window; true when the app in front changed something shown.
bool note_foreground_app(DockRun& run);

// Whether the first item with a window of the process is a chat app.
bool is_chat_app_process(const DockRun& run, std::uint32_t process_id);

// The item model's flashing windows follow the shell-hook records.
void sync_flashing_windows(DockRun& run);

// The tick's bell step: merges a finished read and starts the next when due; true when what
// the dock shows may have changed.
bool tick_bell(DockRun& run, Instant now);
// The unread badge changed: the bell reads at once unless a read runs.
// A read the open notifications panel made stands in for the bell's; the bell waits its period.
bool take_panel_notices(DockRun& run, status_panels::NotificationSnapshot read, Instant now);
void bell_due_now(DockRun& run, Instant now);
// Starts the first read at start-up and schedules the next one.
void start_bell(DockRun& run, Instant started);

// Opens the message preview over a visible item's frame; false when the item has no notice or
// the card could not be made (the hover goes on to its next choice).
bool open_message_preview(DockRun& run, std::size_t slot);
void close_message_preview(DockRun& run);
// The card's text follows the item's notice on each dock repaint.
Result<void> refresh_message_preview(DockRun& run);
// The cursor moved; true when it lies in the card.
Result<bool> track_message_preview(DockRun& run, POINT cursor);
// A message for the card's window; a click opens the app or only closes the previews.
Result<void> on_message_preview_message(DockRun& run, const MSG& msg);
HWND message_preview_window(const DockRun& run);

// A click in the card: closes the previews and, for the open area, brings the previewed app
// forward or starts it.
void open_previewed_app(DockRun& run, bool open_clicked);

}  // namespace vellora::dock
