#include "menus/menu_model.hpp"

#include <gtest/gtest.h>

#include "test_dock_command.hpp"

namespace vellora::menus {
namespace {

using graphics::PointF;
using testing::command;

// Rows (tops at scroll 0): 0 header 7..31, 1 item 31..63, 2 separator 63..74, 3 inert item
// 74..106, 4 item 106..138, 5 submenu item 138..170; content height 177.
MenuModel sample(double height = 177) {
    std::vector<MenuEntry> rows{
        MenuEntry::header("应用"),
        MenuEntry::item("打开", command(1)),
        MenuEntry::separator(),
        MenuEntry::item("不可用"),
        MenuEntry::item("关闭", command(2)),
        MenuEntry::submenu_item("更多", {MenuEntry::item("子项", command(3))}),
    };
    return MenuModel(std::move(rows), 200, height, false);
}

TEST(MenuModel, RowUnderPoint) {
    const MenuModel m = sample();
    struct Case {
        PointF p;
        std::optional<std::size_t> row;
    };
    const Case cases[] = {
        {{10, 20}, std::nullopt},  // header
        {{10, 31}, 1},             // a row's top edge belongs to it
        {{10, 62.9f}, 1},
        {{10, 63}, std::nullopt},  // separator
        {{10, 80}, std::nullopt},  // inert item
        {{10, 120}, 4},
        {{10, 169}, 5},
        {{10, 170}, std::nullopt},   // the bottom padding: y <= height - 7 but below every row
        {{10, 6.9f}, std::nullopt},  // the top padding
        {{-0.1f, 40}, std::nullopt},
        {{199.9f, 40}, 1},
        {{200, 40}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m.row_at(c.p), c.row) << c.p.x << "," << c.p.y;
    }
    EXPECT_EQ(m.row_at(std::nullopt), std::nullopt);
}

TEST(MenuModel, HoverPressRelease) {
    MenuModel m = sample();
    EXPECT_TRUE(m.hover_at(PointF{10, 40}));
    EXPECT_FALSE(m.hover_at(PointF{10, 50}));  // same row
    EXPECT_EQ(m.hovered(), 1u);
    EXPECT_TRUE(m.hover_at(PointF{10, 3}));  // into the padding: hover cleared
    EXPECT_EQ(m.hovered(), std::nullopt);

    // Pressing one row and releasing on another chooses nothing.
    m.press_at(PointF{10, 40});
    EXPECT_EQ(m.pressed(), 1u);
    EXPECT_EQ(m.hovered(), 1u);
    EXPECT_EQ(m.release_at(PointF{10, 120}), std::nullopt);
    EXPECT_EQ(m.pressed(), std::nullopt);
    // Pressing and releasing on an inert item chooses nothing either.
    m.press_at(PointF{10, 80});
    EXPECT_EQ(m.pressed(), std::nullopt);
    EXPECT_EQ(m.release_at(PointF{10, 80}), std::nullopt);
    // Same active row: chosen.
    m.press_at(PointF{10, 110});
    EXPECT_EQ(m.release_at(PointF{12, 130}), 4u);
    // A release without a press chooses nothing.
    EXPECT_EQ(m.release_at(PointF{12, 130}), std::nullopt);
}

TEST(MenuModel, KeyboardWrapsAndSkips) {
    MenuModel m = sample();
    EXPECT_TRUE(m.move_selection(+1));
    EXPECT_EQ(m.hovered(), 1u);  // the header is skipped
    EXPECT_TRUE(m.move_selection(+1));
    EXPECT_EQ(m.hovered(), 4u);  // separator and inert item skipped
    EXPECT_TRUE(m.move_selection(+1));
    EXPECT_EQ(m.hovered(), 5u);
    EXPECT_TRUE(m.move_selection(+1));
    EXPECT_EQ(m.hovered(), 1u);  // wrapped to the first active item
    EXPECT_TRUE(m.move_selection(-1));
    EXPECT_EQ(m.hovered(), 5u);

    MenuModel up = sample();
    EXPECT_TRUE(up.move_selection(-1));
    EXPECT_EQ(up.hovered(), 5u);  // no hover yet: up starts at the last row

    MenuModel inert({MenuEntry::header("h"), MenuEntry::item("x"), MenuEntry::separator()}, 200, 89,
                    false);
    EXPECT_FALSE(inert.move_selection(+1));
    EXPECT_EQ(inert.hovered(), std::nullopt);
    MenuModel empty({}, 200, 40, false);
    EXPECT_FALSE(empty.move_selection(-1));
}

TEST(MenuModel, KeyboardScrollsTheRowIntoView) {
    MenuModel m = sample(100);          // shows 86 DIP of rows
    ASSERT_TRUE(m.move_selection(+1));  // row 1: rows above 24, fits
    EXPECT_DOUBLE_EQ(m.scroll(), 0);
    ASSERT_TRUE(m.move_selection(+1));  // row 4: above 99, 99 + 32 > 0 + 100 - 14
    EXPECT_DOUBLE_EQ(m.scroll(), 99 + 32 - 100 + 14);
    ASSERT_TRUE(m.move_selection(+1));  // row 5: above 131
    EXPECT_DOUBLE_EQ(m.scroll(), 131 + 32 - 100 + 14);
    ASSERT_TRUE(m.move_selection(+1));  // wraps to row 1: above 24 < scroll
    EXPECT_DOUBLE_EQ(m.scroll(), 24);
    // Scrolled rows move under the mouse: row 1 now starts at 7.
    EXPECT_EQ(m.row_at(PointF{10, 8}), 1u);
}

TEST(MenuModel, Wheel) {
    MenuModel m = sample(100);      // can scroll 77 DIP
    EXPECT_FALSE(m.scroll_by(+1));  // up at the top
    EXPECT_TRUE(m.scroll_by(-1));
    EXPECT_DOUBLE_EQ(m.scroll(), 60);
    EXPECT_TRUE(m.scroll_by(-1));
    EXPECT_DOUBLE_EQ(m.scroll(), 77);
    EXPECT_FALSE(m.scroll_by(-3));
    EXPECT_TRUE(m.scroll_by(+0.5));
    EXPECT_DOUBLE_EQ(m.scroll(), 47);
    MenuModel fits = sample();
    EXPECT_FALSE(fits.scroll_by(-1));
}

TEST(MenuModel, Selections) {
    MenuModel m = sample(100);
    const PixelPoint at{300, 500};
    const PixelSize px{300, 150};
    const MenuSelection run = m.selection_for(4, at, px, 1.5);
    EXPECT_EQ(run.kind, MenuSelection::Kind::RunCommand);
    ASSERT_NE(run.command, nullptr);
    EXPECT_EQ(run.command->code, 2);

    for (std::size_t row : {0u, 2u, 3u, 6u, 99u}) {
        EXPECT_EQ(m.selection_for(row, at, px, 1.5).kind, MenuSelection::Kind::Nothing) << row;
    }

    ASSERT_TRUE(m.scroll_by(-0.5));  // scroll 30
    const MenuSelection sub = m.selection_for(5, at, px, 1.5);
    EXPECT_EQ(sub.kind, MenuSelection::Kind::OpenSubmenu);
    ASSERT_EQ(sub.submenu.size(), 1u);
    EXPECT_EQ(sub.submenu[0].label, "子项");
    // 7 DIP above the row: top + round((131 - 30) x 1.5) = 500 + 152.
    EXPECT_EQ(sub.anchor, (PixelPoint{300, 652}));
    EXPECT_EQ(sub.parent, (PixelRect{300, 500, 600, 650}));
}

}  // namespace
}  // namespace vellora::menus
