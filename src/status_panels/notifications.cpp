/*
 * Decides how toasts become notices and how successive reads relate, without calling the system.
 * notification_from_toast cleans the texts, takes the first as title and joins the others into the
 * body, asking chat_sender for a conversation only when app name and title both name the chat app.
 * Lists are compared position by position, so both sides need the order sort_notifications gives.
 * take_fresh_read then chooses between the new list and the one already shown.
 */
#include "status_panels/notifications.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "base/unicode_case.hpp"

namespace vellora::status_panels {
namespace {

// Lines that announce a message without naming its conversation. The match is exact, and a first
// line found here gives no sender.
constexpr std::array<std::string_view, 4> kGenericChatLines{"你有一条新消息", "收到一条新消息",
                                                            "New message", "新消息"};
constexpr std::size_t kMaxMemberScalars = 24;

// Counts UTF-8 code points by leaving out continuation bytes, whose top two bits are 10. "微信" is
// six bytes long and counts as 2.
std::size_t scalar_count(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The conversation of a chat message: the first further line, and the member who wrote the
// second when that line starts with "name : " or "name： ".
std::optional<std::string> chat_sender(const std::vector<std::string>& rest) {
    // rest must hold at least one line, which notification_from_toast checks before calling.
    const std::string& r0 = rest.front();
    if (is_wechat_name(r0) || std::find(kGenericChatLines.begin(), kGenericChatLines.end(), r0) !=
                                  kGenericChatLines.end()) {
        return std::nullopt;
    }
    if (rest.size() == 1) {
        return r0;
    }
    const std::string_view second = rest[1];
    // The spaced ASCII colon is tried first and the full-width one only when it is absent. With r0
    // "Team" and a second line "Ann : hi", cut is 3 and the result is "Team · Ann".
    std::size_t cut = second.find(" : ");
    if (cut == std::string_view::npos) {
        cut = second.find("\xEF\xBC\x9A ");  // full-width colon, then a space
    }
    if (cut == std::string_view::npos) {
        return r0;
    }
    const std::string_view member = trim_unicode_white_space(second.substr(0, cut));
    // An empty or overlong prefix is taken as message text rather than a name: 24 code points
    // still pass, 25 do not. A member equal to r0 would only repeat the conversation's name.
    if (member.empty() || scalar_count(member) > kMaxMemberScalars || member == r0) {
        return r0;
    }
    return r0 + " \xC2\xB7 " + std::string(member);
}

bool optional_texts_equal(const std::optional<std::string>& a,
                          const std::optional<std::string>& b) {
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

}  // namespace

bool is_wechat_name(std::string_view text) {
    const std::string_view t = trim_unicode_white_space(text);
    return t == "微信" || equals_ignore_ascii_case(t, "weixin") ||
           equals_ignore_ascii_case(t, "wechat");
}

NotificationEntry notification_from_toast(ToastFacts facts) {
    NotificationEntry entry;
    entry.id = facts.id;
    entry.created = facts.created;
    // Only a missing name gets the placeholder; a name that was read as empty stays empty.
    entry.app_name = facts.display_name ? std::move(*facts.display_name) : std::string(kUnnamedApp);
    entry.app_id = std::move(facts.app_id);
    std::vector<std::string> lines;
    // Blank and unreadable texts drop out before the title is chosen. The texts nullopt, "  ",
    // "Hi", "there" give the title "Hi" and the body "there".
    for (const std::optional<std::string>& text : facts.texts) {
        if (!text) {
            continue;
        }
        const std::string_view trimmed = trim_unicode_white_space(*text);
        if (!trimmed.empty()) {
            lines.emplace_back(trimmed);
        }
    }
    if (lines.empty()) {
        entry.title = kUntitledNotice;
        return entry;
    }
    entry.title = std::move(lines.front());
    std::vector<std::string> rest(std::make_move_iterator(lines.begin() + 1),
                                  std::make_move_iterator(lines.end()));
    // The lines used for the sender also stay in the body, so rest is passed on without being
    // changed.
    if (!rest.empty() && is_wechat_name(entry.app_name) && is_wechat_name(entry.title)) {
        entry.sender = chat_sender(rest);
    }
    for (const std::string& line : rest) {
        if (!entry.body.empty()) {
            entry.body += ' ';
        }
        entry.body += line;
    }
    return entry;
}

void sort_notifications(std::vector<NotificationEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const NotificationEntry& a, const NotificationEntry& b) {
                         if (a.created != b.created) {
                             return a.created > b.created;
                         }
                         return a.id > b.id;
                     });
}

bool notice_lists_equal(std::span<const NotificationEntry> a, std::span<const NotificationEntry> b,
                        std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const NotificationEntry& x = a[i];
        const NotificationEntry& y = b[i];
        if (x.id != y.id || x.created != y.created || x.app_name != y.app_name ||
            x.title != y.title || x.body != y.body || !optional_texts_equal(x.app_id, y.app_id) ||
            !optional_texts_equal(x.sender, y.sender)) {
            return false;
        }
    }
    return true;
}

bool snapshots_differ(const NotificationSnapshot& a, const NotificationSnapshot& b) {
    if (a.read != b.read || a.access != b.access || a.listed != b.listed) {
        return true;
    }
    const auto x = a.list();
    const auto y = b.list();
    // The sizes are compared first because notice_lists_equal indexes both lists up to the count
    // it is given.
    return x.size() != y.size() || !notice_lists_equal(x, y, x.size());
}

ShownNotifications take_fresh_read(const NotificationSnapshot& shown, NotificationSnapshot fresh) {
    ShownNotifications out;
    // All four conditions are needed: lost access or a list that came back empty must clear the
    // cards. The entries are shared, not copied, and they travel on in the returned snapshot, so
    // several failed reads in a row keep the same cards.
    if (fresh.read && fresh.allowed() && !fresh.listed && !shown.list().empty()) {
        fresh.entries = shown.entries;
        out.stale = true;
    }
    out.snapshot = std::move(fresh);
    return out;
}

}  // namespace vellora::status_panels
