#pragma once
// The popup's own painting: its panel, top sheen and rim in the theme's colours, and the DIP
// drawing helpers that popup owners paint their content with (a hosted panel's content is
// drawn below its host's 38 DIP header, so its DIP y is shifted up by the header).

#include <optional>
#include <string_view>
#include <vector>

#include "graphics/canvas.hpp"

namespace vellora::windowing {

// What a popup looks like, as fixed at creation.
struct PopupLook {
    double width = 0;   // DIP
    double height = 0;  // DIP
    double scale = 1;
    bool light = false;
    std::optional<graphics::PackedColor> accent;
    bool hosted = false;
    bool has_glass = false;
};

// 14 DIP for a coloured (accent) popup, else 12.
double popup_corner_radius(const std::optional<graphics::PackedColor>& accent) noexcept;
// The glass backdrop's tint: the accent, else the theme's.
graphics::PackedColor popup_glass_tint(bool light,
                                       const std::optional<graphics::PackedColor>& accent) noexcept;
// The panel's fill when there is no glass under it: the accent, else the theme's.
graphics::PackedColor popup_panel_fill(bool light,
                                       const std::optional<graphics::PackedColor>& accent) noexcept;
std::vector<graphics::GradientStop> popup_sheen_stops(bool light);
std::vector<graphics::GradientStop> popup_rim_stops(bool light);

// The panel background of a frame: the fill (almost transparent over glass, so the window
// still takes clicks there), the top sheen and the 1 px rim.
void paint_popup_background(graphics::Canvas& canvas, const PopupLook& look);

// Maps popup DIPs to the canvas's pixels: y shifted up by the header when hosted, then scaled.
struct PopupSpace {
    double scale = 1;
    bool hosted = false;

    graphics::RectF to_pixels(const graphics::RectF& dip) const noexcept;
    graphics::PointF to_pixels(graphics::PointF dip) const noexcept;
    float length(double dip) const noexcept { return static_cast<float>(dip * scale); }
};

void fill_popup_rounded_rect(graphics::Canvas& canvas, const PopupSpace& space,
                             const graphics::RectF& dip, double radius_dip,
                             graphics::PackedColor color);
// A 1 DIP outline lying inside the rectangle.
void stroke_popup_rounded_rect(graphics::Canvas& canvas, const PopupSpace& space,
                               const graphics::RectF& dip, double radius_dip,
                               graphics::PackedColor color);
void draw_popup_text(graphics::Canvas& canvas, const PopupSpace& space, std::string_view text,
                     const graphics::RectF& dip, graphics::PackedColor color,
                     const graphics::TextFormat& format);

}  // namespace vellora::windowing
