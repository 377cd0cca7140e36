#include "windowing/drag_ghost.hpp"

#include <algorithm>

#include "base/units.hpp"
#include "base/utf.hpp"

namespace vellora::windowing {

namespace {

using graphics::ColorF;
using graphics::RectF;
using graphics::rgba;

constexpr std::string_view kBullet = "\u2022";

}  // namespace

std::string drag_ghost_letter(std::string_view label) {
    char32_t cp = 0;
    std::size_t length = 0;
    if (label.empty() || !decode_utf8_at(label, 0, cp, length) || length == 0) {
        return std::string(kBullet);
    }
    return std::string(label.substr(0, length));
}

PixelPoint drag_ghost_position(PixelPoint cursor, std::int32_t size) noexcept {
    return PixelPoint{saturate_i32(static_cast<double>(cursor.x) - size / 2),
                      saturate_i32(static_cast<double>(cursor.y) - size * 3 / 4)};
}

void paint_drag_ghost(graphics::Canvas& canvas, std::int32_t size,
                      const DragGhostPicture& picture) {
    const float s = static_cast<float>(size);
    canvas.clear(ColorF{0, 0, 0, 0});
    // The shadow sits a little lower than the plate so the ghost looks lifted off the dock.
    canvas.fill_rounded_rect(RectF{0.04f * s, 0.07f * s, 0.96f * s, 0.99f * s}, 0.23f * s,
                             rgba(0, 0, 0, 55));
    const RectF plate{0.04f * s, 0.03f * s, 0.96f * s, 0.95f * s};
    canvas.fill_rounded_rect(plate, 0.23f * s,
                             picture.light ? rgba(249, 250, 251, 245) : rgba(47, 49, 54, 245));

    if (picture.icon) {
        const graphics::ImageRef& image = picture.bitmap;
        if (image && image->width > 0 && image->height > 0) {
            const float larger = static_cast<float>(std::max(image->width, image->height));
            const float k = 0.75f * s / larger;
            const float w = static_cast<float>(image->width) * k;
            const float h = static_cast<float>(image->height) * k;
            const graphics::PointF centre = plate.center();
            canvas.draw_image(image, RectF{centre.x - w / 2, centre.y - h / 2, centre.x + w / 2,
                                           centre.y + h / 2});
        } else {
            // The icon would not convert; GDI still draws it, inset by an eighth each side.
            const std::int32_t inset = size / 8;
            canvas.draw_native_icon(picture.icon_handle, inset, inset, size - 2 * inset);
        }
        return;
    }

    graphics::TextFormat format;
    format.family = "Segoe UI";
    format.size = 0.48f * s;
    format.weight = 500;
    format.align = graphics::TextAlign::Center;
    format.paragraph = graphics::ParagraphAlign::Center;
    canvas.draw_text(drag_ghost_letter(picture.label), plate, format,
                     picture.light ? rgba(32, 32, 32) : rgba(244, 244, 244));
}

}  // namespace vellora::windowing
