// The dock's context menus as real windows: opening one for a target, the mouse over its rows
// opening and closing the submenu, and the keyboard choosing a row through the overlay tick.

#include <windows.h>

#include "dock/popup_lifecycle_win.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "dock/dock_command.hpp"
#include "dock/dock_window_win.hpp"
#include "dock/item_layout.hpp"
#include "windowing/test_window_class_win.hpp"

namespace vellora::dock {
namespace {

using namespace std::chrono_literals;
using windowing::testing::dock_class_instance;
using windowing::testing::pump_messages;

shell::DockItem item(std::string id) {
    shell::DockItem i;
    i.Id = std::move(id);
    i.Name = i.Id;
    return i;
}

// A dock of two items on a 1920 x 1040 work area, laid out but without windows of its own.
void lay_out(DockRun& run) {
    run.instance = dock_class_instance();
    DockState& s = run.state;
    s.services = minimal_dock_services();
    s.scale = 1;
    s.monitor.work = PixelRect{0, 0, 1920, 1040};
    s.monitor.monitor = PixelRect{0, 0, 1920, 1080};
    s.metrics.side_padding = 10;
    s.metrics.spacing = 10;
    s.metrics.icon_size = 40;
    s.metrics.max_zoom = 0.5;
    s.metrics.bar_height = 62;
    s.metrics.fit_ratio = 1;
    s.metrics.content_width = 400;
    s.rectangle.origin = PixelPoint{600, 880};
    s.rectangle.content_x_dip = 20;
    s.rectangle.bar_top_dip = 70;
    s.items.light_theme = true;
    s.items.items.visible = {item("C:\\Tools\\first.exe"), item("vellora:recycle-bin")};
    s.items.items.all = s.items.items.visible;
    layout_rest_frames(s.metrics, 3, s.frames);
}

// A main menu of hand-made rows, open as the dock opens its menus.
// Rows: 0 an item with a command 7..39, 1 a submenu 39..71, 2 a separator, 3 an inert item
// 82..114.
void open_test_menu(DockRun& run) {
    std::vector<menus::MenuEntry> rows{
        menus::MenuEntry::item("打开", make_command(command::ActivateItem{"C:\\Tools\\first.exe"})),
        menus::MenuEntry::submenu_item(
            "主题", {menus::MenuEntry::item("浅色", make_command(command::SetTheme{2})),
                     menus::MenuEntry::item("深色", make_command(command::SetTheme{1}))}),
        menus::MenuEntry::separator(),
        menus::MenuEntry::item("不可用"),
    };
    auto menu =
        menus::create_menu_window(run.instance, std::move(rows), 1, true, run.state.monitor.work,
                                  PixelPoint{700, 800}, false, menus::MenuAnchor::above());
    ASSERT_TRUE(menu.ok()) << menu.error().text();
    ASSERT_TRUE(menus::paint_menu_popup(*menu, {}, system_clock().now()).ok());
    run.popups.menu = std::move(*menu);
}

MSG mouse_message(HWND window, UINT message, int x, int y) {
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.lParam = MAKELPARAM(x, y);
    POINT screen{x, y};
    ClientToScreen(window, &screen);
    msg.pt = screen;
    return msg;
}

void press_key(WORD key, bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof(input));
    pump_messages();
}

// One overlay tick after the key went down, then one after it came up again.
void tap_key(DockRun& run, WORD key) {
    press_key(key, true);
    ASSERT_TRUE(tick_overlays(run, system_clock().now(), false).ok());
    press_key(key, false);
    ASSERT_TRUE(tick_overlays(run, system_clock().now(), false).ok());
}

TEST(PopupLifecycleWin, AMenuOpensForItsTargetAndAFrameTheDockLacksOpensNone) {
    DockRun run{DockRunOptions{}};
    lay_out(run);

    ASSERT_TRUE(open_context_menu(run, MenuTargetKind::background, 0, 700).ok());
    ASSERT_TRUE(run.popups.menu.has_value());
    EXPECT_TRUE(context_menu_open(run));
    EXPECT_TRUE(open_menu_labels(run).has_value());
    EXPECT_EQ(popup_window_role(run, run.popups.menu->window()), WindowRole::context_menu);
    EXPECT_EQ(run.popups.anchor.kind, MenuTargetKind::background);
    EXPECT_FALSE(run.popups.anchor.opened.has_value());
    // Where the menu settles once it slid up.
    const auto settled = [&] {
        const windowing::PopupWindow& popup = run.popups.menu->popup();
        return PixelRect{popup.position().x, popup.position().y,
                         popup.position().x + popup.pixel_size().width,
                         popup.position().y + popup.pixel_size().height};
    };
    EXPECT_TRUE(IsWindowVisible(run.popups.menu->window()));
    EXPECT_EQ(settled().bottom, 880 + 70 - 8) << "8 DIP above the bar";
    EXPECT_GE(settled().left, 620) << "inside the dock content";
    EXPECT_LE(settled().right, 1020);
    EXPECT_TRUE(run.state.hover_pause.has_value());

    // The item's menu replaces it; the first one fades out from the closing list.
    ASSERT_TRUE(open_context_menu(run, MenuTargetKind::item_frame, 1, 0).ok());
    ASSERT_TRUE(run.popups.menu.has_value());
    EXPECT_EQ(run.popups.closing.size(), 1u);
    EXPECT_EQ(run.popups.anchor.kind, MenuTargetKind::item_frame);
    EXPECT_EQ(run.popups.anchor.frame, 1u);
    EXPECT_TRUE(run.popups.anchor.opened.has_value());
    const MenuPlacementRequest expected =
        item_menu_placement(DockPlacementFacts{{600, 880}, 20, 70, 400, 1},
                            magnified_item_frame(run.state.metrics, 1, 3), run.state.monitor.work);
    EXPECT_EQ(settled().bottom, expected.anchor.y);
    EXPECT_EQ(settled().left, expected.anchor.x);

    // Frames beyond the dock's three open nothing and leave the open menu to its close.
    ASSERT_TRUE(open_context_menu(run, MenuTargetKind::item_frame, 3, 0).ok());
    EXPECT_FALSE(run.popups.menu.has_value());
    ASSERT_TRUE(open_context_menu(run, MenuTargetKind::item_frame, 99, 0).ok());
    EXPECT_FALSE(context_menu_open(run));
    EXPECT_FALSE(open_menu_labels(run).has_value());
    EXPECT_EQ(run.popups.closing.size(), 2u);

    // Closing menus are gone once their fade-out ended.
    const Instant later = system_clock().now() + 1s;
    ASSERT_TRUE(tick_overlays(run, later, false).ok());
    ASSERT_TRUE(tick_overlays(run, later + 10ms, false).ok());
    EXPECT_TRUE(run.popups.closing.empty());
}

TEST(PopupLifecycleWin, TheStartOptionOpensTheRealMenus) {
    DockRun run{DockRunOptions{}};
    lay_out(run);
    DockPopupOpener opener(run);
    const std::vector<shell::DockItem> visible = run.state.items.items.visible;
    ASSERT_TRUE(
        dispatch_popup(parse_popup_request("start"), visible, PopupAnchor{640, 0}, opener).ok());
    ASSERT_TRUE(run.popups.menu.has_value());
    EXPECT_EQ(run.popups.anchor.kind, MenuTargetKind::item_frame);
    EXPECT_EQ(run.popups.anchor.frame, 0u);
    EXPECT_TRUE(run.popups.menu->model().plain());

    ASSERT_TRUE(dispatch_popup(parse_popup_request("app:VELLORA:RECYCLE-BIN"), visible,
                               PopupAnchor{640, 0}, opener)
                    .ok());
    EXPECT_EQ(run.popups.anchor.frame, 2u);
    ASSERT_TRUE(
        dispatch_popup(parse_popup_request("dock"), visible, PopupAnchor{640, 0}, opener).ok());
    EXPECT_EQ(run.popups.anchor.kind, MenuTargetKind::background);
    ASSERT_TRUE(run.popups.menu.has_value());
}

TEST(PopupLifecycleWin, TheSubmenuFollowsThePointerAndClosesAfterItLeft) {
    DockRun run{DockRunOptions{}};
    lay_out(run);
    open_test_menu(run);
    const HWND main = run.popups.menu->window();

    ASSERT_TRUE(on_context_menu_message(run, mouse_message(main, WM_MOUSEMOVE, 30, 50)).ok());
    ASSERT_TRUE(run.popups.submenu.has_value()) << "hovering the submenu's row opens it";
    const HWND sub = run.popups.submenu->window();
    EXPECT_EQ(popup_window_role(run, sub), WindowRole::submenu);
    EXPECT_FALSE(run.popups.submenu_close_deadline.has_value());

    // Onto a plain row: the submenu closes 260 ms later unless the pointer reaches it.
    const Instant before = system_clock().now();
    ASSERT_TRUE(on_context_menu_message(run, mouse_message(main, WM_MOUSEMOVE, 30, 20)).ok());
    ASSERT_TRUE(run.popups.submenu_close_deadline.has_value());
    EXPECT_GE(*run.popups.submenu_close_deadline, before + 260ms);
    ASSERT_TRUE(on_context_menu_message(run, mouse_message(sub, WM_MOUSEMOVE, 30, 20)).ok());
    EXPECT_FALSE(run.popups.submenu_close_deadline.has_value());

    ASSERT_TRUE(on_context_menu_message(run, mouse_message(main, WM_MOUSEMOVE, 30, 95)).ok());
    const Instant deadline = *run.popups.submenu_close_deadline;
    ASSERT_TRUE(tick_overlays(run, deadline - 1ms, false).ok());
    EXPECT_TRUE(run.popups.submenu.has_value());
    ASSERT_TRUE(tick_overlays(run, deadline, false).ok());
    EXPECT_FALSE(run.popups.submenu.has_value());
    EXPECT_TRUE(run.popups.menu.has_value());

    // A click on the command row closes every menu on its way to the command.
    ASSERT_TRUE(on_context_menu_message(run, mouse_message(main, WM_LBUTTONDOWN, 30, 20)).ok());
    ASSERT_TRUE(on_context_menu_message(run, mouse_message(main, WM_LBUTTONUP, 30, 20)).ok());
    EXPECT_FALSE(context_menu_open(run));
}

TEST(PopupLifecycleWin, TheKeyboardMovesTheSelectionAndReturnChoosesTheRow) {
    DockRun run{DockRunOptions{}};
    lay_out(run);
    open_test_menu(run);
    ASSERT_TRUE(tick_overlays(run, system_clock().now(), false).ok());  // the keys' history

    tap_key(run, VK_DOWN);
    EXPECT_EQ(run.popups.menu->model().hovered(), std::optional<std::size_t>(0));
    tap_key(run, VK_DOWN);
    EXPECT_EQ(run.popups.menu->model().hovered(), std::optional<std::size_t>(1));
    // Return on the submenu's row opens the submenu; the keys then act on it.
    tap_key(run, VK_RETURN);
    ASSERT_TRUE(run.popups.submenu.has_value());
    EXPECT_EQ(run.popups.submenu->model().entries().size(), 2u);
    tap_key(run, VK_DOWN);
    EXPECT_EQ(run.popups.submenu->model().hovered(), std::optional<std::size_t>(0));
    EXPECT_EQ(run.popups.menu->model().hovered(), std::optional<std::size_t>(1));
    // Return on a command row closes the menus and hands the command on.
    tap_key(run, VK_RETURN);
    EXPECT_FALSE(context_menu_open(run));
    EXPECT_EQ(run.popups.closing.size(), 2u);
}

TEST(PopupLifecycleWin, EscapeClosesTheMenus) {
    DockRun run{DockRunOptions{}};
    lay_out(run);
    open_test_menu(run);
    ASSERT_TRUE(tick_overlays(run, system_clock().now(), false).ok());
    press_key(VK_ESCAPE, true);
    const auto changed = tick_overlays(run, system_clock().now(), false);
    press_key(VK_ESCAPE, false);
    ASSERT_TRUE(changed.ok());
    EXPECT_TRUE(*changed);
    EXPECT_FALSE(context_menu_open(run));
}

}  // namespace
}  // namespace vellora::dock
