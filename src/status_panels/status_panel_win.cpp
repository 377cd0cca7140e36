/*
 * Runs one popup that shows either the calendar or the notifications, from its creation through
 * ticks and pointer events to its closing. A tick presents the opening or closing popup, takes a
 * finished background reply or follows the date, and repaints on a change. Pointer entry points
 * convert the screen point to DIPs, let the pointer code update the shared state, then apply
 * capture and repainting. A new snapshot must go through layout before it is painted, because card
 * heights, scroll range and panel height derive from it, and the hit regions come from the paint.
 */
#include <windows.h>

#include "status_panels/status_panel_win.hpp"

#include <dwrite.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/com_win.hpp"
#include "base/utf.hpp"
#include "graphics/dc_render_target_win.hpp"
#include "graphics/text_format_win.hpp"
#include "shell/launch_win.hpp"
#include "shell_actions/shell_actions_win.hpp"
#include "status_panels/calendar_kind.hpp"
#include "status_panels/calendar_view.hpp"
#include "status_panels/notification_reader_win.hpp"
#include "status_panels/panel_painter.hpp"
#include "status_panels/panel_pointer.hpp"
#include "windowing/popup_window_win.hpp"

namespace vellora::status_panels {

// The cards run parallel to the snapshot's list, index by index, and the hits belong to the last
// paint. The scroll position lives in pointer.list and is carried over from one layout to the
// next.
class StatusPanel {
  public:
    StatusPanel(windowing::PopupWindow window, PanelKind kind)
        : popup(std::move(window)), kind(kind) {}

    windowing::PopupWindow popup;
    PanelKind kind;
    StatusPanelOptions options;
    // One slot serves the periodic reads, the access request and the dismissals.
    JobSlot<NotificationSnapshot> query;
    Instant next_refresh{};
    NotificationSnapshot snapshot;
    bool stale = false;
    // Set when a reply changes what is shown, and cleared when take_status_panel_snapshot hands
    // the snapshot out.
    bool snapshot_changed = false;
    std::vector<NoticeCard> cards;
    std::vector<PanelHit> hits;
    PanelPointer pointer;
    SYSTEMTIME today{};
    CalendarView calendar;
    ComPtr<IDWriteFactory> dwrite;
};

namespace {

constexpr auto kRefreshPeriod = std::chrono::seconds(3);

Date date_of(const SYSTEMTIME& t) {
    return {t.wYear, t.wMonth, t.wDay, t.wDayOfWeek};
}

LocalStamp stamp_of(const SYSTEMTIME& t) {
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute};
}

std::optional<LocalStamp> local_stamp(std::int64_t created) {
    // The value counts 100 ns steps since 1601 in UTC and is split into two 32-bit halves:
    // 0x100000002 gives low 2 and high 1. A negative value becomes one with the top bit set, which
    // FileTimeToSystemTime refuses, so the card gets an empty time.
    const auto ticks = static_cast<std::uint64_t>(created);
    FILETIME file{static_cast<DWORD>(ticks & 0xFFFFFFFFU), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    if (!FileTimeToSystemTime(&file, &utc) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
        return std::nullopt;
    }
    return stamp_of(local);
}

// The height in DIPs of the text wrapped at the card's width.
Result<float> text_height(StatusPanel& p, const std::string& text,
                          const graphics::TextFormat& format) {
    VELLORA_ASSIGN_OR_RETURN(ComPtr<IDWriteTextFormat> dformat,
                             graphics::create_text_format_from(p.dwrite.get(), format));
    const std::wstring wide = utf8_to_wide(text);
    const double scale = p.popup.scale();
    ComPtr<IDWriteTextLayout> layout;
    // Layout runs in pixels, like the format: at scale 1.5 the 236 DIP text width becomes 354. The
    // height of 4096 DIP is only a generous bound, and the measured height is divided by the scale
    // again on return.
    HRESULT hr = p.dwrite->CreateTextLayout(
        wide.c_str(), static_cast<UINT32>(wide.size()), dformat.get(),
        static_cast<float>(kCardTextWidth * scale), static_cast<float>(4096 * scale), layout.put());
    DWRITE_TEXT_METRICS metrics{};
    // Metrics are read only from a layout that was made, so the single check below covers both
    // calls.
    if (SUCCEEDED(hr)) {
        hr = layout->GetMetrics(&metrics);
    }
    if (FAILED(hr)) {
        return graphics::d2d_error(hr).with_context("laying out a notification card");
    }
    return static_cast<float>(metrics.height / scale);
}

Result<void> place(StatusPanel& p, float height) {
    const double scale = p.popup.scale();
    const std::int32_t width_px = panel_pixels(kPanelWidth, scale);
    const std::int32_t height_px = panel_pixels(height, scale);
    p.popup.set_position(
        panel_position(p.options.anchor, width_px, height_px, p.options.work_area));
    return {};
}

// Rebuilds the cards from the snapshot and then fits list, scroll and window to them. The
// snapshot, today, the anchor and the DirectWrite factory must be set before. An error part way
// leaves only the cards measured so far.
Result<void> layout_notice_list(StatusPanel& p) {
    p.cards.clear();
    std::vector<float> heights;
    const graphics::TextFormat title = card_title_format(p.popup.scale());
    const graphics::TextFormat body = card_body_format(p.popup.scale());
    const LocalStamp today = stamp_of(p.today);
    for (const NotificationEntry& entry : p.snapshot.list()) {
        NoticeCard card;
        VELLORA_ASSIGN_OR_RETURN(card.title_height, text_height(p, entry.title, title));
        // Without a body the height stays nullopt, which the painter takes as nothing to draw.
        if (!entry.body.empty()) {
            VELLORA_ASSIGN_OR_RETURN(const float h, text_height(p, entry.body, body));
            card.body_height = h;
        }
        card.height = card_height(card.title_height, card.body_height);
        card.time_text = card_time_text(local_stamp(entry.created), today);
        heights.push_back(card.height);
        p.cards.push_back(std::move(card));
    }
    const float room =
        available_list_height(p.options.anchor.y, p.options.work_area.top, p.popup.scale());
    p.pointer.list = fit_list(heights, room, p.pointer.list.scroll);
    // A drag cannot go on once all the cards fit, so it ends here. The flag is cleared before the
    // capture is released, so a capture-changed message finds no drag to end.
    if (p.pointer.dragging && !p.pointer.list.scrollable()) {
        p.pointer.dragging = false;
        ReleaseCapture();
    }
    const float height = notifications_panel_height(p.snapshot, p.pointer.list);
    // Height changes below 0.1 DIP leave the window alone. A resize needs a new position as well,
    // because the anchor is the bottom-right corner: growing from 96 to 200 DIP must lift the top
    // by 104, unless the work area's edge pushes it.
    if (std::abs(height - p.popup.height()) >= 0.1) {
        VELLORA_TRY(windowing::resize_popup(p.popup, height));
        VELLORA_TRY(place(p, height));
    }
    return {};
}

// The due time moves on whether or not the worker starts, so timed reads begin at least three
// seconds apart.
void start_notice_refresh(StatusPanel& p, Instant now) {
    p.next_refresh = now + kRefreshPeriod;
    // A worker that cannot be made leaves the slot reporting no reply; the next tick tries again.
    (void)spawn_notification_read(p.query);
}

Result<void> paint(StatusPanel& p, Instant now) {
    // The painters only append regions, so those of the previous paint must go first.
    p.hits.clear();
    auto frame = windowing::draw_popup_frame(p.popup, [&](graphics::Canvas& canvas) {
        if (p.kind == PanelKind::Notifications) {
            paint_notifications(
                canvas,
                {p.popup.scale(), p.popup.light(), &p.snapshot, p.cards, &p.pointer, p.stale},
                p.hits);
        } else {
            paint_calendar(canvas, p.calendar, p.popup.scale(), p.popup.light(), p.pointer, p.hits);
        }
    });
    if (!frame.ok()) {
        return std::move(frame).error().with_context("painting the status panel");
    }
    // A skipped frame has nothing to present and is no error.
    if (*frame == graphics::FrameStatus::Skipped) {
        return {};
    }
    return windowing::present_popup_frame(p.popup, now);
}

// The context views p.hits without copying it, so it must not be used after the next paint, which
// clears that vector.
PointerContext context_at(const StatusPanel& p, PixelPoint screen) {
    const graphics::PointF dip = windowing::popup_point_from_screen(p.popup, screen);
    return {p.kind, static_cast<float>(p.popup.height()), p.hits, dip.x, dip.y};
}

// Windows sends WM_CAPTURECHANGED from within ReleaseCapture. The pointer code has cleared its
// dragging flag by then, so status_panel_capture_changed does nothing if it is called for that
// message.
Result<void> carry_out(StatusPanel& p, const PointerEffect& effect) {
    if (effect.capture) {
        SetCapture(p.popup.content_window());
    }
    if (effect.release_capture) {
        ReleaseCapture();
    }
    return effect.repaint ? paint(p, system_clock().now()) : Result<void>{};
}

// Sets changed to true when the shown list differs but does not reset it, so the caller starts it
// at false.
void take_reply(StatusPanel& p, Instant now, bool& changed) {
    NotificationSnapshot fresh;
    if (p.query.poll(fresh) == JobPoll::Ready) {
        ShownNotifications shown = take_fresh_read(p.snapshot, std::move(fresh));
        // A read equal to what is shown is dropped, which spares a layout and a paint every three
        // seconds.
        if (shown.stale != p.stale || snapshots_differ(p.snapshot, shown.snapshot)) {
            p.snapshot = std::move(shown.snapshot);
            p.stale = shown.stale;
            p.snapshot_changed = true;
            changed = true;
        }
    }
    // A job still running holds the next read back, even when it is overdue.
    if (!p.query.busy() && now >= p.next_refresh) {
        start_notice_refresh(p, now);
    }
}

}  // namespace

Result<std::unique_ptr<StatusPanel>> create_status_panel(PanelKind kind,
                                                         const StatusPanelOptions& options,
                                                         Instant now) {
    SYSTEMTIME today{};
    GetLocalTime(&today);
    // The width is clamped before the cast so that it cannot wrap: a negative width becomes 0, and
    // one above INT32_MAX becomes INT32_MAX.
    const double scale =
        panel_scale(options.scale, static_cast<std::int32_t>(std::clamp<std::int64_t>(
                                       options.work_area.width(), 0, INT32_MAX)));
    const bool notices = kind == PanelKind::Notifications;
    const float height = notices ? kNotificationsBaseHeight : kCalendarHeight;
    auto window =
        windowing::create_popup(options.instance, notices ? kNotificationsTitle : kCalendarTitle,
                                kPanelWidth, height, scale, options.light, options.tint);
    if (!window.ok()) {
        return std::move(window).error().with_context("creating the status panel");
    }
    auto panel = std::make_unique<StatusPanel>(std::move(*window), kind);
    // The options must be stored before place, which reads the anchor and the work area from them.
    panel->options = options;
    panel->today = today;
    panel->calendar = open_calendar(date_of(today));
    panel->snapshot = options.snapshot;
    panel->next_refresh = now;
    // The layout below moves the window only when the height changes, so the base height needs its
    // own placement here.
    VELLORA_TRY(place(*panel, height));
    VELLORA_ASSIGN_OR_RETURN(panel->dwrite, graphics::create_dwrite_factory());
    // The panel opens with the snapshot passed in, and the first read replaces it later if it
    // differs.
    if (notices) {
        VELLORA_TRY(layout_notice_list(*panel));
        start_notice_refresh(*panel, now);
    }
    VELLORA_TRY(paint(*panel, now));
    return panel;
}

HWND status_panel_window(const StatusPanel& panel) noexcept {
    return panel.popup.content_window();
}

PanelKind status_panel_kind(const StatusPanel& panel) noexcept {
    return panel.kind;
}

bool status_panel_dragging(const StatusPanel& panel) noexcept {
    return panel.pointer.dragging;
}

bool status_panel_closed(const StatusPanel& panel) noexcept {
    return panel.popup.state() == windowing::PopupState::Closed;
}

// Hands out each change once. While the snapshot is not marked as read the flag stays set, so the
// change can still be collected later.
std::optional<NotificationSnapshot> take_status_panel_snapshot(StatusPanel& panel) {
    if (!panel.snapshot_changed || !panel.snapshot.read) {
        return std::nullopt;
    }
    panel.snapshot_changed = false;
    return panel.snapshot;
}

Result<void> tick_status_panel(StatusPanel& panel, Instant now) {
    // The state is taken before presenting, so a tick that began while closing returns below even
    // if presenting finishes the close.
    const windowing::PopupState state = panel.popup.state();
    if (state == windowing::PopupState::Opening || state == windowing::PopupState::Closing) {
        VELLORA_TRY(windowing::present_popup(panel.popup, now));
    }
    // A closing or closed panel takes no more replies and paints no new content.
    if (state == windowing::PopupState::Closing || state == windowing::PopupState::Closed) {
        return {};
    }
    bool changed = false;
    if (panel.kind == PanelKind::Notifications) {
        take_reply(panel, now, changed);
        if (changed) {
            VELLORA_TRY(layout_notice_list(panel));
        }
    } else {
        SYSTEMTIME local{};
        GetLocalTime(&local);
        // The clock is read on each tick, so a date change while the panel is open is noticed; the
        // panel repaints only if the view itself differs.
        const CalendarView followed = follow_today(panel.calendar, date_of(local));
        if (!(followed == panel.calendar)) {
            panel.calendar = followed;
            panel.today = local;
            changed = true;
        }
    }
    return changed ? paint(panel, now) : Result<void>{};
}

Result<void> status_panel_hover(StatusPanel& panel, PixelPoint screen, bool left_down) {
    return carry_out(panel, pointer_hover(panel.pointer, context_at(panel, screen), left_down));
}

Result<void> status_panel_button_down(StatusPanel& panel, PixelPoint screen) {
    return carry_out(panel, pointer_button_down(panel.pointer, context_at(panel, screen)));
}

Result<void> status_panel_drag_scrollbar(StatusPanel& panel, PixelPoint screen) {
    // Only y is used, so a drag goes on when the pointer leaves the strip sideways.
    return carry_out(panel, pointer_drag(panel.pointer, context_at(panel, screen).y));
}

// Returns true only for OpenNotifications, and then without painting; the caller has to act on it.
// Other clicks are handled here and end in a repaint, as does a release that clicked nothing, so
// the repaint flag is not consulted.
Result<bool> on_status_panel_click(StatusPanel& panel, PixelPoint screen) {
    const PointerContext at = context_at(panel, screen);
    const ClickOutcome outcome =
        pointer_click(panel.pointer, at, status_panel_contains(panel, screen));
    if (outcome.effect.release_capture) {
        ReleaseCapture();
    }
    if (outcome.clicked) {
        const PanelTarget target = *outcome.clicked;
        switch (target.control) {
            case PanelControl::PreviousMonth:
            case PanelControl::NextMonth:
            case PanelControl::Today:
                // The dereference relies on calendar_action_of having an action for these three
                // controls, so a control added to this group needs one too.
                panel.calendar = step_calendar(panel.calendar, *calendar_action_of(target.control));
                break;
            case PanelControl::OpenNotifications:
                return true;
            case PanelControl::NotificationCenter: {
                // Win+N is the Windows 11 shortcut for the notification centre.
                const std::array<std::uint16_t, 2> keys{VK_LWIN, 'N'};
                (void)shell_actions::send_keys(keys);
                break;
            }
            case PanelControl::AccessButton:
                // Denied access leads to the Windows settings page. Any other state asks for
                // access through the shared slot, and the tick polls that slot for the reply.
                if (panel.snapshot.access ==
                    static_cast<std::uint32_t>(NotificationAccess::Denied)) {
                    (void)shell::shell_execute_as_explorer(std::string(kPrivacySettingsPage), "",
                                                           "", "open", SW_SHOWNORMAL);
                } else {
                    (void)spawn_access_request(panel.query);
                }
                break;
            case PanelControl::Dismiss:
                // The index dates from the last paint, so it is checked against the current list
                // before use.
                if (target.index < panel.snapshot.list().size()) {
                    // The card is not removed here; it stays until a later reply brings a list
                    // without it.
                    const NotificationEntry& entry = panel.snapshot.list()[target.index];
                    (void)spawn_notification_dismissal(panel.query, entry.id, entry.created);
                }
                break;
        }
    }
    VELLORA_TRY(paint(panel, system_clock().now()));
    return false;
}

Result<void> scroll_status_panel(StatusPanel& panel, std::int32_t notches) {
    return carry_out(panel, pointer_wheel(panel.pointer, panel.kind, notches));
}

Result<void> status_panel_capture_changed(StatusPanel& panel) {
    return carry_out(panel, pointer_capture_lost(panel.pointer));
}

// Left and top are inside, right and bottom outside, the same rule as the hit regions.
bool status_panel_contains(const StatusPanel& panel, PixelPoint screen) noexcept {
    const graphics::PointF dip = windowing::popup_point_from_screen(panel.popup, screen);
    return dip.x >= 0 && dip.x < kPanelWidth && dip.y >= 0 && dip.y < panel.popup.height();
}

Result<void> paint_status_panel(StatusPanel& panel) {
    return paint(panel, system_clock().now());
}

// The drag flag is cleared before the capture is released, so the resulting message finds no drag
// to end. Cancelling the query comes before the closing animation, during which ticks no longer
// poll it.
void begin_status_panel_close(StatusPanel& panel, Instant now) {
    if (panel.pointer.dragging) {
        panel.pointer.dragging = false;
        ReleaseCapture();
    }
    panel.query.cancel();
    windowing::begin_popup_close(panel.popup, now);
}

}  // namespace vellora::status_panels

// StatusPanel is complete only in this file, so code that knows just its declaration can still
// destroy a unique_ptr to it through this deleter.
void std::default_delete<vellora::status_panels::StatusPanel>::operator()(
    vellora::status_panels::StatusPanel* panel) const noexcept {
    delete panel;
}
