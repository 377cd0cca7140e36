#pragma once
// The picture of the floating ghost that follows a dragged item: a soft shadow, a rounded plate
// in the theme's colour, and on it the item's icon or, for an item without one, the first letter
// of its name. Drawn once when the drag begins; the window only moves after that.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/geometry.hpp"
#include "graphics/canvas.hpp"

namespace vellora::windowing {

struct DragGhostPicture {
    bool icon = false;                           // the item has an icon to show
    graphics::ImageRef bitmap;                   // that icon as a bitmap, when it converted
    graphics::NativeIconHandle icon_handle = 0;  // the icon itself, drawn when it did not
    std::string_view label;                      // the item's name, for an item without an icon
    bool light = false;                          // light backdrop: a light plate with dark text
};

// The letter shown for an item without an icon: the label's first character, or a bullet
// (U+2022) when the label is empty or does not start with a readable character.
std::string drag_ghost_letter(std::string_view label);

// The ghost stands centred over the cursor, three quarters of its height above it.
PixelPoint drag_ghost_position(PixelPoint cursor, std::int32_t size) noexcept;

// Paints the ghost into a `size` x `size` pixel surface.
void paint_drag_ghost(graphics::Canvas& canvas, std::int32_t size, const DragGhostPicture& picture);

}  // namespace vellora::windowing
