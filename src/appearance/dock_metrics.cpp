#include "appearance/dock_metrics.hpp"

#include <algorithm>
#include <cmath>

namespace vellora::appearance {

namespace {

// Keeps the dock clear of the monitor's edges.
constexpr double kScreenMarginDip = 16;
// The smallest gap between two frames, and the least width a frame reserves in the window.
constexpr double kMinSpacingDip = 7;
constexpr double kFrameWindowWidthDip = 55;
constexpr double kMinWindowWidthDip = 230;
constexpr double kMinFitRatio = 0.2;

// room / need clamped to [0.2, 1]; nothing to fit (no frames) needs no shrinking, and a ratio
// that is not a number shrinks as far as allowed.
double fit_ratio(double room, double need) noexcept {
    if (!(need > 0)) {
        return 1;
    }
    const double ratio = room / need;
    if (!(ratio > kMinFitRatio)) {
        return kMinFitRatio;
    }
    return std::min(1.0, ratio);
}

}  // namespace

double bar_height_for_icon_size(double icon_size) noexcept {
    return std::max(icon_size + 22, 48.0) + 2;
}

DockMetrics compute_dock_metrics(const Appearance& style, std::size_t frame_count,
                                 double monitor_width_dip, double system_area_width_dip) noexcept {
    const double n = static_cast<double>(frame_count);
    const double icon = style.iconSize;
    const double usable = monitor_width_dip - kScreenMarginDip;
    const double gaps = frame_count == 0 ? 0 : n - 1;
    const double fixed =
        kMinSpacingDip * gaps + 2 * style.horizontalPadding + system_area_width_dip;
    const double room = usable - fixed;
    const double icon_fit = fit_ratio(room, n * (icon + kMinSpacingDip));
    const double width_fit = fit_ratio(room, kFrameWindowWidthDip * n);

    DockMetrics m;
    m.fit_ratio = icon_fit;
    m.bar_height = bar_height_for_icon_size(icon);
    m.icon_size = icon * icon_fit;
    m.side_padding = std::max(10.0, ((m.bar_height - 2) - m.icon_size) / 2 + 1);
    m.spacing = kMinSpacingDip + kMinSpacingDip * icon_fit;
    m.items_width = gaps * m.spacing + n * m.icon_size + 2 * m.side_padding;
    m.content_width = system_area_width_dip + m.items_width;
    m.max_zoom = style.hoverScale - 1;
    m.window_width = std::ceil(std::max(fixed + kFrameWindowWidthDip * n * width_fit,
                                        std::min(usable, kMinWindowWidthDip)));
    return m;
}

}  // namespace vellora::appearance
