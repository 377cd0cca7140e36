/*
 * Moves the zoom springs of the dock's slots and rebuilds the item frames from them. On a tick,
 * magnification_step chooses between following the cursor, relaxing and doing nothing; an anchor
 * then sets each slot's target, step_springs advances the springs, and step_magnification lays the
 * frames out only if something changed. The springs and frames belong to the caller and carry the
 * state from one tick to the next.
 */
#include "dock/magnification.hpp"

#include <algorithm>
#include <cmath>

#include "dock/item_layout.hpp"

namespace vellora::dock {

double spring_time_step(Instant previous_tick, Instant now) noexcept {
    const double seconds = std::chrono::duration<double>(now - previous_tick).count();
    // A 200 ms stall is stepped as 0.05 s, and two ticks with the same time still advance by 0.001
    // s.
    return std::clamp(seconds, kMinSpringStep, kMaxSpringStep);
}

bool step_springs(const DockMetrics& metrics, double anchor_x, double dt,
                  std::span<ZoomSpring> springs) noexcept {
    const double decay = std::exp(-kSpringRate * dt);
    bool changed = false;
    for (std::size_t slot = 0; slot < springs.size(); ++slot) {
        ZoomSpring& spring = springs[slot];
        const double target = magnification_target(metrics, anchor_x, slot);
        // Judged before the step, so the step that lands a spring on its target still reports a
        // change and gets its layout; the next one reports none.
        changed = changed || spring.zoom != target || spring.velocity != 0;
        // The exact motion of a critically damped spring over dt, so the path does not depend
        // on how the time is cut into ticks.
        const double offset = spring.zoom - target;
        const double drive = spring.velocity + kSpringRate * offset;
        // From zoom 0 at rest toward target 1 with dt 0.05, decay is about 0.333 and drive is -22,
        // which gives zoom 0.30 and velocity 8.06.
        double zoom = target + (offset + drive * dt) * decay;
        double velocity = (spring.velocity - kSpringRate * drive * dt) * decay;
        // Both limits must hold, or a spring passing its target at speed would be stopped there.
        // Landing exactly matters because the change test above compares with !=.
        if (std::abs(zoom - target) < kSnapDistance && std::abs(velocity) < kSnapSpeed) {
            zoom = target;
            velocity = 0;
        }
        spring = ZoomSpring{.zoom = zoom, .velocity = velocity};
    }
    return changed;
}

bool step_magnification(const DockMetrics& metrics, double anchor_x, double dt, bool other_change,
                        std::vector<ZoomSpring>& springs, std::vector<ItemFrame>& frames) {
    const bool springs_changed = step_springs(metrics, anchor_x, dt, springs);
    if (!springs_changed && !other_change) {
        return false;
    }
    layout_item_frames(metrics, springs, frames);
    return true;
}

double menu_anchor(std::span<const ItemFrame> rest_frames,
                   std::optional<std::size_t> menu_item_slot) noexcept {
    if (!menu_item_slot || *menu_item_slot >= rest_frames.size()) {
        return kNoAnchor;
    }
    const ItemFrame& frame = rest_frames[*menu_item_slot];
    // Rest frames do not move with the springs, so the anchor holds still while the bar grows
    // around it. A frame at x 100 with width 48 anchors at 124.
    return frame.x + frame.width / 2;
}

RelaxOutcome relax_magnification(const DockMetrics& metrics, std::span<const ItemFrame> rest_frames,
                                 std::optional<std::size_t> menu_item_slot, bool hovered_frame_set,
                                 double dt, std::vector<ZoomSpring>& springs,
                                 std::vector<ItemFrame>& frames) {
    const double anchor = menu_anchor(rest_frames, menu_item_slot);
    // Raised only while a hovered slot is set, and passed on as the other change so that the
    // frames are rebuilt even when the springs are already at rest.
    const bool clear_hovered = !std::isfinite(anchor) && hovered_frame_set;
    const bool changed = step_magnification(metrics, anchor, dt, clear_hovered, springs, frames);
    return RelaxOutcome{.changed = changed, .clear_hovered_frame = clear_hovered};
}

double hover_anchor(const HoverAnchorFacts& facts) noexcept {
    if (!facts.cursor_x) {
        return kNoAnchor;
    }
    if (facts.live_dock && !facts.taskbar_guard_present && !facts.dock_window_under_cursor) {
        return kNoAnchor;
    }
    return *facts.cursor_x;
}

bool hover_springs_may_step(bool hover_popup_shown, bool dwelling_on_other_item) noexcept {
    return !hover_popup_shown || dwelling_on_other_item;
}

void flatten_magnification(const DockMetrics& metrics, std::vector<ZoomSpring>& springs,
                           std::vector<ItemFrame>& frames) {
    // Default springs replace both zoom and velocity, so no leftover motion restarts the growth,
    // and the layout runs unconditionally.
    std::fill(springs.begin(), springs.end(), ZoomSpring{});
    layout_item_frames(metrics, springs, frames);
}

MagnificationStep magnification_step(const MagnificationGate& gate) noexcept {
    if (gate.timed_run || gate.hidden_for_full_screen || gate.slide_in_running || gate.dragging) {
        return MagnificationStep::None;
    }
    const bool panel_open = gate.context_menu_open || gate.quick_controls_open ||
                            gate.status_panel_open || gate.tray_overflow_open;
    // The limit grows with the scale: at 1.5, an offset of 2.9 pixels still counts as revealed and
    // 3 does not.
    const bool revealed = gate.hide_offset < 2 * gate.scale;
    if (!gate.right_press_pending && revealed && !panel_open && !gate.start_menu_expected &&
        !gate.start_menu_open) {
        return MagnificationStep::Hover;
    }
    if (panel_open || gate.start_menu_open) {
        return MagnificationStep::Relax;
    }
    // Reached with no panel or Start menu open, for example during a pending right press or while
    // the Start menu is only expected. The springs then hold their shape instead of relaxing.
    return MagnificationStep::None;
}

}  // namespace vellora::dock
