#pragma once
// The dock window's place on the monitor and the system area at the bar's right end. The bar's
// own metrics, frames and springs are shared with the settings window's miniature and live in
// the appearance module; they are named here too so the dock's code reads them as its own.

#include "appearance/dock_metrics.hpp"
#include "base/geometry.hpp"

namespace vellora::dock {

using appearance::bar_height_for_icon_size;
using appearance::compute_dock_metrics;
using appearance::DockMetrics;
using appearance::ItemFrame;
using appearance::ZoomSpring;

// The dock window is 132 DIP high; the bar's bottom edge lies 130 DIP below the window's top.
inline constexpr double kDockWindowHeightDip = 132;
inline constexpr double kDockBarLineDip = 130;

// The system area at the bar's right end: the clock, tray and quick-control buttons, the
// notification bell when it is shown, and the media controls while a track is known.
inline constexpr double kSystemAreaWidthDip = 237;
inline constexpr double kSystemAreaBellWidthDip = 34;
inline constexpr double kSystemAreaMediaWidthDip = 227;

double system_area_width(bool show_notification_bell, bool media_shown) noexcept;

// The dock window on the monitor, and where the bar's content lies inside it.
struct DockRectangle {
    PixelPoint origin;
    PixelSize size;
    double content_x_dip = 0;  // from the window's left edge to the content area
    double bar_top_dip = 0;    // from the window's top edge to the bar
    friend constexpr bool operator==(const DockRectangle&, const DockRectangle&) = default;
};

}  // namespace vellora::dock
