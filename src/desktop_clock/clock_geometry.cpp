#include "desktop_clock/clock_geometry.hpp"

#include <algorithm>
#include <array>

#include "base/units.hpp"

namespace vellora::desktop_clock {
namespace {

// DIPs per unit for the three sizes.
constexpr std::array<double, 3> kPresetUnitDip{7.5, 10.0, 14.0};
// The box keeps this far (in DIPs) from the work area's edges at positions 0 and 1000.
constexpr double kEdgeMarginDip = 32.0;
constexpr std::uint16_t kPositionScale = 1000;
constexpr std::uint16_t kPositionCentre = 500;

// A work area narrower than two pixels counts as one pixel, so the unit never reaches 0.
double work_extent(std::int64_t extent) noexcept {
    return extent < 2 ? 1.0 : static_cast<double>(extent);
}

struct AxisRange {
    double low = 0;
    double centre = 0;
    double high = 0;
};

// One axis of the geometry: the work area's near and far edges and the monitor's extent, in
// monitor pixels relative to the monitor's near edge; `half` is half the box in target units.
AxisRange axis_range(std::int64_t work_near, std::int64_t work_far, std::int64_t monitor_extent,
                     double origin, double factor, double half, double margin) noexcept {
    const double low = static_cast<double>(work_near) * factor + origin + half;
    const double far = static_cast<double>(work_far) * factor + origin - half;
    const double top = std::max(low, far);
    const double centre =
        std::clamp(static_cast<double>(monitor_extent) * factor / 2.0 + origin, low, top);
    return AxisRange{std::min(low + margin, centre), centre, std::max(far - margin, centre)};
}

double position_along(float low, float centre, float high, std::uint16_t value) noexcept {
    if (value <= kPositionCentre) {
        return low + (static_cast<double>(centre) - low) * value / kPositionCentre;
    }
    const double beyond = std::min<std::uint16_t>(value, kPositionScale) - kPositionCentre;
    return centre + (static_cast<double>(high) - centre) * beyond / kPositionCentre;
}

}  // namespace

appearance::ClockConfig clamped_clock_config(const appearance::ClockConfig& config) noexcept {
    appearance::ClockConfig c = config;
    c.Size = std::min<std::uint8_t>(c.Size, 2);
    c.X = std::min(c.X, kPositionScale);
    c.Y = std::min(c.Y, kPositionScale);
    return c;
}

ClockGeometry clock_geometry(const MonitorArea& area, const appearance::ClockConfig& config,
                             float origin_x, float origin_y, float factor) noexcept {
    const double preset = kPresetUnitDip[std::min<std::uint8_t>(config.Size, 2)];
    const double w = work_extent(area.work.width());
    const double h = work_extent(area.work.height());
    const double unit =
        std::min({preset * area.scale, w / kClockBoxUnitsWide, h / kClockBoxUnitsHigh}) * factor;
    const double margin = kEdgeMarginDip * area.scale * factor;

    const std::int64_t left = area.monitor.left;
    const std::int64_t top = area.monitor.top;
    const AxisRange x =
        axis_range(area.work.left - left, area.work.right - left, area.monitor.width(), origin_x,
                   factor, kClockBoxUnitsWide / 2.0 * unit, margin);
    const AxisRange y =
        axis_range(area.work.top - top, area.work.bottom - top, area.monitor.height(), origin_y,
                   factor, kClockBoxUnitsHigh / 2.0 * unit, margin);
    return ClockGeometry{static_cast<float>(unit),     static_cast<float>(x.low),
                         static_cast<float>(x.centre), static_cast<float>(x.high),
                         static_cast<float>(y.low),    static_cast<float>(y.centre),
                         static_cast<float>(y.high)};
}

PixelRect clock_box(const ClockGeometry& g, const appearance::ClockConfig& config) noexcept {
    const double unit = g.unit;
    const double centre_x = position_along(g.low_x, g.centre_x, g.high_x, config.X);
    const double centre_y = position_along(g.low_y, g.centre_y, g.high_y, config.Y);
    const std::int32_t left = round_saturate_i32(centre_x - kClockBoxUnitsWide / 2.0 * unit);
    const std::int32_t top = round_saturate_i32(centre_y - kClockBoxUnitsHigh / 2.0 * unit);
    const std::int32_t width = std::max(round_saturate_i32(kClockBoxUnitsWide * unit), 1);
    const std::int32_t height = std::max(round_saturate_i32(kClockBoxUnitsHigh * unit), 1);
    return pixel_rect_at(PixelPoint{left, top}, PixelSize{width, height});
}

}  // namespace vellora::desktop_clock
