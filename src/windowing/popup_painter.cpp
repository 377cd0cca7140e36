/*
 * Paints a popup's panel and offers its owners drawing helpers that take DIPs. The background is
 * laid down as fill, sheen and rim, in that order, so the translucent gradients tint the fill.
 * Owner content is drawn afterwards and goes through PopupSpace, which turns DIP rectangles,
 * points and lengths into canvas pixels. The colours depend on the light flag and the optional
 * accent alone.
 */
#include "windowing/popup_painter.hpp"

#include <algorithm>

#include "windowing/popup_layout.hpp"

namespace vellora::windowing {

double popup_corner_radius(const std::optional<graphics::PackedColor>& accent) noexcept {
    return accent ? 14 : 12;
}

graphics::PackedColor popup_glass_tint(
    bool light, const std::optional<graphics::PackedColor>& accent) noexcept {
    // An accent replaces the theme colour as it stands, alpha included, so the light flag has no
    // effect on the tint then.
    if (accent) return *accent;
    return light ? graphics::pack_rgba(248, 250, 253, 176) : graphics::pack_rgba(22, 24, 28, 136);
}

graphics::PackedColor popup_panel_fill(
    bool light, const std::optional<graphics::PackedColor>& accent) noexcept {
    if (accent) return *accent;
    return light ? graphics::pack_rgba(248, 250, 253, 240) : graphics::pack_rgba(26, 28, 32, 230);
}

std::vector<graphics::GradientStop> popup_sheen_stops(bool light) {
    if (light) {
        return {{0, 255, 255, 255, 48}, {0.4f, 255, 255, 255, 16}, {1, 255, 255, 255, 6}};
    }
    // The dark sheen ends in black instead of white: it lightens the top edge and slightly darkens
    // the bottom.
    return {{0, 255, 255, 255, 20}, {0.32f, 255, 255, 255, 6}, {1, 0, 0, 0, 18}};
}

std::vector<graphics::GradientStop> popup_rim_stops(bool light) {
    if (light) {
        return {{0, 255, 255, 255, 76}, {0.5f, 255, 255, 255, 36}, {1, 255, 255, 255, 48}};
    }
    return {{0, 255, 255, 255, 42}, {0.5f, 255, 255, 255, 18}, {1, 255, 255, 255, 24}};
}

void paint_popup_background(graphics::Canvas& canvas, const PopupLook& look) {
    const double s = look.scale;
    const double r = popup_corner_radius(look.accent) * s;
    const double header = look.hosted ? kHostedHeaderDip : 0;
    // Over glass the panel is all but transparent: the glass shows through and the layered
    // window still counts the pixels as its own for hit testing.
    const graphics::PackedColor fill = look.has_glass ? graphics::pack_rgba(0, 0, 0, 1)
                                                      : popup_panel_fill(look.light, look.accent);
    const auto w = static_cast<float>(look.width * s);
    const auto h = static_cast<float>(look.height * s);
    // For a hosted panel the fill starts above the canvas: 400 DIP high at scale 1, it runs from
    // -38 to 362. The rounded top corners are cut off there, so the panel meets the header with a
    // straight edge.
    canvas.fill_rounded_rect(graphics::RectF{0, static_cast<float>(-header * s), w,
                                             static_cast<float>((look.height - header) * s)},
                             static_cast<float>(r), graphics::color_from_packed(fill));
    canvas.fill_rounded_rect(graphics::RectF{0, 0, w, h}, static_cast<float>(r),
                             vertical_gradient(0, h, popup_sheen_stops(look.light)));
    // A stroke is centred on its path, so the half pixel inset keeps the 1 px line within the
    // outermost pixels. The radius shrinks by the same half pixel to follow the panel's curve.
    canvas.stroke_rounded_rect(graphics::RectF{0.5f, 0.5f, w - 0.5f, h - 0.5f},
                               static_cast<float>(std::max(r - 0.5, 0.0)), 1,
                               vertical_gradient(0, h, popup_rim_stops(look.light)));
}

graphics::RectF PopupSpace::to_pixels(const graphics::RectF& dip) const noexcept {
    const double header = hosted ? kHostedHeaderDip : 0;
    // The header comes off before scaling, the reverse of popup_dip_point: hosted at scale 1.5, a
    // DIP y of 58 lands at (58 - 38) x 1.5 = 30.
    return graphics::RectF{
        static_cast<float>(dip.left * scale), static_cast<float>((dip.top - header) * scale),
        static_cast<float>(dip.right * scale), static_cast<float>((dip.bottom - header) * scale)};
}

graphics::PointF PopupSpace::to_pixels(graphics::PointF dip) const noexcept {
    const double header = hosted ? kHostedHeaderDip : 0;
    return graphics::PointF{static_cast<float>(dip.x * scale),
                            static_cast<float>((dip.y - header) * scale)};
}

void fill_popup_rounded_rect(graphics::Canvas& canvas, const PopupSpace& space,
                             const graphics::RectF& dip, double radius_dip,
                             graphics::PackedColor color) {
    canvas.fill_rounded_rect(space.to_pixels(dip), space.length(radius_dip),
                             graphics::color_from_packed(color));
}

void stroke_popup_rounded_rect(graphics::Canvas& canvas, const PopupSpace& space,
                               const graphics::RectF& dip, double radius_dip,
                               graphics::PackedColor color) {
    // The inset is made in DIPs, before scaling, so it stays half the line's width: at scale 2 the
    // line is 2 px wide and inset by 1 px.
    canvas.stroke_rounded_rect(space.to_pixels(dip.inset(0.5f)),
                               space.length(std::max(radius_dip - 0.5, 0.0)), space.length(1),
                               graphics::color_from_packed(color));
}

void draw_popup_text(graphics::Canvas& canvas, const PopupSpace& space, std::string_view text,
                     const graphics::RectF& dip, graphics::PackedColor color,
                     const graphics::TextFormat& format) {
    // Only the rectangle is converted; the format is passed on as given, so a font size in it gets
    // no scaling here.
    canvas.draw_text(text, space.to_pixels(dip), format, graphics::color_from_packed(color));
}

}  // namespace vellora::windowing
