/*
 * Checks the message preview card from its wording to its pixels: which text and count it shows,
 * which part lies under a point, where the card goes, how presses become choices and what gets
 * painted. A NoticeState is turned into a MessagePreviewContent, which then also carries the
 * hovered and pressed parts that painting reads. Layout is measured in units of a 286 by 96 card
 * and multiplied by the scale, so the hit areas and the painted rectangles can be compared with
 * each other. Painting goes to a recording canvas, whose texts and operations are checked in
 * drawing order.
 */
#include "dock/message_preview.hpp"

#include <gtest/gtest.h>

#include "graphics/recording_canvas.hpp"

namespace vellora::dock {
namespace {

using graphics::rgba;
using Kind = NoticeState::Kind;

// An attention dot carries no number, so its count stays 0; leaving the preview out selects the
// stock text.
NoticeState dot(std::optional<std::string> preview = std::nullopt) {
    return NoticeState{Kind::AttentionDot, 0, std::move(preview)};
}
NoticeState badge(std::size_t count, std::optional<std::string> preview = std::nullopt) {
    return NoticeState{Kind::CountBadge, count, std::move(preview)};
}

TEST(MessagePreview, ShownTextAndCount) {
    EXPECT_EQ(message_preview_text(dot()), "有未读消息");
    // A preview made only of blanks counts as no preview.
    EXPECT_EQ(message_preview_text(dot("  \t")), "有未读消息");
    EXPECT_EQ(message_preview_text(badge(3)), "有新通知");
    EXPECT_EQ(message_preview_text(badge(3, "张三: 你好")), "张三: 你好");
    EXPECT_EQ(preview_count_text(7), "7");
    EXPECT_EQ(preview_count_text(99), "99");
    // 99 is the last count written out; from 100 on the text stays the same, which keeps the
    // pill's text short.
    EXPECT_EQ(preview_count_text(100), "99+");
    EXPECT_EQ(preview_count_text(120), "99+");
}

TEST(MessagePreview, NewTextRepaintsOnlyWhenSomethingShownChanged) {
    MessagePreviewContent c = message_preview_content("微信", "wx", dot());
    EXPECT_EQ(c.kind, kPreviewAttentionDot);
    // The return value says whether a repaint is needed. The same notice again changes nothing, so
    // it is false.
    EXPECT_FALSE(set_message_preview_text(c, dot()));
    EXPECT_FALSE(set_message_preview_text(c, dot("")));  // the same stock text
    EXPECT_TRUE(set_message_preview_text(c, badge(2)));
    EXPECT_EQ(c.kind, kPreviewCountBadge);
    EXPECT_EQ(c.text, "有新通知");
    // The stock text is the same for 2 and 3, so the changed count alone has to trigger the
    // repaint.
    EXPECT_TRUE(set_message_preview_text(c, badge(3)));
    EXPECT_EQ(c.count, 3u);
    EXPECT_TRUE(set_message_preview_text(c, badge(3, "新消息")));
    EXPECT_FALSE(set_message_preview_text(c, badge(3, "新消息")));
}

TEST(MessagePreview, PartsUnderPoints) {
    struct Case {
        float x, y;
        std::uint8_t part;
    };
    // The areas include their left and top edges and exclude the right and bottom ones: x = 6 hits
    // while 5.9 misses, and 279.9 hits while 280 misses. The open part has two pieces, the upper
    // area and the strip left of the dismiss button, with a dead gap between them at y = 62.
    for (const Case c :
         {Case{6, 6, kPreviewOpen}, Case{279.9f, 59.9f, kPreviewOpen}, Case{280, 30, kPreviewNone},
          Case{5.9f, 30, kPreviewNone}, Case{100, 62, kPreviewNone}, Case{6, 65, kPreviewOpen},
          Case{189.9f, 89.9f, kPreviewOpen}, Case{190, 70, kPreviewNone},
          Case{198, 67, kPreviewDismiss}, Case{273.9f, 88.9f, kPreviewDismiss},
          Case{274, 80, kPreviewNone}, Case{230, 89, kPreviewNone}, Case{-1, -1, kPreviewNone}}) {
        EXPECT_EQ(message_preview_part({c.x, c.y}), c.part) << c.x << "," << c.y;
    }
}

TEST(MessagePreview, PlacementCentresOverTheAnchorInsideTheWorkArea) {
    const PixelRect work{0, 0, 1920, 1040};
    MessagePreviewPlacement p = place_message_preview({960, 980}, work, 1.5);
    EXPECT_EQ(p.scale, 1.5);
    // 286 x 1.5 = 429 and 96 x 1.5 = 144. Half the width is 214.5, rounded to 215, so the card
    // starts at x = 745 and its bottom edge rests on the anchor at y = 980.
    EXPECT_EQ(p.size, (PixelSize{429, 144}));
    EXPECT_EQ(p.position, (PixelPoint{960 - 215, 980 - 144}));

    p = place_message_preview({10, 980}, work, 1);  // kept inside on the left
    // Centring would put the left edge at 10 - 143 = -133, so it is moved to the work area's edge.
    EXPECT_EQ(p.position.x, 0);
    p = place_message_preview({1915, 980}, work, 1);
    // Centred, the card would end at 1772 + 286 = 2058, so it slides left until its right edge
    // meets 1920.
    EXPECT_EQ(p.position.x, 1920 - 286);

    // Too little room above the anchor shrinks the card; a tiny work area keeps it 1 px wide.
    p = place_message_preview({500, 48}, work, 2);
    // 48 px are free above the anchor and the card is 96 units high, so the requested scale of 2
    // drops to 48 / 96 = 0.5.
    EXPECT_DOUBLE_EQ(p.scale, 0.5);
    EXPECT_EQ(p.size, (PixelSize{143, 48}));
    EXPECT_EQ(p.position.y, 0);
    p = place_message_preview({0, 0}, PixelRect{5, 5, 5, 5}, 1);
    EXPECT_GE(p.size.width, 1);
    EXPECT_GE(p.size.height, 1);
    EXPECT_EQ(p.position, (PixelPoint{5, 5}));
}

TEST(MessagePreview, PressAndReleaseChooseAPartOnlyOnTheSamePart) {
    MessagePreviewContent c;
    // A press is stored in the content and captures the mouse, so that the release is still seen
    // when the pointer has left the card.
    PreviewButtonOutcome o = on_message_preview_button(c, PreviewButton::down, kPreviewOpen);
    EXPECT_TRUE(o.capture);
    EXPECT_TRUE(o.repaint);
    o = on_message_preview_button(c, PreviewButton::up, kPreviewOpen);
    EXPECT_EQ(o.chosen, kPreviewOpen);
    EXPECT_TRUE(o.release_capture);
    EXPECT_EQ(c.pressed, kPreviewNone);

    (void)on_message_preview_button(c, PreviewButton::down, kPreviewDismiss);
    // The release is compared with the stored press; dismiss and open differ, so neither is
    // chosen.
    o = on_message_preview_button(c, PreviewButton::up, kPreviewOpen);  // dragged off
    EXPECT_EQ(o.chosen, kPreviewNone);

    o = on_message_preview_button(c, PreviewButton::up, kPreviewOpen);  // no press
    EXPECT_EQ(o.chosen, kPreviewNone);
    EXPECT_FALSE(o.repaint);

    (void)on_message_preview_button(c, PreviewButton::down, kPreviewDismiss);
    // Cancelling forgets the press, so the later release on the same part chooses nothing.
    o = on_message_preview_button(c, PreviewButton::cancel, kPreviewNone);
    EXPECT_TRUE(o.release_capture);
    EXPECT_EQ(c.pressed, kPreviewNone);
    o = on_message_preview_button(c, PreviewButton::up, kPreviewDismiss);
    EXPECT_EQ(o.chosen, kPreviewNone);
}

TEST(MessagePreview, DrawsACountCardInTheLightTheme) {
    // Twice 286 by 96, to match the scale of 2 used for painting; the expected boxes below are
    // therefore doubled card units.
    graphics::RecordingCanvas canvas({572, 192});
    MessagePreviewContent c = message_preview_content("邮件", "mail", badge(120, "周报"));
    c.hovered = kPreviewOpen;
    paint_message_preview(canvas, c, MessagePreviewLook{2, true, nullptr});
    ASSERT_TRUE(canvas.status().ok());
    EXPECT_EQ(canvas.texts(),
              (std::vector<std::string>{"邮", "邮件", "99+", "周报", "点击查看 ›", "暂不处理"}));

    const graphics::DrawCommand* name = canvas.find_text("邮件");
    const auto& name_op = std::get<graphics::TextOp>(name->op);
    // The name ends at 472, 8 px before the pill starts at 480.
    EXPECT_EQ(name_op.box, (graphics::RectF{120, 28, 472, 66}));  // shortened for the badge
    EXPECT_EQ(name_op.color, rgba(32, 36, 44));
    EXPECT_EQ(name_op.format.size, 27.0f);
    EXPECT_EQ(name_op.format.weight, 600);

    const auto& count = std::get<graphics::TextOp>(canvas.find_text("99+")->op);
    EXPECT_EQ(count.box, (graphics::RectF{480, 30, 544, 64}));
    EXPECT_EQ(count.format.align, graphics::TextAlign::Center);
    EXPECT_EQ(count.color, rgba(255, 255, 255));
    const auto& hint = std::get<graphics::TextOp>(canvas.find_text("点击查看 ›")->op);
    EXPECT_EQ(hint.color, rgba(32, 36, 44));  // the open area is hovered
    const auto& label = std::get<graphics::TextOp>(canvas.find_text("暂不处理")->op);
    EXPECT_EQ(label.color, rgba(68, 75, 88, 240));

    const auto rects = canvas.ops<graphics::RectOp>();
    ASSERT_FALSE(rects.empty());
    // The hovered open area first, then its outline, the initial's tile, the pill, the
    // separator and the button with its outline.
    EXPECT_EQ(rects[0].rect, (graphics::RectF{12, 12, 560, 120}));
    EXPECT_EQ(*rects[0].brush.solid_color(), rgba(0, 0, 0, 16));
    EXPECT_TRUE(rects[1].stroke);
    EXPECT_EQ(*rects[3].brush.solid_color(), rgba(249, 75, 93, 236));
    EXPECT_EQ(rects[3].rect.left, 480);
    EXPECT_EQ(rects[4].rect, (graphics::RectF{28, 124, 544, 126}));
    EXPECT_EQ(*rects[5].brush.solid_color(), rgba(0, 0, 0, 10));
    // A count card shows the pill in place of the attention dot.
    EXPECT_TRUE(canvas.ops<graphics::EllipseOp>().empty());
}

TEST(MessagePreview, DrawsAnAttentionCardInTheDarkThemeWithThePressedButton) {
    graphics::RecordingCanvas canvas({286, 96});
    MessagePreviewContent c = message_preview_content("", "wx", dot());
    c.pressed = kPreviewDismiss;
    // The icon's 2:1 shape is the point: at a width of 36 it is 18 high, and centring it gives 23
    // to 41.
    const graphics::ImageRef icon = graphics::make_pixel_image(2, 1, {0, 0});
    paint_message_preview(canvas, c, MessagePreviewLook{1, false, icon});
    // The first text is the empty name itself. The icon takes the tile, so no initial or bullet is
    // drawn before it.
    EXPECT_EQ(canvas.texts(),
              (std::vector<std::string>{"", "有未读消息", "点击查看 ›", "暂不处理"}));
    const auto images = canvas.ops<graphics::ImageOp>();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].dest, (graphics::RectF{14, 23, 50, 41}));  // 2:1 fitted in the box
    EXPECT_EQ(images[0].corner_radius, 9);
    const auto dots = canvas.ops<graphics::EllipseOp>();
    ASSERT_EQ(dots.size(), 1u);
    // The dot sits left of the text, on the middle of its box: (34 + 51) / 2 = 42.5.
    EXPECT_EQ(dots[0].center, (graphics::PointF{63, 42.5f}));
    const auto& text = std::get<graphics::TextOp>(canvas.find_text("有未读消息")->op);
    EXPECT_EQ(text.box, (graphics::RectF{72, 34, 272, 51}));
    EXPECT_EQ(text.color, rgba(168, 172, 181));
    const auto& hint = std::get<graphics::TextOp>(canvas.find_text("点击查看 ›")->op);
    EXPECT_EQ(hint.color, rgba(156, 162, 174, 210));
    const auto& label = std::get<graphics::TextOp>(canvas.find_text("暂不处理")->op);
    EXPECT_EQ(label.color, rgba(244, 245, 247));
    const auto rects = canvas.ops<graphics::RectOp>();
    // The button's fill and outline are drawn last. Counting from the end keeps these checks
    // independent of the rectangles painted before them.
    EXPECT_EQ(*rects[rects.size() - 2].brush.solid_color(), rgba(255, 255, 255, 38));
    EXPECT_EQ(*rects.back().brush.solid_color(), rgba(255, 255, 255, 42));
}

TEST(MessagePreview, AnEmptyNameShowsABulletOnTheTile) {
    graphics::RecordingCanvas canvas({286, 96});
    paint_message_preview(canvas, message_preview_content("", "x", dot()),
                          MessagePreviewLook{1, true, nullptr});
    // With neither icon nor name the tile still needs a sign, and the tile's text is drawn before
    // the name.
    EXPECT_EQ(canvas.texts().front(), "\xE2\x80\xA2");
}

TEST(MessagePreview, OpensOnlyTheItemStillAtThePreviewedFrame) {
    std::vector<shell::DockItem> visible(2);
    visible[0].Id = "a";
    visible[1].Id = "b";
    // Frame numbers run one ahead of the item index: frame 2 is visible[1]. Frame 0 and frame 3
    // therefore name no item here, and frame 1 holds "a", so asking for "b" there fails because
    // the items have moved. The result points into the given vector.
    EXPECT_EQ(previewed_item_to_open(visible, 2, "b"), &visible[1]);
    EXPECT_EQ(previewed_item_to_open(visible, 1, "b"), nullptr);
    EXPECT_EQ(previewed_item_to_open(visible, 0, "a"), nullptr);
    EXPECT_EQ(previewed_item_to_open(visible, 3, "a"), nullptr);
    EXPECT_EQ(previewed_item_to_open(visible, std::nullopt, "a"), nullptr);
}

}  // namespace
}  // namespace vellora::dock
