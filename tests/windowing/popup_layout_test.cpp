/*
 * Checks popup geometry and painting as pure calculation: DIP sizes become pixels, an anchor
 * becomes a position inside the work area, and client pixels become DIP points for hit testing.
 * The painter tests draw into a recording canvas and read back the rectangles and text it stored,
 * in drawing order. A hosted popup shares one rule across hit testing and painting: its surface
 * starts at DIP 38, so 38 is added on the way in and subtracted on the way out.
 */
#include "windowing/popup_layout.hpp"

#include <gtest/gtest.h>

#include "graphics/recording_canvas.hpp"
#include "windowing/popup_painter.hpp"

namespace vellora::windowing {
namespace {

TEST(PopupLayout, PixelSize) {
    EXPECT_EQ(popup_pixel_size(286, 112, 1.5), (PixelSize{429, 168}));
    // Zero and negative sizes become one pixel, so a surface can still be made; below, 10.5 rounds
    // up to 11 and a huge value stops at INT32_MAX instead of overflowing.
    EXPECT_EQ(popup_pixel_size(0, -4, 2), (PixelSize{1, 1}));
    EXPECT_EQ(popup_pixel_size(10.5, 1e300, 1), (PixelSize{11, INT32_MAX}));
}

TEST(PopupLayout, Placement) {
    const PixelRect work{0, 0, 1920, 1040};
    struct Case {
        PixelSize size;
        PixelPoint anchor;
        bool right;
        PixelPoint expected;
    };
    // The popup's bottom sits on the anchor, 900 - 200 = 700, and its left or right edge lines up
    // with it. The result is then kept inside the work area: at most 1920 - 300 = 1620 across and
    // 1040 - 200 = 840 down. For the oversized popup those limits are negative, so the lower bound
    // has to be applied last.
    const Case cases[] = {
        {{300, 200}, {500, 900}, false, {500, 700}},    // bottom edge on the anchor
        {{300, 200}, {500, 900}, true, {200, 700}},     // right edge on the anchor
        {{300, 200}, {100, 900}, true, {0, 700}},       // not -200
        {{300, 200}, {1800, 900}, false, {1620, 700}},  // kept inside on the right
        {{300, 200}, {500, 50}, false, {500, 0}},       // pushed down to the top
        {{300, 200}, {500, 1500}, false, {500, 840}},   // pulled up above the bottom
        {{3000, 2000}, {500, 900}, false, {0, 0}},      // too big: the left and top edges win
    };
    for (const Case& c : cases) {
        EXPECT_EQ(place_popup_position(c.size, c.anchor, work, c.right), c.expected)
            << c.anchor.x << "," << c.anchor.y;
    }
    // Extreme coordinates must not wrap: INT32_MIN - 10 and the width of this work area both
    // exceed 32 bits. The left edge stays at INT32_MIN and the top is limited to 100 - 10 = 90.
    EXPECT_EQ(place_popup_position({10, 10}, {INT32_MIN, INT32_MAX}, {INT32_MIN, 0, INT32_MAX, 100},
                                   true),
              (PixelPoint{INT32_MIN, 90}));
}

TEST(PopupLayout, HitPointEdges) {
    // A 200 x 100 DIP popup at scale 2 spans 400 x 200 pixels.
    EXPECT_TRUE(popup_dip_point_inside(popup_dip_point({0, 0}, 2, false), 200, 100, false));
    // The right and bottom edges are exclusive: pixel 399 is DIP 199.5 and inside, while pixel 400
    // is DIP 200 and outside.
    EXPECT_TRUE(popup_dip_point_inside(popup_dip_point({399, 199}, 2, false), 200, 100, false));
    EXPECT_FALSE(popup_dip_point_inside(popup_dip_point({400, 10}, 2, false), 200, 100, false));
    EXPECT_FALSE(popup_dip_point_inside(popup_dip_point({10, 200}, 2, false), 200, 100, false));
    // Pixel -1 is DIP -0.5; cutting it to a whole number would give 0 and wrongly count as inside.
    EXPECT_FALSE(popup_dip_point_inside(popup_dip_point({-1, 10}, 2, false), 200, 100, false));
    // Hosted: client y 0 is DIP 38, the header is outside.
    EXPECT_EQ(popup_dip_point({20, 10}, 2, true), (graphics::PointF{10, 43}));
    EXPECT_FALSE(popup_dip_point_inside(graphics::PointF{10, 37.9f}, 200, 300, true));
    EXPECT_TRUE(popup_dip_point_inside(graphics::PointF{10, 38}, 200, 300, true));
}

TEST(PopupPainter, BackgroundOverGlassAndWithout) {
    graphics::RecordingCanvas canvas({300, 150});
    PopupLook look{200, 100, 1.5, true, std::nullopt, false, true};
    paint_popup_background(canvas, look);
    auto rects = canvas.ops<graphics::RectOp>();
    // The order is fill, sheen, rim, and the indices below rely on it.
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0].rect, (graphics::RectF{0, 0, 300, 150}));
    // A 12 DIP corner at scale 1.5; with an accent it is 14 DIP, which gives the 21 further down.
    EXPECT_FLOAT_EQ(rects[0].radius, 18);
    EXPECT_EQ(rects[0].brush, graphics::Brush(graphics::rgba(0, 0, 0, 1)));
    // Sheen: a vertical gradient over the whole height.
    const auto* sheen = std::get_if<graphics::LinearGradient>(&rects[1].brush.paint);
    ASSERT_NE(sheen, nullptr);
    EXPECT_EQ(sheen->start, (graphics::PointF{0, 0}));
    EXPECT_EQ(sheen->end, (graphics::PointF{0, 150}));
    EXPECT_EQ(sheen->stops, popup_sheen_stops(true));
    // Rim: a 1 px outline half a pixel in.
    EXPECT_TRUE(rects[2].stroke);
    EXPECT_EQ(rects[2].rect, (graphics::RectF{0.5f, 0.5f, 299.5f, 149.5f}));
    // The radius shrinks by the same half pixel as the outline, so the rim stays concentric with
    // the fill.
    EXPECT_FLOAT_EQ(rects[2].radius, 17.5f);
    EXPECT_FLOAT_EQ(rects[2].width, 1);

    // Without glass: the opaque theme fill, or the accent with its larger corner.
    canvas.reset();
    look.has_glass = false;
    look.light = false;
    paint_popup_background(canvas, look);
    EXPECT_EQ(canvas.ops<graphics::RectOp>()[0].brush,
              graphics::Brush(graphics::rgba(26, 28, 32, 230)));
    // Index 0 must be this frame's fill, so the earlier operations are dropped before painting
    // again.
    canvas.reset();
    look.accent = graphics::pack_rgba(1, 2, 3, 200);
    paint_popup_background(canvas, look);
    EXPECT_EQ(canvas.ops<graphics::RectOp>()[0].brush,
              graphics::Brush(graphics::rgba(1, 2, 3, 200)));
    EXPECT_FLOAT_EQ(canvas.ops<graphics::RectOp>()[0].radius, 21);
    EXPECT_EQ(popup_glass_tint(false, look.accent), graphics::pack_rgba(1, 2, 3, 200));
    EXPECT_EQ(popup_glass_tint(true, std::nullopt), graphics::pack_rgba(248, 250, 253, 176));

    // Hosted: the fill starts above the surface, under the host's header.
    canvas.reset();
    PopupLook hosted{200, 138, 1, true, std::nullopt, true, false};
    paint_popup_background(canvas, hosted);
    // At scale 1 the 138 DIP height begins at -38 and ends at 100, so the rounded top corners fall
    // above the surface.
    EXPECT_EQ(canvas.ops<graphics::RectOp>()[0].rect, (graphics::RectF{0, -38, 200, 100}));
}

TEST(PopupPainter, DipHelpers) {
    graphics::RecordingCanvas canvas({400, 400});
    const PopupSpace hosted{2, true};
    fill_popup_rounded_rect(canvas, hosted, graphics::RectF{10, 48, 30, 58}, 4,
                            graphics::pack_rgba(9, 9, 9, 9));
    stroke_popup_rounded_rect(canvas, {2, false}, graphics::RectF{10, 10, 30, 20}, 0.25,
                              graphics::pack_rgba(1, 1, 1));
    draw_popup_text(canvas, hosted, "你好", graphics::RectF{0, 38, 100, 70},
                    graphics::pack_rgba(5, 6, 7), graphics::text_format(13, 2, 400));
    const auto rects = canvas.ops<graphics::RectOp>();
    ASSERT_EQ(rects.size(), 2u);
    // Hosted y values lose 38 before scaling: (48 - 38) * 2 = 20 and (58 - 38) * 2 = 40, while x
    // is only scaled.
    EXPECT_EQ(rects[0].rect, (graphics::RectF{20, 20, 60, 40}));
    EXPECT_FLOAT_EQ(rects[0].radius, 8);
    // The outline is 1 DIP, here 2 pixels, and moves in by half its width to stay within the given
    // rectangle. The radius becomes 0.25 * 2 - 1 = -0.5 and is held at 0.
    EXPECT_EQ(rects[1].rect, (graphics::RectF{21, 21, 59, 39}));
    EXPECT_FLOAT_EQ(rects[1].radius, 0);
    EXPECT_FLOAT_EQ(rects[1].width, 2);
    const auto* text = canvas.find_text("你好");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::get<graphics::TextOp>(text->op).box, (graphics::RectF{0, 0, 200, 64}));
}

}  // namespace
}  // namespace vellora::windowing
