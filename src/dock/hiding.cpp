/*
 * Decides from plain facts and instants what covers the dock, whether it stays revealed and how
 * far down it stands. The foreground test yields a mode and an overlap: the overlap feeds the
 * smart-hide side of the reveal decision, while the mode is compared with the previous one to plan
 * the hiding step. Offsets, modes and start instants come in as arguments and go back as results,
 * so the caller keeps them between ticks; only the probe cache is changed in place. The slide-in
 * is computed apart from this, from its start instant.
 */
#include "dock/hiding.hpp"

#include <algorithm>
#include <cmath>

#include "base/units.hpp"

namespace vellora::dock {

namespace {

// A window's rectangle and the bar meet only when they share more than an edge.
bool meets(const PixelRect& a, const PixelRect& b) noexcept {
    return a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;
}

// Equal edges count, so a window of exactly the monitor's size covers it.
bool covers(const PixelRect& outer, const PixelRect& inner) noexcept {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

std::int32_t offset_by(std::int32_t origin, std::int32_t px) noexcept {
    // The sum is made in 64 bits, so an origin near the 32-bit limit saturates instead of
    // overflowing.
    return saturate_i32(static_cast<double>(std::int64_t{origin} + px));
}

// The pointer's reach around a revealed bar, in DIPs.
constexpr double kRevealMarginX = 16;
constexpr double kRevealMarginTop = 18;
constexpr double kRevealMarginBottom = 12;
constexpr std::int32_t kEdgeRows = 4;
// How far below the bar and its gap the hidden dock stands, in DIPs.
constexpr double kHiddenExtraDip = 6;
constexpr double kHalfPixel = 0.5;

}  // namespace

ForegroundVerdict judge_foreground(const ForegroundWindowFacts& f, const PixelRect& dock_monitor,
                                   const PixelRect& bar) noexcept {
    // No mode is not the same as mode none: the caller still probes for a maximised window.
    if (!f.present || f.ignored || !f.rect) {
        return {};
    }
    const PixelRect& window = *f.rect;
    const bool covering = covers(window, dock_monitor);
    const bool overlap = meets(window, bar);
    if (f.maximized) {
        if (covering) {
            // A captioned window maximised on the dock's monitor is an ordinary maximised app;
            // without a caption only a resizable one is, the rest are full-screen programs.
            const bool ordinary =
                f.full_caption ? f.on_dock_monitor : f.on_dock_monitor && f.thick_frame;
            return {ordinary ? ForegroundMode::maximized : ForegroundMode::full_screen, overlap};
        }
        // A maximised window that stops short of a monitor edge still counts on the dock's
        // monitor. On another monitor it falls through and leaves the mode open.
        if (f.on_dock_monitor) {
            return {ForegroundMode::maximized, overlap};
        }
    } else if (covering) {
        // A window that covers the monitor without being maximised is full screen whatever its
        // caption or frame.
        return {ForegroundMode::full_screen, overlap};
    }
    // Tool windows and top-most windows float over the bar without pushing it away.
    return {std::nullopt, f.tool_or_topmost ? false : overlap};
}

PixelRect bar_on_screen(const DockRectangle& rect, const DockMetrics& metrics,
                        double scale) noexcept {
    const std::int32_t left = offset_by(rect.origin.x, dip_to_px(rect.content_x_dip, scale));
    const std::int32_t top = offset_by(rect.origin.y, dip_to_px(rect.bar_top_dip, scale));
    // The right edge is added to the left one, but the bottom is measured from the window's
    // origin, as the top is.
    return PixelRect{left, top, offset_by(left, dip_to_px(metrics.content_width, scale)),
                     offset_by(rect.origin.y, dip_to_px(kDockBarLineDip, scale))};
}

ForegroundOutcome foreground_covers_monitor(const ForegroundWindowFacts& facts,
                                            const PixelRect& dock_monitor, const PixelRect& bar,
                                            ProbeCache& cache, Instant now,
                                            const std::function<bool()>& any_maximized_window) {
    const ForegroundVerdict verdict = judge_foreground(facts, dock_monitor, bar);
    if (verdict.mode) {
        // Dropping the cache makes the next undecided tick probe afresh instead of reusing an
        // answer from before this window came to the front.
        cache = ProbeCache{};
        return {*verdict.mode, verdict.overlap};
    }
    // A probe at 1000 ms answers until just before 1250 ms; finding nothing is kept as long as
    // finding a window.
    if (!cache.valid_until || now >= *cache.valid_until) {
        // An empty callback counts as no maximised window.
        const bool found = any_maximized_window && any_maximized_window();
        cache.result = found ? ForegroundMode::maximized : ForegroundMode::none;
        cache.valid_until = now + kProbeValidity;
    }
    // Only the mode may come from the cache; the overlap is judged anew on each call.
    return {cache.result, verdict.overlap};
}

ForegroundChange foreground_change(ForegroundMode stored, ForegroundMode mode) noexcept {
    if (stored == mode) {
        return {};
    }
    ForegroundChange change;
    change.changed = true;
    // Going from full screen to maximised keeps the overlays paused but removes the property;
    // going from maximised to full screen sets it.
    change.pause_overlays = mode != ForegroundMode::none;
    change.set_property = mode == ForegroundMode::full_screen;
    change.remove_property = stored == ForegroundMode::full_screen;
    return change;
}

bool reveal_held(const RevealHolds& h) noexcept {
    return h.start_menu_request_pending || h.start_menu_shown || h.context_menu_open ||
           h.quick_controls_open || h.status_panel_open || h.tray_overflow_open ||
           h.message_preview_open || h.media_card_open || h.hover_intent_pending ||
           h.window_preview_shown || h.press_or_drag || h.launch_in_progress;
}

bool cursor_at_edge(PixelPoint cursor, const PixelRect& monitor) noexcept {
    // With the monitor's bottom at 1080 the edge starts at y = 1076. The right border is excluded
    // because that column belongs to the next monitor.
    return std::int64_t{cursor.y} >= std::int64_t{monitor.bottom} - kEdgeRows &&
           cursor.x >= monitor.left && cursor.x < monitor.right;
}

bool pointer_keeps_revealed(bool was_revealed, const PointerFacts& p) noexcept {
    const bool edge = cursor_at_edge(p.cursor, p.monitor);
    // A hidden dock stops here, so hovering near its place without touching the edge does not
    // bring it back.
    if (!was_revealed || edge) {
        return edge;
    }
    // A scale of zero or less falls back to 1, which keeps the divisions below valid.
    const double scale = p.scale > 0 ? p.scale : 1;
    const double dx =
        static_cast<double>(std::int64_t{p.cursor.x} - p.dock.x) / scale - p.content_x;
    const double dy = static_cast<double>(std::int64_t{p.cursor.y} - p.dock.y) / scale - p.bar_top;
    const bool in_band_x = dx >= -kRevealMarginX && dx < p.content_width + kRevealMarginX;
    // dy counts from the bar's top: with a bar of 60 and a gap of 8 the band runs from -18 up to,
    // but not including, 80.
    return in_band_x && dy >= -kRevealMarginTop &&
           dy < p.bar_height + p.bottom_gap + kRevealMarginBottom;
}

bool hiding_wanted(bool auto_hide, bool smart_hide, bool overlap) noexcept {
    return auto_hide || (smart_hide && overlap);
}

bool decide_revealed(const RevealInput& in) noexcept {
    if (!hiding_wanted(in.auto_hide, in.smart_hide, in.overlap)) {
        return true;
    }
    // Either one is enough, so a hold such as an open menu reveals a hidden dock with the pointer
    // far away.
    return pointer_keeps_revealed(in.was_revealed, in.pointer) || reveal_held(in.holds);
}

double hidden_offset(double bar_height, double bottom_gap, double scale) noexcept {
    // A bar of 60 and a gap of 8 at scale 1.5 give (60 + 8 + 6) x 1.5 = 111 pixels.
    return (bar_height + bottom_gap + kHiddenExtraDip) * scale;
}

double ease_hide_offset(double offset, double target, double step_seconds) noexcept {
    const double distance = target - offset;
    // Written as a negated test so that a distance that is not a number also ends at the target.
    if (!(std::abs(distance) >= kHalfPixel)) {
        return target;
    }
    const double rate = target < offset ? kRevealRate : kHideRate;
    // The exponential makes two 8 ms steps land where one of 16 ms does. In 16 ms, hiding from 0
    // toward 100 reaches about 17.5, while revealing from 100 toward 0 reaches about 75.
    return offset + (1 - std::exp(rate * step_seconds)) * distance;
}

HidingPlan plan_hiding(ForegroundMode previous, ForegroundMode mode, double offset, double target,
                       double step_seconds) noexcept {
    const bool full_screen = mode == ForegroundMode::full_screen;
    const bool was_full_screen = previous == ForegroundMode::full_screen;
    if (full_screen) {
        // The offset is left alone during full screen, and the hide action is given only on the
        // tick that enters it.
        return was_full_screen ? HidingPlan{offset, HidingAction::none, false}
                               : HidingPlan{offset, HidingAction::hide_dock, true};
    }
    // Back from full screen the dock shows where it belongs now, without easing.
    if (was_full_screen) {
        return {target, HidingAction::place_windows, true};
    }
    const double next = ease_hide_offset(offset, target, step_seconds);
    // The exact comparison settles because the easing returns the target itself once it is close.
    if (next != offset) {
        return {next, HidingAction::apply_offset, true};
    }
    // A switch between none and maximised reports a move even with the offset at rest, so the tick
    // repaints in full.
    return {offset, HidingAction::none, previous != mode};
}

std::int32_t slide_in_start_offset(double icon_size, double scale) noexcept {
    return round_saturate_i32((bar_height_for_icon_size(icon_size) + 2) * scale);
}

SlideInFrame slide_in_frame(Instant start, Instant now, double bar_height, double scale) noexcept {
    const double elapsed = std::chrono::duration<double>(now - start).count();
    const double duration = std::chrono::duration<double>(kSlideInDuration).count();
    // k is the share of the time still left, held to 1 before the start and 0 after the end.
    // Halfway, at 140 ms, a bar of 62 at scale 1 stands at 64 x 0.125 = 8 pixels.
    const double k = std::clamp(1 - elapsed / duration, 0.0, 1.0);
    return SlideInFrame{round_saturate_i32((bar_height + 2) * scale * k * k * k), k <= 0};
}

std::optional<SlideInStart> start_show_animation(std::optional<bool> client_area_animation,
                                                 Instant now, double icon_size,
                                                 double scale) noexcept {
    if (!client_area_animation.value_or(false)) {
        return std::nullopt;
    }
    return SlideInStart{now, slide_in_start_offset(icon_size, scale)};
}

}  // namespace vellora::dock
