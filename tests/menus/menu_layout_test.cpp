#include "menus/menu_layout.hpp"

#include <gtest/gtest.h>

#include "test_dock_command.hpp"

namespace vellora::menus {
namespace {

using testing::command;

std::vector<MenuEntry> header_and_three_items() {
    return {MenuEntry::header("标题"), MenuEntry::item("一", command(1)),
            MenuEntry::item("二", command(2)), MenuEntry::item("三")};
}

TEST(MenuLayout, ContentHeight) {
    EXPECT_DOUBLE_EQ(menu_content_height(header_and_three_items()), 134);
    EXPECT_DOUBLE_EQ(menu_content_height({MenuEntry::separator()}), 25);
    EXPECT_DOUBLE_EQ(menu_content_height({}), 14);
}

TEST(MenuLayout, Width) {
    EXPECT_DOUBLE_EQ(estimate_label_width("打开文件 Open"), 4 * 13 + 5 * 7.2);
    EXPECT_DOUBLE_EQ(estimate_label_width("é😀"), 26);  // two code points, five bytes
    // 4 x 13 + 5 x 7.2 + 62 = 150 < the minimum.
    EXPECT_DOUBLE_EQ(menu_width({MenuEntry::item("打开文件 Open")}, false), 173.333);
    EXPECT_DOUBLE_EQ(menu_width({MenuEntry::item("打开文件 Open")}, true), 148);
    EXPECT_DOUBLE_EQ(menu_width({MenuEntry::item(std::string(80, 'x'))}, false), 340);
    // Allowances: with an icon column 62 (78 with a check mark), plain 34 (50).
    const std::string label(20, 'a');  // 144 DIP
    MenuEntry checked = MenuEntry::item(label);
    checked.checked = true;
    EXPECT_DOUBLE_EQ(menu_width({MenuEntry::item(label)}, false), 144 + 62);
    EXPECT_DOUBLE_EQ(menu_width({checked}, false), 144 + 78);
    EXPECT_DOUBLE_EQ(menu_width({MenuEntry::item(label)}, true), 144 + 34);
    EXPECT_DOUBLE_EQ(menu_width({checked}, true), 144 + 50);
    // Headers count; separators have no label.
    EXPECT_DOUBLE_EQ(menu_width({MenuEntry::header(label), MenuEntry::separator()}, true), 178);
}

TEST(MenuPlacement, AboveTheAnchorWithinTheRoom) {
    const PixelRect work{0, 0, 1920, 1040};
    struct Case {
        PixelPoint anchor;
        double scale;
        MenuAnchor how;
        PixelPoint position;
        double height;
    };
    const Case cases[] = {
        {{500, 1000}, 1, MenuAnchor::above(), {500, 866}, 134},
        {{500, 100}, 1, MenuAnchor::above(), {500, 0}, 100},  // room 100 DIP: it scrolls
        {{500, 20}, 1, MenuAnchor::above(), {500, 0}, 40},    // room never below 40 DIP
        {{500, 1000}, 2, MenuAnchor::above(), {500, 732}, 134},
        {{500, 1000}, 1, MenuAnchor::above_centred(), {414, 866}, 134},  // 173 px wide
        {{1900, 1000}, 1, MenuAnchor::above(), {1747, 866}, 134},
        {{-50, 1000}, 1, MenuAnchor::above_centred(), {0, 866}, 134},
    };
    for (const Case& c : cases) {
        const MenuPlacement p = place_menu(173.333, 134, c.scale, work, c.anchor, c.how);
        EXPECT_EQ(p.position, c.position) << c.anchor.x << "," << c.anchor.y << " x" << c.scale;
        EXPECT_DOUBLE_EQ(p.height, c.height);
        EXPECT_DOUBLE_EQ(p.width, 173.333);
    }
}

TEST(MenuPlacement, SubmenuBesideItsParent) {
    const PixelRect work{0, 0, 1000, 800};
    const double w = 200, h = 134;  // 200 x 134 px at scale 1, gap 6
    // Room on the right: right of the parent, top at the anchor.
    MenuPlacement p =
        place_menu(w, h, 1, work, {300, 400}, MenuAnchor::beside({300, 380, 500, 600}));
    EXPECT_EQ(p.position, (PixelPoint{506, 400}));
    EXPECT_DOUBLE_EQ(p.width, 200);
    EXPECT_DOUBLE_EQ(p.height, 134);
    // A parent at the right edge of the screen: the submenu opens on its left.
    p = place_menu(w, h, 1, work, {700, 400}, MenuAnchor::beside({700, 380, 990, 600}));
    EXPECT_EQ(p.position, (PixelPoint{494, 400}));
    // The anchor is kept so the whole submenu stays on screen.
    p = place_menu(w, h, 1, work, {300, 760}, MenuAnchor::beside({100, 380, 300, 780}));
    EXPECT_EQ(p.position, (PixelPoint{306, 666}));
    // No room on either side: above the parent when that has room...
    p = place_menu(w, h, 1, work, {10, 500}, MenuAnchor::beside({0, 400, 1000, 600}));
    EXPECT_EQ(p.position, (PixelPoint{0, 260}));
    EXPECT_DOUBLE_EQ(p.height, 134);
    // ... else below it, as tall as the room there.
    p = place_menu(w, h, 1, work, {10, 60}, MenuAnchor::beside({0, 50, 1000, 700}));
    EXPECT_EQ(p.position, (PixelPoint{0, 706}));
    EXPECT_DOUBLE_EQ(p.height, 94);
    // Some room on a side but not enough, and none above or below: squeezed into the wider side.
    p = place_menu(w, h, 1, work, {10, 100}, MenuAnchor::beside({150, 0, 880, 800}));
    EXPECT_EQ(p.position, (PixelPoint{0, 100}));  // 144 px on the left, 114 on the right
    EXPECT_DOUBLE_EQ(p.width, 144);
    p = place_menu(w, h, 1, work, {10, 100}, MenuAnchor::beside({100, 0, 850, 800}));
    EXPECT_EQ(p.position, (PixelPoint{856, 100}));  // 94 px on the left, 144 on the right
    EXPECT_DOUBLE_EQ(p.width, 144);
    // At scale 2 the sizes come back in DIPs and the gap is 12 px.
    p = place_menu(w, h, 2, PixelRect{0, 0, 2000, 1600}, {300, 400},
                   MenuAnchor::beside({300, 380, 500, 600}));
    EXPECT_EQ(p.position, (PixelPoint{512, 400}));
    EXPECT_DOUBLE_EQ(p.width, 200);
    EXPECT_DOUBLE_EQ(p.height, 134);
}

}  // namespace
}  // namespace vellora::menus
