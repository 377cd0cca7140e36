/*
 * Paints preview models into a recording canvas and reads the recorded operations back, so
 * colours, boxes, icons and texts can be checked without a real window. Each test starts from
 * model(), changes the hover, pressed, page or theme state, paints once and then searches the
 * canvas. State changes need a new canvas, since the operations of an earlier paint would
 * otherwise be counted too.
 */
#include "shell/window_preview_painter.hpp"

#include <gtest/gtest.h>

#include "graphics/recording_canvas.hpp"

namespace vellora::shell {
namespace {

using graphics::RecordingCanvas;
using graphics::RectOp;
using graphics::rgba;

// Takes the cells of the current page and the windows of the whole app separately, because the
// popup's size follows the window count. model(2, 7) is the second page of seven windows: two
// cells in a popup 5 * 176 + 2 = 882 wide and 163 high. The page count stops at 2, so it fits up
// to ten windows.
PreviewPaintModel model(std::size_t cells, std::size_t windows) {
    PreviewPaintModel m;
    m.scale = 1;
    m.cell_width = 170;
    m.window_count = windows;
    m.width = static_cast<std::int32_t>(std::min<std::size_t>(windows, 5) * 176 + 2);
    m.height = windows > 5 ? 163 : 135;
    m.pages = windows > 5 ? 2 : 1;
    for (std::size_t i = 0; i < cells; ++i) {
        PreviewCellView c;
        c.title = "Window " + std::to_string(i + 1);
        c.placeholder = "暂时无法显示窗口预览";
        // A different icon number per cell lets a test tell which cell an icon was drawn for.
        c.icon = 100 + i;
        m.cells.push_back(c);
    }
    return m;
}

// Counts filled rectangles of exactly this colour. Outlines and brushes without a single solid
// colour are left out, so a background and a border of the same colour are not mixed up.
std::size_t count_fills(const RecordingCanvas& canvas, graphics::ColorF color) {
    std::size_t n = 0;
    for (const RectOp& op : canvas.ops<RectOp>()) {
        if (!op.stroke && op.brush.solid_color() && *op.brush.solid_color() == color) ++n;
    }
    return n;
}

TEST(PreviewPainter, TwoWindowsWithoutThumbnails) {
    RecordingCanvas canvas({354, 135});
    paint_window_preview(canvas, model(2, 2));
    ASSERT_TRUE(canvas.status().ok());
    // Both cells drawn (two windows), both wells, the border.
    EXPECT_EQ(count_fills(canvas, rgba(38, 44, 47)), 2u);
    EXPECT_EQ(count_fills(canvas, rgba(16, 22, 24)), 2u);
    const auto rects = canvas.ops<RectOp>();
    ASSERT_FALSE(rects.empty());
    EXPECT_TRUE(rects.front().stroke);
    // The border is inset by half a pixel on each side: 354 x 135 gives 353.5 and 134.5 as the far
    // edges.
    EXPECT_EQ(rects.front().rect, (graphics::RectF{0.5f, 0.5f, 353.5f, 134.5f}));

    const auto* title = canvas.find_text("Window 2");
    ASSERT_NE(title, nullptr);
    const auto& t = std::get<graphics::TextOp>(title->op);
    // The second cell starts at 4 + 176 = 180. Its title leaves 24 on the left for the icon and 30
    // on the right, where the close mark sits, which gives 204 to 320.
    EXPECT_EQ(t.box, (graphics::RectF{4 + 176 + 24, 4, 4 + 176 + 170 - 30, 32}));
    EXPECT_EQ(t.format.weight, 500);
    EXPECT_EQ(t.color, rgba(236, 244, 241));
    // Placeholders in the centred format at 70% strength.
    const auto* placeholder = canvas.find_text("暂时无法显示窗口预览");
    ASSERT_NE(placeholder, nullptr);
    const auto& p = std::get<graphics::TextOp>(placeholder->op);
    EXPECT_EQ(p.format.align, graphics::TextAlign::Center);
    EXPECT_EQ(p.box, (graphics::RectF{13, 94.5f, 165, 110.5f}));
    EXPECT_NEAR(p.color.a, 178 / 255.0f, 1e-6);

    // Cell icons: the small one in the title row and the large one in the empty well.
    const auto icons = canvas.ops<graphics::NativeIconOp>();
    ASSERT_EQ(icons.size(), 4u);
    EXPECT_EQ(icons[0].icon, 100u);
    EXPECT_EQ(icons[0].x, 8);
    EXPECT_EQ(icons[0].y, 11);
    EXPECT_EQ(icons[0].size, 14);
    // The large icon is centred in the cell: the middle at 4 + 85 = 89, less half of 28, is 75.
    EXPECT_EQ(icons[1].x, 4 + 85 - 14);
    EXPECT_EQ(icons[1].y, 61);  // 60.5 rounds away from zero
    EXPECT_EQ(icons[1].size, 28);
    EXPECT_TRUE(canvas.texts().size() == 4u);  // two titles, two placeholders, no page text
}

TEST(PreviewPainter, SingleWindowCellOnlyWhileHovered) {
    PreviewPaintModel m = model(1, 1);
    // A thumbnail takes the place of both the placeholder text and the large icon in the well.
    m.cells[0].has_thumbnail = true;
    m.app_icon = 7;
    RecordingCanvas plain({178, 135});
    paint_window_preview(plain, m);
    // A lone window gets no cell background until the pointer is over it.
    EXPECT_EQ(count_fills(plain, rgba(38, 44, 47)), 0u);
    EXPECT_EQ(plain.find_text("暂时无法显示窗口预览"), nullptr);
    const auto icons = plain.ops<graphics::NativeIconOp>();
    ASSERT_EQ(icons.size(), 1u);  // a thumbnail: only the title-row icon, the app's own
    EXPECT_EQ(icons[0].icon, 7u);

    m.hover = PreviewHit::close_mark(0);
    // The pointer is on the mark while the cell counts as pressed, so the cell's pressed colour
    // and the mark's own fill must both appear.
    m.pressed = PreviewHit::cell(0);
    RecordingCanvas hovered({178, 135});
    paint_window_preview(hovered, m);
    EXPECT_EQ(count_fills(hovered, rgba(51, 70, 64)), 1u);         // pressed colour
    EXPECT_EQ(count_fills(hovered, rgba(248, 113, 113, 46)), 1u);  // the mark's fill
    const auto lines = hovered.ops<graphics::LineOp>();
    // The two strokes of the cross.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(*lines[0].brush.solid_color(), rgba(252, 165, 165));
    EXPECT_FLOAT_EQ(lines[0].width, 1.4f);
}

TEST(PreviewPainter, PagesShowArrowsAndPageText) {
    PreviewPaintModel m = model(2, 7);
    m.page = 1;
    m.hover = PreviewHit::arrow(1);  // the next arrow cannot be used on the last page
    m.light = true;
    RecordingCanvas canvas({882, 163});
    paint_window_preview(canvas, m);
    EXPECT_NE(canvas.find_text("2 / 2"), nullptr);
    const auto* next = canvas.find_text("›");
    const auto* previous = canvas.find_text("‹");
    ASSERT_TRUE(next && previous);
    // The unusable arrow is drawn faded even under the pointer, and the fill check below confirms
    // that it gets no hover background either.
    EXPECT_NEAR(std::get<graphics::TextOp>(next->op).color.a, 95 / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(std::get<graphics::TextOp>(previous->op).color.a, 1.0f);
    EXPECT_EQ(count_fills(canvas, rgba(24, 146, 113, 19)), 0u);
    EXPECT_EQ(count_fills(canvas, rgba(252, 254, 253)), 2u);  // light cells

    m.hover = PreviewHit::arrow(-1);
    RecordingCanvas hovered({882, 163});
    paint_window_preview(hovered, m);
    EXPECT_EQ(count_fills(hovered, rgba(24, 146, 113, 19)), 1u);
    EXPECT_EQ(preview_background(true), rgba(239, 245, 244));
    EXPECT_EQ(preview_background(false), rgba(28, 33, 36));
}

}  // namespace
}  // namespace vellora::shell
