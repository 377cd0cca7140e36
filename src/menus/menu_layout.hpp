#pragma once
// A menu's size from its rows and labels, and where it goes on screen: above its anchor, or
// beside its parent menu with the room the work area leaves.

#include <string_view>
#include <vector>

#include "graphics/geometry.hpp"
#include "menus/menu_entry.hpp"
#include "windowing/popup_layout.hpp"

namespace vellora::menus {

inline constexpr double kMenuPadding = 7;  // DIP above the first and below the last row
inline constexpr double kMenuMinWidth = 173.333;
inline constexpr double kMenuMinWidthPlain = 148;
inline constexpr double kMenuMaxWidth = 340;
inline constexpr double kMenuMinRoom = 40;

// Sum of the row heights plus the padding above and below.
double menu_content_height(const std::vector<MenuEntry>& entries);

// Whether any row of this menu (not of its submenus) carries a check mark.
bool menu_has_checked_item(const std::vector<MenuEntry>& entries);

// A label's estimated width: 13 DIP per non-ASCII code point, 7.2 per ASCII one.
double estimate_label_width(std::string_view label);

// The widest label plus the row's allowance, between the minimum and 340 DIP.
double menu_width(const std::vector<MenuEntry>& entries, bool plain);

// The menu's place and size: top-left corner in screen pixels and size in DIPs (a menu taller
// than its room keeps its content height for scrolling but shows only the room).
struct MenuPlacement {
    PixelPoint position;
    double width = 0;   // DIP
    double height = 0;  // DIP
};

MenuPlacement place_menu(double width_dip, double content_height_dip, double scale,
                         const PixelRect& work_area, PixelPoint anchor, const MenuAnchor& how);

}  // namespace vellora::menus
