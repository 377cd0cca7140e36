#pragma once
// A software Direct2D render target bound to a DibSurface at 96 DPI (one unit per pixel), with
// the one solid brush, the round stroke style and the two ready text formats every window uses.

#include <d2d1.h>
#include <dwrite.h>
#include <windows.h>

#include <cstdint>
#include <optional>

#include "base/com_win.hpp"
#include "base/error.hpp"
#include "graphics/dib_surface_win.hpp"

namespace vellora::graphics {

struct DcRenderTarget {
    ComPtr<ID2D1Factory> factory;  // single-threaded, this target's own
    ComPtr<ID2D1DCRenderTarget> render_target;
    ComPtr<ID2D1SolidColorBrush> brush;      // recoloured by every primitive that takes a colour
    ComPtr<ID2D1StrokeStyle> stroke_style;   // round caps and join
    ComPtr<IDWriteTextFormat> title_format;  // text format index 0: 16 px, weight 600
    ComPtr<IDWriteTextFormat> body_format;   // text format index 1: 12 px, weight 400
    DibSurface surface;
    std::int32_t width = 0;
    std::int32_t height = 0;
    RECT bound{};  // the rectangle last passed to BindDC
    bool layered = false;
    // BindDC calls made so far; lets tests see that an unchanged rectangle is not bound again.
    std::uint32_t bind_count = 0;

    DcRenderTarget() = default;
    DcRenderTarget(DcRenderTarget&&) noexcept = default;
    // Members are assigned in declaration order, which releases the old objects in the order
    // drop_d2d_objects uses, surface last.
    DcRenderTarget& operator=(DcRenderTarget&&) noexcept = default;
    ~DcRenderTarget() { drop_d2d_objects(); }

    // Releases the factory, render target, brush, stroke style and both formats, in that order;
    // the surface stays.
    void drop_d2d_objects() noexcept;
};

// width x height pixels. Layered: premultiplied alpha and grayscale text, for windows shown
// with UpdateLayeredWindowIndirect; otherwise alpha is ignored and text uses ClearType.
Result<DcRenderTarget> create_dc_render_target(std::int32_t width, std::int32_t height,
                                               bool layered) noexcept;
inline Result<DcRenderTarget> create_layered_dc_render_target(std::int32_t width,
                                                              std::int32_t height) noexcept {
    return create_dc_render_target(width, height, true);
}
inline Result<DcRenderTarget> create_opaque_dc_render_target(std::int32_t width,
                                                             std::int32_t height) noexcept {
    return create_dc_render_target(width, height, false);
}

// Releases everything the target holds, surface last.
inline void drop_dc_render_target(DcRenderTarget& target) noexcept {
    target.drop_d2d_objects();
    target.surface = DibSurface();
}

// Rebinds when the wanted rectangle (the given one, else the whole surface) differs from the
// bound one, then BeginDraw and Clear. Fails only when BindDC fails; the frame is then not begun.
Result<void> begin_draw(DcRenderTarget& target, std::optional<RECT> bind_rect,
                        const D2D1_COLOR_F& clear) noexcept;

// EndDraw; its failure (for one, D2DERR_RECREATE_TARGET) comes back as the error value.
Result<void> end_draw(DcRenderTarget& target) noexcept;

// UpdateLayeredWindowIndirect from the surface with per-pixel alpha and constant alpha 255 (or
// the given one); moves and sizes the window to the point and the target's size.
Result<void> present_layered(const DcRenderTarget& target, HWND window, std::int32_t x,
                             std::int32_t y, std::optional<RECT> dirty = std::nullopt) noexcept;
Result<void> present_layered_with_alpha(const DcRenderTarget& target, HWND window, std::int32_t x,
                                        std::int32_t y, std::optional<RECT> dirty,
                                        std::uint8_t alpha) noexcept;

// Copies that rectangle of the surface to the same coordinates of the destination DC.
Result<void> blit_render_target(const DcRenderTarget& target, HDC destination,
                                const RECT& rect) noexcept;

// The icon at that square of the surface (outside BeginDraw/EndDraw), composed over what is
// there with premultiplied alpha; an icon without an alpha channel is opaque where its mask is
// clear. No icon (0 or -1) draws nothing.
void draw_icon(const DcRenderTarget& target, HICON icon, std::int32_t x, std::int32_t y,
               std::int32_t size) noexcept;

// A COM failure as an error value with the thread's error information; a "success" that
// brought no object back as 0x535F4F4B.
Error d2d_error(HRESULT hr);

}  // namespace vellora::graphics
