/*
 * Runs the season strip painter against a recording canvas and checks the image it draws. A
 * painter is made for one moment and one scale, then called with a canvas, a band in DIPs and a
 * season. It leaves a single image covering the band's pixels, or no command when the season has
 * no picture.
 */
#include "app_window/season_strip.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/recording_canvas.hpp"

namespace vellora::app_window {
namespace {

using appearance::SeasonKind;

// Colour is premultiplied, so a pixel with alpha 0 shows nothing; one pixel above that is enough.
bool any_visible(const graphics::PixelImage& image) {
    return std::any_of(image.pixels.begin(), image.pixels.end(),
                       [](graphics::PremultipliedBgra p) { return graphics::bgra_alpha(p) > 0; });
}

TEST(SeasonStrip, DrawsTheSeasonOverTheWholePixelsOfTheBand) {
    // The fractions make rounding visible: 100.5 x 1.5 = 150.75 goes down to 150, while 650 x 1.5
    // is exactly 975 and stays.
    const RectDip band{250.2F, 100.5F, 650.0F, 129.9F};
    for (const SeasonKind season :
         {SeasonKind::Spring, SeasonKind::Summer, SeasonKind::Autumn, SeasonKind::Winter}) {
        const auto paint = season_strip_painter(3.5, 1.5);
        // The painter can come back empty, so it is tested before it is called.
        ASSERT_TRUE(paint);
        graphics::RecordingCanvas canvas;
        paint(canvas, band, season);
        const auto images = canvas.ops<graphics::ImageOp>();
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].dest.left, 375.0F);  // floor(250.2 x 1.5)
        EXPECT_EQ(images[0].dest.top, 150.0F);
        EXPECT_EQ(images[0].dest.right, 975.0F);
        EXPECT_EQ(images[0].dest.bottom, 195.0F);  // ceil(129.9 x 1.5)
        ASSERT_NE(images[0].image, nullptr);
        // The image has one pixel for each pixel covered: 975 - 375 = 600 across and 195 - 150 =
        // 45 down.
        EXPECT_EQ(images[0].image->width, 600);
        EXPECT_EQ(images[0].image->height, 45);
        // A fully transparent image would pass the size checks above.
        EXPECT_TRUE(any_visible(*images[0].image)) << static_cast<int>(season);
    }
}

TEST(SeasonStrip, OffAndUnresolvedSeasonsDrawNothing) {
    // Scale 0 gives an empty painter, which must not be called.
    EXPECT_FALSE(season_strip_painter(1, 0));
    const auto paint = season_strip_painter(1, 1);
    // Auto draws nothing here, so a caller has to turn it into a real season first.
    for (const SeasonKind season : {SeasonKind::Off, SeasonKind::Auto}) {
        graphics::RecordingCanvas canvas;
        paint(canvas, RectDip{0, 0, 300, 30}, season);
        EXPECT_TRUE(canvas.commands().empty());
    }
}

TEST(SeasonStrip, TheSameMomentGivesTheSamePicture) {
    // The preview and the dock share the animation's clock: the picture depends on it alone.
    const RectDip band{0, 0, 300, 30};
    graphics::RecordingCanvas first;
    graphics::RecordingCanvas again;
    graphics::RecordingCanvas later;
    // Each picture comes from a painter of its own, so nothing carried over from an earlier call
    // can make them equal.
    season_strip_painter(2, 1)(first, band, SeasonKind::Winter);
    season_strip_painter(2, 1)(again, band, SeasonKind::Winter);
    season_strip_painter(4, 1)(later, band, SeasonKind::Winter);
    const auto pixels = [](const graphics::RecordingCanvas& c) {
        // Fails with an exception if no image was drawn, and returns a copy of the pixels.
        return c.ops<graphics::ImageOp>().at(0).image->pixels;
    };
    EXPECT_EQ(pixels(first), pixels(again));
    EXPECT_NE(pixels(first), pixels(later));
}

TEST(SeasonStrip, AnEmptyBandStillGetsOnePixel) {
    graphics::RecordingCanvas canvas;
    // Both edges land on pixel 20, so the size would come out as 0 without a lower limit of one
    // pixel.
    season_strip_painter(0, 2)(canvas, RectDip{10, 10, 10, 10}, SeasonKind::Winter);
    const auto images = canvas.ops<graphics::ImageOp>();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].image->width, 1);
    EXPECT_EQ(images[0].image->height, 1);
}

}  // namespace
}  // namespace vellora::app_window
