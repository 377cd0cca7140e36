/*
 * Makes a bitmap that GDI can draw into through a device context and plain code can write through
 * a pointer, and shows it on a layered window. Creation selects the bitmap into the DC and hands
 * both to the surface, which from then on owns them. Presenting reads that DC and changes no
 * pixels.
 */
#include "graphics/dib_surface_win.hpp"

#include <utility>

#include "base/win_error_win.hpp"

namespace vellora::graphics {

Result<DibSurface> create_dib_surface(std::int32_t width, std::int32_t height) noexcept {
    UniqueMemoryDc dc(MemoryDc{CreateCompatibleDC(nullptr), nullptr});
    if (!dc || dc.get().dc == reinterpret_cast<HDC>(INVALID_HANDLE_VALUE)) {
        // Gives up the rejected handle, so that the owner does not try to delete it.
        dc.release();
        return last_error();
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    // Rows of 32-bit pixels need no padding, so pixel (x, y) is at y * width + x.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // Errors are read before the owners release anything, which could overwrite them.
    UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || bits == nullptr) {
        return last_error();
    }
    HGDIOBJ previous = SelectObject(dc.get().dc, bitmap.get());
    if (previous == nullptr || previous == HGDI_ERROR) {
        return last_error();
    }
    const HDC selected = dc.release().dc;
    DibSurface surface;
    // The previous bitmap travels with the DC, to be selected back before the DIB section is
    // deleted.
    surface.dc_.reset(MemoryDc{selected, previous});
    surface.bitmap_ = std::move(bitmap);
    // The memory belongs to the bitmap and is gone once that is deleted.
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
    // The pixels must be premultiplied.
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
