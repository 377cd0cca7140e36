#include "graphics/dib_surface_win.hpp"

#include <utility>

#include "base/win_error_win.hpp"

namespace vellora::graphics {

DibSurface::DibSurface(DibSurface&& o) noexcept
    : dc_(std::exchange(o.dc_, nullptr)),
      bitmap_(std::exchange(o.bitmap_, nullptr)),
      previous_(std::exchange(o.previous_, nullptr)),
      pixels_(std::exchange(o.pixels_, nullptr)),
      width_(std::exchange(o.width_, 0)),
      height_(std::exchange(o.height_, 0)) {}

DibSurface& DibSurface::operator=(DibSurface&& o) noexcept {
    if (this != &o) {
        reset();
        dc_ = std::exchange(o.dc_, nullptr);
        bitmap_ = std::exchange(o.bitmap_, nullptr);
        previous_ = std::exchange(o.previous_, nullptr);
        pixels_ = std::exchange(o.pixels_, nullptr);
        width_ = std::exchange(o.width_, 0);
        height_ = std::exchange(o.height_, 0);
    }
    return *this;
}

void DibSurface::reset() noexcept {
    if (dc_ && previous_) {
        SelectObject(dc_, previous_);
    }
    if (bitmap_) {
        DeleteObject(bitmap_);
    }
    if (dc_) {
        DeleteDC(dc_);
    }
    dc_ = nullptr;
    bitmap_ = nullptr;
    previous_ = nullptr;
    pixels_ = nullptr;
    width_ = 0;
    height_ = 0;
}

Result<DibSurface> create_dib_surface(std::int32_t width, std::int32_t height) noexcept {
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr || dc == reinterpret_cast<HDC>(INVALID_HANDLE_VALUE)) {
        return last_error();
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) {
        // Read the error before DeleteDC can overwrite it.
        Error error = last_error();
        if (bitmap) {
            DeleteObject(bitmap);
        }
        DeleteDC(dc);
        return error;
    }
    HGDIOBJ previous = SelectObject(dc, bitmap);
    if (previous == nullptr || previous == HGDI_ERROR) {
        Error error = last_error();
        DeleteObject(bitmap);
        DeleteDC(dc);
        return error;
    }
    DibSurface surface;
    surface.dc_ = dc;
    surface.bitmap_ = bitmap;
    surface.previous_ = previous;
    surface.pixels_ = static_cast<std::uint32_t*>(bits);
    surface.width_ = width;
    surface.height_ = height;
    return surface;
}

Result<void> present_dib_surface(const DibSurface& surface, HWND window, std::int32_t x,
                                 std::int32_t y) noexcept {
    POINT destination{x, y};
    SIZE size{surface.width(), surface.height()};
    POINT source{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UPDATELAYEREDWINDOWINFO info{};
    info.cbSize = sizeof(info);
    info.hdcDst = nullptr;
    info.pptDst = &destination;
    info.psize = &size;
    info.hdcSrc = surface.dc();
    info.pptSrc = &source;
    info.crKey = 0;
    info.pblend = &blend;
    info.dwFlags = ULW_ALPHA;
    info.prcDirty = nullptr;
    if (!UpdateLayeredWindowIndirect(window, &info)) {
        return last_error();
    }
    return {};
}

}  // namespace vellora::graphics
