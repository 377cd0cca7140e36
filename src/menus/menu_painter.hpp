#pragma once
// Painting a menu's frame through the Canvas: the popup panel, then each visible row (separator
// line, header caption, or item with its highlight, label, glyph or icon, check mark and
// submenu chevron) in the theme's colours.

#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "graphics/canvas.hpp"
#include "graphics/glyph_geometry.hpp"
#include "menus/menu_model.hpp"

namespace vellora::menus {

// One geometry per distinct glyph name of a menu's items.
using MenuGlyphs = std::map<std::string, graphics::GlyphGeometry, std::less<>>;

// Looks up every Glyph icon of the rows once; a name that cannot be found or parsed is left
// out, so its row simply has no glyph.
MenuGlyphs load_menu_glyphs(const std::vector<MenuEntry>& entries);

// The icon handle to draw for a row (shell, file and dock-item icons); 0 for none.
using MenuIconSource = std::function<graphics::NativeIconHandle(std::size_t row)>;

struct MenuPaintContext {
    double scale = 1;
    bool light = false;
    bool has_glass = false;
    const MenuGlyphs* glyphs = nullptr;
    MenuIconSource icons;
};

// "Segoe UI" 13 DIP for labels and 11.5 DIP for headers, both weight 400.
graphics::TextFormat menu_label_format(double scale);
graphics::TextFormat menu_header_format(double scale);

// Paints the rows over the popup's panel. Icon handles are handed to the canvas, which draws
// them after the vector frame; only rows that lie entirely inside the menu get theirs.
void paint_menu_rows(graphics::Canvas& canvas, const MenuModel& menu,
                     const MenuPaintContext& context);

// The whole frame: the popup's panel, then the rows.
void paint_menu(graphics::Canvas& canvas, const MenuModel& menu, const MenuPaintContext& context);

}  // namespace vellora::menus
