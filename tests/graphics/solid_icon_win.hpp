#pragma once
// Icons made the way shell icons are (a 32-bit colour bitmap and a mask), for tests and probes
// that hand icons to drawing or decoding code and must destroy them again.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace vellora::graphics::testing {

// A size x size icon whose straight (not premultiplied) 0xAARRGGBB pixels come from
// `pixel(x, y)`; nullptr when the bitmap cannot be made. The caller destroys it.
inline HICON argb_icon(int size, const std::function<std::uint32_t(int, int)>& pixel) {
    BITMAPV5HEADER h{};
    h.bV5Size = sizeof(h);
    h.bV5Width = size;
    h.bV5Height = -size;
    h.bV5Planes = 1;
    h.bV5BitCount = 32;
    h.bV5Compression = BI_BITFIELDS;
    h.bV5RedMask = 0x00FF0000;
    h.bV5GreenMask = 0x0000FF00;
    h.bV5BlueMask = 0x000000FF;
    h.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HBITMAP colour = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS,
                                      &bits, nullptr, 0);
    if (!colour) {
        return nullptr;
    }
    auto* words = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            words[y * size + x] = pixel(x, y);
        }
    }
    // Rows of a monochrome bitmap are padded to 16 bits.
    std::vector<std::uint8_t> mask_bits(static_cast<std::size_t>(((size + 15) / 16) * 2) * size, 0);
    HBITMAP mask = CreateBitmap(size, size, 1, 1, mask_bits.data());
    ICONINFO info{TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(colour);
    return icon;
}

// A 16 x 16 icon with `argb` in every pixel.
inline HICON solid_icon(std::uint32_t argb) {
    return argb_icon(16, [argb](int, int) { return argb; });
}

// A size x size icon without an alpha channel, as older programs ship them: a 24-bit colour
// bitmap of 0xRRGGBB `rgb` and an AND mask that leaves the pixels with `transparent(x, y)`
// see-through (their colour is black, as icon editors store it). The caller destroys it.
inline HICON rgb24_icon(int size, std::uint32_t rgb,
                        const std::function<bool(int, int)>& transparent) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = size;
    bi.bmiHeader.biHeight = -size;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP colour = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!colour) {
        return nullptr;
    }
    // Rows of a 24-bit DIB are padded to 32 bits, those of a monochrome bitmap to 16.
    const int colour_stride = ((size * 3 + 3) / 4) * 4;
    const int mask_stride = ((size + 15) / 16) * 2;
    std::vector<std::uint8_t> mask_bits(static_cast<std::size_t>(mask_stride) * size, 0);
    auto* bytes = static_cast<std::uint8_t*>(bits);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            std::uint8_t* px = bytes + y * colour_stride + x * 3;
            if (transparent(x, y)) {
                px[0] = px[1] = px[2] = 0;
                mask_bits[static_cast<std::size_t>(y * mask_stride + x / 8)] |=
                    static_cast<std::uint8_t>(0x80u >> (x % 8));
            } else {
                px[0] = static_cast<std::uint8_t>(rgb & 0xFF);
                px[1] = static_cast<std::uint8_t>((rgb >> 8) & 0xFF);
                px[2] = static_cast<std::uint8_t>((rgb >> 16) & 0xFF);
            }
        }
    }
    HBITMAP mask = CreateBitmap(size, size, 1, 1, mask_bits.data());
    ICONINFO info{TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(colour);
    return icon;
}

}  // namespace vellora::graphics::testing
