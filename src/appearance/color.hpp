#pragma once
// Packed colours and the small colour mappings every painter shares. A packed colour holds red
// in bits 0..7, green 8..15, blue 16..23 and alpha 24..31.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vellora::appearance {

using PackedColor = std::uint32_t;

constexpr PackedColor pack_rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                std::uint8_t a) noexcept {
    return static_cast<PackedColor>(r) | (static_cast<PackedColor>(g) << 8) |
           (static_cast<PackedColor>(b) << 16) | (static_cast<PackedColor>(a) << 24);
}
constexpr std::uint8_t color_red(PackedColor c) noexcept {
    return c & 0xFF;
}
constexpr std::uint8_t color_green(PackedColor c) noexcept {
    return (c >> 8) & 0xFF;
}
constexpr std::uint8_t color_blue(PackedColor c) noexcept {
    return (c >> 16) & 0xFF;
}
constexpr std::uint8_t color_alpha(PackedColor c) noexcept {
    return (c >> 24) & 0xFF;
}

// Style colour text: "#RRGGBB" (opaque) or "#AARRGGBB"; a "+" may follow the "#" and counts
// towards the length. Anything else is no colour.
std::optional<PackedColor> parse_color(std::string_view text);

// Colours derived from the style's background text for the light or dark theme.
PackedColor popup_tint_color(std::string_view background, bool light);
PackedColor glass_plate_color(std::string_view background, bool light);
PackedColor solid_plate_color(std::string_view background, bool light);

// A looser hexadecimal reader: white space trimmed, any number of leading "#", one optional
// "+", then hexadecimal digits whose value must fit in 32 bits. Gives the number itself
// ("#FF8800" is 0xFF8800), not a packed colour.
std::optional<std::uint32_t> parse_hex_color(std::string_view text);

// Tints a colour by its luma for the theme; the result carries the theme's alpha.
PackedColor tint_rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, bool light);

// 45% of the way towards white, truncated.
std::uint8_t lighten_byte(std::uint8_t b);
// round((c - centre) x gain + offset), clamped to a byte.
std::uint8_t stretch_byte(std::uint8_t c, float offset, float centre, float gain);
// round(x^1.42 x 48), clamped to a byte (NaN gives 0).
std::uint8_t level_to_byte(float x);
constexpr float byte_to_unit(std::uint8_t b) noexcept {
    return static_cast<float>(b) / 255.0f;
}

}  // namespace vellora::appearance
