/*
 * Draws the dock bar on a canvas, either whole or just its three level bars. The full painter
 * works left to right from tile positions and then from offsets off the right edge, and it puts
 * native icons on last. Both painters share one bar routine and one bar colour, so a levels-only
 * redraw must land on the same pixels as the full frame: 57 px down and 124 px from the right
 * edge.
 */
#include "prototype_harness/prototype_harness_painter.hpp"

#include "graphics/text_format.hpp"
#include "prototype_harness/prototype_harness.hpp"

namespace vellora::prototype_harness {
namespace {

using graphics::ColorF;
using graphics::RectF;

constexpr ColorF rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, float alpha = 1.0f) noexcept {
    return ColorF{r / 255.0f, g / 255.0f, b / 255.0f, alpha};
}

RectF rect(float left, float top, float right, float bottom) noexcept {
    return RectF{left, top, right, bottom};
}

// Three bars whose left edges start `left` pixels into the surface, bottoms at `bottom`.
void paint_bars(graphics::Canvas& canvas, float left, float bottom, std::uint32_t levels) {
    const ColorF color = rgb(176, 224, 239, 0.91f);
    for (std::size_t i = 0; i < 3; ++i) {
        const float x = left + 18.0f * static_cast<float>(i);
        // Level 0 still leaves a 2 px stub. Level 50 gives 44.5 px, which fits the 45 px between
        // the bottom at 57 and the redraw rectangle's top at 12; level 51 would not.
        const float height = static_cast<float>(quantized_level(levels, i)) * 0.85f + 2.0f;
        canvas.fill_rounded_rect(rect(x, bottom - height, x + 9, bottom), 3.5f, color);
    }
}

}  // namespace

ColorF harness_bar_color(bool glass) noexcept {
    return glass ? ColorF{1, 1, 1, 0.02f} : rgb(30, 24, 32, 0.96f);
}

void paint_prototype_frame(graphics::Canvas& canvas, const PrototypeFrame& frame) {
    const auto w = static_cast<float>(frame.width);
    canvas.fill_rounded_rect(rect(0, 0, w, kHarnessBarHeight), 20, harness_bar_color(frame.glass));

    for (std::size_t i = 0; i < frame.tile_icons.size(); ++i) {
        const float a = static_cast<float>(kHarnessTileOrigin +
                                           kHarnessTileStride * static_cast<std::int32_t>(i));
        // An empty optional equals no index, so no tile is lit when nothing is hovered.
        if (frame.hovered_tile == i) {
            canvas.fill_rounded_rect(rect(a + 3, 7, a + 57, 65), 12, rgb(233, 212, 245, 0.13f));
        }
        // A tile without an icon gets a plate of the icon's own size, 36 px square.
        if (frame.tile_icons[i] == 0) {
            canvas.fill_rounded_rect(rect(a + 12, 13, a + 48, 49), 8, rgb(178, 142, 213, 0.86f));
        }
        canvas.fill_rounded_rect(rect(a + 27, 59, a + 33, 64), 3, rgb(206, 194, 223, 0.57f));
    }

    const float b = w - 404;
    canvas.fill_rounded_rect(rect(b - 10, 17, b - 9, 54), 1, ColorF{1, 1, 1, 0.15f});

    // The conditional yields a temporary string on either branch, and the reference keeps it alive
    // to the end of the function.
    const std::string& title = frame.title.empty() ? std::string(kHarnessPlayerName) : frame.title;
    canvas.draw_text(title, rect(b + 4, 14, b + 272, 38), graphics::title_text_format(),
                     rgb(246, 236, 251));
    canvas.draw_text(kHarnessPlayerName, rect(b + 4, 40, b + 270, 61), graphics::body_text_format(),
                     rgb(184, 170, 200));

    paint_bars(canvas, b + 280, 57, frame.levels);

    canvas.draw_text("×", rect(w - 34, 20, w - 8, 52), graphics::title_text_format(),
                     rgb(219, 199, 226));

    for (std::size_t i = 0; i < frame.tile_icons.size(); ++i) {
        if (frame.tile_icons[i] != 0) {
            canvas.draw_native_icon(frame.tile_icons[i],
                                    26 + kHarnessTileStride * static_cast<std::int32_t>(i), 13, 36);
        }
    }
}

// The bars span 45 px (two strides of 18 plus a width of 9), so 47 px holds them.
PixelRect level_bars_rect(std::int32_t width) noexcept {
    return PixelRect{width - 124, 12, width - 77, 60};
}

void paint_level_bars_only(graphics::Canvas& canvas, std::int32_t width, std::uint32_t levels) {
    const PixelRect bound = level_bars_rect(width);
    // The first bar's left edge is the bound rectangle's left edge.
    const float left = static_cast<float>(width - 124 - bound.left);
    paint_bars(canvas, left, static_cast<float>(57 - bound.top), levels);
}

}  // namespace vellora::prototype_harness
