/*
 * Paints the prototype's bar onto a recording canvas and compares the recorded rectangles, texts
 * and icons with exact coordinates and colours. A test sets up a PrototypeFrame or packed levels,
 * calls the painter and reads the operations back by type. Each list keeps the paint order, so an
 * index stands for a part of the bar, and a rectangle added to the painter shifts the indices
 * after it. The last test covers the partial redraw, whose coordinates start at the level bars'
 * own corner.
 */
#include "prototype_harness/prototype_harness_painter.hpp"

#include <gtest/gtest.h>

#include "graphics/recording_canvas.hpp"
#include "prototype_harness/prototype_harness.hpp"

namespace vellora::prototype_harness {
namespace {

using graphics::ColorF;
using graphics::RecordingCanvas;
using graphics::RectF;
using graphics::RectOp;
using graphics::TextOp;

ColorF rgb(int r, int g, int b, float a = 1.0f) {
    return ColorF{r / 255.0f, g / 255.0f, b / 255.0f, a};
}

void expect_rect(const RectOp& op, RectF rect, float radius, ColorF color) {
    EXPECT_EQ(op.rect, rect);
    EXPECT_TRUE(op.rounded);
    EXPECT_FALSE(op.stroke);
    EXPECT_FLOAT_EQ(op.radius, radius);
    // A failed ASSERT returns from this helper alone: it keeps the next line from dereferencing
    // null, while the calling test goes on.
    ASSERT_NE(op.brush.solid_color(), nullptr);
    EXPECT_EQ(*op.brush.solid_color(), color);
}

TEST(HarnessPainter, FrameWithTilesTitleBarsAndCloseGlyph) {
    RecordingCanvas canvas({1326, 72});
    PrototypeFrame frame;
    frame.width = 1326;
    frame.glass = false;
    frame.tile_icons = {0, 0x1234, 0};
    frame.hovered_tile = 1;
    frame.title = "夜曲 - 周杰伦";
    frame.levels = quantize_levels({1.0f, 0.0f, 0.5f});  // 48, 0, 18
    paint_prototype_frame(canvas, frame);
    ASSERT_TRUE(canvas.status());
    EXPECT_EQ(canvas.open_layers(), 0u);

    const auto rects = canvas.ops<RectOp>();
    // One background, six tile rectangles, one separator and three bars. The six are two per tile:
    // a mark for each, plus a placeholder where the icon is 0 or the hover plate on tile 1.
    ASSERT_EQ(rects.size(), 1u + 6u + 1u + 3u);
    expect_rect(rects[0], {0, 0, 1326, 72}, 20, rgb(30, 24, 32, 0.96f));
    // Tile 0: placeholder and running mark; tile 1: hover, icon (below), mark; tile 2 like 0.
    expect_rect(rects[1], {26, 13, 62, 49}, 8, rgb(178, 142, 213, 0.86f));
    expect_rect(rects[2], {41, 59, 47, 64}, 3, rgb(206, 194, 223, 0.57f));
    // Tiles repeat every 60 pixels: the hover plate starts 9 left of tile 1's icon at 26 + 60 =
    // 86, and the mark is at 41 + 60 = 101.
    expect_rect(rects[3], {77, 7, 131, 65}, 12, rgb(233, 212, 245, 0.13f));
    expect_rect(rects[4], {101, 59, 107, 64}, 3, rgb(206, 194, 223, 0.57f));
    expect_rect(rects[5], {146, 13, 182, 49}, 8, rgb(178, 142, 213, 0.86f));
    expect_rect(rects[6], {161, 59, 167, 64}, 3, rgb(206, 194, 223, 0.57f));
    // Separator left of the media area, b = W - 404 = 922.
    expect_rect(rects[7], {912, 17, 913, 54}, 1, ColorF{1, 1, 1, 0.15f});
    // Bars of height q x 0.85 + 2 standing on y = 57.
    const ColorF bar = rgb(176, 224, 239, 0.91f);
    // Level 48 gives a height of 48 x 0.85 + 2 = 42.8 and a top at 14.2. Level 0 keeps a stub of 2
    // pixels, and level 18 gives 17.3 with its top at 39.7.
    expect_rect(rects[8], {1202, 57 - (48 * 0.85f + 2), 1211, 57}, 3.5f, bar);
    expect_rect(rects[9], {1220, 55, 1229, 57}, 3.5f, bar);
    expect_rect(rects[10], {1238, 57 - (18 * 0.85f + 2), 1247, 57}, 3.5f, bar);

    const auto texts = canvas.ops<TextOp>();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "夜曲 - 周杰伦");
    EXPECT_EQ(texts[0].box, (RectF{926, 14, 1194, 38}));
    EXPECT_EQ(texts[0].format, graphics::title_text_format());
    EXPECT_EQ(texts[0].color, rgb(246, 236, 251));
    EXPECT_EQ(texts[1].text, "网易云音乐");
    EXPECT_EQ(texts[1].box, (RectF{926, 40, 1192, 61}));
    EXPECT_EQ(texts[1].format, graphics::body_text_format());
    EXPECT_EQ(texts[1].color, rgb(184, 170, 200));
    EXPECT_EQ(texts[2].text, "×");
    EXPECT_EQ(texts[2].box, (RectF{1292, 20, 1318, 52}));
    EXPECT_EQ(texts[2].format, graphics::title_text_format());
    EXPECT_EQ(texts[2].color, rgb(219, 199, 226));

    const auto icons = canvas.ops<graphics::NativeIconOp>();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].icon, 0x1234u);
    EXPECT_EQ(icons[0].x, 86);
    EXPECT_EQ(icons[0].y, 13);
    EXPECT_EQ(icons[0].size, 36);
}

TEST(HarnessPainter, GlassBarAndNoTitleShowThePlayerName) {
    RecordingCanvas canvas({640, 72});
    PrototypeFrame frame;
    frame.width = 640;
    frame.glass = true;
    paint_prototype_frame(canvas, frame);
    const auto rects = canvas.ops<RectOp>();
    ASSERT_FALSE(rects.empty());
    expect_rect(rects[0], {0, 0, 640, 72}, 20, ColorF{1, 1, 1, 0.02f});
    // An empty title falls back to the player name, so the name fills both text rows.
    EXPECT_EQ(canvas.texts(), (std::vector<std::string>{"网易云音乐", "网易云音乐", "×"}));
    EXPECT_TRUE(canvas.ops<graphics::NativeIconOp>().empty());
    EXPECT_EQ(harness_bar_color(false), rgb(30, 24, 32, 0.96f));
}

TEST(HarnessPainter, LevelsOnlyRedrawIsRelativeToTheBoundRectangle) {
    EXPECT_EQ(level_bars_rect(1326), (PixelRect{1202, 12, 1249, 60}));
    RecordingCanvas canvas({47, 48});
    paint_level_bars_only(canvas, 1326, quantize_levels({1.0f, 0.0f, 0.5f}));
    const auto rects = canvas.ops<RectOp>();
    ASSERT_EQ(rects.size(), 3u);
    const ColorF bar = rgb(176, 224, 239, 0.91f);
    expect_rect(rects[0], {0, 45 - (48 * 0.85f + 2), 9, 45}, 3.5f, bar);
    expect_rect(rects[1], {18, 43, 27, 45}, 3.5f, bar);
    expect_rect(rects[2], {36, 45 - (18 * 0.85f + 2), 45, 45}, 3.5f, bar);
    // The highest bar a level of at most 1 can give stays inside the rectangle.
    EXPECT_GE(45 - (48 * 0.85f + 2), 0.0f);
    EXPECT_TRUE(canvas.texts().empty());
}

}  // namespace
}  // namespace vellora::prototype_harness
