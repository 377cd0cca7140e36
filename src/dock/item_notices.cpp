/*
 * Matches system notifications to a dock item and combines them with the unread badge and the
 * flashing windows into what the item shows. Showing and marking as seen go through the same
 * matching, with the name rule taken from item_is_chat_app in both, so a notice that counts on an
 * item can also be marked seen there. The seen set and the flashing set belong to the caller:
 * working out the state only reads them, while marking, pruning and forgetting change them.
 */
#include "dock/item_notices.hpp"

#include <algorithm>
#include <array>

#include "base/unicode_case.hpp"
#include "dock/item_identity.hpp"

namespace vellora::dock {
namespace {

constexpr std::string_view kQqMusicSessionId = "tencent.qqmusic";
constexpr std::array<std::string_view, 1> kQqMusicStem = {"qqmusic"};

bool is_unseen(const NoticeEntry& entry, const appearance::NoticeKeySet& seen) {
    return !seen.contains(entry.key);
}

// A notice whose app and title both just say WeChat tells nothing worth previewing.
std::optional<std::string> preview_of(const NoticeEntry& entry) {
    if (entry.preview) {
        return entry.preview;
    }
    if (is_wechat_name(entry.app_display_name) && is_wechat_name(entry.title)) {
        return std::nullopt;
    }
    return entry.title;
}

bool app_id_matches(const NoticeMatchContext& context, std::string_view app_id) {
    const shell::DockItem& item = context.item;
    if (equals_ignore_ascii_case(app_id, item.Id)) {
        return true;
    }
    if (context.app_user_model_id && equals_ignore_ascii_case(app_id, *context.app_user_model_id)) {
        return true;
    }
    for (const shell::WindowEntry& w : item.windows) {
        if (w.app_id && equals_ignore_ascii_case(app_id, *w.app_id)) {
            return true;
        }
    }
    // The session id alone is not enough: the item must also have a program with the stem qqmusic,
    // or every item would claim the notice.
    return equals_ignore_ascii_case(app_id, kQqMusicSessionId) &&
           app_exe_in_list(item, kQqMusicStem);
}

bool is_item_without_notices(const shell::DockItem& item) {
    return item.Id == shell::kSettingsItemId || item.Id == shell::kOverflowItemId ||
           item.Id == shell::kRecycleBinItemId;
}

}  // namespace

NoticeMatchContext notice_match_context(const shell::DockItem& item) {
    NoticeMatchContext context{item, std::nullopt, item_is_chat_app(item)};
    const std::string_view launch = item.LaunchItem;
    if (launch.starts_with(shell::kAppsFolderPrefix)) {
        // The context keeps a reference to the item and this view into its launch text, so the
        // item must outlive the context unchanged.
        context.app_user_model_id = launch.substr(shell::kAppsFolderPrefix.size());
    }
    return context;
}

bool notice_matches_item(const NoticeMatchContext& context, const NoticeEntry& entry) {
    if (entry.app_id && app_id_matches(context, *entry.app_id)) {
        return true;
    }
    if (!context.match_by_name) {
        return false;
    }
    // A chat app's notice gets here even when it carries an id that matched nothing. The trimmed
    // names must be equal, case included; an empty name is refused because it would equal an
    // item's blank name.
    const std::string_view name = trim_unicode_white_space(entry.app_display_name);
    return !name.empty() && name == trim_unicode_white_space(context.item.Name);
}

NoticeSummary item_notice_summary(std::span<const NoticeEntry> notices, const shell::DockItem& item,
                                  bool chat_app, const appearance::NoticeKeySet& seen) {
    NoticeMatchContext context = notice_match_context(item);
    context.match_by_name = chat_app;
    NoticeSummary summary;
    for (const NoticeEntry& entry : notices) {
        if (!is_unseen(entry, seen) || !notice_matches_item(context, entry)) {
            continue;
        }
        if (summary.count == 0) {
            summary.preview = preview_of(entry);
        }
        ++summary.count;
    }
    return summary;
}

NoticeState item_notice_state(const shell::DockItem& item, std::span<const NoticeEntry> notices,
                              const appearance::NoticeKeySet& seen, const UnreadBadge& badge,
                              const FlashingWindows& flashing_windows) {
    if (is_item_without_notices(item)) {
        return {};
    }
    const bool chat_app = item_is_chat_app(item);
    NoticeSummary summary = item_notice_summary(notices, item, chat_app, seen);
    if (item_owns_unread_badge(item, badge)) {
        // Unread outranks the count: with three unseen notices the item still gets a dot, and only
        // the first one's preview is kept.
        if (badge.state == UnreadBadge::kUnread) {
            return NoticeState{NoticeState::Kind::AttentionDot, 0, std::move(summary.preview)};
        }
        // This returns before the flashing test, so a window that still flashes gives no dot here.
        // Other badge states fall through to the count.
        if (badge.state == UnreadBadge::kNone && summary.count == 0) {
            return {};
        }
    }
    if (summary.count != 0) {
        return NoticeState{NoticeState::Kind::CountBadge, summary.count,
                           std::move(summary.preview)};
    }
    const bool flashing = std::ranges::any_of(item.windows, [&](const shell::WindowEntry& w) {
        return flashing_windows.contains(w.window);
    });
    if (chat_app && flashing && item.state != shell::kStateForeground) {
        return NoticeState{NoticeState::Kind::AttentionDot, 0, std::nullopt};
    }
    return {};
}

bool mark_item_notices_seen(std::span<const NoticeEntry> notices, const shell::DockItem& item,
                            std::uint64_t created_bound, appearance::NoticeKeySet& seen) {
    const NoticeMatchContext context = notice_match_context(item);
    bool grew = false;
    for (const NoticeEntry& entry : notices) {
        if (entry.key.created <= created_bound && notice_matches_item(context, entry)) {
            // The insert stands left of the || so that it runs for each match; with grew first,
            // nothing would be inserted after the first new key.
            grew = seen.insert(entry.key).second || grew;
        }
    }
    return grew;
}

void prune_seen_notices(appearance::NoticeKeySet& seen, std::span<const NoticeEntry> notices) {
    // An empty list clears the whole set, and a notice left out of the list counts as unseen if it
    // turns up again.
    std::erase_if(seen, [&](const appearance::NoticeKey& key) {
        return std::ranges::none_of(notices,
                                    [&](const NoticeEntry& entry) { return entry.key == key; });
    });
}

void forget_flashing_windows(FlashingWindows& flashing_windows, const shell::DockItem& item,
                             std::uint32_t process_id, const WindowProcessLookup& process_of) {
    for (const shell::WindowEntry& w : item.windows) {
        flashing_windows.erase(w.window);
    }
    std::erase_if(flashing_windows, [&](shell::WindowHandle window) {
        // The lookup gives 0 for a window that is gone, so without the test for 0 an unknown
        // process would match all such windows.
        return process_id != 0 && process_of(window) == process_id;
    });
}

}  // namespace vellora::dock
