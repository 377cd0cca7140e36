#include "dock/chat_notices.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "appearance/settings_json.hpp"
#include "dock/item_identity.hpp"

namespace vellora::dock {
namespace {

bool entries_equal(const NoticeEntry& a, const NoticeEntry& b) {
    return a.key == b.key && a.app_id == b.app_id && a.app_display_name == b.app_display_name &&
           a.title == b.title && a.preview == b.preview && a.body == b.body;
}

bool same_status(const NotificationSnapshot& a, const NotificationSnapshot& b) {
    if (a.status_known != b.status_known) {
        return false;
    }
    return !a.status_known || a.access_status == b.access_status;
}

bool complete_allowed_list(const NotificationSnapshot& s) {
    return s.listed && s.status_known && s.access_status == kNotificationAccessAllowed &&
           !s.list().empty();
}

// Writes the set in interactive runs; a failure is handed back for the caller to weigh.
std::optional<Error> write_seen(const ChatNoticeState& state, const NoticeMergeContext& context) {
    if (!context.interactive || !context.write) {
        return std::nullopt;
    }
    auto written = context.write(state.seen);
    if (!written.ok()) {
        return std::move(written).error();
    }
    return std::nullopt;
}

bool is_dock_own_item(const shell::DockItem& item) {
    return item.Id.starts_with("vellora:");
}

const shell::DockItem* item_in_front(std::span<const shell::DockItem> items,
                                     const ForegroundFacts& facts) {
    for (const shell::DockItem& item : items) {
        for (const shell::WindowEntry& w : item.windows) {
            if (facts.window != 0 && w.window == facts.window) {
                return &item;
            }
        }
    }
    if (facts.process_id == 0) {
        return nullptr;
    }
    for (const shell::DockItem& item : items) {
        for (const shell::WindowEntry& w : item.windows) {
            if (w.process_id == facts.process_id) {
                return &item;
            }
        }
    }
    return nullptr;
}

}  // namespace

NotificationSnapshot dock_notices_from(const status_panels::NotificationSnapshot& read) {
    NotificationSnapshot out;
    out.status_known = read.access.has_value();
    out.access_status = read.access.value_or(0);
    out.listed = read.listed;
    std::vector<NoticeEntry> entries;
    entries.reserve(read.list().size());
    for (const status_panels::NotificationEntry& e : read.list()) {
        NoticeEntry entry;
        entry.key = {e.id, static_cast<std::uint64_t>(e.created)};
        entry.app_id = e.app_id;
        entry.app_display_name = e.app_name;
        entry.title = e.title;
        entry.preview = e.sender;
        entry.body = e.body;
        entries.push_back(std::move(entry));
    }
    out.entries = std::make_shared<const std::vector<NoticeEntry>>(std::move(entries));
    return out;
}

bool notice_lists_equal(std::span<const NoticeEntry> a, std::span<const NoticeEntry> b) {
    return std::ranges::equal(a, b, entries_equal);
}

bool save_seen_notices(ChatNoticeState& state, NotificationSnapshot fresh,
                       const NoticeMergeContext& context) {
    const NotificationSnapshot& kept = state.snapshot;
    // A read that failed after a good one must not prune the set against an empty list.
    const bool lost_status = kept.status_known && !fresh.status_known;
    const bool unchanged = fresh.listed == kept.listed && same_status(fresh, kept) &&
                           notice_lists_equal(fresh.list(), kept.list());
    if (unchanged && !lost_status) {
        return false;
    }
    bool seen_changed = false;
    if (!lost_status && complete_allowed_list(fresh) && !state.seen.empty()) {
        const std::size_t before = state.seen.size();
        prune_seen_notices(state.seen, fresh.list());
        seen_changed = state.seen.size() != before;
    }
    for (const shell::DockItem& item : context.all_items) {
        const auto front = state.front_times.find(item.Id);
        if (front != state.front_times.end()) {
            seen_changed = mark_item_notices_seen(fresh.list(), item, front->second, state.seen) ||
                           seen_changed;
        }
    }
    state.snapshot = std::move(fresh);
    if (seen_changed) {
        (void)write_seen(state, context);
    }
    return true;
}

FrontAppOutcome note_foreground_app(ChatNoticeState& state, FlashingWindows& flashing_windows,
                                    const ForegroundFacts& facts, const NoticeMergeContext& context,
                                    const WindowProcessLookup& process_of) {
    FrontAppOutcome outcome;
    const shell::DockItem* item = item_in_front(context.all_items, facts);
    if (item == nullptr || is_dock_own_item(*item)) {
        state.foreground_app.reset();
        return outcome;
    }
    if (state.foreground_app == item->Id) {
        return outcome;
    }
    state.foreground_app = item->Id;
    state.front_times[item->Id] = facts.system_time;
    constexpr std::array<std::string_view, 2> kWeChatStems{"weixin", "wechat"};
    outcome.wechat_in_front = app_exe_in_list(*item, kWeChatStems);
    const std::size_t flashing_before = flashing_windows.size();
    forget_flashing_windows(flashing_windows, *item, facts.process_id, process_of);
    const bool grew =
        mark_item_notices_seen(state.snapshot.list(), *item, facts.system_time, state.seen);
    if (grew) {
        outcome.write_error = write_seen(state, context);
    }
    outcome.changed = grew || flashing_windows.size() != flashing_before;
    return outcome;
}

bool take_bell_query(Instant now, bool query_running, Instant& next_query,
                     std::optional<Instant> fast_poll_until) {
    if (query_running || now < next_query) {
        return false;
    }
    const bool fast = fast_poll_until && now < *fast_poll_until;
    next_query = now + (fast ? kBellFastPoll : kBellQueryPeriod);
    return true;
}

Result<void> write_seen_notices(const appearance::SettingsStore& store,
                                const appearance::NoticeKeySet& seen) {
    return appearance::write_json_atomically(store, appearance::kNoticesSeenFile,
                                             appearance::notice_keys_to_json(seen));
}

}  // namespace vellora::dock
