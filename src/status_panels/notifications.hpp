#pragma once
// The system's toast notifications as the panels and the dock's notices see them: one record per
// toast, the result of one read of the notification centre, and the rules that turn a toast's
// texts into a title, a body and, for chat-app messages, the conversation it came from.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vellora::status_panels {

// UserNotificationListenerAccessStatus.
enum class NotificationAccess : std::uint32_t { Unspecified = 0, Allowed = 1, Denied = 2 };

inline constexpr std::string_view kUnnamedApp = "应用通知";
inline constexpr std::string_view kUntitledNotice = "通知";

struct NotificationEntry {
    std::uint32_t id = 0;
    std::int64_t created = 0;  // 100 ns ticks since 1601-01-01 UTC
    std::string app_name;
    std::optional<std::string> app_id;
    std::string title;
    std::string body;
    std::optional<std::string> sender;  // chat-app messages: the conversation (" · " member)

    friend bool operator==(const NotificationEntry&, const NotificationEntry&) = default;
};

using NotificationList = std::shared_ptr<const std::vector<NotificationEntry>>;

struct NotificationSnapshot {
    // Absent when the listener or its status could not be read.
    std::optional<std::uint32_t> access;
    // Newest first; never changed once built, so the dock and a panel share it freely.
    NotificationList entries;
    bool read = false;  // false only before the first read
    // The list itself came back from the notification centre. An allowed read without it (the
    // centre failed or did not answer in time) says nothing about which notices still exist.
    bool listed = false;

    std::span<const NotificationEntry> list() const noexcept {
        return entries ? std::span<const NotificationEntry>(*entries)
                       : std::span<const NotificationEntry>();
    }
    bool allowed() const noexcept {
        return access == static_cast<std::uint32_t>(NotificationAccess::Allowed);
    }
};

// The chat app's name in any of the spellings its notifications use.
bool is_wechat_name(std::string_view text);

// What could be read of one toast. A missing app display name (app info or its display info
// unreadable) is nullopt; a name that reads as empty is an empty string.
struct ToastFacts {
    std::uint32_t id = 0;
    std::int64_t created = 0;
    std::optional<std::string> display_name;
    std::optional<std::string> app_id;
    // The binding's text elements in order; nullopt for an element whose text was unreadable.
    std::vector<std::optional<std::string>> texts;
};

NotificationEntry notification_from_toast(ToastFacts facts);

// Newer first; at one creation tick the larger id (unsigned) first.
void sort_notifications(std::vector<NotificationEntry>& entries);

// Compares the first `count` entries of both lists, which hold at least that many.
bool notice_lists_equal(std::span<const NotificationEntry> a, std::span<const NotificationEntry> b,
                        std::size_t count);

// Whether a fresh read tells the panel anything new.
bool snapshots_differ(const NotificationSnapshot& a, const NotificationSnapshot& b);

// What a panel shows after a read. An allowed read that brought no list back (the notification
// centre failed or did not answer in time) keeps the cards already shown, marked stale.
struct ShownNotifications {
    NotificationSnapshot snapshot;
    bool stale = false;
};
ShownNotifications take_fresh_read(const NotificationSnapshot& shown, NotificationSnapshot fresh);

}  // namespace vellora::status_panels
