#pragma once
// The dock renderer on Windows: the layered Direct2D surface of the dock window with the
// resources painting draws from, and the icon cache entries made from shell icon handles.

#include <windows.h>

#include <cstdint>
#include <string>

#include "base/error.hpp"
#include "base/unique_handle_win.hpp"
#include "dock/render_resources.hpp"
#include "graphics/canvas_d2d_win.hpp"

namespace vellora::dock {

struct DockRenderer {
    graphics::CanvasSurface surface;  // the dock window's layered render target
    DockRenderResources resources;
};

// The renderer for a dock window of width x height pixels at that scale: the render target,
// the logo decoded from the embedded picture, the glyphs and the text formats, in that order.
// The first step that fails ends the build with its error and nothing of it is kept. The
// calling thread must have COM initialised.
Result<DockRenderer> build_render_resources(std::int32_t width, std::int32_t height, double scale);

// Takes the icon handle into the cache's ownership; it is destroyed with its entry.
OwnedIconHandle own_icon_handle(UniqueIcon icon) noexcept;

// A cache entry for an item's icon: its whole picture and whether it wants a tile. When the
// icon does not convert the entry keeps no picture and asks for a tile; the handle is kept
// either way, to be drawn after the frame.
DockIconEntry make_icon_entry(std::string signature, UniqueIcon icon);

}  // namespace vellora::dock
