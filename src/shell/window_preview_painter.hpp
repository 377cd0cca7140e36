#pragma once
// Paints the window-preview popup through the portable canvas: the border, one cell per window
// of the page with its title, picture well, placeholder and close mark, the page arrows and
// the page text, and the icons on top.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/canvas.hpp"
#include "graphics/color.hpp"
#include "graphics/text_format.hpp"
#include "shell/window_preview_layout.hpp"

namespace vellora::shell {

struct PreviewCellView {
    std::string title;  // UTF-8
    bool has_thumbnail = false;
    std::string placeholder;
    graphics::NativeIconHandle icon = 0;  // the cell's own icon (used without an app icon)
};

struct PreviewPaintModel {
    double scale = 1;
    double cell_width = 92;
    std::int32_t width = 1;
    std::int32_t height = 1;
    bool light = false;
    std::size_t window_count = 0;
    std::uint32_t page = 0;
    std::uint32_t pages = 1;
    PreviewHit hover;
    PreviewHit pressed;
    graphics::NativeIconHandle app_icon = 0;
    std::vector<PreviewCellView> cells;
};

// The clear colour of a frame.
graphics::ColorF preview_background(bool light);

// The two text formats of the popup at its scale: titles (weight 500) and the centred format of
// placeholders, arrows and the page text (weight 400).
graphics::TextFormat preview_title_format(double scale);
graphics::TextFormat preview_centered_format(double scale);

// Everything after the clear.
void paint_window_preview(graphics::Canvas& canvas, const PreviewPaintModel& model);

}  // namespace vellora::shell
