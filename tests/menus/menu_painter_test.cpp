#include "menus/menu_painter.hpp"

#include <gtest/gtest.h>

#include "graphics/recording_canvas.hpp"
#include "test_dock_command.hpp"

namespace vellora::menus {
namespace {

using namespace graphics;
using testing::command;

// Rows at scroll 0: 0 header 7..31, 1 glyph item 31..63, 2 separator 63..74, 3 destructive item
// 74..106, 4 shell icon item 106..138, 5 checked item with a submenu 138..170, 6 inert 170..202.
std::vector<MenuEntry> rows() {
    MenuEntry destructive = MenuEntry::item("退出", command(2), MenuIcon::glyph("Exit"));
    destructive.destructive = true;
    MenuEntry checked = MenuEntry::submenu_item("主题", {MenuEntry::item("浅色", command(4))});
    checked.checked = true;
    return {MenuEntry::header("Vellora"),
            MenuEntry::item("设置", command(1), MenuIcon::glyph("Settings")),
            MenuEntry::separator(),
            destructive,
            MenuEntry::item("资源管理器", command(3), MenuIcon::shell_item("C:\\Windows")),
            checked,
            MenuEntry::item("不可用", nullptr, MenuIcon::glyph("NoSuchGlyph"))};
}

struct Painted {
    RecordingCanvas canvas{PixelSize{600, 600}};
    MenuGlyphs glyphs;
};

void paint(Painted& out, const MenuModel& model, double scale, bool light) {
    out.glyphs = load_menu_glyphs(model.entries());
    MenuPaintContext context;
    context.scale = scale;
    context.light = light;
    context.has_glass = true;
    context.glyphs = &out.glyphs;
    context.icons = [](std::size_t row) -> NativeIconHandle { return row == 4 ? 0x1234 : 0; };
    paint_menu(out.canvas, model, context);
}

const TextOp* text(const RecordingCanvas& c, std::string_view s) {
    const DrawCommand* cmd = c.find_text(s);
    return cmd ? &std::get<TextOp>(cmd->op) : nullptr;
}

TEST(MenuPainter, GlyphsLoadOncePerName) {
    std::vector<MenuEntry> entries = rows();
    entries.push_back(MenuEntry::item("again", command(9), MenuIcon::glyph("Settings")));
    const MenuGlyphs glyphs = load_menu_glyphs(entries);
    EXPECT_EQ(glyphs.size(), 2u);  // Settings and Exit; the missing name is left out
    EXPECT_TRUE(glyphs.contains("Exit"));
}

TEST(MenuPainter, RowsLightTheme) {
    MenuModel model(rows(), 220, 209, false);
    model.hover_at(PointF{10, 80});  // the destructive row
    Painted p;
    paint(p, model, 1, true);
    const RecordingCanvas& c = p.canvas;
    EXPECT_EQ(c.open_layers(), 0u);
    ASSERT_TRUE(c.status().ok());

    // Background first, then everything else inside the row clip.
    const auto clips = c.ops<PushClipOp>();
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].rect, (RectF{1, 7, 219, 202}));

    const TextOp* header = text(c, "Vellora");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->box, (RectF{14, 9, 206, 31}));
    EXPECT_EQ(header->color, rgba(85, 93, 108));
    EXPECT_FLOAT_EQ(header->format.size, 11.5f);

    const TextOp* settings = text(c, "设置");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->box, (RectF{42, 31, 206, 63}));
    EXPECT_EQ(settings->color, rgba(32, 36, 44));
    EXPECT_FLOAT_EQ(settings->format.size, 13);

    const TextOp* quit = text(c, "退出");
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->color, rgba(220, 38, 38));  // destructive and hovered
    EXPECT_EQ(text(c, "不可用")->color, rgba(85, 93, 108));
    // A checked submenu row keeps room for the chevron and the mark on the right.
    EXPECT_EQ(text(c, "主题")->box, (RectF{42, 138, 192, 170}));

    // Highlight of the hovered row and its outline (3 background rects come first).
    const auto rects = c.ops<RectOp>();
    ASSERT_EQ(rects.size(), 5u);
    EXPECT_EQ(rects[3].rect, (RectF{6, 75, 214, 105}));
    EXPECT_FLOAT_EQ(rects[3].radius, 7);
    EXPECT_EQ(rects[3].brush, Brush(rgba(239, 68, 68, 30)));
    EXPECT_TRUE(rects[4].stroke);
    EXPECT_EQ(rects[4].rect, (RectF{6.5f, 75.5f, 213.5f, 104.5f}));
    EXPECT_FLOAT_EQ(rects[4].width, 1);
    EXPECT_EQ(rects[4].brush, Brush(rgba(248, 113, 113, 48)));

    // Separator on a pixel centre; check mark at the right; chevron dimmed when not hovered.
    const auto lines = c.ops<LineOp>();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].p0, (PointF{14, 69.5f}));
    EXPECT_EQ(lines[0].p1, (PointF{206, 69.5f}));
    EXPECT_EQ(lines[0].brush, Brush(rgba(0, 0, 0, 18)));
    EXPECT_EQ(lines[1].p0, (PointF{199.5f, 154.2f}));
    EXPECT_EQ(lines[2].p1, (PointF{206.8f, 151.5f}));
    EXPECT_EQ(lines[1].brush, Brush(rgba(16, 185, 129, 245)));
    EXPECT_FLOAT_EQ(lines[1].width, 1.45f);
    EXPECT_EQ(lines[3].p0, (PointF{202.8f, 150.4f}));
    EXPECT_EQ(lines[3].brush, Brush(rgba(32, 36, 44, 150)));
    EXPECT_FLOAT_EQ(lines[3].width, 1.35f);

    // Glyphs in the icon column in the row's text colour; the missing glyph draws nothing.
    const auto paths = c.ops<PathOp>();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_TRUE(paths[0].stroke);
    EXPECT_FLOAT_EQ(paths[0].width, 1.2f);
    EXPECT_EQ(paths[1].brush, Brush(rgba(220, 38, 38)));
    const auto fitted = p.glyphs.at("Settings").bounds;
    const PointF centre = paths[0].transform.apply(fitted.center());
    EXPECT_NEAR(centre.x, 24, 1e-4);
    EXPECT_NEAR(centre.y, 47, 1e-4);

    // The shell icon of row 4.
    const auto icons = c.ops<NativeIconOp>();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].icon, 0x1234u);
    EXPECT_EQ(icons[0].x, 17);  // round(16.5)
    EXPECT_EQ(icons[0].y, 115);
    EXPECT_EQ(icons[0].size, 15);
}

TEST(MenuPainter, DarkPressedAndScaled) {
    MenuModel model(rows(), 220, 209, false);
    model.press_at(PointF{10, 40});
    Painted p;
    paint(p, model, 2, false);
    const auto rects = p.canvas.ops<RectOp>();
    ASSERT_EQ(rects.size(), 5u);
    EXPECT_EQ(rects[3].rect, (RectF{12, 64, 428, 124}));
    EXPECT_EQ(rects[3].brush, Brush(rgba(255, 255, 255, 46)));  // 28 + 18 while pressed
    EXPECT_EQ(rects[4].brush, Brush(rgba(255, 255, 255, 22)));
    EXPECT_FLOAT_EQ(rects[4].width, 1);  // outlines stay one pixel
    EXPECT_EQ(text(p.canvas, "设置")->color, rgba(244, 245, 247));
    EXPECT_FLOAT_EQ(text(p.canvas, "设置")->format.size, 26);
    const auto lines = p.canvas.ops<LineOp>();
    EXPECT_EQ(lines[0].p0.y, 137.5f);  // round((63 + 5.5) x 2) + 0.5
    EXPECT_FLOAT_EQ(lines[1].width, 2.9f);
    const auto icons = p.canvas.ops<NativeIconOp>();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].x, 33);
    EXPECT_EQ(icons[0].y, 229);  // round((122 - 7.5) x 2)
    EXPECT_EQ(icons[0].size, 30);
}

TEST(MenuPainter, PlainMenusAndClippedRows) {
    std::vector<MenuEntry> entries{MenuEntry::item("中文", command(1)),
                                   MenuEntry::item("English", command(2))};
    entries[0].checked = true;
    MenuModel plain(entries, 200, 78, true);
    Painted p;
    paint(p, plain, 1, true);
    EXPECT_EQ(text(p.canvas, "中文")->box.left, 34);
    EXPECT_EQ(text(p.canvas, "中文")->box.right, 186);  // plain: no room kept for the mark
    EXPECT_EQ(p.canvas.ops<LineOp>()[0].p0, (PointF{15.5f, 23.2f}));

    entries[0].checked = false;
    MenuModel unchecked(entries, 200, 78, true);
    Painted q;
    paint(q, unchecked, 1, true);
    EXPECT_EQ(text(q.canvas, "中文")->box.left, 15);

    // Scrolled: rows outside the visible band are skipped, and a shell icon is drawn only for
    // a row wholly inside the menu.
    MenuModel scrolled(rows(), 220, 100, false);
    scrolled.scroll_by(-1);  // 60 DIP: rows 3 (14..46), 4 (46..78), 5 (78..110) visible
    Painted r;
    paint(r, scrolled, 1, true);
    EXPECT_EQ(r.canvas.find_text("Vellora"), nullptr);
    EXPECT_EQ(r.canvas.find_text("设置"), nullptr);
    EXPECT_NE(r.canvas.find_text("退出"), nullptr);
    EXPECT_NE(r.canvas.find_text("主题"), nullptr);
    EXPECT_EQ(r.canvas.find_text("不可用"), nullptr);
    EXPECT_EQ(r.canvas.ops<NativeIconOp>().size(), 1u);
    scrolled.scroll_by(0.5);  // 30: row 4 is 76..108, past height - 3
    Painted t;
    paint(t, scrolled, 1, true);
    EXPECT_TRUE(t.canvas.ops<NativeIconOp>().empty());
}

}  // namespace
}  // namespace vellora::menus
