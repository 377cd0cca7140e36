#include "dock/chat_notices_win.hpp"

#include <windowsx.h>

#include <utility>

#include "dock/chat_notices.hpp"
#include "dock/dock_commands_win.hpp"
#include "dock/dock_window_win.hpp"
#include "dock/hover_intents.hpp"
#include "dock/hover_win.hpp"
#include "dock/item_identity.hpp"
#include "dock/launch_tracking_win.hpp"
#include "dock/notification_reader_win.hpp"
#include "shell/activation.hpp"
#include "shell/shell_env_win.hpp"

namespace vellora::dock {
namespace {

std::uint32_t process_of(shell::WindowHandle window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(reinterpret_cast<HWND>(window), &pid);
    return pid;
}

std::uint64_t system_time_now() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

// Merges a read into the run's notices, writing the seen set in interactive runs.
bool merge(DockRun& run, NotificationSnapshot snapshot) {
    DockState& s = run.state;
    const SeenNoticesWriter write = [&s](const appearance::NoticeKeySet& seen) {
        return write_seen_notices(s.settings, seen);
    };
    const NoticeMergeContext context{s.items.items.all, s.run.interactive(), write};
    return save_seen_notices(s.notices, std::move(snapshot), context);
}

std::optional<Instant> fast_poll_until(const DockRun& run) {
    const auto flashed = run.flashes.chat_flash_throttle.last_run();
    if (!flashed) {
        return std::nullopt;
    }
    return *flashed + kChatFlashThrottle;
}

// The screen point of a mouse message, from its client point; the message's own cursor
// position when that cannot be mapped.
PixelPoint message_point(const MSG& msg) {
    POINT point{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    if (msg.hwnd == nullptr || !ClientToScreen(msg.hwnd, &point)) {
        return PixelPoint{msg.pt.x, msg.pt.y};
    }
    return PixelPoint{point.x, point.y};
}

std::optional<PixelPoint> dock_window_position(const DockRun& run) {
    RECT r{};
    if (!run.state.dock_window || !GetWindowRect(run.state.dock_window->get(), &r)) {
        return std::nullopt;
    }
    return PixelPoint{r.left, r.top};
}

HICON cached_icon(const DockState& s, const std::string& id) {
    if (!s.icons) {
        return nullptr;
    }
    const auto found = s.icons->find(id);
    return found == s.icons->end() ? nullptr : reinterpret_cast<HICON>(found->second.icon.get());
}

}  // namespace

NoticeState item_notice(const DockRun& run, const shell::DockItem& item) {
    const DockState& s = run.state;
    return item_notice_state(item, s.notices.snapshot.list(), s.notices.seen, s.items.unread_badge,
                             s.items.flashing_windows);
}

bool note_foreground_app(DockRun& run) {
    DockState& s = run.state;
    const HWND window = GetForegroundWindow();
    ForegroundFacts facts;
    facts.window = reinterpret_cast<shell::WindowHandle>(window);
    facts.process_id = window != nullptr ? process_of(facts.window) : 0;
    facts.system_time = system_time_now();
    const SeenNoticesWriter write = [&s](const appearance::NoticeKeySet& seen) {
        return write_seen_notices(s.settings, seen);
    };
    const NoticeMergeContext context{s.items.items.all, s.run.interactive(), write};
    // A failed write is tried again with the whole set on the next change.
    const FrontAppOutcome outcome = dock::note_foreground_app(
        s.notices, run.flashes.flashing_windows, facts, context, process_of);
    sync_flashing_windows(run);
    if (outcome.wechat_in_front) {
        s.items.badge_tracker.last_activity = system_clock().now();
    }
    return outcome.changed;
}

bool is_chat_app_process(const DockRun& run, std::uint32_t process_id) {
    return item_is_chat_app(run.state.items.items.all, process_id);
}

void sync_flashing_windows(DockRun& run) {
    run.state.items.flashing_windows = run.flashes.flashing_windows;
}

bool tick_bell(DockRun& run, Instant now) {
    DockState& s = run.state;
    bool changed = false;
    status_panels::NotificationSnapshot finished;
    if (s.notices.bell_query.poll(finished) == JobPoll::Ready) {
        s.notices.shared = finished;
        changed = merge(run, dock_notices_from(finished));
    }
    if (take_bell_query(now, s.notices.bell_query.busy(), run.flashes.next_badge_check,
                        fast_poll_until(run))) {
        // A worker that cannot be made leaves the slot reporting no reply; the last list stays.
        (void)spawn_bell_worker(s.notices.bell_query);
    }
    return changed;
}

bool take_panel_notices(DockRun& run, status_panels::NotificationSnapshot read, Instant now) {
    run.flashes.next_badge_check = now + kBellQueryPeriod;
    run.state.notices.shared = read;
    return merge(run, dock_notices_from(read));
}

void bell_due_now(DockRun& run, Instant now) {
    if (!run.state.notices.bell_query.busy()) {
        run.flashes.next_badge_check = now;
    }
}

void start_bell(DockRun& run, Instant started) {
    if (run.state.dock_enabled) {
        (void)spawn_bell_worker(run.state.notices.bell_query);
    }
    run.flashes.next_badge_check = started + kBellQueryPeriod;
}

bool open_message_preview(DockRun& run, std::size_t slot) {
    DockState& s = run.state;
    close_message_preview(run);
    const auto& visible = s.items.items.visible;
    const std::optional<PixelPoint> window = dock_window_position(run);
    if (slot == 0 || slot > visible.size() || slot >= s.frames.size() || !window) {
        return false;
    }
    const shell::DockItem& item = visible[slot - 1];
    const NoticeState notice = item_notice(run, item);
    if (notice.kind == NoticeState::Kind::None) {
        return false;
    }
    PixelPoint anchor =
        hover_popup_anchor(*window, DipPoint{s.rectangle.content_x_dip, s.rectangle.bar_top_dip},
                           s.scale, s.frames[slot]);
    anchor.y -= hover_popup_lift(s.scale);
    auto preview = create_message_preview(anchor, s.monitor.work, s.scale, s.items.light_theme,
                                          item.Name, item.Id, cached_icon(s, item.Id), notice);
    if (!preview.ok()) {
        return false;  // the hover offers the next popup instead
    }
    run.message_preview.emplace(std::move(preview.value()));
    return true;
}

void close_message_preview(DockRun& run) {
    run.message_preview.reset();
}

Result<void> refresh_message_preview(DockRun& run) {
    if (!run.message_preview) {
        return {};
    }
    const DockState& s = run.state;
    for (const shell::DockItem& item : s.items.items.visible) {
        if (item.Id == run.message_preview->content.id) {
            return set_message_preview_text(*run.message_preview, item_notice(run, item),
                                            system_clock().now());
        }
    }
    return {};
}

Result<bool> track_message_preview(DockRun& run, POINT cursor) {
    if (!run.message_preview) {
        return false;
    }
    return message_preview_mouse_move(*run.message_preview, PixelPoint{cursor.x, cursor.y},
                                      system_clock().now());
}

HWND message_preview_window(const DockRun& run) {
    return run.message_preview ? run.message_preview->popup.content_window() : nullptr;
}

Result<void> on_message_preview_message(DockRun& run, const MSG& msg) {
    if (!run.message_preview) {
        return {};
    }
    VELLORA_ASSIGN_OR_RETURN(const std::uint8_t chosen,
                             on_message_preview_message(*run.message_preview, msg.message,
                                                        message_point(msg), system_clock().now()));
    if (chosen != kPreviewNone) {
        open_previewed_app(run, chosen == kPreviewOpen);
        return paint_dock(run);
    }
    return {};
}

void open_previewed_app(DockRun& run, bool open_clicked) {
    DockState& s = run.state;
    const std::optional<std::size_t> frame = s.hover.preview_frame;
    const std::string id = run.message_preview ? run.message_preview->content.id : std::string();
    close_previews(run);
    s.hover.dismissed_frame = frame;
    if (!open_clicked) {
        return;
    }
    const shell::DockItem* item = previewed_item_to_open(s.items.items.visible, frame, id);
    if (item == nullptr) {
        return;
    }
    const shell::DockItem copy = *item;
    shell::WinShellEnv env;
    if (!shell::toggle_running_item(env, copy, false) && !launch_item(run, copy, false)) {
        show_dock_notice(run, kLaunchFailedNotice);
    }
}

}  // namespace vellora::dock
