/*
 * Draws one frame of the popup from a plain model and keeps nothing between calls. The geometry
 * constants are in DIP, and a local helper multiplies them by the scale, so the same numbers serve
 * at every scale. Later shapes cover earlier ones, so the order of the calls builds each cell up
 * from its card to its close mark. Colours come from a light or dark palette looked up on each
 * call.
 */
#include "shell/window_preview_painter.hpp"

#include "base/units.hpp"
#include "graphics/brush.hpp"

namespace vellora::shell {
namespace {

using graphics::Brush;
using graphics::ColorF;
using graphics::RectF;
using graphics::rgba;

// Colours of one theme. The order of the fields matters, because palette() fills them by position.
struct Palette {
    ColorF background;
    std::vector<graphics::GradientStop> border;
    ColorF cell;
    ColorF cell_hovered;
    ColorF cell_pressed;
    ColorF well;
    ColorF close_fill;
    ColorF close_x;
    ColorF close_x_hovered;
    ColorF arrow_fill;
    ColorF text;
};

Palette palette(bool light) {
    if (light) {
        return {rgba(239, 245, 244),
                {{0, 255, 255, 255, 176}, {0.45f, 0, 0, 0, 40}, {1, 0, 0, 0, 32}},
                rgba(252, 254, 253),
                rgba(246, 252, 249),
                rgba(221, 239, 233),
                rgba(225, 234, 232),
                rgba(220, 38, 38, 27),
                rgba(90, 97, 112, 230),
                rgba(220, 38, 38),
                rgba(24, 146, 113, 19),
                rgba(21, 34, 32)};
    }
    return {rgba(28, 33, 36),
            {{0, 255, 255, 255, 56}, {0.45f, 255, 255, 255, 28}, {1, 255, 255, 255, 18}},
            rgba(38, 44, 47),
            rgba(43, 55, 54),
            rgba(51, 70, 64),
            rgba(16, 22, 24),
            rgba(248, 113, 113, 46),
            rgba(178, 183, 194, 230),
            rgba(252, 165, 165),
            rgba(107, 218, 176, 26),
            rgba(236, 244, 241)};
}

// Replaces the alpha, given as a byte; 178 becomes 178 / 255, about 0.7.
ColorF with_alpha(ColorF c, std::uint8_t a) {
    c.a = a / 255.0f;
    return c;
}

}  // namespace

graphics::ColorF preview_background(bool light) {
    return palette(light).background;
}

graphics::TextFormat preview_title_format(double scale) {
    return graphics::text_format(11.5f, scale, 500);
}

graphics::TextFormat preview_centered_format(double scale) {
    graphics::TextFormat f = graphics::text_format(11.5f, scale, 400);
    f.align = graphics::TextAlign::Center;
    return f;
}

void paint_window_preview(graphics::Canvas& canvas, const PreviewPaintModel& m) {
    const Palette p = palette(m.light);
    const auto s = static_cast<float>(m.scale);
    const auto c = static_cast<float>(m.cell_width);
    // The model holds pixels, so dividing by the scale gives DIP: 450 pixels at scale 1.5 are 300.
    // The scale must not be zero.
    const float width = static_cast<float>(m.width) / s;  // DIP
    const float height = static_cast<float>(m.height) / s;
    auto box = [&](float l, float t, float r, float b) {
        return RectF{l * s, t * s, r * s, b * s};
    };
    const graphics::TextFormat title_format = preview_title_format(m.scale);
    const graphics::TextFormat centered = preview_centered_format(m.scale);

    // The path is inset by half the stroke width, so the one-DIP outline stays within the canvas
    // instead of being cut at its edge.
    canvas.stroke_rounded_rect(box(0.5f, 0.5f, width - 0.5f, height - 0.5f), 8 * s, 1 * s,
                               Brush(graphics::vertical_gradient(0, height * s, p.border)));

    for (std::size_t i = 0; i < m.cells.size(); ++i) {
        const PreviewCellView& cell = m.cells[i];
        const auto index = static_cast<std::int32_t>(i);
        const float xi = static_cast<float>(kPreviewPadding + i * (m.cell_width + kPreviewCellGap));
        // Pointing at the close mark counts as hovering the cell too, otherwise the mark would
        // vanish as soon as the pointer reached it.
        const bool hovered =
            m.hover == PreviewHit::cell(index) || m.hover == PreviewHit::close_mark(index);
        // The pressed look needs the pointer to be still on the cell or its mark; pressing the
        // mark itself does not trigger it.
        const bool pressed = hovered && m.pressed == PreviewHit::cell(index);
        // A single window gets a card only while hovered. The test uses the count over all pages,
        // so a last page with one cell, such as the sixth window at five per page, keeps its card.
        if (hovered || m.window_count >= 2) {
            const ColorF fill = pressed ? p.cell_pressed : hovered ? p.cell_hovered : p.cell;
            canvas.fill_rounded_rect(box(xi, 4, xi + c, 131), 7 * s, fill);
        }
        canvas.fill_rounded_rect(box(xi, 34, xi + c, 131), 4 * s, p.well);
        if (!cell.has_thumbnail) {
            canvas.draw_text(cell.placeholder, box(xi + 9, 94.5f, xi + c - 9, 110.5f), centered,
                             with_alpha(p.text, 178));
        }
        // The margins leave room for the 14-DIP icon on the left, which ends at xi + 18, and for
        // the close mark, which starts at xi + c - 27.
        canvas.draw_text(cell.title, box(xi + 24, 4, xi + c - 30, 32), title_format, p.text);
        if (hovered) {
            const bool mark_hovered = m.hover == PreviewHit::close_mark(index);
            const RectF mark = box(xi + c - 27, 7, xi + c - 5, 29);
            if (mark_hovered) {
                canvas.fill_rounded_rect(mark, 6 * s, p.close_fill);
            }
            const graphics::PointF center = mark.center();
            const float arm = 2.5f * s;
            const ColorF x_color = mark_hovered ? p.close_x_hovered : p.close_x;
            canvas.draw_line({center.x - arm, center.y - arm}, {center.x + arm, center.y + arm},
                             1.4f * s, x_color);
            canvas.draw_line({center.x - arm, center.y + arm}, {center.x + arm, center.y - arm},
                             1.4f * s, x_color);
        }
    }

    if (m.pages >= 2) {
        const bool can_back = m.page > 0;
        const bool can_forward = m.page + 1 < m.pages;
        auto arrow = [&](const RectF& r, const char* glyph, bool usable, std::int32_t dir) {
            if (usable && m.hover == PreviewHit::arrow(dir)) {
                canvas.fill_rounded_rect(r, 6 * s, p.arrow_fill);
            }
            canvas.draw_text(glyph, r, centered, usable ? p.text : with_alpha(p.text, 95));
        };
        arrow(box(4, height - 30, 34, height - 8), "‹", can_back, -1);
        arrow(box(width - 34, height - 30, width - 4, height - 8), "›", can_forward, 1);
        const std::string page_text = std::to_string(m.page + 1) + " / " + std::to_string(m.pages);
        canvas.draw_text(page_text, box(width / 2 - 30, height - 30, width / 2 + 30, height - 8),
                         centered, with_alpha(p.text, 178));
    }

    for (std::size_t i = 0; i < m.cells.size(); ++i) {
        const PreviewCellView& cell = m.cells[i];
        // The app icon wins over the cell's own icon; with neither, the cell is drawn without one.
        const graphics::NativeIconHandle icon = m.app_icon ? m.app_icon : cell.icon;
        if (!icon) {
            continue;
        }
        const double xi = kPreviewPadding + i * (m.cell_width + kPreviewCellGap);
        canvas.draw_native_icon(icon, round_saturate_i32((xi + 4) * m.scale),
                                round_saturate_i32(11 * m.scale), round_saturate_i32(14 * m.scale));
        if (!cell.has_thumbnail) {
            // Without a thumbnail a 28-DIP icon is centred above the placeholder: in a 92-DIP cell
            // it starts at 46 - 14 = 32 from the cell's left edge, and it ends at 88.5 vertically,
            // before the text at 94.5.
            canvas.draw_native_icon(
                icon, round_saturate_i32((xi + m.cell_width / 2 - 14) * m.scale),
                round_saturate_i32(60.5 * m.scale), round_saturate_i32(28 * m.scale));
        }
    }
}

}  // namespace vellora::shell
