#pragma once
// A decoded picture held in memory: premultiplied BGRA words, rows top to bottom. Images are
// immutable once made and shared by reference; a canvas backend may keep a device copy keyed by
// the image's id.

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/geometry.hpp"

namespace vellora::graphics {

// One pixel: blue in bits 0..7, green 8..15, red 16..23, alpha 24..31 (memory order B, G, R, A),
// colour channels premultiplied by alpha.
using PremultipliedBgra = std::uint32_t;

constexpr PremultipliedBgra pack_bgra(std::uint8_t b, std::uint8_t g, std::uint8_t r,
                                      std::uint8_t a) noexcept {
    return static_cast<std::uint32_t>(b) | (static_cast<std::uint32_t>(g) << 8) |
           (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(a) << 24);
}
constexpr std::uint8_t bgra_blue(PremultipliedBgra p) noexcept {
    return p & 0xFFu;
}
constexpr std::uint8_t bgra_green(PremultipliedBgra p) noexcept {
    return (p >> 8) & 0xFFu;
}
constexpr std::uint8_t bgra_red(PremultipliedBgra p) noexcept {
    return (p >> 16) & 0xFFu;
}
constexpr std::uint8_t bgra_alpha(PremultipliedBgra p) noexcept {
    return (p >> 24) & 0xFFu;
}

struct PixelImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<PremultipliedBgra> pixels;  // width x height
    std::uint64_t id = 0;                   // unique per image made by make_pixel_image

    PremultipliedBgra at(std::int32_t x, std::int32_t y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

using ImageRef = std::shared_ptr<const PixelImage>;

// Takes the pixels (exactly width x height of them) and gives the image a fresh id; a negative
// size or a pixel count that does not match gives null.
ImageRef make_pixel_image(std::int32_t width, std::int32_t height,
                          std::vector<PremultipliedBgra> pixels);

// The image scaled to fit the box, keeping its shape, centred; the box itself for an empty image.
RectF fit_image_into(const PixelImage& image, const RectF& box);

}  // namespace vellora::graphics
