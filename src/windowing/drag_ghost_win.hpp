#pragma once
// The floating ghost that follows a dragged item: a layered, click-through, top-most tool window
// that never takes activation. Its picture (drag_ghost.hpp) is drawn once when it is made; after
// that it only moves with the cursor.

#include <windows.h>

#include <cstdint>
#include <string_view>

#include "base/error.hpp"
#include "base/geometry.hpp"
#include "base/unique_handle_win.hpp"

namespace vellora::windowing {

struct DragGhost {
    UniqueWindow window;  // none before a drag starts, or when it could not be made
    PixelPoint cursor;    // the cursor position the ghost was last placed for
    std::int32_t size = 0;
};

// What the ghost shows.
struct DragGhostContent {
    bool icon = false;  // show `icon_handle`; otherwise the label's first letter
    HICON icon_handle = nullptr;
    std::string_view label;
    bool light = false;  // the dock's light-backdrop flag
};

// Makes the ghost, `size` pixels square (at least one), hanging centred over the cursor (see
// drag_ghost_position), draws it and shows it top-most without activation. Nothing is left
// behind on failure.
Result<DragGhost> create_drag_icon(HINSTANCE instance, PixelPoint cursor, std::int32_t size,
                                   const DragGhostContent& content);
// Raises the ghost top-most again at its place (above a popup that opened under it).
void place_drag_icon(const DragGhost& ghost);
// Moves the ghost with the cursor without activation or a z-order change; nothing when the
// cursor has not moved since the last placement.
void move_drag_icon(DragGhost& ghost, PixelPoint cursor);
// Destroys the ghost's window; a ghost without one stays as it is.
void destroy_drag_ghost(DragGhost& ghost);

}  // namespace vellora::windowing
