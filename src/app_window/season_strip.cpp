/*
 * Builds a painter that renders one moment of the seasonal animation into a temporary picture and
 * draws it over a band. The time and scale are fixed when the painter is made; the canvas, band
 * and season come with each call. Nothing is kept between calls, so animation needs a new painter
 * for each new time.
 */
#include "app_window/season_strip.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "graphics/pixel_image.hpp"
#include "seasonal/particles.hpp"

namespace vellora::app_window {

SeasonStripPainter season_strip_painter(double seconds, double view_scale) {
    // The negation also turns away NaN; the caller then gets an empty painter and must test it
    // before calling.
    if (!(view_scale > 0)) {
        return {};
    }
    // Captured by value, because the painter runs after this function has returned.
    return [seconds, view_scale](graphics::Canvas& canvas, const RectDip& band,
                                 appearance::SeasonKind shown) {
        if (shown == appearance::SeasonKind::Off || shown == appearance::SeasonKind::Auto) {
            return;
        }
        // Rounded outwards: at scale 1.5 a band from 10.4 to 20.2 covers 15.6 to 30.3, so it
        // becomes pixels 15 to 31.
        const double left = std::floor(band.left * view_scale);
        const double top = std::floor(band.top * view_scale);
        const double right = std::ceil(band.right * view_scale);
        const double bottom = std::ceil(band.bottom * view_scale);
        // A band too large for a picture is a layout fault; it draws nothing rather than
        // asking for gigabytes.
        constexpr double kLargest = 16384;
        // Negated so that a NaN size also stops here, before the casts to integers.
        if (!(right - left <= kLargest && bottom - top <= kLargest)) {
            return;
        }
        const auto width = static_cast<std::int32_t>(std::max(1.0, right - left));
        const auto height = static_cast<std::int32_t>(std::max(1.0, bottom - top));
        // The pixels start zeroed, which is fully transparent, so places without particles leave
        // what lies beneath visible.
        std::vector<graphics::PremultipliedBgra> pixels(static_cast<std::size_t>(width) *
                                                        static_cast<std::size_t>(height));
        seasonal::render_seasonal_particles(pixels, width, height,
                                            static_cast<float>(kDockPreviewScale * view_scale),
                                            shown, std::nullopt, seconds);
        const graphics::ImageRef image =
            graphics::make_pixel_image(width, height, std::move(pixels));
        const auto x = static_cast<float>(left);
        const auto y = static_cast<float>(top);
        // The rectangle has the picture's own size, so the particles are not stretched.
        canvas.draw_image(image, graphics::RectF{x, y, x + static_cast<float>(width),
                                                 y + static_cast<float>(height)});
    };
}

}  // namespace vellora::app_window
