#include "graphics/icon_analysis.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vellora::graphics {
namespace {

// Straight colour -> premultiplied pixel.
PremultipliedBgra px(int r, int g, int b, int a = 255) {
    auto pm = [a](int c) { return static_cast<std::uint8_t>(c * a / 255); };
    return pack_bgra(pm(b), pm(g), pm(r), static_cast<std::uint8_t>(a));
}

struct Picture {
    std::uint32_t w, h;
    std::vector<PremultipliedBgra> pixels;
    Picture(std::uint32_t width, std::uint32_t height, PremultipliedBgra fill = 0)
        : w(width), h(height), pixels(static_cast<std::size_t>(width) * height, fill) {}
    void set(std::uint32_t x, std::uint32_t y, PremultipliedBgra p) { pixels[y * w + x] = p; }
    void fill_rect(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1,
                   PremultipliedBgra p) {
        for (auto y = y0; y < y1; ++y) {
            for (auto x = x0; x < x1; ++x) {
                set(x, y, p);
            }
        }
    }
};

TEST(AccentColor, PlainOpaquePicturesKeepTheirColourAndTransparentOnesHaveNone) {
    struct Case {
        const char* name;
        PremultipliedBgra fill;
        std::optional<Rgb8> expected;
    };
    const Case cases[] = {
        {"black", px(0, 0, 0), Rgb8{0, 0, 0}},
        {"white", px(255, 255, 255), Rgb8{255, 255, 255}},
        {"red", px(220, 30, 40), Rgb8{220, 30, 40}},
        {"transparent", 0, std::nullopt},
        {"alpha 127 does not count", px(200, 0, 0, 127), std::nullopt},
    };
    for (const Case& c : cases) {
        const std::vector<PremultipliedBgra> pixels(256, c.fill);
        EXPECT_EQ(accent_color(pixels), c.expected) << c.name;
    }
}

TEST(AccentColor, SaturatedMiddleTonesOutweighGreysAndExtremes) {
    // 64 saturated blue pixels among 192 grey, near-black and near-white ones.
    std::vector<PremultipliedBgra> pixels;
    pixels.insert(pixels.end(), 64, px(30, 90, 230));
    pixels.insert(pixels.end(), 64, px(128, 128, 128));
    pixels.insert(pixels.end(), 64, px(5, 5, 5));
    pixels.insert(pixels.end(), 64, px(250, 250, 250));
    const auto accent = accent_color(pixels);
    ASSERT_TRUE(accent.has_value());
    EXPECT_GT(accent->b, accent->r + 60);  // the blue dominates
    EXPECT_GT(accent->b, 150);
}

TEST(VisibleBounds, GrowsTheInkedAreaByOnePixelInsideTheImage) {
    struct Case {
        const char* name;
        std::uint32_t x, y;
        VisibleBounds expected;
    };
    const Case cases[] = {
        {"top-left corner", 0, 0, {0, 0, 2, 2, 1.0f}},
        {"middle", 5, 4, {4, 3, 3, 3, 1.0f}},
        {"bottom-right corner", 9, 9, {8, 8, 2, 2, 1.0f}},
    };
    for (const Case& c : cases) {
        Picture pic(10, 10);
        pic.set(c.x, c.y, px(10, 20, 30));
        auto bounds = visible_bounds(pic.pixels, pic.w, pic.h);
        ASSERT_TRUE(bounds.ok()) << c.name;
        EXPECT_EQ(*bounds, c.expected) << c.name;
    }

    Picture pic(16, 16);
    pic.fill_rect(3, 5, 7, 6, px(0, 0, 0, 51));  // 4 pixels of alpha 51: 0.8 in all
    pic.set(12, 10, px(0, 0, 0, 23));            // too faint to count
    auto bounds = visible_bounds(pic.pixels, pic.w, pic.h);
    ASSERT_TRUE(bounds.ok());
    EXPECT_EQ(bounds->x, 2u);
    EXPECT_EQ(bounds->y, 4u);
    EXPECT_EQ(bounds->width, 6u);
    EXPECT_EQ(bounds->height, 3u);
    EXPECT_FLOAT_EQ(bounds->coverage, 0.8f);
}

TEST(VisibleBounds, EmptyFaintOrOversizedImagesAreInvalid) {
    Picture transparent(8, 8);
    Picture faint(8, 8, px(255, 255, 255, 23));
    for (const Picture* p : {&transparent, &faint}) {
        auto bounds = visible_bounds(p->pixels, p->w, p->h);
        ASSERT_FALSE(bounds.ok());
        EXPECT_EQ(bounds.error().hresult(), kEInvalidArg);
    }
    EXPECT_EQ(visible_bounds({}, 0, 0).error().hresult(), kEInvalidArg);
    EXPECT_FALSE(check_pixel_size(0x40000000u, 1).ok());
    EXPECT_FALSE(check_pixel_size(0x10000u, 0x4000u).ok());  // 4 GiB of pixels
    EXPECT_TRUE(check_pixel_size(0x3FFFFFFFu, 0).ok());
    EXPECT_TRUE(check_pixel_size(256, 256).ok());
}

TEST(IconNeedsTile, FullBleedAndWhiteGlyphsGoWithoutATile) {
    Picture full(32, 32, px(40, 120, 200));
    EXPECT_FALSE(icon_needs_tile(full.pixels, full.w, full.h));

    Picture colourful(32, 32);  // transparent edges, colourful middle
    colourful.fill_rect(8, 8, 24, 24, px(230, 60, 30));
    EXPECT_TRUE(icon_needs_tile(colourful.pixels, colourful.w, colourful.h));

    Picture white_glyph(32, 32);
    white_glyph.fill_rect(10, 6, 22, 26, px(250, 250, 250));
    white_glyph.fill_rect(10, 6, 11, 8, px(240, 60, 60));  // 2 of 240 inked pixels chromatic
    EXPECT_FALSE(icon_needs_tile(white_glyph.pixels, white_glyph.w, white_glyph.h));

    Picture tinted_glyph = white_glyph;  // 12% chromatic: not colourless any more
    tinted_glyph.fill_rect(10, 6, 22, 8, px(240, 60, 60));
    EXPECT_TRUE(icon_needs_tile(tinted_glyph.pixels, tinted_glyph.w, tinted_glyph.h));

    Picture grey_glyph(32, 32);
    grey_glyph.fill_rect(10, 6, 22, 26, px(150, 150, 150));
    EXPECT_TRUE(icon_needs_tile(grey_glyph.pixels, grey_glyph.w, grey_glyph.h));

    // Half-transparent white still counts as white once un-premultiplied.
    Picture soft_white(32, 32);
    soft_white.fill_rect(10, 6, 22, 26, px(255, 255, 255, 170));
    EXPECT_FALSE(icon_needs_tile(soft_white.pixels, soft_white.w, soft_white.h));

    Picture tiny(6, 6, px(255, 255, 255));
    EXPECT_TRUE(icon_needs_tile(tiny.pixels, tiny.w, tiny.h));

    Picture empty(16, 16);
    EXPECT_TRUE(icon_needs_tile(empty.pixels, empty.w, empty.h));
}

TEST(IconNeedsTile, OneMissingSamplePointIsEnoughToLookFurther) {
    Picture almost_full(32, 32, px(40, 120, 200));
    almost_full.set(16, 28, 0);  // (0.5, 0.9) -> pixel (16, 28)
    EXPECT_TRUE(icon_needs_tile(almost_full.pixels, almost_full.w, almost_full.h));
    almost_full.set(16, 28, px(40, 120, 200, 180));  // alpha 180 is enough
    EXPECT_FALSE(icon_needs_tile(almost_full.pixels, almost_full.w, almost_full.h));
}

}  // namespace
}  // namespace vellora::graphics
