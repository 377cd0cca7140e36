/*
 * Pins the colour arithmetic to exact bytes: strict and loose hex parsing, the plate and popup
 * colours derived from a background text, luma tinting and the small byte conversions. Expected
 * colours are built with pack_rgba in red, green, blue, alpha order, while the eight-digit text
 * form puts alpha first. The last test covers the equality of FloatTriple, which follows float
 * rules and not stored bits.
 */
#include "appearance/color.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "appearance/float_triple.hpp"

namespace vellora::appearance {
namespace {

TEST(ParseColor, AcceptedAndRejectedForms) {
    // "#C41A1C20" splits into C4 = 196 for alpha, then 1A = 26, 1C = 28 and 20 = 32. The six-digit
    // form gets alpha 255.
    const PackedColor style_default = pack_rgba(26, 28, 32, 196);
    struct Case {
        const char* text;
        std::optional<PackedColor> expected;
    };
    // Only 7 or 9 bytes including the "#" can pass. "#+A1C20" has 7, and its first pair "+A" reads
    // as 0x0A; "#+1A1C20" has 8 and fails. Spaces are not trimmed here, unlike in parse_hex_color.
    const Case cases[] = {
        {"#C41A1C20", style_default},
        {"#c41a1c20", style_default},
        {"#1A1C20", pack_rgba(26, 28, 32, 255)},
        {"#+A1C20", pack_rgba(0x0A, 0x1C, 0x20, 255)},  // the "+" counts towards the length
        {"#+1A1C20", std::nullopt},
        {"#+", std::nullopt},
        {"#", std::nullopt},
        {"", std::nullopt},
        {"1A1C20", std::nullopt},
        {"C41A1C20", std::nullopt},
        {"#1A1C2", std::nullopt},
        {"#C41A1C2G", std::nullopt},
        {"#-1A1C20", std::nullopt},
        {"#1A1C20 ", std::nullopt},
        {" #1A1C20", std::nullopt},
        {"##1A1C20", std::nullopt},
        {"#FFFFFFFFF", std::nullopt},
        {"#\xE4\xB8\x80\xE4\xB8\x80", std::nullopt},  // 7 bytes, not digits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_color(c.text), c.expected) << c.text;
    }
}

TEST(DerivedColors, ThemeAndFallbacks) {
    const char* bg = "#C41A1C20";  // 26, 28, 32, alpha 196
    // The light theme ignores the background text, so a bad text gives the same result as a good
    // one. The dark theme takes red, green and blue from the text but sets its own alpha, 132 in
    // place of 196.
    EXPECT_EQ(popup_tint_color(bg, true), pack_rgba(248, 250, 253, 136));
    EXPECT_EQ(popup_tint_color(bg, false), pack_rgba(26, 28, 32, 132));
    EXPECT_EQ(popup_tint_color("nope", false), pack_rgba(22, 25, 30, 132));
    EXPECT_EQ(popup_tint_color("nope", true), pack_rgba(248, 250, 253, 136));

    EXPECT_EQ(glass_plate_color(bg, true), pack_rgba(236, 249, 242, 12));
    // The dark glass plate limits each channel: 26, 28, 32 comes out as 12, 16, 18, while the
    // darker 5, 6, 7 passes unchanged.
    EXPECT_EQ(glass_plate_color(bg, false), pack_rgba(12, 16, 18, 54));
    EXPECT_EQ(glass_plate_color("#050607", false), pack_rgba(5, 6, 7, 54));
    EXPECT_EQ(glass_plate_color("", false), pack_rgba(10, 14, 18, 54));

    EXPECT_EQ(solid_plate_color(bg, true), pack_rgba(244, 246, 250, 200));
    // Unlike the other two, the dark solid plate keeps the alpha of the text: 196 here, and 255
    // for a six-digit colour.
    EXPECT_EQ(solid_plate_color(bg, false), pack_rgba(26, 28, 32, 196));
    EXPECT_EQ(solid_plate_color("#102030", false), pack_rgba(0x10, 0x20, 0x30, 255));
    EXPECT_EQ(solid_plate_color("#12", false), pack_rgba(20, 24, 30, 196));
}

TEST(ParseHexColor, LooserForm) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> expected;
    };
    // Leading "#" signs are dropped, then one "+" may follow. The limit is the value and not the
    // digit count: ten digits with leading zeros pass, while 100000000 is 2^32 and no longer fits
    // 32 bits.
    const Case cases[] = {
        {"#FF8800", 0xFF8800u},
        {"##1a2B3c", 0x1A2B3Cu},
        {" +ff ", 0xFFu},
        {"\xE3\x80\x80#abc\t", 0xABCu},  // ideographic space trimmed too
        {"FFFFFFFF", 0xFFFFFFFFu},
        {"0000000001", 1u},  // leading zeros do not overflow
        {"100000000", std::nullopt},
        {"#", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"-ff", std::nullopt},
        {"++ff", std::nullopt},
        {"#+#ff", std::nullopt},
        {"12G4", std::nullopt},
        {"ff ff", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_hex_color(c.text), c.expected) << c.text;
    }
}

TEST(TintRgb, LumaTintPerTheme) {
    // White has no distance from its luma, so it gives 43 + 1.43 x 255 = 407.65, clamped to 255.
    // Grey 128 in the dark theme gives 26 + 1.13 x 128 = 170.64, rounded to 171.
    EXPECT_EQ(tint_rgb(255, 255, 255, true), pack_rgba(255, 255, 255, 220));
    EXPECT_EQ(tint_rgb(128, 128, 128, false), pack_rgba(171, 171, 171, 190));
    EXPECT_EQ(tint_rgb(0, 0, 0, true), pack_rgba(43, 43, 43, 220));
    // Pure red in the dark theme: luma 76.245; red stretches up and clamps, green and blue fall
    // below zero and clamp.
    //   red:   (255 - 76.245) x 1.72 + 26 + 1.13 x 76.245 = 419.617 -> 255
    //   green: (0 - 76.245) x 1.72 + 26 + 86.157 = -18.98 -> 0
    EXPECT_EQ(tint_rgb(255, 0, 0, false), pack_rgba(255, 0, 0, 190));
    // A mid colour that lands inside the range on every channel (light theme):
    //   luma = 0.299 x 100 + 0.587 x 120 + 0.114 x 110 = 112.88
    //   r = (100 - 112.88) x 2.12 + 43 + 1.43 x 112.88 = 177.11 -> 177
    //   g = (120 - 112.88) x 2.12 + 43 + 161.42 = 219.51 -> 220
    //   b = (110 - 112.88) x 2.12 + 43 + 161.42 = 198.31 -> 198
    EXPECT_EQ(tint_rgb(100, 120, 110, true), pack_rgba(177, 220, 198, 220));
}

TEST(ByteMappings, LightenStretchLevel) {
    // The fraction is cut, not rounded: 255 x 0.45 = 114.75 gives 114.
    EXPECT_EQ(lighten_byte(0), 114);
    EXPECT_EQ(lighten_byte(255), 255);
    EXPECT_EQ(lighten_byte(100), 169);  // 100 + 155 x 0.45 = 169.75

    EXPECT_EQ(stretch_byte(128, 128, 128, 2.0f), 128);
    // Arguments are value, offset, pivot and gain: (200 - 100) x 1.5 + 10 = 160.
    EXPECT_EQ(stretch_byte(200, 10, 100, 1.5f), 160);
    EXPECT_EQ(stretch_byte(0, 0, 100, 3.0f), 0);
    EXPECT_EQ(stretch_byte(255, 200, 0, 1.0f), 255);
    EXPECT_EQ(stretch_byte(1, 0.5f, 0, 1.0f), 2);  // 1.5 rounds away from zero

    EXPECT_EQ(level_to_byte(0.0f), 0);
    EXPECT_EQ(level_to_byte(1.0f), 48);
    // The curve is not a fixed 48 per unit, which would give only 240 here.
    EXPECT_EQ(level_to_byte(5.0f), 255);
    EXPECT_EQ(level_to_byte(-1.0f), 0);
    // NaN needs its own expectation, since it fails every ordered comparison and can slip through
    // a plain clamp.
    EXPECT_EQ(level_to_byte(std::numeric_limits<float>::quiet_NaN()), 0);

    EXPECT_FLOAT_EQ(byte_to_unit(255), 1.0f);
    EXPECT_FLOAT_EQ(byte_to_unit(51), 0.2f);
}

TEST(FloatTriple, ComparesFloatsNotBits) {
    // Zeros of either sign are equal, a NaN is not even equal to the same bits, and every field
    // takes part.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Pair {
        FloatTriple x, y;
        bool equal;
    };
    const Pair pairs[] = {
        {{1, 2, 3, 4}, {1, 2, 3, 4}, true},
        {{0.0f, -0.0f, 0.0f, 4}, {-0.0f, 0.0f, -0.0f, 4}, true},
        {{nan, 2, 3, 4}, {nan, 2, 3, 4}, false},
        {{1, 2, nan, 4}, {1, 2, nan, 4}, false},
        {{9, 2, 3, 4}, {1, 2, 3, 4}, false},
        {{1, 9, 3, 4}, {1, 2, 3, 4}, false},
        {{1, 2, 9, 4}, {1, 2, 3, 4}, false},
        {{1, 2, 3, 5}, {1, 2, 3, 4}, false},
    };
    // Both operand orders and != are checked, so the operators can't drift apart; with a NaN, ==
    // must be false and != true.
    for (const Pair& p : pairs) {
        EXPECT_EQ(p.x == p.y, p.equal) << p.x.a << " " << p.x.b << " " << p.x.c << " " << p.x.tag;
        EXPECT_EQ(p.y == p.x, p.equal);
        EXPECT_EQ(p.x != p.y, !p.equal);
    }
}

}  // namespace
}  // namespace vellora::appearance
