/*
 * Draws with software Direct2D into a memory bitmap and brings the finished frame to a window.
 * Creation runs from the surface through factory, render target and binding to brush, stroke style
 * and text formats, each step using what the earlier ones made. A frame then goes through
 * begin_draw, the drawing itself and end_draw, after which present_layered or blit_render_target
 * reads the same surface DC. The rectangle last bound is kept in the target so that begin_draw can
 * skip a needless BindDC. draw_icon writes the pixels directly and belongs outside a
 * begin_draw/end_draw pair.
 */
#include "graphics/dc_render_target_win.hpp"

#include <algorithm>
#include <utility>

#include "base/win_error_win.hpp"
#include "graphics/text_format_win.hpp"

namespace vellora::graphics {

Error d2d_error(HRESULT hr) {
    if (FAILED(hr)) {
        return error_from_hresult(static_cast<HResult>(hr));
    }
    // Callers test for a failing code or a missing object, so S_OK can arrive here; passing it on
    // would give an error value that reads as success.
    return Error(kFailureHresult);
}

// Must keep working on pointers that are already empty: drop_dc_render_target calls it, and the
// destructor calls it again later. The destructor runs it before the members go, so the render
// target is released while the DC it is bound to still exists.
void DcRenderTarget::drop_d2d_objects() noexcept {
    factory.reset();
    render_target.reset();
    brush.reset();
    stroke_style.reset();
    title_format.reset();
    body_format.reset();
}

Result<DcRenderTarget> create_dc_render_target(std::int32_t width, std::int32_t height,
                                               bool layered) noexcept {
    // Whenever a step below fails, the target's destructor releases the members made so far in
    // drop_d2d_objects' order, and the surface goes with it.
    DcRenderTarget t;
    auto surface = create_dib_surface(width, height);
    if (!surface) {
        return std::move(surface).error();
    }
    t.surface = std::move(surface.value());
    t.width = width;
    t.height = height;
    t.layered = layered;

    D2D1_FACTORY_OPTIONS options{D2D1_DEBUG_LEVEL_NONE};
    // A single-threaded factory does no locking, so the target and whatever is made from its
    // factory must not be used from two threads at once.
    HRESULT hr = D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory),
                                   &options, t.factory.put_void());
    if (FAILED(hr) || !t.factory) {
        return d2d_error(hr);
    }

    D2D1_RENDER_TARGET_PROPERTIES props{};
    props.type = D2D1_RENDER_TARGET_TYPE_SOFTWARE;
    // The same byte order as the DIB section, B first; a DC render target accepts this format with
    // premultiplied or ignored alpha.
    props.pixelFormat.format = DXGI_FORMAT_B8G8R8A8_UNORM;
    props.pixelFormat.alphaMode = layered ? D2D1_ALPHA_MODE_PREMULTIPLIED : D2D1_ALPHA_MODE_IGNORE;
    props.dpiX = 96.0f;
    props.dpiY = 96.0f;
    props.usage = D2D1_RENDER_TARGET_USAGE_NONE;
    props.minLevel = D2D1_FEATURE_LEVEL_DEFAULT;
    hr = t.factory->CreateDCRenderTarget(&props, t.render_target.put());
    if (FAILED(hr) || !t.render_target) {
        return d2d_error(hr);
    }

    RECT rect{0, 0, width, height};
    hr = t.render_target->BindDC(t.surface.dc(), &rect);
    if (FAILED(hr)) {
        return d2d_error(hr);
    }
    // Recorded so that a first begin_draw without a rectangle finds it equal: for a 300 x 200
    // target both are {0, 0, 300, 200}, and bind_count stays 1.
    t.bound = rect;
    ++t.bind_count;

    // ClearType blends each colour channel separately and needs an opaque background, so text on a
    // surface with per-pixel alpha is smoothed in grayscale.
    t.render_target->SetTextAntialiasMode(layered ? D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE
                                                  : D2D1_TEXT_ANTIALIAS_MODE_CLEARTYPE);

    const D2D1_COLOR_F white{1, 1, 1, 1};
    hr = t.render_target->CreateSolidColorBrush(&white, nullptr, t.brush.put());
    if (FAILED(hr) || !t.brush) {
        return d2d_error(hr);
    }

    D2D1_STROKE_STYLE_PROPERTIES stroke{};
    stroke.startCap = D2D1_CAP_STYLE_ROUND;
    stroke.endCap = D2D1_CAP_STYLE_ROUND;
    stroke.dashCap = D2D1_CAP_STYLE_ROUND;
    stroke.lineJoin = D2D1_LINE_JOIN_ROUND;
    // Has no effect while joins are round, nor has the dash offset while the line is solid; they
    // start to count if lineJoin or dashStyle changes.
    stroke.miterLimit = 10.0f;
    stroke.dashStyle = D2D1_DASH_STYLE_SOLID;
    stroke.dashOffset = 0.0f;
    hr = t.factory->CreateStrokeStyle(&stroke, nullptr, 0, t.stroke_style.put());
    if (FAILED(hr) || !t.stroke_style) {
        return d2d_error(hr);
    }

    auto dwrite = create_dwrite_factory();
    if (!dwrite) {
        return std::move(dwrite).error();
    }
    auto title = create_simple_text_format(dwrite->get(), 16.0f, DWRITE_FONT_WEIGHT_SEMI_BOLD);
    if (!title) {
        return std::move(title).error();
    }
    t.title_format = std::move(title.value());
    auto body = create_simple_text_format(dwrite->get(), 12.0f, DWRITE_FONT_WEIGHT_NORMAL);
    if (!body) {
        return std::move(body).error();
    }
    t.body_format = std::move(body.value());
    return t;
}

Result<void> begin_draw(DcRenderTarget& target, std::optional<RECT> bind_rect,
                        const D2D1_COLOR_F& clear) noexcept {
    const RECT wanted = bind_rect.value_or(RECT{0, 0, target.width, target.height});
    if (wanted.left != target.bound.left || wanted.top != target.bound.top ||
        wanted.right != target.bound.right || wanted.bottom != target.bound.bottom) {
        // Binding has to come before BeginDraw. The rectangle's corner becomes the drawing origin:
        // with {10, 20, 110, 70}, a point at (0, 0) lands on surface pixel (10, 20), and drawing
        // is cut to 100 x 50 pixels.
        const HRESULT hr = target.render_target->BindDC(target.surface.dc(), &wanted);
        ++target.bind_count;
        if (FAILED(hr)) {
            return d2d_error(hr);
        }
        // Set only after a successful bind, so a rectangle that failed still differs and is tried
        // again by the next call that wants it.
        target.bound = wanted;
    }
    // BeginDraw and Clear return nothing; an error in them or in later drawing is reported by
    // end_draw.
    target.render_target->BeginDraw();
    target.render_target->Clear(&clear);
    return {};
}

// EndDraw flushes the drawing into the surface, so presenting must wait for it. On
// D2DERR_RECREATE_TARGET the caller has to build a new target, because nothing is rebuilt here.
Result<void> end_draw(DcRenderTarget& target) noexcept {
    const HRESULT hr = target.render_target->EndDraw(nullptr, nullptr);
    if (FAILED(hr)) {
        return d2d_error(hr);
    }
    return {};
}

Result<void> present_layered_with_alpha(const DcRenderTarget& target, HWND window, std::int32_t x,
                                        std::int32_t y, std::optional<RECT> dirty,
                                        std::uint8_t alpha) noexcept {
    POINT destination{x, y};
    SIZE size{target.width, target.height};
    POINT source{0, 0};
    // AC_SRC_ALPHA expects premultiplied pixels, as a layered target holds. The constant alpha
    // scales the pixel's own: 128 in both leaves about 64 of 255.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
    UPDATELAYEREDWINDOWINFO info{};
    info.cbSize = sizeof(info);
    info.hdcDst = nullptr;
    info.pptDst = &destination;
    info.psize = &size;
    info.hdcSrc = target.surface.dc();
    // The whole surface is the source, whatever smaller rectangle begin_draw may have bound.
    info.pptSrc = &source;
    info.crKey = 0;
    info.pblend = &blend;
    info.dwFlags = ULW_ALPHA;
    // Points into the by-value parameter, which lives until the call below is over; null updates
    // the whole window.
    info.prcDirty = dirty ? &*dirty : nullptr;
    // Wine's display driver can fail here without a code of its own; a code left behind by an
    // earlier call would then be reported as this failure's cause.
    SetLastError(ERROR_SUCCESS);
    if (!UpdateLayeredWindowIndirect(window, &info)) {
        return last_error().with_context("UpdateLayeredWindowIndirect");
    }
    return {};
}

Result<void> present_layered(const DcRenderTarget& target, HWND window, std::int32_t x,
                             std::int32_t y, std::optional<RECT> dirty) noexcept {
    return present_layered_with_alpha(target, window, x, y, dirty, 255);
}

Result<void> blit_render_target(const DcRenderTarget& target, HDC destination,
                                const RECT& rect) noexcept {
    // Right and bottom are exclusive: {10, 20, 110, 70} copies 100 x 50 pixels from (10, 20) to
    // (10, 20). SRCCOPY does no blending.
    if (!BitBlt(destination, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                target.surface.dc(), rect.left, rect.top, SRCCOPY)) {
        return last_error();
    }
    return {};
}

namespace {

// GDI draws an icon without an alpha channel through its masks and leaves the alpha bytes of a
// 32-bit surface at 0 (under the icon and, through the AND mask, beside its shape too), so on a
// layered window the icon would vanish. The icon is therefore drawn once onto black and once
// onto white: where both agree the pixel is opaque, where they differ by the full range it is
// see-through, and in between the difference gives the alpha of a blended pixel. The picture
// so recovered is premultiplied and composed over the surface like any other.
bool compose_icon(const DcRenderTarget& target, HICON icon, std::int32_t x, std::int32_t y,
                  std::int32_t size) noexcept {
    auto on_black = create_dib_surface(size, size);
    auto on_white = create_dib_surface(size, size);
    if (!on_black || !on_white) {
        // Both early exits come before the target is touched, so the caller can still draw the
        // icon another way.
        return false;
    }
    const std::size_t count = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    std::fill_n(on_black->pixels(), count, 0xFF000000u);
    std::fill_n(on_white->pixels(), count, 0xFFFFFFFFu);
    if (!DrawIconEx(on_black->dc(), 0, 0, icon, size, size, 0, nullptr, DI_NORMAL) ||
        !DrawIconEx(on_white->dc(), 0, 0, icon, size, size, 0, nullptr, DI_NORMAL)) {
        return false;
    }
    // GDI may batch its calls; the pixels are read directly below, so pending drawing has to be
    // finished first.
    GdiFlush();
    const DibSurface& surface = target.surface;
    // Clips the square to the surface, in 64 bits so that x + size cannot overflow. With x = -10
    // and size 32, sx runs from 0 to 21 and reads scratch columns 10 to 31; a square wholly
    // outside gives an empty loop.
    const std::int64_t x_begin = std::max<std::int64_t>(x, 0);
    const std::int64_t y_begin = std::max<std::int64_t>(y, 0);
    const std::int64_t x_end = std::min<std::int64_t>(std::int64_t{x} + size, surface.width());
    const std::int64_t y_end = std::min<std::int64_t>(std::int64_t{y} + size, surface.height());
    std::uint32_t* dst = surface.pixels();
    for (std::int64_t sy = y_begin; sy < y_end; ++sy) {
        for (std::int64_t sx = x_begin; sx < x_end; ++sx) {
            const std::size_t i = static_cast<std::size_t>((sy - y) * size + (sx - x));
            const std::uint32_t b = on_black->pixels()[i];
            const std::uint32_t w = on_white->pixels()[i];
            int spread = 0;
            // Stops before the top byte, since GDI does not keep the alpha bytes meaningful.
            for (int shift = 0; shift < 24; shift += 8) {
                spread += static_cast<int>((w >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
            }
            // The mean channel difference is 255 - alpha. A spread of 0 gives 255, 765 gives 0 and
            // 381 gives 128. An inverting pixel, white on black and black on white, has -765 and
            // is clamped to 255, so it becomes opaque white.
            const int alpha = std::clamp(255 - (spread + 1) / 3, 0, 255);
            if (alpha == 0) {
                continue;
            }
            std::uint32_t& out = dst[static_cast<std::size_t>(sy) * surface.width() + sx];
            std::uint32_t mixed = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                // The colour seen on black is already multiplied by alpha; the minimum keeps it
                // from exceeding alpha, as premultiplied pixels require.
                const int src = shift == 24 ? alpha
                                            : std::min(static_cast<int>((b >> shift) & 0xFF), alpha);
                const int under = static_cast<int>((out >> shift) & 0xFF);
                // Source-over with rounding: src 64, alpha 128 and under 200 give 64 + 100 = 164.
                // The alpha byte takes the same path, so an opaque pixel stays at 255.
                const int value = src + (under * (255 - alpha) + 127) / 255;
                mixed |= static_cast<std::uint32_t>(std::min(value, 255)) << shift;
            }
            out = mixed;
        }
    }
    return true;
}

}  // namespace

void draw_icon(const DcRenderTarget& target, HICON icon, std::int32_t x, std::int32_t y,
               std::int32_t size) noexcept {
    // A size of 0 must not reach DrawIconEx, which would take it as the icon's own size.
    if (icon == nullptr || icon == reinterpret_cast<HICON>(INVALID_HANDLE_VALUE) || size <= 0 ||
        !target.surface.valid()) {
        return;
    }
    if (!compose_icon(target, icon, x, y, size)) {
        DrawIconEx(target.surface.dc(), x, y, icon, size, size, 0, nullptr, DI_NORMAL);
    }
}

}  // namespace vellora::graphics
