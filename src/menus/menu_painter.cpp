#include "menus/menu_painter.hpp"

#include <algorithm>
#include <cmath>

#include "base/units.hpp"
#include "menus/menu_layout.hpp"
#include "windowing/popup_painter.hpp"

namespace vellora::menus {

using graphics::ColorF;
using graphics::PointF;
using graphics::RectF;
using graphics::rgba;

namespace {

struct MenuColors {
    ColorF separator;
    ColorF header;
    ColorF text;
    ColorF inert;
    ColorF destructive_text;
    ColorF highlight;
    ColorF destructive_highlight;
    ColorF outline;
    ColorF destructive_outline;
    ColorF check;
};

MenuColors menu_colors(bool light) {
    if (light) {
        return {rgba(0, 0, 0, 18),      rgba(85, 93, 108), rgba(32, 36, 44),
                rgba(85, 93, 108),      rgba(220, 38, 38), rgba(0, 0, 0, 20),
                rgba(239, 68, 68, 30),  rgba(0, 0, 0, 14), rgba(248, 113, 113, 48),
                rgba(16, 185, 129, 245)};
    }
    return {rgba(255, 255, 255, 22), rgba(168, 172, 181),     rgba(244, 245, 247),
            rgba(168, 172, 181),     rgba(252, 165, 165),     rgba(255, 255, 255, 28),
            rgba(239, 68, 68, 42),   rgba(255, 255, 255, 22), rgba(248, 113, 113, 48),
            rgba(52, 211, 153, 245)};
}

ColorF with_alpha(ColorF c, std::uint8_t alpha) {
    return ColorF{c.r, c.g, c.b, alpha / 255.0f};
}

ColorF brighter_alpha(ColorF c, int extra) {
    return ColorF{c.r, c.g, c.b, std::min(1.0f, c.a + extra / 255.0f)};
}

// DIP -> pixels.
struct Px {
    double s;
    float operator()(double dip) const { return static_cast<float>(dip * s); }
    RectF rect(double l, double t, double r, double b) const {
        return RectF{(*this)(l), (*this)(t), (*this)(r), (*this)(b)};
    }
    PointF point(double x, double y) const { return PointF{(*this)(x), (*this)(y)}; }
};

void draw_polyline(graphics::Canvas& canvas, const Px& px, const double (&xy)[6], float width,
                   ColorF color) {
    canvas.draw_line(px.point(xy[0], xy[1]), px.point(xy[2], xy[3]), width, color);
    canvas.draw_line(px.point(xy[2], xy[3]), px.point(xy[4], xy[5]), width, color);
}

}  // namespace

MenuGlyphs load_menu_glyphs(const std::vector<MenuEntry>& entries) {
    MenuGlyphs glyphs;
    for (const MenuEntry& e : entries) {
        const auto* glyph = std::get_if<MenuIcon::Glyph>(&e.icon.kind);
        if (e.kind != MenuEntry::Kind::Item || !glyph || glyphs.contains(glyph->name)) {
            continue;
        }
        if (auto g = graphics::glyph_geometry(glyph->name); g.ok()) {
            glyphs.emplace(glyph->name, std::move(*g));
        }
    }
    return glyphs;
}

graphics::TextFormat menu_label_format(double scale) {
    return graphics::text_format(13, scale, 400);
}
graphics::TextFormat menu_header_format(double scale) {
    return graphics::text_format(11.5, scale, 400);
}

void paint_menu(graphics::Canvas& canvas, const MenuModel& menu, const MenuPaintContext& context) {
    windowing::paint_popup_background(
        canvas, windowing::PopupLook{menu.width(), menu.height(), context.scale, context.light,
                                     std::nullopt, false, context.has_glass});
    paint_menu_rows(canvas, menu, context);
}

void paint_menu_rows(graphics::Canvas& canvas, const MenuModel& menu,
                     const MenuPaintContext& context) {
    const double s = context.scale;
    const Px px{s};
    const double width = menu.width();
    const double height = menu.height();
    const MenuColors colors = menu_colors(context.light);
    const bool checked_rows = menu_has_checked_item(menu.entries());
    const graphics::TextFormat label_format = menu_label_format(s);
    const graphics::TextFormat header_format = menu_header_format(s);

    const double text_left = menu.plain() ? (checked_rows ? 34 : 15) : 42;
    canvas.push_clip(px.rect(1, kMenuPadding, width - 1, height - kMenuPadding));

    const auto& entries = menu.entries();
    double y = kMenuPadding - menu.scroll();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const MenuEntry& e = entries[i];
        const double top = y;
        const double bottom = y + e.height();
        y = bottom;
        if (!(bottom > kMenuPadding && top < height - kMenuPadding)) {
            continue;
        }
        const double cy = (top + bottom) / 2;
        switch (e.kind) {
            case MenuEntry::Kind::Separator: {
                // On a pixel centre, so the 1 px line stays crisp.
                const float line_y = static_cast<float>(round_saturate_i32((top + 5.5) * s)) + 0.5f;
                canvas.draw_line(PointF{px(14), line_y}, PointF{px(width - 14), line_y}, 1,
                                 colors.separator);
                break;
            }
            case MenuEntry::Kind::Header:
                canvas.draw_text(e.label, px.rect(14, top + 2, width - 14, bottom), header_format,
                                 colors.header);
                break;
            case MenuEntry::Kind::Item: {
                const bool hovered = menu.hovered() == i;
                const bool pressed = menu.pressed() == i;
                const bool active = e.is_active();
                const ColorF text = !active                      ? colors.inert
                                    : (hovered && e.destructive) ? colors.destructive_text
                                                                 : colors.text;
                if (hovered) {
                    ColorF fill = e.destructive ? colors.destructive_highlight : colors.highlight;
                    if (pressed) {
                        fill = brighter_alpha(fill, 18);
                    }
                    canvas.fill_rounded_rect(px.rect(6, top + 1, width - 6, bottom - 1), px(7),
                                             fill);
                    canvas.stroke_rounded_rect(
                        px.rect(6.5, top + 1.5, width - 6.5, bottom - 1.5), px(6.5), 1,
                        e.destructive ? colors.destructive_outline : colors.outline);
                }
                const double right_margin =
                    (!e.submenu.empty() || (e.checked && !menu.plain())) ? 28 : 14;
                canvas.draw_text(e.label, px.rect(text_left, top, width - right_margin, bottom),
                                 label_format, text);
                if (e.checked) {
                    const double x0 = menu.plain() ? 19 : width - 17;
                    const double mark[6] = {x0 - 3.5, cy + 0.2, x0 - 1,
                                            cy + 2.7, x0 + 3.8, cy - 2.5};
                    draw_polyline(canvas, px, mark, static_cast<float>(std::max(1.45 * s, 1.3)),
                                  colors.check);
                }
                if (!e.submenu.empty()) {
                    const double x = width - 15;
                    const double chevron[6] = {x - 2.2, cy - 3.6, x + 2.2, cy, x - 2.2, cy + 3.6};
                    draw_polyline(canvas, px, chevron, static_cast<float>(std::max(1.35 * s, 1.25)),
                                  with_alpha(text, hovered ? 235 : 150));
                }
                if (const auto* glyph = std::get_if<MenuIcon::Glyph>(&e.icon.kind)) {
                    if (context.glyphs) {
                        if (auto it = context.glyphs->find(glyph->name);
                            it != context.glyphs->end()) {
                            graphics::draw_glyph(canvas, it->second, px.point(24, cy), px(12.2),
                                                 text, px(1.2));
                        }
                    }
                } else if (context.icons && top >= 3 && bottom <= height - 3) {
                    if (const graphics::NativeIconHandle icon = context.icons(i)) {
                        canvas.draw_native_icon(icon, round_saturate_i32(16.5 * s),
                                                round_saturate_i32((cy - 7.5) * s),
                                                round_saturate_i32(15 * s));
                    }
                }
                break;
            }
        }
    }
    canvas.pop_clip();
}

}  // namespace vellora::menus
