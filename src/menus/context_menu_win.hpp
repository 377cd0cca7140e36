#pragma once
// The owner-drawn context menu: a popup titled "Vellora Vesk Context Menu" that lists MenuEntry
// rows, places itself above its anchor or beside its parent menu, follows the mouse, the wheel
// and the keyboard as its owner feeds them in, and hands a MenuSelection back. UI thread only.

#include <windows.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "base/clock.hpp"
#include "base/error.hpp"
#include "base/unique_handle_win.hpp"
#include "menus/menu_entry.hpp"
#include "menus/menu_model.hpp"
#include "menus/menu_painter.hpp"
#include "windowing/popup_window_win.hpp"

namespace vellora::menus {

inline constexpr wchar_t kContextMenuTitle[] = L"Vellora Vesk Context Menu";

// Loads the shell icon of a ShellItem or File row; the menu owns (and destroys) what it returns.
// Null leaves the row without an icon.
using MenuIconLoader = std::function<HICON(const MenuIcon& icon)>;

// The dock's cached icon of an item id, borrowed for one frame; null when there is none.
using DockIconLookup = std::function<HICON(std::string_view item_id)>;

class ContextMenu {
  public:
    ContextMenu(ContextMenu&&) noexcept = default;
    ContextMenu& operator=(ContextMenu&&) noexcept = default;

    windowing::PopupWindow& popup() noexcept { return popup_; }
    const windowing::PopupWindow& popup() const noexcept { return popup_; }
    const MenuModel& model() const noexcept { return model_; }
    MenuModel& model() noexcept { return model_; }
    HWND window() const noexcept { return popup_.content_window(); }
    const MenuGlyphs& glyphs() const noexcept { return glyphs_; }
    // The loaded shell and file icon of a row, or null.
    HICON row_icon(std::size_t row) const noexcept;

  private:
    friend Result<ContextMenu> create_menu_window(HINSTANCE, std::vector<MenuEntry>, double, bool,
                                                  const PixelRect&, PixelPoint, bool,
                                                  const MenuAnchor&,
                                                  const MenuIconLoader&) noexcept;
    ContextMenu(windowing::PopupWindow popup, MenuModel model, bool light);

    // Destroyed bottom-up: the popup, the entries, the glyphs, then the icons.
    std::map<std::size_t, UniqueIcon> icons_;
    MenuGlyphs glyphs_;
    MenuModel model_;
    windowing::PopupWindow popup_;
    bool light_ = false;

    friend Result<void> paint_menu_frame(ContextMenu&, const DockIconLookup*, Instant) noexcept;
};

// Sizes the menu from its rows and labels, places it (above the anchor, or beside the parent
// rectangle for MenuAnchor::Beside), and loads its glyphs and shell icons. Not yet shown.
Result<ContextMenu> create_menu_window(HINSTANCE instance, std::vector<MenuEntry> entries,
                                       double scale, bool light, const PixelRect& work_area,
                                       PixelPoint anchor, bool plain, const MenuAnchor& how,
                                       const MenuIconLoader& load_icon = {}) noexcept;

// Paints and presents a frame (the first one shows the menu). DockItem rows take their icon
// from the dock's cache; submenus and the system-area menus have none to give.
Result<void> paint_menu_popup(ContextMenu& menu, const DockIconLookup& dock_icons,
                              Instant now) noexcept;
Result<void> paint_submenu_popup(ContextMenu& menu, Instant now) noexcept;

// Mouse, in screen pixels. Hover: true when the hovered row changed.
bool menu_hover_at(ContextMenu& menu, PixelPoint point) noexcept;
void menu_press_at(ContextMenu& menu, PixelPoint point) noexcept;
MenuSelection menu_release_at(ContextMenu& menu, PixelPoint point);

// Keyboard step (+1 down, -1 up) with wrap-around; true when a row was selected.
bool move_menu_selection(ContextMenu& menu, int step) noexcept;

MenuSelection menu_selection_result(const ContextMenu& menu, std::size_t row);
MenuSelection select_hovered_entry(const ContextMenu& menu);

// Wheel notches, positive = up; true when the scroll changed.
bool scroll_menu(ContextMenu& menu, double notches) noexcept;

bool menu_contains_point(const ContextMenu& menu, PixelPoint point) noexcept;

void begin_menu_close(ContextMenu& menu, Instant now) noexcept;
Result<bool> tick_menu_animation(ContextMenu& menu, Instant now) noexcept;

}  // namespace vellora::menus
