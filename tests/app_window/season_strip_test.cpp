#include "app_window/season_strip.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/recording_canvas.hpp"

namespace vellora::app_window {
namespace {

using appearance::SeasonKind;

bool any_visible(const graphics::PixelImage& image) {
    return std::any_of(image.pixels.begin(), image.pixels.end(),
                       [](graphics::PremultipliedBgra p) { return graphics::bgra_alpha(p) > 0; });
}

TEST(SeasonStrip, DrawsTheSeasonOverTheWholePixelsOfTheBand) {
    const RectDip band{250.2F, 100.5F, 650.0F, 129.9F};
    for (const SeasonKind season :
         {SeasonKind::Spring, SeasonKind::Summer, SeasonKind::Autumn, SeasonKind::Winter}) {
        const auto paint = season_strip_painter(season, 1, 3.5, 1.5);
        ASSERT_TRUE(paint);
        graphics::RecordingCanvas canvas;
        paint(canvas, band);
        const auto images = canvas.ops<graphics::ImageOp>();
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].dest.left, 375.0F);  // floor(250.2 x 1.5)
        EXPECT_EQ(images[0].dest.top, 150.0F);
        EXPECT_EQ(images[0].dest.right, 975.0F);
        EXPECT_EQ(images[0].dest.bottom, 195.0F);  // ceil(129.9 x 1.5)
        ASSERT_NE(images[0].image, nullptr);
        EXPECT_EQ(images[0].image->width, 600);
        EXPECT_EQ(images[0].image->height, 45);
        EXPECT_TRUE(any_visible(*images[0].image)) << static_cast<int>(season);
    }
}

TEST(SeasonStrip, AutoFollowsTheMonthAndOffDrawsNothing) {
    EXPECT_FALSE(season_strip_painter(SeasonKind::Off, 7, 1, 1));
    EXPECT_FALSE(season_strip_painter(SeasonKind::Winter, 7, 1, 0));
    // Auto in July is summer: the same picture as summer chosen outright.
    const RectDip band{0, 0, 300, 30};
    graphics::RecordingCanvas automatic;
    graphics::RecordingCanvas summer;
    season_strip_painter(SeasonKind::Auto, 7, 2, 1)(automatic, band);
    season_strip_painter(SeasonKind::Summer, 1, 2, 1)(summer, band);
    ASSERT_EQ(automatic.ops<graphics::ImageOp>().size(), 1u);
    ASSERT_EQ(summer.ops<graphics::ImageOp>().size(), 1u);
    EXPECT_EQ(automatic.ops<graphics::ImageOp>()[0].image->pixels,
              summer.ops<graphics::ImageOp>()[0].image->pixels);
}

TEST(SeasonStrip, AnEmptyBandStillGetsOnePixel) {
    graphics::RecordingCanvas canvas;
    season_strip_painter(SeasonKind::Winter, 1, 0, 2)(canvas, RectDip{10, 10, 10, 10});
    const auto images = canvas.ops<graphics::ImageOp>();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].image->width, 1);
    EXPECT_EQ(images[0].image->height, 1);
}

}  // namespace
}  // namespace vellora::app_window
