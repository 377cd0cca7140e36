#pragma once
// The context menus' rows built from what the system says now: jump lists, file facts, the
// recycle bin's fill, the Windows folder, the taskbar's visibility, the input state.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "appearance/settings_records.hpp"
#include "input_method/input_profile.hpp"
#include "menus/menu_entry.hpp"
#include "shell/dock_item.hpp"

namespace vellora::dock {

std::vector<menus::MenuEntry> start_menu_now();
std::vector<menus::MenuEntry> dock_menu_now(std::uint8_t theme, bool auto_hide, bool smart_hide,
                                            bool follow_cursor,
                                            std::span<const appearance::App> pins);
std::vector<menus::MenuEntry> app_menu_now(const shell::DockItem& item, bool pinned, bool quitting);
std::vector<menus::MenuEntry> recycle_bin_menu_now();
std::vector<menus::MenuEntry> overflow_menu_now(std::span<const shell::DockItem> hidden);
std::vector<menus::MenuEntry> tray_item_menu_now(const std::string& id);
// Empty when neither the input state nor any profile could be read.
std::vector<menus::MenuEntry> input_method_menu_now(const input_method::FocusTarget& focus);

// No "Shell_TrayWnd" window, an invisible one, or one that is layered with alpha 0.
bool windows_taskbar_hidden();

}  // namespace vellora::dock
