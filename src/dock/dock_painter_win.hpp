#pragma once
// One dock frame on the dock renderer's surface, and its presentation on the layered window.

#include <windows.h>

#include "base/error.hpp"
#include "base/geometry.hpp"
#include "dock/dock_painter.hpp"
#include "dock/render_resources_win.hpp"

namespace vellora::dock {

// Clears the surface to transparent and paints the frame; icon handles follow once the vector
// frame has ended. A lost render target is rebuilt and the frame painted again (Skipped when it
// stays lost); any other failure is returned and nothing should be presented.
Result<graphics::FrameStatus> draw_dock_frame(DockRenderer& renderer, const DockFrameInput& frame,
                                              const DockPaintHooks& hooks = {});

// Shows the surface on the dock window at that screen position (the window's y already
// includes the auto-hide and slide-in offsets).
Result<void> present_dock_frame(const DockRenderer& renderer, HWND window, PixelPoint position);

}  // namespace vellora::dock
