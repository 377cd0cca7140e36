/*
 * Drives a real context menu window through creation, layered painting, mouse and keyboard choice,
 * scrolling, submenu opening and fade-out, and checks both the Win32 window state and the pixels
 * drawn. A shared helper builds the menu from a fixed set of rows in a fixed work area, so
 * positions can be worked out by hand. A menu starts hidden and a paint call shows it; input then
 * changes the model, and a release or Enter yields a selection the caller must act on. Time is
 * passed in by the tests, so animations do not depend on the clock.
 */
#include "menus/context_menu_win.hpp"

#include <gtest/gtest.h>

#include "graphics/solid_icon_win.hpp"
#include "test_dock_command.hpp"
#include "windowing/test_window_class_win.hpp"

namespace vellora::menus {
namespace {

using namespace std::chrono_literals;
using graphics::testing::solid_icon;
using testing::command;
using windowing::testing::dock_class_instance;
using windowing::testing::ex_style;
using windowing::testing::pump_messages;

// Fixed start time. Later frames are given as offsets from it, which makes the fade test
// repeatable without sleeping.
const Instant t0 = Instant{} + 100s;
// Work area in screen pixels. Placement is computed against this rectangle, so the expected
// positions do not change with the monitor the test runs on.
const PixelRect kWork{0, 0, 1920, 1040};

// Rows: 0 header 7..31, 1 item 31..63, 2 separator 63..74, 3 inert 74..106, 4 item with a
// shell icon 106..138, 5 submenu 138..170, 6 dock item 170..202; 209 DIP high.
std::vector<MenuEntry> rows() {
    // The tests refer to these rows by index and by y range, so adding, removing or reordering one
    // shifts the expected numbers below. The distinct command codes show which row was chosen, and
    // the entry without a command is the inert one.
    return {MenuEntry::header("应用"),
            MenuEntry::item("打开", command(1), MenuIcon::glyph("Folder")),
            MenuEntry::separator(),
            MenuEntry::item("不可用"),
            MenuEntry::item("属性", command(2), MenuIcon::file("C:\\app.exe", 0)),
            MenuEntry::submenu_item(
                "主题", {MenuEntry::item("浅色", command(3)), MenuEntry::item("深色", command(4))}),
            MenuEntry::item("Dock", command(5), MenuIcon::dock_item("app:one"))};
}

ContextMenu make_menu(PixelPoint anchor, double scale = 1, MenuAnchor how = MenuAnchor::above(),
                      std::vector<MenuEntry> entries = rows()) {
    // The icon loader returns a new red icon on each call, and the menu owns the handle from then
    // on. Red lets the pixel checks tell loaded icons from the blue dock icon.
    auto m = create_menu_window(windowing::testing::dock_class_instance(), std::move(entries),
                                scale, true, kWork, anchor, false, how,
                                [](const MenuIcon&) { return solid_icon(0xFFFF0000); });
    EXPECT_TRUE(m.ok()) << (m.ok() ? "" : m.error().text());
    return std::move(*m);
}

TEST(ContextMenuWindow, CreatedPlacedAndShownByItsFirstFrame) {
    ContextMenu menu = make_menu({400, 900});
    HWND w = menu.window();
    EXPECT_EQ(windowing::testing::window_title(w), L"Vellora Vesk Context Menu");
    const LONG_PTR bits = WS_EX_LAYERED | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW;
    // WS_EX_TRANSPARENT is in the mask but not in the expected value, so this also proves the bit
    // is off and the open menu takes mouse input.
    EXPECT_EQ(windowing::testing::ex_style(w) & (bits | WS_EX_TRANSPARENT), bits);
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_DOUBLE_EQ(menu.model().height(), 209);
    // The menu's bottom edge sits on the anchor: 900 - 209 = 691.
    EXPECT_EQ(menu.popup().position(), (PixelPoint{400, 691}));
    EXPECT_TRUE(menu.glyphs().contains("Folder"));
    EXPECT_NE(menu.row_icon(4), nullptr);
    EXPECT_EQ(menu.row_icon(6), nullptr);  // dock items come from the dock's cache

    HICON dock_icon = solid_icon(0xFF0000FF);
    const DockIconLookup cache = [&](std::string_view id) {
        return id == "app:one" ? dock_icon : nullptr;
    };
    // This variant takes the dock icon lookup. The handle stays owned by the test, which must keep
    // it alive while painting and destroy it afterwards.
    ASSERT_TRUE(paint_menu_popup(menu, cache, t0).ok());
    EXPECT_TRUE(IsWindowVisible(w));
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 400);
    EXPECT_EQ(r.bottom - r.top, 209);

    // The icons are drawn into the frame at (17, cy - 7.5) with 15 px sides.
    const auto& surface = menu.popup().surface().target().surface;
    // In popup pixels, (24, 122) lies well inside the icon, which spans 15 px from x = 17, so edge
    // blending cannot disturb the colour.
    const std::uint32_t shell = surface.pixel(24, 122);  // row 4: cy 122
    EXPECT_EQ((shell >> 16) & 0xFF, 255u);
    EXPECT_LT(shell & 0xFF, 16u);
    const std::uint32_t dock = surface.pixel(24, 186);  // row 6: cy 186
    EXPECT_EQ(dock & 0xFF, 255u);
    EXPECT_LT((dock >> 16) & 0xFF, 16u);
    DestroyIcon(dock_icon);

    // Submenu painting leaves dock items without an icon.
    ASSERT_TRUE(paint_submenu_popup(menu, t0 + 10ms).ok());
    // The blue icon left almost no red at this pixel, so a high red value shows the second frame
    // replaced the first rather than being drawn over it.
    EXPECT_GT((surface.pixel(24, 186) >> 16) & 0xFF, 200u);  // the light panel, no blue icon
}

TEST(ContextMenuWindow, MouseChoosesARow) {
    ContextMenu menu = make_menu({400, 900});
    ASSERT_TRUE(paint_submenu_popup(menu, t0).ok());
    const PixelPoint top = menu.popup().position();
    // Mouse functions take screen pixels, so menu offsets are added to the popup's corner. At
    // scale 1 one DIP is one pixel and the row table applies directly.
    auto at = [&](int x, int y) { return PixelPoint{top.x + x, top.y + y}; };
    EXPECT_TRUE(menu_hover_at(menu, at(20, 40)));
    EXPECT_EQ(menu.model().hovered(), 1u);
    EXPECT_TRUE(menu_contains_point(menu, at(0, 0)));
    EXPECT_FALSE(menu_contains_point(menu, at(-1, 10)));
    EXPECT_TRUE(menu_hover_at(menu, at(20, 3)));  // padding clears the hover
    EXPECT_EQ(menu.model().hovered(), std::nullopt);

    menu_press_at(menu, at(20, 120));
    // Both points fall in row 4 (106..138), so the release counts as a click even though the mouse
    // moved.
    MenuSelection s = menu_release_at(menu, at(30, 125));
    // Stops the test on a wrong kind, before the command pointer is dereferenced.
    ASSERT_EQ(s.kind, MenuSelection::Kind::RunCommand);
    EXPECT_EQ(s.command->code, 2);
    // The previous release ended the press, so a new one is needed. Pressing row 4 and letting go
    // over row 1 cancels the choice.
    menu_press_at(menu, at(20, 120));
    EXPECT_EQ(menu_release_at(menu, at(20, 40)).kind, MenuSelection::Kind::Nothing);

    // A submenu opens beside its parent with its first row level with the chosen row.
    menu_press_at(menu, at(20, 150));
    s = menu_release_at(menu, at(20, 150));
    ASSERT_EQ(s.kind, MenuSelection::Kind::OpenSubmenu);
    // Row 5 starts at 138. The anchor is 7 higher, the submenu's own top padding, so its first row
    // lands at 138 too.
    EXPECT_EQ(s.anchor, at(0, 131));
    const SIZE px{menu.popup().pixel_size().width, menu.popup().pixel_size().height};
    EXPECT_EQ(s.parent, (PixelRect{top.x, top.y, top.x + px.cx, top.y + px.cy}));
    ContextMenu sub = make_menu(s.anchor, 1, MenuAnchor::beside(s.parent), s.submenu);
    // The gap to the parent is 6 px at scale 1. The y is kept because the submenu, 14 + 2 x 32 =
    // 78 high, ends at 691 + 131 + 78 = 900, inside the work area.
    EXPECT_EQ(sub.popup().position(), (PixelPoint{s.parent.right + 6, s.anchor.y}));
    ASSERT_TRUE(paint_submenu_popup(sub, t0).ok());
    EXPECT_TRUE(IsWindowVisible(sub.window()));
}

TEST(ContextMenuWindow, KeyboardNavigationByPostedMessages) {
    ContextMenu menu = make_menu({400, 900});
    ASSERT_TRUE(paint_submenu_popup(menu, t0).ok());
    HWND w = menu.window();
    std::vector<MenuSelection> chosen;
    // The owner's routing: Up and Down move the selection, Enter chooses the hovered row.
    auto route = [&] {
        MSG msg;
        // A null window filter takes every message of this thread, so the handle is compared
        // before a key is treated as the menu's.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.hwnd == w && msg.message == WM_KEYDOWN) {
                if (msg.wParam == VK_DOWN) move_menu_selection(menu, +1);
                if (msg.wParam == VK_UP) move_menu_selection(menu, -1);
                if (msg.wParam == VK_RETURN) chosen.push_back(select_hovered_entry(menu));
                // Handled keys stop here and do not reach the window procedure; other messages are
                // dispatched as usual.
                continue;
            }
            DispatchMessageW(&msg);
        }
    };
    ASSERT_TRUE(PostMessageW(w, WM_KEYDOWN, VK_RETURN, 0));  // nothing hovered yet
    ASSERT_TRUE(PostMessageW(w, WM_KEYDOWN, VK_DOWN, 0));    // row 1
    ASSERT_TRUE(PostMessageW(w, WM_KEYDOWN, VK_DOWN, 0));    // row 4 (skips 2 and 3)
    ASSERT_TRUE(PostMessageW(w, WM_KEYDOWN, VK_RETURN, 0));
    ASSERT_TRUE(PostMessageW(w, WM_KEYDOWN, VK_UP, 0));  // row 1
    // Above row 1 there is just the header, which cannot be selected, so the search goes on from
    // the bottom.
    ASSERT_TRUE(PostMessageW(w, WM_KEYDOWN, VK_UP, 0));  // wraps to row 6
    ASSERT_TRUE(PostMessageW(w, WM_KEYDOWN, VK_RETURN, 0));
    route();
    // An Enter with nothing hovered still yields a selection, of kind Nothing, so three Enters
    // give three results.
    ASSERT_EQ(chosen.size(), 3u);
    EXPECT_EQ(chosen[0].kind, MenuSelection::Kind::Nothing);
    ASSERT_EQ(chosen[1].kind, MenuSelection::Kind::RunCommand);
    EXPECT_EQ(chosen[1].command->code, 2);
    ASSERT_EQ(chosen[2].kind, MenuSelection::Kind::RunCommand);
    EXPECT_EQ(chosen[2].command->code, 5);
    // Repaint shows the hover; nothing about it fails.
    EXPECT_TRUE(paint_submenu_popup(menu, t0 + 20ms).ok());
}

TEST(ContextMenuWindow, ScrollsWhenTallerThanItsRoomAndFadesOut) {
    ContextMenu menu = make_menu({400, 100});  // 100 DIP of room
    EXPECT_DOUBLE_EQ(menu.model().height(), 100);
    EXPECT_EQ(menu.popup().position().y, 0);
    // Positive steps scroll up, which changes nothing at the top.
    EXPECT_FALSE(scroll_menu(menu, +1));
    EXPECT_TRUE(scroll_menu(menu, -1));
    // One wheel step is 60 DIP, within the 209 - 100 = 109 that can be scrolled.
    EXPECT_DOUBLE_EQ(menu.model().scroll(), 60);
    ASSERT_TRUE(paint_submenu_popup(menu, t0).ok());

    begin_menu_close(menu, t0 + 1s);
    // Closing makes the window transparent to the mouse at once, so clicks pass through it while
    // it is still fading.
    EXPECT_TRUE(windowing::testing::ex_style(menu.window()) & WS_EX_TRANSPARENT);
    auto ticking = tick_menu_animation(menu, t0 + 1s + 50ms);
    ASSERT_TRUE(ticking.ok());
    // True means more ticks are needed. The fade is still running after 50 ms and has finished by
    // 130 ms, when the tick also closes and hides the popup.
    EXPECT_TRUE(*ticking);
    ticking = tick_menu_animation(menu, t0 + 1s + 130ms);
    ASSERT_TRUE(ticking.ok());
    EXPECT_FALSE(*ticking);
    EXPECT_EQ(menu.popup().state(), windowing::PopupState::Closed);
    EXPECT_FALSE(IsWindowVisible(menu.window()));
}

TEST(ContextMenuWindow, CentredAndScaled) {
    ContextMenu menu = make_menu({1000, 1000}, 1.5, MenuAnchor::above_centred(),
                                 {MenuEntry::item("中文", command(1))});
    // 173.333 x 46 DIP -> 260 x 69 px.
    EXPECT_EQ(menu.popup().pixel_size(), (PixelSize{260, 69}));
    // Centred on the anchor horizontally, 1000 - 260 / 2 = 870, with the bottom edge on it, 1000 -
    // 69 = 931. The anchor is already in pixels and is not scaled.
    EXPECT_EQ(menu.popup().position(), (PixelPoint{870, 931}));
}

}  // namespace
}  // namespace vellora::menus
