// A context menu run through its whole life (created, shown, hovered, driven by the keyboard,
// scrolled, a submenu opened, faded out, dropped) must give back every GDI and USER object it
// took, the shell icons it was handed included: the dock opens menus for as long as it runs.

#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "base/com_win.hpp"
#include "graphics/solid_icon_win.hpp"
#include "menus/context_menu_win.hpp"
#include "test_dock_command.hpp"
#include "windowing/gui_object_count_win.hpp"
#include "windowing/test_window_class_win.hpp"

namespace vellora::menus {
namespace {

using namespace std::chrono_literals;
using graphics::testing::solid_icon;
using testing::command;
using windowing::testing::dock_class_instance;
using windowing::testing::GuiObjectCounts;
using windowing::testing::pump_messages;

constexpr auto kFrame = 16ms;
const PixelRect kWork{0, 0, 1920, 1040};

// Glyph, shell, file and dock-item icons, a header, a separator, a check mark and a submenu.
std::vector<MenuEntry> rows() {
    MenuEntry checked = MenuEntry::item("固定到任务栏", command(6), MenuIcon::glyph("Taskbar"));
    checked.checked = true;
    MenuEntry destructive = MenuEntry::item("Exit", command(7), MenuIcon::glyph("Exit"));
    destructive.destructive = true;
    return {MenuEntry::header("应用"),
            MenuEntry::item("打开", command(1), MenuIcon::glyph("Folder")),
            MenuEntry::separator(),
            MenuEntry::item("属性", command(2), MenuIcon::file("C:\\app.exe", 0)),
            MenuEntry::item("Shell", command(3), MenuIcon::shell_item("::{20D04FE0}")),
            MenuEntry::submenu_item("主题",
                                    {MenuEntry::item("浅色", command(4), MenuIcon::glyph("Theme")),
                                     MenuEntry::item("深色", command(5), MenuIcon::file("b", 1))},
                                    MenuIcon::glyph("Theme")),
            MenuEntry::item("Dock", command(8), MenuIcon::dock_item("app:one")),
            checked,
            destructive};
}

// Every icon the menu asks for is a new handle the menu owns from then on.
ContextMenu open_menu(std::vector<MenuEntry> entries, PixelPoint anchor, const MenuAnchor& how,
                      double scale) {
    auto m = create_menu_window(windowing::testing::dock_class_instance(), std::move(entries),
                                scale, true, kWork, anchor, false, how,
                                [](const MenuIcon&) { return solid_icon(0xFFE03020); });
    EXPECT_TRUE(m.ok()) << (m.ok() ? "" : m.error().text());
    return std::move(*m);
}

void run_animation(ContextMenu& menu, Instant& now) {
    for (int i = 0; i < 100; ++i) {
        now += kFrame;
        auto ticking = tick_menu_animation(menu, now);
        ASSERT_TRUE(ticking.ok()) << ticking.error().text();
        windowing::testing::pump_messages();
        if (!*ticking) {
            return;
        }
    }
    ADD_FAILURE() << "the animation never settled";
}

// The owner's keyboard routing: arrows move the selection, Enter chooses.
std::vector<MenuSelection> route_keys(ContextMenu& menu) {
    std::vector<MenuSelection> chosen;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.hwnd == menu.window() && msg.message == WM_KEYDOWN) {
            if (msg.wParam == VK_DOWN) move_menu_selection(menu, +1);
            if (msg.wParam == VK_UP) move_menu_selection(menu, -1);
            if (msg.wParam == VK_RETURN) chosen.push_back(select_hovered_entry(menu));
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return chosen;
}

void menu_life(double scale) {
    HICON dock_icon = solid_icon(0xFF2040E0);
    ASSERT_NE(dock_icon, nullptr);
    const DockIconLookup dock_icons = [&](std::string_view id) {
        return id == "app:one" ? dock_icon : nullptr;
    };
    {
        ContextMenu menu = open_menu(rows(), {600, 900}, MenuAnchor::above(), scale);
        ASSERT_NE(menu.row_icon(3), nullptr);
        Instant now = Instant{} + 100s;
        ASSERT_TRUE(paint_menu_popup(menu, dock_icons, now).ok());
        run_animation(menu, now);
        ASSERT_EQ(menu.popup().state(), windowing::PopupState::Open);

        // The mouse wanders over the rows; every change is a new frame.
        const PixelPoint top = menu.popup().position();
        for (int y = 0; y < menu.popup().pixel_size().height; y += 9) {
            if (menu_hover_at(menu, {top.x + 20, top.y + y})) {
                ASSERT_TRUE(paint_menu_popup(menu, dock_icons, now += kFrame).ok());
            }
        }

        // Down to the submenu row and Enter: the submenu opens beside, is used and goes.
        menu.model().hover_at(std::nullopt);
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(PostMessageW(menu.window(), WM_KEYDOWN, VK_DOWN, 0));
        }
        ASSERT_TRUE(PostMessageW(menu.window(), WM_KEYDOWN, VK_RETURN, 0));
        const std::vector<MenuSelection> chosen = route_keys(menu);
        ASSERT_EQ(chosen.size(), 1u);
        ASSERT_EQ(chosen[0].kind, MenuSelection::Kind::OpenSubmenu);
        ASSERT_TRUE(paint_menu_popup(menu, dock_icons, now += kFrame).ok());
        {
            ContextMenu sub = open_menu(chosen[0].submenu, chosen[0].anchor,
                                        MenuAnchor::beside(chosen[0].parent), scale);
            Instant sub_now = now;
            ASSERT_TRUE(paint_submenu_popup(sub, sub_now).ok());
            run_animation(sub, sub_now);
            ASSERT_TRUE(move_menu_selection(sub, +1));
            ASSERT_TRUE(paint_submenu_popup(sub, sub_now += kFrame).ok());
            begin_menu_close(sub, sub_now);
            run_animation(sub, sub_now);
        }

        begin_menu_close(menu, now);
        run_animation(menu, now);
        EXPECT_EQ(menu.popup().state(), windowing::PopupState::Closed);
        EXPECT_FALSE(IsWindowVisible(menu.window()));
    }
    windowing::testing::pump_messages();
    DestroyIcon(dock_icon);
}

// Too tall for its room: scrolled by the wheel and the keyboard, repainted, dropped while open.
void scrolled_menu_life() {
    {
        ContextMenu menu = open_menu(rows(), {400, 120}, MenuAnchor::above(), 1.0);
        Instant now = Instant{} + 100s;
        ASSERT_TRUE(paint_submenu_popup(menu, now).ok());
        for (int i = 0; i < 3; ++i) {
            scroll_menu(menu, -1);
            ASSERT_TRUE(paint_submenu_popup(menu, now += kFrame).ok());
        }
        move_menu_selection(menu, -1);
        ASSERT_TRUE(paint_submenu_popup(menu, now += kFrame).ok());
    }
    windowing::testing::pump_messages();
}

class MenuLeakTest : public windowing::testing::GuiLeakTestBase {
  protected:
    void SetUp() override {
        GuiLeakTestBase::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // Kept for the whole test so the thread's helper windows (the default IME window comes
        // and goes with the thread's first and last window) do not move the counts.
        keeper_.reset(CreateWindowExW(0, L"STATIC", L"menu leak keeper", WS_POPUP, 0, 0, 10, 10,
                                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
        ASSERT_TRUE(keeper_);
        windowing::testing::pump_messages();
    }

    UniqueWindow keeper_;
};

TEST_F(MenuLeakTest, MenuWithSubmenuLeavesNothingBehind) {
    for (double scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        expect_no_leak([&] { menu_life(scale); });
    }
}

TEST_F(MenuLeakTest, ScrolledMenuDroppedWhileOpenLeavesNothingBehind) {
    expect_no_leak(scrolled_menu_life);
}

// The menu owns the icons its loader hands over: dropping it must destroy them, or the counter
// would see one USER object more per icon.
TEST_F(MenuLeakTest, CounterSeesIconsTheMenuWouldKeep) {
    const GuiObjectCounts before = counter_.count();
    {
        ContextMenu menu = open_menu(rows(), {600, 900}, MenuAnchor::above(), 1.0);
        HICON kept = CopyIcon(menu.row_icon(3));
        ASSERT_NE(kept, nullptr);
        const GuiObjectCounts during = counter_.count();
        // Two windows, the two icons loaded for rows 3 and 4, and the copy.
        EXPECT_GE(during.user, before.user + 5);
        DestroyIcon(kept);
    }
    windowing::testing::pump_messages();
    EXPECT_EQ(counter_.count(), before);
}

}  // namespace
}  // namespace vellora::menus
