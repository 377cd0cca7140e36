#include "base/geometry.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>

namespace vellora {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(PixelRect, SizeEmptinessAndContainment) {
    const PixelRect r{10, 20, 110, 70};
    EXPECT_EQ(r.width(), 100);
    EXPECT_EQ(r.height(), 50);
    EXPECT_FALSE(r.empty());
    EXPECT_EQ(r.top_left(), (PixelPoint{10, 20}));

    // Left and top edges are inside, right and bottom outside.
    EXPECT_TRUE(r.contains({10, 20}));
    EXPECT_TRUE(r.contains({109, 69}));
    EXPECT_FALSE(r.contains({110, 20}));
    EXPECT_FALSE(r.contains({10, 70}));
    EXPECT_FALSE(r.contains({9, 20}));

    EXPECT_TRUE((PixelRect{5, 5, 5, 9}.empty()));
    EXPECT_TRUE((PixelRect{5, 5, 9, 4}.empty()));
    EXPECT_FALSE((PixelRect{5, 5, 5, 9}.contains({5, 5})));

    // A rectangle spanning the whole int32 range still measures right.
    const PixelRect huge{kMin, kMin, kMax, kMax};
    EXPECT_EQ(huge.width(), std::int64_t{kMax} - kMin);
    EXPECT_EQ(huge.height(), 4294967295LL);
}

TEST(PixelRect, AtOriginWithSizeSaturates) {
    EXPECT_EQ(pixel_rect_at({-10, 5}, {30, 40}), (PixelRect{-10, 5, 20, 45}));
    EXPECT_EQ(pixel_rect_at({kMax - 5, kMin}, {100, -100}),
              (PixelRect{kMax - 5, kMin, kMax, kMin}));
}

TEST(DipRect, SizeAndContainment) {
    const DipRect r{0.5, 1, 10.5, 3};
    EXPECT_DOUBLE_EQ(r.width(), 10);
    EXPECT_DOUBLE_EQ(r.height(), 2);
    EXPECT_TRUE(r.contains({0.5, 1}));
    EXPECT_FALSE(r.contains({10.5, 2}));
    EXPECT_FALSE(r.contains({5, 3}));
}

TEST(GeometryConversion, DipsToPixelsRoundHalfAwayFromZeroAndSaturate) {
    struct Case {
        DipPoint dip;
        double scale;
        PixelPoint px;
    };
    const Case cases[] = {
        {{10, 20}, 1.0, {10, 20}},        {{10, 20}, 1.5, {15, 30}},
        {{0.5, -0.5}, 1.0, {1, -1}},     // halves go away from zero
        {{1.25, -1.25}, 1.25, {2, -2}},  // 1.5625
        {{0.3, 0.7}, 1.0, {0, 1}},        {{3e9, -3e9}, 1.0, {kMax, kMin}},  // beyond int32
        {{1e308, 1}, 1e10, {kMax, kMax}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(to_pixels(c.dip, c.scale), c.px)
            << c.dip.x << ", " << c.dip.y << " at " << c.scale;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(to_pixels(DipPoint{nan, 2}, 1.0), (PixelPoint{0, 2}));
}

TEST(GeometryConversion, RectangleEdgesRoundOnTheirOwn) {
    // Two rectangles that share an edge in DIPs share it in pixels too, whatever the scale.
    const DipRect a{0, 0, 33.3, 10};
    const DipRect b{33.3, 0, 66.6, 10};
    for (double scale : {1.0, 1.25, 1.5, 1.75, 2.25}) {
        EXPECT_EQ(to_pixels(a, scale).right, to_pixels(b, scale).left) << scale;
    }
    EXPECT_EQ(to_pixels(DipRect{0.5, 1.5, 10.5, 20.5}, 1.0), (PixelRect{1, 2, 11, 21}));
    EXPECT_EQ(to_pixels(DipRect{10, 10, 20, 20}, 1.5), (PixelRect{15, 15, 30, 30}));
}

TEST(GeometryConversion, WindowSizesAreAtLeastOnePixel) {
    EXPECT_EQ(to_window_pixels(DipSize{100, 40}, 1.5), (PixelSize{150, 60}));
    EXPECT_EQ(to_window_pixels(DipSize{0, 0.4}, 1.0), (PixelSize{1, 1}));
    EXPECT_EQ(to_window_pixels(DipSize{-20, 0.5}, 1.0), (PixelSize{1, 1}));
    EXPECT_EQ(to_window_pixels(DipSize{3e9, 10.5}, 1.0), (PixelSize{kMax, 11}));
}

TEST(GeometryConversion, PixelsToDipsDivideByTheScale) {
    EXPECT_EQ(to_dips(PixelPoint{150, -30}, 1.5), (DipPoint{100, -20}));
    EXPECT_EQ(to_dips(PixelSize{300, 45}, 1.5), (DipSize{200, 30}));
    EXPECT_EQ(to_dips(PixelRect{15, 30, 45, 60}, 1.5), (DipRect{10, 20, 30, 40}));

    // Whole DIPs survive the round trip at the common scales.
    for (double scale : {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0}) {
        for (double v : {0.0, 1.0, 7.0, 38.0, 132.0, 1920.0}) {
            const DipPoint p{v, -v};
            EXPECT_NEAR(to_dips(to_pixels(p, scale), scale).x, v, 0.5 / scale + 1e-9);
        }
    }
}

TEST(GeometryHelpers, ScaledDipsAndGridCells) {
    EXPECT_FLOAT_EQ(scale_dip(10.0f, 1.5f), 15.0f);
    EXPECT_DOUBLE_EQ(scale_dip(0.5, 1.25), 0.625);  // not rounded
    EXPECT_EQ(index_to_cell(7, 3), (std::pair<std::uint16_t, std::uint16_t>{2, 1}));
    EXPECT_EQ(index_to_cell(65535, 1), (std::pair<std::uint16_t, std::uint16_t>{65535, 0}));
}

}  // namespace
}  // namespace vellora
