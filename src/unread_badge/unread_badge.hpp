#pragma once
// Watching the chat app (WeChat) for unread messages while the taskbar, where it would show
// them, is hidden. The dock keeps one tracker; each poll picks the app's largest window, and a
// long-lived worker photographs that window's corner for the red badge, asking the taskbar
// button whether it wants attention when the picture cannot tell. A flash of the window marks
// the badge at once. Everything here runs on the UI thread and never waits for the worker; what
// it asks of the system goes through BadgeSystem.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/channel.hpp"
#include "base/clock.hpp"
#include "shell/dock_item.hpp"
#include "shell/window_entry.hpp"

namespace vellora::unread_badge {

inline constexpr std::chrono::milliseconds kBadgePollInterval{1500};

enum BadgeState : std::uint8_t { kStateNone = 0, kStateUnread = 1, kStateUnknown = 2 };

struct BadgeRequest {
    std::string app_id;
    shell::WindowHandle window = 0;
    std::uint32_t process_id = 0;
};

struct BadgeReply {
    enum Kind : std::uint8_t { kPixels = 0, kAttention = 1, kUndecided = 2 };
    shell::WindowHandle window = 0;
    std::uint32_t process_id = 0;
    std::uint8_t kind = kUndecided;
    std::uint8_t value = 2;  // 0 or 1 when decided
};

struct ChatWindowCandidate {
    shell::WindowHandle window = 0;
    std::uint32_t process_id = 0;
    std::uint64_t area = 0;  // square pixels
    std::string app_id;
};

struct UnreadBadgeTracker {
    bool watched = false;
    shell::WindowHandle window = 0;
    std::uint32_t process_id = 0;
    // The worker's ends: both present while a worker runs.
    std::optional<Sender<BadgeRequest>> requests;
    std::optional<Receiver<BadgeReply>> replies;
    bool request_outstanding = false;
    std::string app_id;
    Instant next_poll{};
    std::uint8_t last_pixel_verdict = 0;
    // The reply to a request sent before a flash would undo the badge the flash set.
    bool skip_next_reply = false;
    std::uint8_t state = kStateUnknown;
    // When the chat app last flashed or came to the front, as the dock notes it.
    std::optional<Instant> last_activity;
};

UnreadBadgeTracker new_unread_badge_tracker(Instant now);

// What the tracker asks of the system.
class BadgeSystem {
  public:
    virtual ~BadgeSystem() = default;
    // The window's process id, 0 when the window is gone.
    virtual std::uint32_t window_process_id(shell::WindowHandle window) = 0;
    virtual bool window_visible(shell::WindowHandle window) = 0;
    // The window's size and scale when it is the chat app's and qualifies.
    virtual std::optional<ChatWindowCandidate> chat_window_geometry(
        const shell::DockItem& item, const shell::WindowEntry& window) = 0;
    // The process's image path, when it can be read.
    virtual std::optional<std::string> process_image_path(std::uint32_t process_id) = 0;
    // Starts the worker on the two ends; false when no thread could be made (the ends are
    // dropped then).
    virtual bool start_worker(Receiver<BadgeRequest> requests, Sender<BadgeReply> replies) = 0;
};

// The chat app's program: the file stem "weixin", ASCII case aside.
bool is_chat_app_path(std::string_view path);

// A window of w x h pixels at the given DPI is big enough to be the chat app's main window.
bool chat_window_qualifies(std::int64_t width, std::int64_t height, std::uint32_t dpi);

// The largest qualifying window over the items in order and their windows in order; the later
// of equal ones.
std::optional<ChatWindowCandidate> pick_chat_window(std::span<const shell::DockItem> items,
                                                    BadgeSystem& system);

// Called on every frame tick; true when the watched window or the state changed.
bool poll_unread_badge(UnreadBadgeTracker& tracker, Instant now,
                       std::span<const shell::DockItem> items, BadgeSystem& system);

// A window flashed; true when it is the chat app's and the badge is now set.
bool note_window_flash(UnreadBadgeTracker& tracker, shell::WindowHandle window, Instant now,
                       std::span<const shell::DockItem> items, BadgeSystem& system);

// The state that applies to the item: the tracker's when the item holds a window of the
// watched process, or has no windows and launches the chat app; else unknown.
std::uint8_t badge_state_for_item(const UnreadBadgeTracker& tracker, const shell::DockItem& item);

// The worker's answer to one request: the picture's verdict when it has one, else the taskbar
// button's attention when that is known, else undecided.
BadgeReply badge_reply(const BadgeRequest& request, std::uint8_t pixel_verdict,
                       const std::function<std::uint8_t(const std::string&)>& attention);

// The worker's loop: answers requests in order until either channel closes. `capture` gives a
// picture's verdict (0, 1, 2) for a window and process; `attention` the taskbar button's
// (0 none, 1 requested, 2 unknown).
void serve_badge_requests(
    Receiver<BadgeRequest>& requests, Sender<BadgeReply>& replies,
    const std::function<std::uint8_t(shell::WindowHandle, std::uint32_t)>& capture,
    const std::function<std::uint8_t(const std::string&)>& attention);

}  // namespace vellora::unread_badge
