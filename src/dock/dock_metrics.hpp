#pragma once
// The dock's computed layout: its metrics in DIPs, the frame of every item, the magnification
// spring behind each frame, and the dock window's place on the monitor. The dock is a
// bottom-centred strip whose width follows its item count; the window is taller than the bar so
// that magnified icons, captions and marks have room above it.

#include <cstdint>

#include "base/geometry.hpp"

namespace vellora::dock {

// The dock window is 132 DIP high; the bar's bottom edge lies 130 DIP below the window's top.
inline constexpr double kDockWindowHeightDip = 132;
inline constexpr double kDockBarLineDip = 130;

// All in DIPs except the fit ratio.
struct DockMetrics {
    double side_padding = 0;   // before the first and after the last frame
    double spacing = 0;        // between two frames
    double fit_ratio = 1;      // 0.2 .. 1: how far the icons are shrunk to fit the monitor
    double icon_size = 0;      // the style's icon size times the fit ratio
    double max_zoom = 0;       // the style's hover scale - 1
    double bar_height = 0;     // from the unshrunk icon size
    double items_width = 0;    // every frame with its padding and spacing
    double content_width = 0;  // system area + items
    double window_width = 0;
    friend constexpr bool operator==(const DockMetrics&, const DockMetrics&) = default;
};

// One item's square frame in DIPs: x from the content area's left edge, y from the bar's top
// edge. Frame 0 is the Start button, frame i + 1 the visible item i. `pad` widens the frame for
// hit testing.
struct ItemFrame {
    double x = 0;
    double y = 0;
    double width = 0;
    double pad = 0;
    friend constexpr bool operator==(const ItemFrame&, const ItemFrame&) = default;
};

// The magnification of one frame; a zoom of 0 is the rest size.
struct ZoomSpring {
    double zoom = 0;
    double velocity = 0;
    friend constexpr bool operator==(const ZoomSpring&, const ZoomSpring&) = default;
};

// The dock window on the monitor, and where the bar's content lies inside it.
struct DockRectangle {
    PixelPoint origin;
    PixelSize size;
    double content_x_dip = 0;  // from the window's left edge to the content area
    double bar_top_dip = 0;    // from the window's top edge to the bar
    friend constexpr bool operator==(const DockRectangle&, const DockRectangle&) = default;
};

}  // namespace vellora::dock
