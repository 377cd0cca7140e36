#pragma once
// Colours as the drawing layer takes them: packed RGBA words from the settings records and the
// straight (not premultiplied) float colours that the canvas draws with.

#include <cstdint>

namespace vellora::graphics {

// Red in bits 0..7, green 8..15, blue 16..23, alpha 24..31.
using PackedColor = std::uint32_t;

constexpr PackedColor pack_rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                std::uint8_t a = 255) noexcept {
    return static_cast<PackedColor>(r) | (static_cast<PackedColor>(g) << 8) |
           (static_cast<PackedColor>(b) << 16) | (static_cast<PackedColor>(a) << 24);
}
constexpr std::uint8_t packed_red(PackedColor c) noexcept {
    return c & 0xFFu;
}
constexpr std::uint8_t packed_green(PackedColor c) noexcept {
    return (c >> 8) & 0xFFu;
}
constexpr std::uint8_t packed_blue(PackedColor c) noexcept {
    return (c >> 16) & 0xFFu;
}
constexpr std::uint8_t packed_alpha(PackedColor c) noexcept {
    return (c >> 24) & 0xFFu;
}

// Four floats in 0..1, straight alpha.
struct ColorF {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;
    friend constexpr bool operator==(const ColorF&, const ColorF&) = default;
};

// Each byte divided by 255.
constexpr ColorF rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                      std::uint8_t a = 255) noexcept {
    return ColorF{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}
constexpr ColorF color_from_packed(PackedColor c) noexcept {
    return rgba(packed_red(c), packed_green(c), packed_blue(c), packed_alpha(c));
}

inline constexpr ColorF kTransparent{0, 0, 0, 0};

// One stop of a gradient: a position in 0..1 and four colour bytes.
struct GradientStop {
    float position = 0;
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
    friend constexpr bool operator==(const GradientStop&, const GradientStop&) = default;
};

constexpr ColorF stop_color(const GradientStop& s) noexcept {
    return rgba(s.r, s.g, s.b, s.a);
}

}  // namespace vellora::graphics
