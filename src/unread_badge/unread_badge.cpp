#include "unread_badge/unread_badge.hpp"

#include <algorithm>
#include <utility>

#include "base/path_text.hpp"
#include "base/unicode_case.hpp"

namespace vellora::unread_badge {

namespace {

bool optional_chat_path(const std::optional<std::string>& path) {
    return path && is_chat_app_path(*path);
}

bool item_launches_chat_app(const shell::DockItem& item) {
    return optional_chat_path(item.LaunchItem) || optional_chat_path(item.ImagePath);
}

bool item_belongs_to_chat_app(const shell::DockItem& item) {
    return item_launches_chat_app(item) ||
           std::ranges::any_of(item.windows, [](const shell::WindowEntry& w) {
               return optional_chat_path(w.process_image_path);
           });
}

bool has_worker(const UnreadBadgeTracker& t) {
    return t.requests.has_value() && t.replies.has_value();
}

void drop_worker(UnreadBadgeTracker& t) {
    t.requests.reset();
    t.replies.reset();
    t.request_outstanding = false;
    t.skip_next_reply = false;
}

void forget_verdicts(UnreadBadgeTracker& t) {
    t.state = kStateUnknown;
    t.last_pixel_verdict = 0;
}

void apply_reply(UnreadBadgeTracker& t, const BadgeReply& reply) {
    const bool skip = t.skip_next_reply;
    t.request_outstanding = false;
    t.skip_next_reply = false;
    if (skip || !t.watched || reply.window != t.window || reply.process_id != t.process_id) {
        return;
    }
    const bool seen_dot = t.last_pixel_verdict == 1;
    switch (reply.kind) {
        case BadgeReply::kPixels:
            t.last_pixel_verdict = reply.value == 1 ? 1 : 0;
            t.state = t.last_pixel_verdict;
            break;
        case BadgeReply::kAttention:
            // The taskbar button can only add a badge: one that asks for nothing may simply not
            // have been found on the hidden taskbar.
            t.state = reply.value == 1 || seen_dot ? kStateUnread : kStateUnknown;
            break;
        default:
            t.state = seen_dot ? kStateUnread : kStateUnknown;
            break;
    }
}

void take_reply(UnreadBadgeTracker& t) {
    if (!has_worker(t)) {
        return;
    }
    BadgeReply reply;
    switch (t.replies->try_recv(reply)) {
        case RecvStatus::Value:
            apply_reply(t, reply);
            break;
        case RecvStatus::Disconnected:
            drop_worker(t);
            break;
        default:
            break;
    }
}

}  // namespace

UnreadBadgeTracker new_unread_badge_tracker(Instant now) {
    UnreadBadgeTracker t;
    t.next_poll = now;
    return t;
}

bool is_chat_app_path(std::string_view path) {
    const std::optional<std::string_view> stem = path_file_stem(path);
    return stem && equals_ignore_ascii_case(*stem, "weixin");
}

bool chat_window_qualifies(std::int64_t width, std::int64_t height, std::uint32_t dpi) {
    const double s = dpi / 96.0;
    return static_cast<double>(width) >= 300 * s && static_cast<double>(height) >= 240 * s;
}

std::optional<ChatWindowCandidate> pick_chat_window(std::span<const shell::DockItem> items,
                                                    BadgeSystem& system) {
    std::optional<ChatWindowCandidate> best;
    for (const shell::DockItem& item : items) {
        for (const shell::WindowEntry& window : item.windows) {
            std::optional<ChatWindowCandidate> c = system.chat_window_geometry(item, window);
            if (c && (!best || c->area >= best->area)) {
                best = std::move(c);
            }
        }
    }
    return best;
}

bool poll_unread_badge(UnreadBadgeTracker& t, Instant now, std::span<const shell::DockItem> items,
                       BadgeSystem& system) {
    const std::uint8_t state_before = t.state;
    take_reply(t);
    if (now < t.next_poll) {
        return t.state != state_before;
    }
    t.next_poll = now + kBadgePollInterval;

    const bool was_watched = t.watched;
    const shell::WindowHandle window_before = t.window;
    const std::uint32_t process_before = t.process_id;
    std::optional<ChatWindowCandidate> candidate = pick_chat_window(items, system);
    if (candidate) {
        if (!t.watched || candidate->process_id != t.process_id) {
            forget_verdicts(t);
        }
        t.watched = true;
        t.window = candidate->window;
        t.process_id = candidate->process_id;
        if (t.app_id != candidate->app_id) {
            t.app_id = std::move(candidate->app_id);
        }
    } else if (t.watched && system.window_process_id(t.window) != t.process_id) {
        t.watched = false;
        t.window = 0;
        t.process_id = 0;
        forget_verdicts(t);
    }
    const bool watch_changed =
        t.watched != was_watched || t.window != window_before || t.process_id != process_before;

    if (!t.watched || !system.window_visible(t.window)) {
        if (has_worker(t) && !t.request_outstanding) {
            drop_worker(t);
        }
    } else {
        if (!has_worker(t)) {
            auto [request_tx, request_rx] = make_channel<BadgeRequest>(1);
            auto [reply_tx, reply_rx] = make_channel<BadgeReply>(1);
            if (system.start_worker(std::move(request_rx), std::move(reply_tx))) {
                t.requests = std::move(request_tx);
                t.replies = std::move(reply_rx);
                t.request_outstanding = false;
                t.skip_next_reply = false;
            }
        }
        if (has_worker(t) && !t.request_outstanding) {
            // One request at a time, so the one-place channel is never full here.
            t.request_outstanding =
                t.requests->try_send(BadgeRequest{t.app_id, t.window, t.process_id});
        }
    }
    return watch_changed || t.state != state_before;
}

bool note_window_flash(UnreadBadgeTracker& t, shell::WindowHandle window, Instant now,
                       std::span<const shell::DockItem> items, BadgeSystem& system) {
    const std::uint32_t process_id = system.window_process_id(window);
    if (process_id == 0) {
        return false;
    }
    const bool keeps_watch =
        t.watched && t.process_id == process_id && system.window_process_id(t.window) == process_id;
    if (!keeps_watch) {
        const auto chat_item = std::ranges::find_if(items, item_belongs_to_chat_app);
        if (chat_item == items.end() ||
            !optional_chat_path(system.process_image_path(process_id))) {
            return false;
        }
        t.watched = true;
        t.window = window;
        t.process_id = process_id;
        t.app_id = chat_item->Id;
    }
    t.skip_next_reply = has_worker(t) && t.request_outstanding;
    t.last_pixel_verdict = 1;
    t.state = kStateUnread;
    t.next_poll = now;
    return true;
}

std::uint8_t badge_state_for_item(const UnreadBadgeTracker& t, const shell::DockItem& item) {
    if (!t.watched) {
        return kStateUnknown;
    }
    if (!item.windows.empty()) {
        const bool holds = std::ranges::any_of(item.windows, [&](const shell::WindowEntry& w) {
            return w.process_id == t.process_id;
        });
        return holds ? t.state : std::uint8_t{kStateUnknown};
    }
    return item_launches_chat_app(item) ? t.state : std::uint8_t{kStateUnknown};
}

BadgeReply badge_reply(const BadgeRequest& request, std::uint8_t pixel_verdict,
                       const std::function<std::uint8_t(const std::string&)>& attention) {
    BadgeReply reply{request.window, request.process_id, BadgeReply::kUndecided, 2};
    if (pixel_verdict == 0 || pixel_verdict == 1) {
        reply.kind = BadgeReply::kPixels;
        reply.value = pixel_verdict;
        return reply;
    }
    const std::uint8_t a = attention ? attention(request.app_id) : 2;
    if (a == 0 || a == 1) {
        reply.kind = BadgeReply::kAttention;
        reply.value = a;
    }
    return reply;
}

void serve_badge_requests(
    Receiver<BadgeRequest>& requests, Sender<BadgeReply>& replies,
    const std::function<std::uint8_t(shell::WindowHandle, std::uint32_t)>& capture,
    const std::function<std::uint8_t(const std::string&)>& attention) {
    BadgeRequest request;
    while (requests.recv(request) == RecvStatus::Value) {
        const std::uint8_t verdict = capture ? capture(request.window, request.process_id) : 2;
        if (!replies.send(badge_reply(request, verdict, attention))) {
            return;
        }
    }
}

}  // namespace vellora::unread_badge
