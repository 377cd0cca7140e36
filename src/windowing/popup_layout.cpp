/*
 * Works out popup sizes and positions in pixels, and turns pixel points back into popup DIPs for
 * hit testing. Placement widens to 64 bits first, so extreme anchors cannot overflow before the
 * result is clamped.
 */
#include "windowing/popup_layout.hpp"

#include <algorithm>

#include "base/units.hpp"

namespace vellora::windowing {

PixelSize popup_pixel_size(double width_dip, double height_dip, double scale) noexcept {
    return PixelSize{dip_size_to_px(width_dip, scale), dip_size_to_px(height_dip, scale)};
}

std::int32_t clamp_to_span(std::int64_t v, std::int64_t lo, std::int64_t hi) noexcept {
    // std::clamp needs lo <= hi, so hi is raised to lo: a 500 px popup in a 0 to 400 span has hi =
    // -100, which becomes 0.
    const std::int64_t r = std::clamp(v, lo, std::max(lo, hi));
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(r, INT32_MIN, INT32_MAX));
}

PixelPoint place_popup_position(PixelSize size, PixelPoint anchor, const PixelRect& work_area,
                                bool right_align) noexcept {
    std::int64_t x = anchor.x;
    if (right_align) {
        x -= size.width;
    }
    return PixelPoint{clamp_to_span(x, work_area.left, std::int64_t{work_area.right} - size.width),
                      clamp_to_span(std::int64_t{anchor.y} - size.height, work_area.top,
                                    std::int64_t{work_area.bottom} - size.height)};
}

graphics::PointF popup_dip_point(PixelPoint relative, double scale, bool hosted) noexcept {
    const double header = hosted ? kHostedHeaderDip : 0;
    // The header is already in DIPs, so it is added after the division: at scale 2, a hosted pixel
    // y of 20 gives 10 + 38 = 48.
    return graphics::PointF{static_cast<float>(relative.x / scale),
                            static_cast<float>(relative.y / scale + header)};
}

bool popup_dip_point_inside(graphics::PointF dip, double width_dip, double height_dip,
                            bool hosted) noexcept {
    const double top = hosted ? kHostedHeaderDip : 0;
    return dip.x >= 0 && dip.x < width_dip && dip.y >= top && dip.y < height_dip;
}

}  // namespace vellora::windowing
