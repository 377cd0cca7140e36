#pragma once
// What the dock keeps about the system's notifications: the last list the bell read, the
// notices the user has already seen (remembered across runs in "dock-notices-seen.json"), when
// each app last came to the front, and the pace of the bell's reads. An app's notices count as
// seen once the app has been in front; a notice that arrives later is new again.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "appearance/settings_records.hpp"
#include "appearance/settings_store.hpp"
#include "base/channel.hpp"
#include "base/clock.hpp"
#include "base/error.hpp"
#include "dock/dock_items.hpp"
#include "dock/item_notices.hpp"
#include "shell/dock_item.hpp"
#include "status_panels/notifications.hpp"

namespace vellora::dock {

// The listener's access status that lets the dock read the list.
inline constexpr std::uint32_t kNotificationAccessAllowed = 1;

// One read of the system's notification list.
struct NotificationSnapshot {
    bool status_known = false;  // the listener answered at all
    std::uint32_t access_status = 0;
    // Shared read-only with whoever shows the list; null reads as empty.
    std::shared_ptr<const std::vector<NoticeEntry>> entries;
    bool listed = false;  // the list itself was read

    std::span<const NoticeEntry> list() const noexcept {
        return entries ? std::span<const NoticeEntry>(*entries) : std::span<const NoticeEntry>();
    }
};

// The dock's view of a read of the notification centre: a chat message's conversation becomes
// the notice's preview.
NotificationSnapshot dock_notices_from(const status_panels::NotificationSnapshot& read);

// Entry by entry, every field.
bool notice_lists_equal(std::span<const NoticeEntry> a, std::span<const NoticeEntry> b);

// The bell reads the list this often, and this often while a chat app has just flashed.
inline constexpr Duration kBellQueryPeriod = std::chrono::seconds(12);
inline constexpr Duration kBellFastPoll = std::chrono::milliseconds(600);

// The members of the dock state kept here.
struct ChatNoticeState {
    NotificationSnapshot snapshot;
    appearance::NoticeKeySet seen;
    // Item id -> system time (100 ns units since 1601) its app last came to the front.
    std::map<std::string, std::uint64_t> front_times;
    std::optional<std::string> foreground_app;
    JobSlot<status_panels::NotificationSnapshot> bell_query;
    // The last read as it came, shared with the notifications panel when it opens.
    status_panels::NotificationSnapshot shared;
};

// Writes the whole seen set; how a run stores it.
using SeenNoticesWriter = std::function<Result<void>(const appearance::NoticeKeySet&)>;

// The parts of the run a merge needs.
struct NoticeMergeContext {
    std::span<const shell::DockItem> all_items;
    bool interactive = false;  // only such runs write the file
    const SeenNoticesWriter& write;
};

// Takes a new read over the kept one: prunes seen keys against a complete, allowed list, marks
// the notices of apps that have been in front as seen and writes the set when it changed. True
// when anything changed; a failed write is ignored (the next change writes the whole set).
bool save_seen_notices(ChatNoticeState& state, NotificationSnapshot fresh,
                       const NoticeMergeContext& context);

// What the foreground check knows of the window in front.
struct ForegroundFacts {
    shell::WindowHandle window = 0;
    std::uint32_t process_id = 0;  // 0 when unknown
    std::uint64_t system_time = 0;
};

struct FrontAppOutcome {
    bool changed = false;
    // WeChat came to the front: its badge tracker counts that as activity.
    bool wechat_in_front = false;
    // The seen set was written and failed; the caller may ignore it.
    std::optional<Error> write_error;
};

// The app in front: marks its notices up to now as seen and forgets its windows' flashing.
FrontAppOutcome note_foreground_app(ChatNoticeState& state, FlashingWindows& flashing_windows,
                                    const ForegroundFacts& facts, const NoticeMergeContext& context,
                                    const WindowProcessLookup& process_of);

// The bell's pace: a read is due when none runs and `now` reached the next query instant; the
// next one then follows after the fast poll while `now` is before `fast_poll_until`, else after
// the usual period. True when a read should start now.
bool take_bell_query(Instant now, bool query_running, Instant& next_query,
                     std::optional<Instant> fast_poll_until);

// Replaces "dock-notices-seen.json" in the store's data folder with the whole set, a list of
// {"id", "created"} records; read back by read_seen_notices.
Result<void> write_seen_notices(const appearance::SettingsStore& store,
                                const appearance::NoticeKeySet& seen);

}  // namespace vellora::dock
