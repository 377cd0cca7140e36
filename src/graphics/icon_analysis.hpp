#pragma once
// Pixel analysis of pictures and icons, on premultiplied BGRA words: the accent colour of a
// small copy, the visible part of an icon, and whether an icon needs a white backing tile.

#include <cstdint>
#include <optional>
#include <span>

#include "base/error.hpp"
#include "graphics/pixel_image.hpp"

namespace vellora::graphics {

struct Rgb8 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend constexpr bool operator==(const Rgb8&, const Rgb8&) = default;
};

// Weighted average colour of the pixels with alpha of at least 128 (premultiplied values used as
// they are): saturated pixels of middle brightness weigh most, grey, near-black and near-white
// ones little. None when those pixels weigh 0.01 or less in total.
std::optional<Rgb8> accent_color(std::span<const PremultipliedBgra> pixels);

// Pixels with alpha above 23 are visible.
inline constexpr std::uint8_t kVisibleAlphaFloor = 23;

// Where an icon's visible pixels lie, grown by one pixel on each side and kept inside the image,
// and its ink: the visible pixels' alpha summed and divided by 255.
struct VisibleBounds {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float coverage = 0;
    friend constexpr bool operator==(const VisibleBounds&, const VisibleBounds&) = default;
};

// E_INVALIDARG for an empty image, one without visible pixels, or a size whose pixel buffer
// would not fit 32 bits (the width alone above 0x3FFFFFFF).
Result<void> check_pixel_size(std::uint32_t width, std::uint32_t height);
Result<VisibleBounds> visible_bounds(std::span<const PremultipliedBgra> pixels, std::uint32_t width,
                                     std::uint32_t height);

// True unless the icon fills its square (eight sample points near the edges all at alpha 180 or
// more) or is a white, colourless glyph (fewer than 4% chromatic pixels among those with alpha
// 160 or more, and their mean luminance 210 or more). Icons under 8 x 8 always get the tile.
bool icon_needs_tile(std::span<const PremultipliedBgra> pixels, std::uint32_t width,
                     std::uint32_t height);

}  // namespace vellora::graphics
