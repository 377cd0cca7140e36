/*
 * Reads colour text into packed colours and derives the tints, plates and level bytes that
 * painters use. Both text readers rest on one hexadecimal parser and differ in what they accept
 * around the digits. The background colours use the text in the dark theme only, with a fixed
 * colour when it cannot be read. Most of the floating-point mappings end in one rounding and
 * clamping helper, while the lightening one truncates.
 */
#include "appearance/color.hpp"

#include <cmath>

#include "base/unicode_case.hpp"

namespace vellora::appearance {
namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Optional "+", then at least one hexadecimal digit; the value must fit in 32 bits.
std::optional<std::uint32_t> parse_hex_number(std::string_view digits) {
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    if (digits.empty()) {
        return std::nullopt;
    }
    // Checking after each digit keeps the value within 32 bits before the next multiplication, so
    // the 64-bit total cannot wrap however long the text is. Leading zeros are harmless.
    std::uint64_t value = 0;
    for (const char c : digits) {
        const int d = hex_digit(c);
        if (d < 0) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<std::uint64_t>(d);
        if (value > 0xFFFFFFFFu) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(value);
}

// Rounds half away from zero and clamps to a byte; NaN gives 0.
std::uint8_t round_to_byte(double v) {
    // The negated test is what catches NaN, which `v <= 0` would let through to the cast.
    if (!(v > 0)) {
        return 0;
    }
    const double r = std::round(v);
    return r >= 255 ? 255 : static_cast<std::uint8_t>(r);
}

}  // namespace

std::optional<PackedColor> parse_color(std::string_view text) {
    if (text.size() < 2 || text.front() != '#') {
        return std::nullopt;
    }
    const auto number = parse_hex_number(text.substr(1));
    if (!number) {
        return std::nullopt;
    }
    // The length is judged only after parsing, so "#FFF" is a valid number yet no colour.
    // "#+12345" has 7 characters and reads as 0x012345: red 1, green 0x23, blue 0x45.
    const std::uint32_t n = *number;
    const auto r = static_cast<std::uint8_t>(n >> 16);
    const auto g = static_cast<std::uint8_t>(n >> 8);
    const auto b = static_cast<std::uint8_t>(n);
    if (text.size() == 7) {
        return pack_rgba(r, g, b, 255);
    }
    if (text.size() == 9) {
        return pack_rgba(r, g, b, static_cast<std::uint8_t>(n >> 24));
    }
    return std::nullopt;
}

PackedColor popup_tint_color(std::string_view background, bool light) {
    if (light) {
        return pack_rgba(248, 250, 253, 136);
    }
    // Only the colour is taken from the text; its own alpha is replaced by 132.
    if (const auto c = parse_color(background)) {
        return pack_rgba(color_red(*c), color_green(*c), color_blue(*c), 132);
    }
    return pack_rgba(22, 25, 30, 132);
}

PackedColor glass_plate_color(std::string_view background, bool light) {
    if (light) {
        return pack_rgba(236, 249, 242, 12);
    }
    if (const auto c = parse_color(background)) {
        // The caps keep the plate nearly black: "#204060" gives 12, 16, 18, while darker channels
        // pass unchanged.
        const auto cap = [](std::uint8_t v, std::uint8_t limit) { return v < limit ? v : limit; };
        return pack_rgba(cap(color_red(*c), 12), cap(color_green(*c), 16), cap(color_blue(*c), 18),
                         54);
    }
    return pack_rgba(10, 14, 18, 54);
}

PackedColor solid_plate_color(std::string_view background, bool light) {
    if (light) {
        return pack_rgba(244, 246, 250, 200);
    }
    // Here the text's own alpha is kept, so "#RRGGBB" gives an opaque plate.
    return parse_color(background).value_or(pack_rgba(20, 24, 30, 196));
}

std::optional<std::uint32_t> parse_hex_color(std::string_view text) {
    std::string_view rest = trim_unicode_white_space(text);
    while (!rest.empty() && rest.front() == '#') {
        rest.remove_prefix(1);
    }
    return parse_hex_number(rest);
}

// Each channel's distance from the luma is stretched by `s`, then moved to a new brightness, `base
// + k * luma`. A grey has no distance, so grey 100 becomes 139 in the dark theme and 186 in the
// light one.
PackedColor tint_rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, bool light) {
    const float s = light ? 2.12f : 1.72f;
    const float base = light ? 43.0f : 26.0f;
    const float k = light ? 1.43f : 1.13f;
    const float luma = 0.299f * r + 0.587f * g + 0.114f * b;
    const auto channel = [&](std::uint8_t c) {
        return round_to_byte((static_cast<float>(c) - luma) * s + base + k * luma);
    };
    return pack_rgba(channel(r), channel(g), channel(b), light ? 0xDC : 0xBE);
}

std::uint8_t lighten_byte(std::uint8_t b) {
    const float v = static_cast<float>(b) + (255.0f - static_cast<float>(b)) * 0.45f;
    return v >= 255.0f ? 255 : static_cast<std::uint8_t>(v);
}

std::uint8_t stretch_byte(std::uint8_t c, float offset, float centre, float gain) {
    return round_to_byte((static_cast<float>(c) - centre) * gain + offset);
}

// An input of 1 gives 48 and 2 gives 128. A negative input makes `pow` return NaN, which ends as
// 0.
std::uint8_t level_to_byte(float x) {
    return round_to_byte(std::pow(x, 1.42f) * 48.0f);
}

}  // namespace vellora::appearance
