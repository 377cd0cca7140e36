/*
 * Works out when, where and at what time the seasonal picture is drawn. The step facts decide
 * whether an overlay is wanted and give its screen rectangle, and the rectangle gives the surface
 * size. The opening is expressed relative to that same rectangle. Apart from the process-wide
 * animation origin, nothing is kept between calls.
 */
#include "dock/seasonal_overlay.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "base/units.hpp"
#include "dock/spectrum_strip.hpp"

namespace vellora::dock {

namespace {

// Clamps in 64 bits before narrowing, so an empty or inverted rectangle still yields 1 pixel.
std::int32_t side(std::int64_t length) noexcept {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(length, 1, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

Instant seasonal_animation_origin(Instant now) noexcept {
    // A function-local static is initialised once, even when threads race, so `now` matters only
    // to the call that gets there first.
    static const Instant origin = now;
    return origin;
}

double seasonal_animation_seconds(Instant now) noexcept {
    const Instant origin = seasonal_animation_origin(now);
    if (now <= origin) {
        return 0;
    }
    return std::chrono::duration<double>(now - origin).count();
}

PixelSize seasonal_surface_size(const PixelRect& rect) noexcept {
    return PixelSize{side(rect.width()), side(rect.height())};
}

bool seasonal_overlay_wanted(const SeasonalStepFacts& facts) noexcept {
    // The slide-in limit grows with the scale: at 1.5 an offset of 2.9 pixels passes and 3 does
    // not.
    return facts.renderer && facts.season != appearance::SeasonKind::Off &&
           !(facts.hide_offset > 0) && facts.slide_in_offset < 2 * facts.scale;
}

PixelRect seasonal_overlay_rect(const SeasonalStepFacts& facts) noexcept {
    const double s = facts.scale;
    const std::int64_t left =
        std::int64_t{facts.window.x} + round_saturate_i32(facts.content_x_dip * s);
    // The 64-bit sum keeps saturated terms from overflowing before the final clamp. With window y
    // 1000, no offsets, bar top 10 DIP and scale 1.5, bottom is 1015, height 57 and top 958.
    const std::int64_t bottom =
        std::int64_t{facts.window.y} + round_saturate_i32(facts.hide_offset) +
        round_saturate_i32(facts.slide_in_offset) + round_saturate_i32(facts.bar_top_dip * s);
    const std::int64_t width = std::max(round_saturate_i32(facts.content_width * s), 1);
    const std::int64_t height = std::max(round_saturate_i32(kSeasonalStripHeightDip * s), 1);
    const auto clamp32 = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(
            v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    };
    return PixelRect{clamp32(left), clamp32(bottom - height), clamp32(left + width),
                     clamp32(bottom)};
}

SeasonalOpening seasonal_opening(const SeasonalStepFacts& facts, double strip_left,
                                 double strip_width, std::int32_t overlay_height) noexcept {
    const double s = facts.scale;
    // Rounded as in seasonal_overlay_rect, so both share one left edge. With scale 1.5, content at
    // 20 DIP and a strip from 100 to 150 DIP, the origin is 30, left 119 and right 196.
    const double origin = round_saturate_i32(facts.content_x_dip * s);
    SeasonalOpening opening;
    opening.left = static_cast<float>(std::floor(strip_left * s) - origin - 1);
    opening.top = static_cast<float>(overlay_height - std::ceil(kWaveStripHeightDip * s) - 1);
    opening.right = static_cast<float>(std::ceil((strip_left + strip_width) * s) - origin + 1);
    return opening;
}

}  // namespace vellora::dock
