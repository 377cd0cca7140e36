#pragma once
// Where the dock stands: the monitor it follows, the rectangle it is centred in, its window's
// rectangle, the strip it reserves at the bottom of the monitor as a desktop toolbar, and when
// the cursor's monitor is looked at again. Everything here is decided from plain records, so
// the Windows side only gathers monitor facts and carries the decisions out.

#include <chrono>
#include <cstdint>
#include <optional>

#include "app_runtime/appbar_rules.hpp"
#include "appearance/settings_records.hpp"
#include "base/clock.hpp"
#include "base/geometry.hpp"
#include "dock/dock_metrics.hpp"

namespace vellora::dock {

// Which monitor to measure: the primary one, or the one nearest to a point.
enum class MonitorPick : std::uint8_t { Primary, Nearest };

// A monitor as the dock sees it.
struct MonitorMetrics {
    PixelRect work;
    PixelRect monitor;
    double scale = 1;
    friend constexpr bool operator==(const MonitorMetrics&, const MonitorMetrics&) = default;
};

// The monitor's effective DPI when it could be read and is at least 96, else the system DPI;
// never below 96, so the scale is never below 1.
double monitor_scale(std::optional<std::uint32_t> monitor_dpi, std::uint32_t system_dpi) noexcept;

// Scales closer than this are the same: a rounding wobble of the DPI must not rebuild the
// renderer or close the popups.
inline constexpr double kScaleTolerance = 0.001;
bool scale_changed(double stored, double measured) noexcept;

// The dock window's rectangle, centred in `placement` and standing `bottom_gap` DIPs above its
// bottom edge. A comparison dock is given the bottom edge of the live dock's window when that
// window is shown, and stands above it.
DockRectangle dock_rectangle(const DockMetrics& metrics, const PixelRect& placement, double scale,
                             double bottom_gap, std::optional<std::int32_t> live_dock_bottom);

// The dock's monitor width in DIPs, which the metrics fit the items into.
double placement_width_dip(const PixelRect& placement, double scale) noexcept;

// When the dock reserves its strip of the monitor: only the application's own enabled dock,
// while it stands in for the hidden Windows taskbar and never moves away from the bottom edge.
struct BandConditions {
    bool application_run = false;
    bool dock_enabled = false;
    bool taskbar_guard_present = false;
    bool auto_hide = false;
    bool smart_hide = false;
    bool follow_cursor = false;
};
bool dock_band_wanted(const BandConditions& conditions) noexcept;

// The reserved height in pixels: the gap below the bar, the bar, and 4 pixels of air.
std::int32_t dock_band_height(double bottom_gap, double icon_size, double scale) noexcept;

// The request for the strip, or nothing when the strip is not wanted (a registered one is then
// removed). The bar height follows the live size controls while the settings window drags them.
std::optional<AppBarRequest> dock_band_request(const BandConditions& conditions,
                                               const PixelRect& monitor,
                                               const Appearance& effective,
                                               const std::optional<Controls>& live_controls,
                                               double scale);

// The rectangle the dock is centred in: the work area, narrowed to the strip the shell accepted
// for the band, and reaching down to the monitor's bottom edge while the taskbar is hidden.
PixelRect placement_rectangle(const PixelRect& work, const PixelRect& monitor,
                              const std::optional<PixelRect>& accepted_band,
                              bool taskbar_guard_present) noexcept;

// Which monitor a look for the cursor's monitor measures: none while the user is busy with the
// dock (a press or drag, a popup, a hover intent, the Start menu), the one under the cursor when
// the dock follows it, else the primary one.
enum class MonitorQuery : std::uint8_t { None, Cursor, Primary };
MonitorQuery cursor_monitor_query(bool follow_cursor, bool dock_busy) noexcept;
// The monitor a full relayout measures.
MonitorQuery relayout_monitor_query(bool follow_cursor) noexcept;

// What the dock was last laid out for.
struct PlacedMonitor {
    double scale = 1;
    PixelRect monitor;
    PixelRect placement;
    bool band_registered = false;
};
// Whether the measured monitor asks for a relayout. Without a band the work area is compared
// too, so a taskbar that appears or changes size moves the dock.
bool monitor_needs_relayout(const PlacedMonitor& placed, const MonitorMetrics& measured) noexcept;

// The renderer and the icon bitmaps are rebuilt only for a new scale or a new pixel size.
bool render_size_changed(double old_scale, PixelSize old_size, double new_scale,
                         PixelSize new_size) noexcept;

// The look for the cursor's monitor runs once half a second has passed since the last one,
// however the ticks fall: a late tick runs it late instead of skipping it.
inline constexpr Duration kCursorMonitorInterval = std::chrono::milliseconds(500);
bool cursor_monitor_check_due(Instant last_check, Instant now) noexcept;

class CursorMonitorCadence {
  public:
    explicit CursorMonitorCadence(Instant loop_start) noexcept : last_check_(loop_start) {}
    // True when a look is due at `now`; the look then counts as made.
    bool take(Instant now) noexcept;
    Instant last_check() const noexcept { return last_check_; }

  private:
    Instant last_check_;
};

// How the dock and glass windows are moved: in place, keeping their z-order, or raised to the
// top-most band (and shown).
enum class WindowRaise : std::uint8_t { MoveOnly, RaiseTopmost };
WindowRaise dock_window_raise(bool keep_z_order, bool application_run, bool taskbar_guard_present,
                              bool window_visible) noexcept;

// The screen rectangles of the dock window and of the glass behind its bar.
struct DockWindowRects {
    PixelRect dock;
    PixelRect glass;
    friend constexpr bool operator==(const DockWindowRects&, const DockWindowRects&) = default;
};
// The rectangles with the slide-in offset (pixels) and the hide offset (fractional pixels)
// applied; nothing while the dock is off or a full-screen app hides it.
std::optional<DockWindowRects> dock_window_rects(const DockRectangle& rect,
                                                 const DockMetrics& metrics, double scale,
                                                 std::int32_t slide_in_offset, double hide_offset,
                                                 bool dock_enabled, bool hidden_for_full_screen);

}  // namespace vellora::dock
