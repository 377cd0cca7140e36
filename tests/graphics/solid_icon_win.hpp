#pragma once
// A 16 x 16 icon of one colour, made the way shell icons are (a 32-bit colour bitmap and a
// mask), for tests that hand icons to drawing code and must destroy them again.

#include <windows.h>

#include <cstdint>

namespace vellora::graphics::testing {

// `argb` fills every pixel; nullptr when the bitmap cannot be made. The caller destroys it.
inline HICON solid_icon(std::uint32_t argb) {
    BITMAPV5HEADER h{};
    h.bV5Size = sizeof(h);
    h.bV5Width = 16;
    h.bV5Height = -16;
    h.bV5Planes = 1;
    h.bV5BitCount = 32;
    h.bV5Compression = BI_RGB;
    void* bits = nullptr;
    HBITMAP colour = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS,
                                      &bits, nullptr, 0);
    if (!colour) {
        return nullptr;
    }
    auto* px = static_cast<std::uint32_t*>(bits);
    for (int i = 0; i < 256; ++i) {
        px[i] = argb;
    }
    HBITMAP mask = CreateBitmap(16, 16, 1, 1, nullptr);
    ICONINFO info{TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(colour);
    return icon;
}

}  // namespace vellora::graphics::testing
