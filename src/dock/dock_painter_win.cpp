#include "dock/dock_painter_win.hpp"

#include <optional>

#include "graphics/dc_render_target_win.hpp"

namespace vellora::dock {

Result<graphics::FrameStatus> draw_dock_frame(DockRenderer& renderer, const DockFrameInput& frame,
                                              const DockPaintHooks& hooks) {
    // The canvas keeps the painter's first failure and the surface returns it once the frame
    // is closed, so the painter's own result adds nothing here.
    return renderer.surface.draw(std::nullopt, graphics::kTransparent,
                                 [&](graphics::Canvas& canvas) {
                                     (void)paint_dock_frame(canvas, frame, hooks);
                                 });
}

Result<void> present_dock_frame(const DockRenderer& renderer, HWND window, PixelPoint position) {
    return graphics::present_layered(renderer.surface.target(), window, position.x, position.y);
}

}  // namespace vellora::dock
