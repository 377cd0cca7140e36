#pragma once
// The rows of every context menu the dock shows, built from the dock's state and from what the
// system says at the moment the menu opens. The builders draw nothing and run nothing: the dock
// shows the rows and runs the chosen row's command. The system facts come in as values or
// through AppMenuFacts, so the row rules are the same natively and on Windows.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "appearance/settings_records.hpp"
#include "dock/status_snapshot.hpp"
#include "input_method/input_profile.hpp"
#include "menus/menu_entry.hpp"
#include "shell/dock_item.hpp"
#include "shell/jump_list.hpp"
#include "shell/window_entry.hpp"

namespace vellora::dock {

// An item row that is neither checked nor destructive and has no submenu.
menus::MenuEntry plain_menu_entry(std::string label, menus::MenuCommand command,
                                  menus::MenuIcon icon = {});
menus::MenuEntry checked_menu_entry(std::string label, menus::MenuCommand command,
                                    menus::MenuIcon icon, bool checked);

// A shell-launch row (target, arguments, verb; an empty verb is the default one), no icon.
menus::MenuEntry shell_launch_entry(std::string label, std::string target, std::string arguments,
                                    std::string verb);
// A shell-launch row for folder\file_name with the default verb.
menus::MenuEntry make_launch_menu_entry(std::string_view folder, std::string label,
                                        std::string_view file_name, std::string arguments);

// The Windows folder from the "SystemRoot" value (none when unset or not valid Unicode). A
// value that is empty or not an absolute path falls back as well: the Start menu joins program
// names to it, and a relative folder would run whatever lies in the current folder.
std::string windows_folder(const std::optional<std::string>& system_root);

// The Start button's system menu; `windows_folder` as windows_folder() gives it.
std::vector<menus::MenuEntry> build_start_menu(std::string_view windows_folder);

// The three rows of the theme submenu; the current theme's row is checked.
std::vector<menus::MenuEntry> theme_menu_entries(std::uint8_t theme);
// One row per pin shown in the tray, in the pins' order, each moving its pin back to the dock.
std::vector<menus::MenuEntry> tray_return_entries(std::span<const appearance::App> pins);

// The menu of the dock background and of the settings item.
std::vector<menus::MenuEntry> build_dock_menu(std::uint8_t theme, bool taskbar_hidden,
                                              bool auto_hide, bool smart_hide, bool follow_cursor,
                                              std::span<const appearance::App> pins);

// What the Windows taskbar window looks like, for the dock menu's check mark.
// A file's attributes (and its reparse tag, when it is a reparse point and the tag could be
// read) describe a regular file: no directory, and no link that names another place (a symbolic
// link or junction, whose tag is a name surrogate). Other reparse points, such as cloud
// placeholders, are the file itself.
bool counts_as_regular_file(std::uint32_t attributes, std::optional<std::uint32_t> reparse_tag);

// What the app menu asks the system while it is built.
class AppMenuFacts {
  public:
    virtual ~AppMenuFacts() = default;
    // The item's jump-list groups; empty when the list cannot be read.
    virtual std::vector<shell::JumpListGroup> jump_list(const shell::DockItem& item) = 0;
    // The path names an existing regular file: no directory, no symbolic link or junction;
    // false when its attributes cannot be read.
    virtual bool is_regular_file(const std::string& path) = 0;
    // The image path of the process behind a window; none when unknown.
    virtual std::optional<std::string> window_process_path(const shell::WindowEntry& window) = 0;
    // item_process_paths finds at least one process image of the item.
    virtual bool has_process_paths(const shell::DockItem& item) = 0;
};

// The Wallpaper Engine item: its ImagePath's file name is wallpaper32.exe or wallpaper64.exe.
bool is_wallpaper_engine_item(const shell::DockItem& item);

// The menu of an app item; `pinned` when its id is a configured pin, `quitting` while a quit of
// it started from the dock is still in progress.
std::vector<menus::MenuEntry> build_app_menu(const shell::DockItem& item, bool pinned,
                                             bool quitting, AppMenuFacts& facts);

// The recycle-bin item's menu; emptying is offered only when the bin is known to hold items.
std::vector<menus::MenuEntry> build_recycle_bin_menu(std::optional<bool> recycle_bin_has_items);

// The overflow item's menu: the items that do not fit on the dock.
std::vector<menus::MenuEntry> build_overflow_menu(std::span<const shell::DockItem> hidden_items);

// The menu of a dock app shown in the tray-overflow popup.
std::vector<menus::MenuEntry> build_tray_item_menu(const std::string& id);

// The input-method menu: the Chinese/English rows when the input state is known, the enabled
// profiles when they could be listed. Empty when neither is known.
std::vector<menus::MenuEntry> build_input_method_menu(
    const input_method::FocusTarget& focus, std::uint8_t input_mode,
    const std::optional<std::vector<input_method::InputProfile>>& profiles);

}  // namespace vellora::dock
