/*
 * Runs one tick of the dock as a fixed sequence of host steps that ends in at most one kind of
 * paint. Quitting or a finished timed run ends the loop before the step timers are read, and a
 * disabled dock leaves after the slow step. From there the steps fold their outcomes into one
 * flag, which together with the strip's own flag picks the paint. The choosers keep no state; the
 * cadences and the last tick instant in the loop carry over between calls. A failing step returns
 * its error at once, skipping the later steps and the paint.
 */
#include "dock/frame_tick.hpp"

#include <algorithm>

namespace vellora::dock {

HoverChoice choose_hover(const HoverFacts& f) noexcept {
    const bool panel_open =
        f.context_menu_open || f.quick_controls_open || f.status_panel_open || f.tray_overflow_open;
    if (!f.right_press_target && f.hide_offset_small && !panel_open &&
        !f.start_menu_request_pending && !f.start_menu_shown) {
        return HoverChoice::update;
    }
    // An open panel or start menu relaxes the magnification even while a right press or a large
    // hide offset also rules out following the cursor.
    if (panel_open || f.start_menu_shown) {
        return HoverChoice::relax;
    }
    // Left over are a right press, a large hide offset or a start menu request still pending: the
    // magnification then stays as it is for this tick.
    return HoverChoice::none;
}

PaintChoice choose_paint(bool changed, bool wave_redraw) noexcept {
    if (changed) {
        return PaintChoice::full;
    }
    return wave_redraw ? PaintChoice::wave_layer : PaintChoice::overlay_only;
}

Duration frame_delta(Instant last_tick, Instant now) noexcept {
    // Comparing first keeps a negative duration out of the animation step.
    return now < last_tick ? Duration::zero() : now - last_tick;
}

double animation_step_seconds(Duration delta) noexcept {
    const double seconds = std::chrono::duration<double>(delta).count();
    // A delta of 0 becomes 0.001, 16 ms stays 0.016 and a stall of 2 s becomes 0.05.
    return std::clamp(seconds, kMinAnimationStepSeconds, kMaxAnimationStepSeconds);
}

bool cadence_scan_due(const Cadence& scan, const ScanFacts& facts, Instant now) noexcept {
    // Tested first, so a pending launch keeps scans going even during a press or with a context
    // menu open. With 300 ms since the last scan, one is due here but not at the idle period.
    if (facts.launch_pending) {
        return scan.elapsed(now, kLaunchScanPeriod);
    }
    if (facts.press_or_drag || facts.context_menu_open) {
        return false;
    }
    return scan.elapsed(now, kIdleScanPeriod);
}

namespace {

Result<void> run_slow_step(const TickOptions& options, TickHost& host, Instant now) {
    if (options.desktop_clock) {
        host.update_desktop_clock(now);
    }
    host.watch_start_menu(now);
    host.retry_tray_icon(now);
    VELLORA_TRY(host.tick_main_window(now));
    VELLORA_TRY(host.track_appearance_editing());
    // A slider drag saves once, when the drag ends.
    if (!host.slider_drag_active()) {
        VELLORA_TRY(host.save_appearance_if_dirty());
    }
    return ok_result();
}

// Ticks in which something moved end with a full repaint; the rest only keep the overlay and
// the spectrum strip up to date.
Result<void> present(FrameLoop& loop, TickHost& host, Instant now, bool changed, bool wave_redraw) {
    switch (choose_paint(changed, wave_redraw)) {
        case PaintChoice::full:
            VELLORA_TRY(host.paint_dock());
            // Counted after the paint has succeeded; a failed one has already returned.
            ++loop.full_repaints;
            break;
        case PaintChoice::wave_layer:
            host.update_seasonal_overlay(now);
            VELLORA_TRY(host.present_wave_layer());
            ++loop.wave_presents;
            break;
        case PaintChoice::overlay_only:
            host.update_seasonal_overlay(now);
            break;
    }
    return ok_result();
}

}  // namespace

Result<TickEnd> run_frame_tick(FrameLoop& loop, const TickOptions& options, TickHost& host,
                               Instant now) {
    if (host.quit_requested()) {
        return TickEnd::end_loop;
    }
    host.set_frame_time(now);
    // The check against the loop's start keeps a clock that went back out of the subtraction.
    if (options.timed_run && now >= loop.loop_start &&
        now - loop.loop_start >= *options.timed_run) {
        return TickEnd::end_loop;
    }
    const double step_seconds = animation_step_seconds(frame_delta(loop.last_tick, now));

    // Placed before the enabled check, so the slow step also runs while the dock is off.
    if (loop.slow_step.take(now)) {
        VELLORA_TRY(run_slow_step(options, host, now));
    }

    if (!host.dock_enabled()) {
        host.forget_media_session();
        // Advanced here too, so the first tick after enabling does not measure the whole time the
        // dock was off.
        loop.last_tick = now;
        return TickEnd::go_on;
    }

    bool changed = false;
    VELLORA_ASSIGN_OR_RETURN(const SlideInStep slide, host.step_slide_in(now));
    changed |= slide.moved;
    if (slide.ended) {
        // Made due before the sampling below, so the colours are read again on the tick the
        // slide-in ends unless an app is full screen.
        loop.backdrop_sample.make_due();
    }

    VELLORA_ASSIGN_OR_RETURN(const HidingStep hiding, host.step_hiding(now, step_seconds));
    changed |= hiding.moved;
    const bool full_screen = hiding.mode == ForegroundMode::full_screen;

    if (loop.monitor_check.take(now)) {
        VELLORA_ASSIGN_OR_RETURN(const bool moved, host.follow_cursor_monitor());
        changed |= moved;
    }

    // The mode is tested before the cadence, so full screen does not use up a due sample.
    if (!full_screen && loop.backdrop_sample.take(now)) {
        changed |= host.sample_backdrop_colors();
    }

    if (host.collect_launch_results()) {
        host.show_launch_failed_notice();
        changed = true;
    }

    if (host.left_press_released()) {
        host.clear_left_press();
        changed = true;
    }

    if (!options.timed_run && !full_screen && !host.slide_in_running() && !host.drag_started()) {
        switch (choose_hover(host.hover_facts())) {
            case HoverChoice::update:
                changed |= host.update_hover(now, step_seconds);
                break;
            case HoverChoice::relax:
                changed |= host.relax_magnification(step_seconds);
                break;
            case HoverChoice::none:
                break;
        }
    }

    VELLORA_ASSIGN_OR_RETURN(const bool dock_drag, host.poll_dock_drag(now));
    VELLORA_ASSIGN_OR_RETURN(const bool tray_drag, host.poll_tray_drag());
    VELLORA_ASSIGN_OR_RETURN(const bool overlays,
                             host.tick_overlays(now, options.timed_run.has_value()));
    changed |= dock_drag || tray_drag || overlays;

    // The request is taken first and so is cleared even when the overflow is closed; swapping the
    // operands would leave it waiting for the next opening.
    if (host.take_refresh_request() && host.tray_overflow_open()) {
        VELLORA_TRY(host.refresh_tray_overflow());
        changed = true;
    }

    if (!host.any_popup_open()) {
        // A pause that runs out under a popup is cleared on the first tick without one.
        const std::optional<Instant> pause = host.hover_pause();
        if (pause && now >= *pause) {
            host.clear_hover_pause();
            changed = true;
        }
    } else if (host.caption_shown()) {
        host.hide_caption();
    }

    bool title_changed = false;
    if (loop.title_check.take(now)) {
        title_changed = host.check_media_title();
        changed |= title_changed;
    }
    VELLORA_ASSIGN_OR_RETURN(const bool media, host.track_media(now, title_changed));
    changed |= media;

    VELLORA_ASSIGN_OR_RETURN(const bool pins, host.poll_pin_resolver());
    changed |= pins;

    // A finished scan is applied before launches are matched and before the scan facts are read,
    // so both work from the host's state after it.
    VELLORA_ASSIGN_OR_RETURN(const bool scanned, host.apply_window_scan());
    if (scanned) {
        host.sync_main_window();
        changed = true;
    }

    changed |= host.match_launches_to_windows(now);
    if (cadence_scan_due(loop.window_scan, host.scan_facts(), now)) {
        host.spawn_window_scan();
        // Marked only when a scan starts, so one held back by a press is still due once the press
        // ends.
        loop.window_scan.mark(now);
    }

    bool wave_redraw = false;
    // A maximised window stops the strip as well as a full-screen one, unlike the hover and
    // sampling steps above, which only full screen stops.
    if (hiding.mode == ForegroundMode::none && host.media_area_shown() && loop.wave_step.due(now)) {
        wave_redraw = host.step_wave();
        loop.wave_step.mark(now);
    }

    VELLORA_TRY(present(loop, host, now, changed, wave_redraw));
    loop.last_tick = now;
    return TickEnd::go_on;
}

}  // namespace vellora::dock
