/*
 * Computes where the dock stands and when it must move, using only the values passed in. A
 * measured monitor leads to a band request, the accepted band to a placement rectangle, that to
 * the dock rectangle, and that to the final window and glass rectangles. Positions are added in 64
 * bits and brought back to 32 at the end, and lengths in DIPs become pixels through the monitor's
 * scale. The remaining functions choose the monitor to measure, the time of the next look and the
 * way windows are raised.
 */
#include "dock/placement.hpp"

#include <algorithm>
#include <cmath>

namespace vellora::dock {

namespace {

constexpr std::uint32_t kBaseDpi = 96;
// Air between the reserved strip and the bar's bottom edge, in pixels.
constexpr std::int32_t kBandAirPx = 4;
// A comparison dock stands this far above the live dock's bar, besides the bar itself.
constexpr double kComparisonLiftDip = 2 + 10;

std::int32_t saturate(std::int64_t v) noexcept {
    // The sums passed in are built from a few 32-bit values, far below 2^53, so the detour through
    // double loses nothing.
    return saturate_i32(static_cast<double>(v));
}

}  // namespace

double monitor_scale(std::optional<std::uint32_t> monitor_dpi, std::uint32_t system_dpi) noexcept {
    std::uint32_t dpi = kBaseDpi;
    // A monitor reading below 96 is dropped, not raised to 96: with a monitor DPI of 72 and a
    // system DPI of 144, the result is taken from 144.
    if (monitor_dpi && *monitor_dpi >= kBaseDpi) {
        dpi = *monitor_dpi;
    } else if (system_dpi > kBaseDpi) {
        dpi = system_dpi;
    }
    return scale_from_dpi(dpi);
}

bool scale_changed(double stored, double measured) noexcept {
    return std::abs(measured - stored) > kScaleTolerance;
}

DockRectangle dock_rectangle(const DockMetrics& metrics, const PixelRect& placement, double scale,
                             double bottom_gap, std::optional<std::int32_t> live_dock_bottom) {
    std::int64_t bottom = std::int64_t{placement.bottom} - dip_to_px(bottom_gap, scale);
    // The live dock's bottom edge replaces the gap calculation altogether. With a bar of 60 DIPs
    // at scale 1 and a live bottom of 1000, the new bottom is 1000 - 72 = 928.
    if (live_dock_bottom) {
        bottom = std::int64_t{*live_dock_bottom} -
                 dip_to_px(metrics.bar_height + kComparisonLiftDip, scale);
    }
    const std::int32_t width = dip_to_px(metrics.window_width, scale);
    // A window wider than the placement gets a negative offset and hangs over both sides equally:
    // 2000 pixels in a placement of 1920 start 40 pixels left of it.
    const std::int64_t x = std::int64_t{placement.left} + (placement.width() - width) / 2;
    const std::int32_t height = dip_to_px(kDockWindowHeightDip, scale);
    // The window is placed by its bar line and not by its height, so the lower edge of the bar
    // lands on the bottom computed above, however far the window itself reaches.
    const std::int64_t y = bottom - dip_to_px(kDockBarLineDip, scale);
    return DockRectangle{
        .origin = PixelPoint{saturate(x), saturate(y)},
        .size = PixelSize{width, height},
        .content_x_dip = (metrics.window_width - metrics.content_width) * 0.5,
        .bar_top_dip = kDockBarLineDip - metrics.bar_height,
    };
}

double placement_width_dip(const PixelRect& placement, double scale) noexcept {
    return static_cast<double>(placement.width()) / scale;
}

bool dock_band_wanted(const BandConditions& c) noexcept {
    return c.application_run && c.dock_enabled && c.taskbar_guard_present && !c.auto_hide &&
           !c.smart_hide && !c.follow_cursor;
}

std::int32_t dock_band_height(double bottom_gap, double icon_size, double scale) noexcept {
    const double bar = bar_height_for_icon_size(icon_size);
    // The bar's pixels are the difference of two rounded positions, as in the dock and glass
    // rectangles. Rounding the bar height on its own could differ from the drawn bar by a pixel at
    // fractional scales. At scale 1, a gap of 8 and a bar of 60 give 8 + 60 + 4 = 72.
    const std::int64_t height = std::int64_t{dip_to_px(bottom_gap, scale)} +
                                dip_to_px(kDockBarLineDip, scale) -
                                dip_to_px(kDockBarLineDip - bar, scale) + kBandAirPx;
    return saturate(height);
}

std::optional<AppBarRequest> dock_band_request(const BandConditions& conditions,
                                               const PixelRect& monitor,
                                               const Appearance& effective,
                                               const std::optional<Controls>& live_controls,
                                               double scale) {
    if (!dock_band_wanted(conditions)) {
        return std::nullopt;
    }
    // Only the icon size follows the live controls; the gap still comes from the effective
    // appearance.
    const double icon_size = live_controls ? live_controls->iconSize : effective.iconSize;
    return AppBarRequest{.monitor = monitor,
                         .height = dock_band_height(effective.bottomGap, icon_size, scale)};
}

PixelRect placement_rectangle(const PixelRect& work, const PixelRect& monitor,
                              const std::optional<PixelRect>& accepted_band,
                              bool taskbar_guard_present) noexcept {
    PixelRect placement = work;
    // The accepted band changes the left and right edges only. Its top and bottom are ignored, so
    // the dock is not pushed up by the strip it reserved itself.
    if (accepted_band) {
        placement.left = accepted_band->left;
        placement.right = accepted_band->right;
    }
    placement.bottom = taskbar_guard_present ? monitor.bottom : work.bottom;
    return placement;
}

MonitorQuery cursor_monitor_query(bool follow_cursor, bool dock_busy) noexcept {
    if (!follow_cursor) {
        return MonitorQuery::Primary;
    }
    // Being busy matters only while following the cursor; otherwise the primary monitor is
    // measured even during a drag.
    return dock_busy ? MonitorQuery::None : MonitorQuery::Cursor;
}

MonitorQuery relayout_monitor_query(bool follow_cursor) noexcept {
    return follow_cursor ? MonitorQuery::Cursor : MonitorQuery::Primary;
}

bool monitor_needs_relayout(const PlacedMonitor& placed, const MonitorMetrics& measured) noexcept {
    // With a band registered, the work area lacks the dock's own strip while the placement reaches
    // the monitor's bottom edge. Comparing the two would then ask for a relayout at every look.
    return scale_changed(placed.scale, measured.scale) || measured.monitor != placed.monitor ||
           (!placed.band_registered && measured.work != placed.placement);
}

bool render_size_changed(double old_scale, PixelSize old_size, double new_scale,
                         PixelSize new_size) noexcept {
    return scale_changed(old_scale, new_scale) || old_size != new_size;
}

bool cursor_monitor_check_due(Instant last_check, Instant now) noexcept {
    return now - last_check >= kCursorMonitorInterval;
}

bool CursorMonitorCadence::take(Instant now) noexcept {
    if (!cursor_monitor_check_due(last_check_, now)) {
        return false;
    }
    // The next interval counts from this tick, not from the time the look was due: after a look at
    // 700 ms the next is due at 1200 ms, with no catching up.
    last_check_ = now;
    return true;
}

WindowRaise dock_window_raise(bool keep_z_order, bool application_run, bool taskbar_guard_present,
                              bool window_visible) noexcept {
    const bool may_keep = keep_z_order || (application_run && !taskbar_guard_present);
    // A hidden window is raised in every case, because a plain move would leave it hidden.
    return may_keep && window_visible ? WindowRaise::MoveOnly : WindowRaise::RaiseTopmost;
}

std::optional<DockWindowRects> dock_window_rects(const DockRectangle& rect,
                                                 const DockMetrics& metrics, double scale,
                                                 std::int32_t slide_in_offset, double hide_offset,
                                                 bool dock_enabled, bool hidden_for_full_screen) {
    if (!dock_enabled || hidden_for_full_screen) {
        return std::nullopt;
    }
    // The hide offset is rounded once, and the glass is placed from the resulting y. Both windows
    // therefore move by the same whole number of pixels and do not drift apart during the
    // animation.
    const std::int32_t y =
        saturate(std::int64_t{rect.origin.y} + slide_in_offset + round_saturate_i32(hide_offset));
    const PixelPoint dock_origin{rect.origin.x, y};
    const PixelPoint glass_origin{
        saturate(std::int64_t{rect.origin.x} + dip_to_px(rect.content_x_dip, scale)),
        saturate(std::int64_t{y} + dip_to_px(rect.bar_top_dip, scale))};
    const PixelSize glass_size{dip_to_px(metrics.content_width, scale),
                               dip_to_px(metrics.bar_height, scale)};
    return DockWindowRects{.dock = pixel_rect_at(dock_origin, rect.size),
                           .glass = pixel_rect_at(glass_origin, glass_size)};
}

}  // namespace vellora::dock
