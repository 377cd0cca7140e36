#include "windowing/drag_ghost_win.hpp"

#include <algorithm>

#include "base/win_error_win.hpp"
#include "graphics/canvas_d2d_win.hpp"
#include "graphics/wic_image_win.hpp"
#include "windowing/drag_ghost.hpp"
#include "windowing/window_class_win.hpp"

namespace vellora::windowing {

namespace {

constexpr DWORD kGhostExStyle = WS_EX_LAYERED | WS_EX_TRANSPARENT;

}  // namespace

Result<DragGhost> create_drag_icon(HINSTANCE instance, PixelPoint cursor, std::int32_t size,
                                   const DragGhostContent& content) {
    size = std::max(size, 1);
    auto window = create_popup_window(instance, L"Vellora Drag Icon", kGhostExStyle);
    if (!window.ok()) {
        return std::move(window).error().with_context("creating the drag ghost");
    }
    // From here on the window is destroyed with `window` whenever a step fails.
    auto surface = graphics::CanvasSurface::create(size, size, true);
    if (!surface.ok()) {
        return std::move(surface).error().with_context("creating the drag ghost's surface");
    }

    DragGhostPicture picture;
    picture.icon = content.icon;
    picture.icon_handle = reinterpret_cast<graphics::NativeIconHandle>(content.icon_handle);
    picture.label = content.label;
    picture.light = content.light;
    if (content.icon && content.icon_handle != nullptr) {
        // An icon that will not convert is still shown: the painter falls back to GDI.
        if (auto converted = graphics::icon_to_bitmap(content.icon_handle); converted.ok()) {
            picture.bitmap = converted.value().image;
        }
    }
    auto drawn = surface.value().draw(
        std::nullopt, graphics::ColorF{0, 0, 0, 0},
        [&](graphics::Canvas& canvas) { paint_drag_ghost(canvas, size, picture); });
    if (!drawn.ok()) {
        return std::move(drawn).error().with_context("drawing the drag ghost");
    }

    const PixelPoint at = drag_ghost_position(cursor, size);
    VELLORA_TRY_STEP(
        "presenting the drag ghost",
        graphics::present_layered(surface.value().target(), window.value().get(), at.x, at.y));
    VELLORA_TRY_STEP("showing the drag ghost",
                     show_window_at(window.value().get(), at.x, at.y, size, size, HWND_TOPMOST));
    // The surface goes now: a layered window keeps the picture it was given.
    DragGhost ghost;
    ghost.window = std::move(window.value());
    ghost.cursor = cursor;
    ghost.size = size;
    return ghost;
}

void place_drag_icon(const DragGhost& ghost) {
    if (!ghost.window) {
        return;
    }
    const PixelPoint at = drag_ghost_position(ghost.cursor, ghost.size);
    SetWindowPos(ghost.window.get(), HWND_TOPMOST, at.x, at.y, ghost.size, ghost.size,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

void move_drag_icon(DragGhost& ghost, PixelPoint cursor) {
    if (!ghost.window || cursor == ghost.cursor) {
        return;
    }
    const PixelPoint at = drag_ghost_position(cursor, ghost.size);
    // A move that failed is tried again at the next cursor position, whatever it is.
    if (SetWindowPos(ghost.window.get(), nullptr, at.x, at.y, ghost.size, ghost.size,
                     SWP_NOACTIVATE | SWP_NOZORDER)) {
        ghost.cursor = cursor;
    }
}

void destroy_drag_ghost(DragGhost& ghost) {
    ghost.window.reset();
    ghost.size = 0;
}

}  // namespace vellora::windowing
