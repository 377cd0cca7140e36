#pragma once
// Pictures into premultiplied BGRA images through the Windows Imaging Component: encoded bytes
// (PNG and the other formats WIC knows) and icon handles. The calling thread must have COM
// initialised.

#include <windows.h>
#include <wincodec.h>

#include <cstdint>
#include <optional>
#include <span>

#include "base/com_win.hpp"
#include "base/error.hpp"
#include "graphics/icon_analysis.hpp"
#include "graphics/pixel_image.hpp"

namespace vellora::graphics {

struct DecodedImage {
    ImageRef image;
    std::optional<Rgb8> accent;  // absent when it could not be computed
};

// First frame of the encoded picture, premultiplied BGRA, with its accent colour.
Result<DecodedImage> decode_image_bitmap(std::span<const std::uint8_t> bytes) noexcept;
// The same without the accent (the program's logo and other fixed pictures).
Result<ImageRef> decode_logo_bitmap(std::span<const std::uint8_t> bytes) noexcept;

// Accent colour of a 16 x 16 linear-scaled copy of the source; none when nothing weighs.
Result<std::optional<Rgb8>> icon_accent_color(IWICImagingFactory* factory,
                                              IWICBitmapSource* source) noexcept;

struct WicSource {
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICFormatConverter> converter;  // 32bpp premultiplied BGRA
};

// E_INVALIDARG for no icon (0 or -1).
Result<WicSource> icon_to_wic_source(HICON icon) noexcept;

// Visible bounds of the source's pixels (see visible_bounds).
Result<VisibleBounds> copy_wic_pixels(IWICBitmapSource* source) noexcept;

// The whole source as an image.
Result<ImageRef> image_from_wic_source(IWICBitmapSource* source) noexcept;

// True when the icon converts and has a pixel with alpha above 23.
bool icon_has_pixels(HICON icon) noexcept;

struct CroppedIcon {
    ImageRef image;  // the visible part of the icon
    float coverage = 0;
};
Result<CroppedIcon> icon_to_bitmap(HICON icon) noexcept;

struct AnalysedIcon {
    ImageRef image;  // the whole icon
    bool needs_tile = true;
};
Result<AnalysedIcon> analyse_icon_bitmap(HICON icon) noexcept;

// The visible part of the icon; the whole icon when that cannot be cut out; none otherwise.
ImageRef visible_icon_image(HICON icon) noexcept;

}  // namespace vellora::graphics
