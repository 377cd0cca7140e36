#include "windowing/drag_ghost.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graphics/recording_canvas.hpp"

namespace vellora::windowing {
namespace {

using graphics::ColorF;
using graphics::ImageOp;
using graphics::NativeIconOp;
using graphics::RecordingCanvas;
using graphics::RectF;
using graphics::RectOp;
using graphics::rgba;
using graphics::SolidPaint;
using graphics::TextOp;

ColorF solid(const graphics::Brush& brush) {
    const auto* paint = std::get_if<SolidPaint>(&brush.paint);
    return paint != nullptr ? paint->color : ColorF{-1, -1, -1, -1};
}

void expect_rect(const RectF& got, const RectF& want) {
    EXPECT_FLOAT_EQ(got.left, want.left);
    EXPECT_FLOAT_EQ(got.top, want.top);
    EXPECT_FLOAT_EQ(got.right, want.right);
    EXPECT_FLOAT_EQ(got.bottom, want.bottom);
}

graphics::ImageRef image(std::int32_t w, std::int32_t h) {
    return graphics::make_pixel_image(
        w, h, std::vector<graphics::PremultipliedBgra>(static_cast<std::size_t>(w * h)));
}

// The shadow and the plate come first for every kind of content, in the theme's colour.
void expect_backing(const RecordingCanvas& canvas, float s, bool light) {
    ASSERT_FALSE(canvas.commands().empty());
    const auto* clear = std::get_if<graphics::ClearOp>(&canvas.commands().front().op);
    ASSERT_NE(clear, nullptr) << "the surface starts transparent";
    EXPECT_EQ(clear->color.a, 0.0f);
    const auto rects = canvas.ops<RectOp>();
    ASSERT_EQ(rects.size(), 2u);
    expect_rect(rects[0].rect, RectF{0.04f * s, 0.07f * s, 0.96f * s, 0.99f * s});
    EXPECT_FLOAT_EQ(rects[0].radius, 0.23f * s);
    EXPECT_EQ(solid(rects[0].brush), rgba(0, 0, 0, 55));
    expect_rect(rects[1].rect, RectF{0.04f * s, 0.03f * s, 0.96f * s, 0.95f * s});
    EXPECT_FLOAT_EQ(rects[1].radius, 0.23f * s);
    EXPECT_EQ(solid(rects[1].brush), light ? rgba(249, 250, 251, 245) : rgba(47, 49, 54, 245));
}

class DragGhostPaint : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(DragGhostPaint, IconIsScaledToThreeQuartersAndCentredOnThePlate) {
    const std::int32_t size = GetParam();
    const float s = static_cast<float>(size);
    // A wide icon: its width becomes 0.75 s and its height keeps the aspect ratio.
    const auto bitmap = image(40, 20);
    RecordingCanvas canvas({size, size});
    paint_drag_ghost(canvas, size, DragGhostPicture{true, bitmap, 77, "Ignored", true});
    expect_backing(canvas, s, true);
    const auto images = canvas.ops<ImageOp>();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].image, bitmap);
    EXPECT_FLOAT_EQ(images[0].opacity, 1.0f);
    const float cx = 0.5f * s;
    const float cy = 0.49f * s;
    expect_rect(images[0].dest,
                RectF{cx - 0.375f * s, cy - 0.1875f * s, cx + 0.375f * s, cy + 0.1875f * s});
    EXPECT_TRUE(canvas.ops<NativeIconOp>().empty()) << "the converted bitmap is enough";
    EXPECT_TRUE(canvas.ops<TextOp>().empty()) << "an icon item shows no letter";
}

TEST_P(DragGhostPaint, IconThatWouldNotConvertIsDrawnInsetByAnEighth) {
    const std::int32_t size = GetParam();
    RecordingCanvas canvas({size, size});
    paint_drag_ghost(canvas, size, DragGhostPicture{true, nullptr, 77, "", false});
    expect_backing(canvas, static_cast<float>(size), false);
    const auto icons = canvas.ops<NativeIconOp>();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].icon, 77u);
    const std::int32_t inset = size / 8;  // 4 for 36, 9 for 72
    EXPECT_EQ(icons[0].x, inset);
    EXPECT_EQ(icons[0].y, inset);
    EXPECT_EQ(icons[0].size, size - 2 * inset);
    EXPECT_TRUE(canvas.ops<ImageOp>().empty());
}

TEST_P(DragGhostPaint, LabelOnlyItemShowsItsFirstCharacterOrABullet) {
    const std::int32_t size = GetParam();
    const float s = static_cast<float>(size);
    struct Case {
        std::string_view label;
        bool light;
        std::string letter;
    };
    for (const Case& c :
         {Case{"记事本", true, "记"}, Case{"notepad", false, "n"}, Case{"", true, "\u2022"}}) {
        SCOPED_TRACE(std::string(c.label));
        RecordingCanvas canvas({size, size});
        paint_drag_ghost(canvas, size, DragGhostPicture{false, image(4, 4), 77, c.label, c.light});
        expect_backing(canvas, s, c.light);
        EXPECT_TRUE(canvas.ops<ImageOp>().empty()) << "a letter item draws no icon";
        EXPECT_TRUE(canvas.ops<NativeIconOp>().empty());
        const auto texts = canvas.ops<TextOp>();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, c.letter);
        expect_rect(texts[0].box, RectF{0.04f * s, 0.03f * s, 0.96f * s, 0.95f * s});
        EXPECT_EQ(texts[0].format.family, "Segoe UI");
        EXPECT_FLOAT_EQ(texts[0].format.size, 0.48f * s);
        EXPECT_EQ(texts[0].format.weight, 500);
        EXPECT_EQ(texts[0].format.align, graphics::TextAlign::Center);
        EXPECT_EQ(texts[0].format.paragraph, graphics::ParagraphAlign::Center);
        EXPECT_EQ(texts[0].color, c.light ? rgba(32, 32, 32) : rgba(244, 244, 244));
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, DragGhostPaint, ::testing::Values(36, 72));

TEST(DragGhostLetter, TakesOneWholeCharacter) {
    EXPECT_EQ(drag_ghost_letter("Édition"), "É");
    EXPECT_EQ(drag_ghost_letter("😀 smile"), "😀");
    EXPECT_EQ(drag_ghost_letter("\xff"
                                "bad"),
              "\u2022")
        << "a broken first byte is no letter";
}

TEST(DragGhostPosition, HangsCentredWithTheCursorAQuarterAboveTheBottom) {
    EXPECT_EQ(drag_ghost_position({500, 400}, 72), (PixelPoint{464, 346}));
    EXPECT_EQ(drag_ghost_position({500, 400}, 36), (PixelPoint{482, 373}));
    // Odd sizes divide as integers: 37 / 2 = 18, 111 / 4 = 27.
    EXPECT_EQ(drag_ghost_position({0, 0}, 37), (PixelPoint{-18, -27}));
}

}  // namespace
}  // namespace vellora::windowing
