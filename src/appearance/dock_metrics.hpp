#pragma once
// The dock's computed layout: its metrics in DIPs, the frame of every item and the
// magnification spring behind each frame. The dock is a bottom-centred strip whose width follows
// its item count. Pure arithmetic on the dock style, shared by the dock itself and by the
// settings window's miniature of it, so the two always agree.

#include <cstddef>

#include "appearance/settings_records.hpp"

namespace vellora::appearance {

// The bar's height follows the style's icon size before any shrinking, so a crowded dock keeps
// its height and only its icons get smaller.
double bar_height_for_icon_size(double icon_size) noexcept;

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

// The metrics for `frame_count` frames (the visible items and the Start button) on a monitor
// `monitor_width_dip` wide, with the style's horizontal padding, icon size and hover scale. When
// the monitor is too narrow the icons shrink, down to a fifth of their size, and the window
// narrows with them.
DockMetrics compute_dock_metrics(const Appearance& style, std::size_t frame_count,
                                 double monitor_width_dip, double system_area_width_dip) noexcept;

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

}  // namespace vellora::appearance
