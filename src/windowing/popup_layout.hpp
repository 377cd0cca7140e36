#pragma once
// Where a popup goes and how screen points map into it. Popups are sized in DIPs and placed in
// screen pixels; a hosted panel lies in its host's client area below a 38 DIP header.

#include <cstdint>
#include <optional>

#include "base/geometry.hpp"
#include "graphics/geometry.hpp"

namespace vellora::windowing {

inline constexpr double kHostedHeaderDip = 38;

// max(round(w x scale), 1) by max(round(h x scale), 1), rounding half away from zero and
// saturating to the int32 range.
PixelSize popup_pixel_size(double width_dip, double height_dip, double scale) noexcept;

// Top-left corner for a popup of `size` pixels whose bottom edge sits at the anchor (its left
// edge at the anchor x, or its right edge with right_align), kept inside the work area as far
// as the work area allows (the left and top edges win when it is too small).
PixelPoint place_popup_position(PixelSize size, PixelPoint anchor, const PixelRect& work_area,
                                bool right_align) noexcept;

// v clamped to [lo, max(lo, hi)] without overflow.
std::int32_t clamp_to_span(std::int64_t v, std::int64_t lo, std::int64_t hi) noexcept;

// A popup's DIP point for a pixel point relative to the popup's top-left corner (for a hosted
// panel: relative to the host window's client area, the header counted in).
graphics::PointF popup_dip_point(PixelPoint relative, double scale, bool hosted) noexcept;

// Whether a popup DIP point lies in its content: [0, w) x [0, h), and below the header when
// hosted. The right and bottom edges are outside.
bool popup_dip_point_inside(graphics::PointF dip, double width_dip, double height_dip,
                            bool hosted) noexcept;

}  // namespace vellora::windowing
