#pragma once
// The floating icon that follows a dragged dock item: a layered, click-through, top-most tool
// window that never takes activation. It shows the item's cached icon; the item's name below
// it is not drawn yet.

#include <windows.h>

#include <cstdint>
#include <optional>

#include "base/error.hpp"
#include "base/geometry.hpp"
#include "base/unique_handle_win.hpp"
#include "graphics/pixel_image.hpp"

namespace vellora::dock {

struct DragGhost {
    UniqueWindow window;  // none before a drag starts, or when it could not be made
    PixelPoint position;
    std::int32_t size = 0;
};

// What the ghost shows: the cached picture when there is one, else the icon handle.
struct DragGhostIcon {
    graphics::ImageRef bitmap;
    HICON icon = nullptr;
};

// Makes the ghost of `size` pixels centred over the cursor (see drag_ghost_position) and shows
// it; a ghost left from before is destroyed first.
Result<void> create_drag_ghost(DragGhost& ghost, HINSTANCE instance, PixelPoint cursor,
                               std::int32_t size, const DragGhostIcon& icon);
// Moves the ghost under the cursor without activation or a z-order change; nothing when the
// cursor did not move it.
void move_drag_ghost(DragGhost& ghost, PixelPoint cursor);
// Raises the ghost top-most at its place (above a popup that opened under it).
void place_drag_ghost(const DragGhost& ghost);
void destroy_drag_ghost(DragGhost& ghost);

}  // namespace vellora::dock
