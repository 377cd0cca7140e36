#pragma once
// Which of the system's notifications belong to a dock item, how the item shows them (an
// attention dot or a count badge with a preview), and the bookkeeping of notifications the user
// has already seen and of windows that asked for attention.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "appearance/settings_records.hpp"
#include "dock/dock_items.hpp"
#include "shell/dock_item.hpp"
#include "shell/window_entry.hpp"

namespace vellora::dock {

// What the item model reads of one notification of the system's notification list.
struct NoticeEntry {
    appearance::NoticeKey key;  // the notification's id and creation time
    std::optional<std::string> app_id;
    std::string app_display_name;
    std::string title;
    std::optional<std::string> preview;
    std::string body;  // the notice's text below its title
};

// What a notification is matched against: the item, the app user model id its launch item names
// (after "shell:AppsFolder\"), and whether the app's display name may stand for it.
struct NoticeMatchContext {
    const shell::DockItem& item;
    std::optional<std::string_view> app_user_model_id;
    bool match_by_name = false;
};

// The context for an item: names match only for chat apps, whose notifications often carry no
// app id of their own.
NoticeMatchContext notice_match_context(const shell::DockItem& item);

bool notice_matches_item(const NoticeMatchContext& context, const NoticeEntry& entry);

// The unseen notifications of an item: how many, and the text the first of them previews.
struct NoticeSummary {
    std::size_t count = 0;
    std::optional<std::string> preview;

    friend bool operator==(const NoticeSummary&, const NoticeSummary&) = default;
};

NoticeSummary item_notice_summary(std::span<const NoticeEntry> notices, const shell::DockItem& item,
                                  bool chat_app, const appearance::NoticeKeySet& seen);

// How an item shows what waits for the user.
struct NoticeState {
    enum class Kind : std::uint8_t { None, AttentionDot, CountBadge };
    Kind kind = Kind::None;
    std::size_t count = 0;  // with a count badge
    std::optional<std::string> preview;

    friend bool operator==(const NoticeState&, const NoticeState&) = default;
};

// The unread-badge watcher speaks first for the chat app it watches; then unseen notifications
// give a count; then a chat app in the background whose window flashes gets a dot.
NoticeState item_notice_state(const shell::DockItem& item, std::span<const NoticeEntry> notices,
                              const appearance::NoticeKeySet& seen, const UnreadBadge& badge,
                              const FlashingWindows& flashing_windows);

// Marks as seen every notification of the item created no later than the bound; true when the
// seen set grew.
bool mark_item_notices_seen(std::span<const NoticeEntry> notices, const shell::DockItem& item,
                            std::uint64_t created_bound, appearance::NoticeKeySet& seen);

// Keeps only the keys of notifications still in the list, so the set does not grow forever.
void prune_seen_notices(appearance::NoticeKeySet& seen, std::span<const NoticeEntry> notices);

// The process that owns a window now; 0 when the window is gone.
using WindowProcessLookup = std::function<std::uint32_t(shell::WindowHandle)>;

// Forgets the flashing of every window of the item and of every window the given process owns.
void forget_flashing_windows(FlashingWindows& flashing_windows, const shell::DockItem& item,
                             std::uint32_t process_id, const WindowProcessLookup& process_of);

}  // namespace vellora::dock
