#pragma once
// Hover magnification: the slots near an anchor (the cursor, or the item whose context menu is
// open) grow along a cosine fall-off, and each slot's spring follows its target as a critically
// damped spring. The springs are the only input of the magnified layout; a step that changes
// nothing leaves the frames alone, so a settled bar costs no layout work.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/clock.hpp"
#include "dock/dock_metrics.hpp"
#include "dock/item_layout.hpp"

namespace vellora::dock {

// The spring's angular frequency, per second.
inline constexpr double kSpringRate = 22;
// A spring this close to its target and this slow ends on it.
inline constexpr double kSnapDistance = 0.002;
inline constexpr double kSnapSpeed = 0.03;
// The frame time step is held to this range, so a stalled tick cannot throw the springs.
inline constexpr double kMinSpringStep = 0.001;
inline constexpr double kMaxSpringStep = 0.05;

// The seconds between two ticks, held to [kMinSpringStep, kMaxSpringStep].
double spring_time_step(Instant previous_tick, Instant now) noexcept;

// Moves every spring toward its target over `dt` seconds. True when any spring was away from
// its target or moving before the step.
bool step_springs(const DockMetrics& metrics, double anchor_x, double dt,
                  std::span<ZoomSpring> springs) noexcept;

// One magnification step: the springs are stepped and, when they or `other_change` (the hover
// records) changed, the live frames are laid out again. True when the frames were rebuilt.
bool step_magnification(const DockMetrics& metrics, double anchor_x, double dt, bool other_change,
                        std::vector<ZoomSpring>& springs, std::vector<ItemFrame>& frames);

// The anchor while a context menu is open: the rest centre of the item it belongs to, so the bar
// stays magnified around that item; no anchor for the Start/background menu or a stale slot.
double menu_anchor(std::span<const ItemFrame> rest_frames,
                   std::optional<std::size_t> menu_item_slot) noexcept;

struct RelaxOutcome {
    bool changed = false;
    bool clear_hovered_frame = false;  // the hovered slot is forgotten when nothing anchors
};
// One step toward the menu's item, or toward rest.
RelaxOutcome relax_magnification(const DockMetrics& metrics, std::span<const ItemFrame> rest_frames,
                                 std::optional<std::size_t> menu_item_slot, bool hovered_frame_set,
                                 double dt, std::vector<ZoomSpring>& springs,
                                 std::vector<ItemFrame>& frames);

// What the cursor anchors: its x over the item strip, unless another window covers the live
// dock there while no taskbar guard runs.
struct HoverAnchorFacts {
    std::optional<double> cursor_x;  // DIPs from the content's left edge; none off the strip
    bool live_dock = false;
    bool taskbar_guard_present = false;
    bool dock_window_under_cursor = false;
};
double hover_anchor(const HoverAnchorFacts& facts) noexcept;

// While a hover popup is shown the bar keeps its shape, so the user can move up into the popup;
// it follows the cursor again only while the cursor dwells on another item.
bool hover_springs_may_step(bool hover_popup_shown, bool dwelling_on_other_item) noexcept;

// A drag start flattens the bar at once, without spring motion.
void flatten_magnification(const DockMetrics& metrics, std::vector<ZoomSpring>& springs,
                           std::vector<ItemFrame>& frames);

// Which step the frame tick takes.
enum class MagnificationStep : std::uint8_t { None, Hover, Relax };
struct MagnificationGate {
    bool timed_run = false;
    bool hidden_for_full_screen = false;
    bool slide_in_running = false;
    bool dragging = false;
    bool right_press_pending = false;
    double hide_offset = 0;  // pixels
    double scale = 1;
    bool context_menu_open = false;
    bool quick_controls_open = false;
    bool status_panel_open = false;
    bool tray_overflow_open = false;
    bool start_menu_expected = false;
    bool start_menu_open = false;
};
MagnificationStep magnification_step(const MagnificationGate& gate) noexcept;

}  // namespace vellora::dock
