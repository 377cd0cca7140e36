#pragma once
// The two shapes every particle is drawn with, straight into a layered window's pixels: a soft
// disc, and a 32 x 32 coverage mask turned and scaled around its centre. Both clip to the buffer
// and blend source-over into premultiplied pixels.

#include <array>
#include <cstdint>
#include <span>

namespace vellora::seasonal {

// width x height pixels, rows top down, each premultiplied with blue in the lowest byte, then
// green, red and alpha. A buffer whose span is shorter than its sizes say is left alone.
struct PixelBuffer {
    std::span<std::uint32_t> pixels;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool drawable() const noexcept;
};

// A colour as the drawing routines take it: red in the lowest byte, then green, blue, and the
// alpha 0..255 on top.
constexpr std::uint32_t pack_colour(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                    std::uint8_t alpha) noexcept {
    return std::uint32_t{red} | (std::uint32_t{green} << 8) | (std::uint32_t{blue} << 16) |
           (std::uint32_t{alpha} << 24);
}

inline constexpr std::int32_t kMaskSide = 32;
// Coverage 0..255, row-major, rows top down.
using SpriteMask = std::array<std::uint8_t, kMaskSide * kMaskSide>;

// A polygon vertex in the mask's unit square: x right, y down, both -1..1.
struct UnitPoint {
    float x = 0;
    float y = 0;
};

// Four samples per texel, inside by the even-odd rule: each texel is 0, 63, 127, 191 or 255. An
// empty outline covers nothing.
SpriteMask rasterize_mask(std::span<const UnitPoint> outline) noexcept;

// The petal (spring) and leaf (autumn) masks, made on first use and kept for the process.
const SpriteMask& petal_mask() noexcept;
const SpriteMask& leaf_mask() noexcept;

// A disc of radius r pixels whose edge fades over one pixel.
void draw_soft_disc(const PixelBuffer& buffer, float cx, float cy, float r,
                    std::uint32_t colour) noexcept;

// The mask stretched to a square of half-size b pixels, turned by `angle` radians about (cx, cy)
// and sampled bilinearly; the mask's coverage scales the colour's alpha.
void draw_mask_sprite(const PixelBuffer& buffer, float cx, float cy, float b, float angle,
                      const SpriteMask& mask, std::uint32_t colour) noexcept;

}  // namespace vellora::seasonal
