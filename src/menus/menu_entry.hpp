#pragma once
// The rows of a context menu, where a menu opens, and what it hands back when a row is chosen.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "graphics/geometry.hpp"
#include "windowing/popup_layout.hpp"

namespace vellora::dock {
// Defined by the dock, which runs the commands; menus only carry them. The dock's definition
// must be a struct (it may wrap a variant).
struct DockCommand;
}  // namespace vellora::dock

namespace vellora::menus {

// A row's command, shared rather than copied: commands never change once a menu is built.
using MenuCommand = std::shared_ptr<const dock::DockCommand>;

// The icon of a row.
struct MenuIcon {
    struct None {
        friend bool operator==(const None&, const None&) = default;
    };
    struct Glyph {  // a glyph of the catalogue, by name
        std::string name;
        friend bool operator==(const Glyph&, const Glyph&) = default;
    };
    struct ShellItem {  // the shell icon of a parsing name
        std::string parsing_name;
        friend bool operator==(const ShellItem&, const ShellItem&) = default;
    };
    struct File {  // an icon resource in a file
        std::string path;
        std::int32_t index = 0;
        friend bool operator==(const File&, const File&) = default;
    };
    struct DockItem {  // the dock's cached icon of an item, by item id
        std::string id;
        friend bool operator==(const DockItem&, const DockItem&) = default;
    };
    std::variant<None, Glyph, ShellItem, File, DockItem> kind;

    static MenuIcon none() { return {}; }
    static MenuIcon glyph(std::string name) { return {Glyph{std::move(name)}}; }
    static MenuIcon shell_item(std::string name) { return {ShellItem{std::move(name)}}; }
    static MenuIcon file(std::string path, std::int32_t index) {
        return {File{std::move(path), index}};
    }
    static MenuIcon dock_item(std::string id) { return {DockItem{std::move(id)}}; }

    friend bool operator==(const MenuIcon&, const MenuIcon&) = default;
};

inline constexpr double kMenuSeparatorHeight = 11;
inline constexpr double kMenuHeaderHeight = 24;
inline constexpr double kMenuItemHeight = 32;

// One row: a separator, a header with a label, or an item. An item is active (can be hovered,
// pressed and chosen) when it has a command or a non-empty submenu; otherwise it is shown inert.
struct MenuEntry {
    enum class Kind { Separator, Header, Item };
    Kind kind = Kind::Item;
    std::string label;
    std::vector<MenuEntry> submenu;
    MenuIcon icon;
    MenuCommand command;
    bool destructive = false;  // red while hovered
    bool checked = false;      // a check mark is drawn

    static MenuEntry separator() {
        return MenuEntry{Kind::Separator, {}, {}, {}, {}, false, false};
    }
    static MenuEntry header(std::string label) {
        return MenuEntry{Kind::Header, std::move(label), {}, {}, {}, false, false};
    }
    static MenuEntry item(std::string label, MenuCommand command = {}, MenuIcon icon = {}) {
        return MenuEntry{
            Kind::Item, std::move(label), {}, std::move(icon), std::move(command), false, false};
    }
    static MenuEntry submenu_item(std::string label, std::vector<MenuEntry> rows,
                                  MenuIcon icon = {}) {
        return MenuEntry{Kind::Item, std::move(label), std::move(rows), std::move(icon), {}, false,
                         false};
    }

    bool is_active() const noexcept {
        return kind == Kind::Item && (command != nullptr || !submenu.empty());
    }
    // 11 DIP for a separator, 24 for a header, 32 for an item.
    double height() const noexcept;
};

// How a menu is placed relative to its anchor point.
struct MenuAnchor {
    enum class Kind {
        Above,         // left edge at the anchor x, bottom edge at the anchor y
        AboveCentred,  // the same, centred on the anchor x
        Beside,        // beside the parent rectangle (screen pixels); the anchor y is the top
    };
    Kind kind = Kind::Above;
    PixelRect parent;  // Beside only

    static MenuAnchor above() { return {Kind::Above, {}}; }
    static MenuAnchor above_centred() { return {Kind::AboveCentred, {}}; }
    static MenuAnchor beside(PixelRect parent) { return {Kind::Beside, parent}; }
};

// What a chosen row asks of the menu's owner.
struct MenuSelection {
    enum class Kind { Nothing, RunCommand, OpenSubmenu };
    Kind kind = Kind::Nothing;
    MenuCommand command;             // RunCommand
    std::vector<MenuEntry> submenu;  // OpenSubmenu: the rows of the submenu
    PixelPoint anchor;               // OpenSubmenu: 7 DIP above the chosen row's top
    PixelRect parent;                // OpenSubmenu: the menu's own screen rectangle

    static MenuSelection nothing() { return {}; }
};

}  // namespace vellora::menus
