#pragma once
// Moving the dock out of the way: a full-screen app in front on the dock's monitor hides it at
// once, auto-hide slides it below the screen edge whenever the pointer is away, smart hide does
// so only while the foreground window covers the bar, and a dock that is shown (start-up,
// enabling) slides in from below.
//
// Everything here is decided over plain "foreground facts" and instants: the Windows side reads
// the foreground window, the cursor and the popups, and carries the outcome out by moving,
// hiding or showing the dock's windows.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "base/clock.hpp"
#include "base/geometry.hpp"
#include "dock/dock_metrics.hpp"
#include "dock/frame_tick.hpp"

namespace vellora::dock {

// --- What is in front ---------------------------------------------------------------------

// The foreground window as the foreground test sees it.
struct ForegroundWindowFacts {
    bool present = false;  // a foreground window exists and is not minimised
    bool ignored = false;  // no process, the dock's own (not its settings window), a window
                           // that never activates, or a shell window
    std::optional<PixelRect> rect;  // nothing when its rectangle could not be read
    bool maximized = false;
    bool on_dock_monitor = false;  // its monitor is the one at the centre of the dock's monitor
    bool full_caption = false;     // every bit of WS_CAPTION
    bool thick_frame = false;
    bool tool_or_topmost = false;
};

// The outcome of looking at the foreground window alone. Without a mode the answer is left to
// the probe for any maximised window.
struct ForegroundVerdict {
    std::optional<ForegroundMode> mode;
    bool overlap = false;  // the window's rectangle meets the bar on screen
};

ForegroundVerdict judge_foreground(const ForegroundWindowFacts& facts,
                                   const PixelRect& dock_monitor, const PixelRect& bar) noexcept;

// The bar on screen, from the dock's laid-out rectangle (never shifted by hiding or the
// slide-in): the content's width, from the bar's top to the bar line.
PixelRect bar_on_screen(const DockRectangle& rect, const DockMetrics& metrics,
                        double scale) noexcept;

// The probe walks every top-level window, so its answer is kept for a while.
inline constexpr Duration kProbeValidity = std::chrono::milliseconds(250);
struct ProbeCache {
    std::optional<Instant> valid_until;
    ForegroundMode result = ForegroundMode::none;
};

struct ForegroundOutcome {
    ForegroundMode mode = ForegroundMode::none;
    bool overlap = false;
};

// The whole foreground test. `any_maximized_window` runs only when the foreground window leaves
// the answer open and the cache has none; a decided answer clears the cache.
ForegroundOutcome foreground_covers_monitor(const ForegroundWindowFacts& facts,
                                            const PixelRect& dock_monitor, const PixelRect& bar,
                                            ProbeCache& cache, Instant now,
                                            const std::function<bool()>& any_maximized_window);

// What a new foreground mode asks of the dock.
struct ForegroundChange {
    bool changed = false;
    bool pause_overlays = false;  // the seasonal overlay goes, the spectrum's levels drop to 0
    bool set_property = false;    // "Vellora.HiddenForForegroundApp" = 1 on the dock window
    bool remove_property = false;
};
ForegroundChange foreground_change(ForegroundMode stored, ForegroundMode mode) noexcept;

// --- Revealed or hidden ---------------------------------------------------------------------

// Everything that keeps an auto-hidden dock revealed besides the pointer. The tick and the
// hiding step ask this one question, so no step can reveal the dock that another hides again
// on the same tick.
struct RevealHolds {
    bool start_menu_request_pending = false;
    bool start_menu_shown = false;
    bool context_menu_open = false;  // the menu or its submenu
    bool quick_controls_open = false;
    bool status_panel_open = false;
    bool tray_overflow_open = false;
    bool message_preview_open = false;
    bool media_card_open = false;
    bool hover_intent_pending = false;
    bool window_preview_shown = false;  // shown and not closing
    bool press_or_drag = false;
    bool launch_in_progress = false;  // a started launch bounces on a visible item
};
bool reveal_held(const RevealHolds& holds) noexcept;

// Where the pointer is, against the dock as it is laid out.
struct PointerFacts {
    PixelPoint cursor;
    PixelRect monitor;  // the dock's monitor
    PixelPoint dock;    // the dock window's laid-out top-left
    double scale = 1;
    double content_x = 0;  // DIP, the content's left edge in the window
    double content_width = 0;
    double bar_top = 0;  // DIP, the bar's top in the window
    double bar_height = 0;
    double bottom_gap = 0;
};

// The bottom four pixel rows of the dock's monitor.
bool cursor_at_edge(PixelPoint cursor, const PixelRect& monitor) noexcept;
// A revealed dock stays while the pointer is near the bar or at the edge; a hidden one comes
// back only at the edge.
bool pointer_keeps_revealed(bool was_revealed, const PointerFacts& pointer) noexcept;

// Whether a hiding mode applies at all: auto-hide, or smart hide with a window over the bar.
// Without one the dock stays revealed and nothing else needs to be read.
bool hiding_wanted(bool auto_hide, bool smart_hide, bool overlap) noexcept;

struct RevealInput {
    bool auto_hide = false;
    bool smart_hide = false;
    bool overlap = false;  // the foreground window meets the bar
    bool was_revealed = true;
    PointerFacts pointer;
    RevealHolds holds;
};
bool decide_revealed(const RevealInput& input) noexcept;

// How far below its place the hidden dock stands, in pixels.
double hidden_offset(double bar_height, double bottom_gap, double scale) noexcept;

// One frame of easing toward the target: quicker when revealing than when hiding, snapping to the
// target once within half a pixel.
inline constexpr double kRevealRate = -18;  // per second
inline constexpr double kHideRate = -12;
double ease_hide_offset(double offset, double target, double step_seconds) noexcept;

// What the hiding step does on this tick.
enum class HidingAction : std::uint8_t {
    none,
    apply_offset,   // the windows move to the new offset
    place_windows,  // back from full screen: shown again at the target at once
    hide_dock,      // into full screen: popups closed, windows hidden
};
struct HidingPlan {
    double offset = 0;
    HidingAction action = HidingAction::none;
    bool moved = false;
};
HidingPlan plan_hiding(ForegroundMode previous, ForegroundMode mode, double offset, double target,
                       double step_seconds) noexcept;

// --- Slide-in -------------------------------------------------------------------------------

inline constexpr Duration kSlideInDuration = std::chrono::milliseconds(280);

// The offset a slide-in starts from: the bar's height for the style's icon size and 2 DIPs.
std::int32_t slide_in_start_offset(double icon_size, double scale) noexcept;

struct SlideInFrame {
    std::int32_t offset = 0;
    bool ended = false;
};
// The slide-in eases out cubically over 280 ms from the bar's height (plus 2 DIPs) to 0.
SlideInFrame slide_in_frame(Instant start, Instant now, double bar_height, double scale) noexcept;

struct SlideInStart {
    Instant start;
    std::int32_t offset = 0;
};
// Nothing when the system's client-area animation is off or unknown: the dock then shows at once.
std::optional<SlideInStart> start_show_animation(std::optional<bool> client_area_animation,
                                                 Instant now, double icon_size,
                                                 double scale) noexcept;

}  // namespace vellora::dock
