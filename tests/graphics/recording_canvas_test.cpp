#include "graphics/recording_canvas.hpp"

#include <gtest/gtest.h>

namespace vellora::graphics {
namespace {

TEST(RecordingCanvas, RecordsCallsWithTheStateTheyWereDrawnUnder) {
    RecordingCanvas canvas(PixelSize{200, 100});
    canvas.fill_rounded_rect(RectF{1, 2, 30, 40}, 4, rgba(255, 0, 0));
    canvas.push_clip(RectF{0, 0, 50, 50});
    canvas.push_opacity(0.5f);
    canvas.push_clip(RectF{10, 20, 100, 100});
    canvas.draw_text("你好", RectF{10, 20, 90, 40}, text_format(13, 1.5, 500), rgba(24, 28, 36));
    canvas.pop_clip();
    canvas.pop_opacity();
    canvas.pop_clip();
    canvas.fill_ellipse(PointF{5, 5}, 2, 3, rgba(0, 0, 255, 128));

    ASSERT_TRUE(canvas.status().ok());
    EXPECT_EQ(canvas.open_layers(), 0u);

    const auto rects = canvas.ops<RectOp>();
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].rect, (RectF{1, 2, 30, 40}));
    EXPECT_TRUE(rects[0].rounded);
    EXPECT_EQ(rects[0].radius, 4);
    ASSERT_NE(rects[0].brush.solid_color(), nullptr);
    EXPECT_EQ(*rects[0].brush.solid_color(), rgba(255, 0, 0, 255));

    const DrawCommand* text = canvas.find_text("你好");
    ASSERT_NE(text, nullptr);
    const auto& op = std::get<TextOp>(text->op);
    EXPECT_EQ(op.box, (RectF{10, 20, 90, 40}));
    EXPECT_FLOAT_EQ(op.format.size, 19.5f);
    EXPECT_EQ(op.format.trimming, TextTrimming::CharacterEllipsis);
    EXPECT_EQ(op.format.paragraph, ParagraphAlign::Center);
    ASSERT_TRUE(text->clip.has_value());
    EXPECT_EQ(*text->clip, (RectF{10, 20, 50, 50}));  // the two clips intersect
    EXPECT_FLOAT_EQ(text->opacity, 0.5f);

    const DrawCommand& last = canvas.commands().back();
    EXPECT_FALSE(last.clip.has_value());
    EXPECT_FLOAT_EQ(last.opacity, 1.0f);
}

TEST(RecordingCanvas, UnbalancedPopsAndInjectedFailuresShowInStatus) {
    {
        RecordingCanvas canvas;
        canvas.push_opacity(0.3f);
        canvas.pop_clip();  // the wrong kind of pop
        EXPECT_FALSE(canvas.status().ok());
    }
    {
        RecordingCanvas canvas;
        canvas.pop_opacity();
        EXPECT_FALSE(canvas.status().ok());
    }
    {
        RecordingCanvas canvas;
        canvas.fail(Error(kEOutOfMemory));
        canvas.fail(Error(kEInvalidArg));  // the first failure is the one kept
        ASSERT_FALSE(canvas.status().ok());
        EXPECT_EQ(canvas.status().error().hresult(), kEOutOfMemory);
        canvas.reset();
        EXPECT_TRUE(canvas.status().ok());
    }
}

}  // namespace
}  // namespace vellora::graphics
