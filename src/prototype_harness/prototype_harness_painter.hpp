#pragma once
// Painting the prototype harness's bar: tiles with their hover and running marks, the player's
// title, three level bars and the close glyph, all in pixels of the W x 72 surface.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graphics/canvas.hpp"

namespace vellora::prototype_harness {

struct PrototypeFrame {
    std::int32_t width = 0;
    bool glass = false;
    std::vector<graphics::NativeIconHandle> tile_icons;  // one per tile; 0 for none
    std::optional<std::size_t> hovered_tile;
    std::string title;         // the watched window's title (UTF-8); empty for none
    std::uint32_t levels = 0;  // the three quantised levels, bytes 0..2
};

// The colour of the bar itself: a faint white over glass, otherwise a dark plate.
graphics::ColorF harness_bar_color(bool glass) noexcept;

// The whole frame; the surface is expected to start cleared to transparent.
void paint_prototype_frame(graphics::Canvas& canvas, const PrototypeFrame& frame);

// The rectangle a levels-only redraw binds to: (W - 124, 12) - (W - 77, 60).
PixelRect level_bars_rect(std::int32_t width) noexcept;

// The three level bars alone, for a surface bound to level_bars_rect (its origin at the
// rectangle's top-left corner) and cleared to the bar colour.
void paint_level_bars_only(graphics::Canvas& canvas, std::int32_t width, std::uint32_t levels);

}  // namespace vellora::prototype_harness
