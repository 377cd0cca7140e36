#pragma once
// Which dock item a window belongs to by its app id and paths, the name a window's app is shown
// under, and whether a packaged app's install folder holds a window's process.

#include <string>
#include <string_view>

#include "appearance/settings_records.hpp"
#include "shell/window_entry.hpp"

namespace vellora::shell {

bool window_matches_item(const appearance::App& item, const WindowEntry& window);
std::string window_display_name(const WindowEntry& window);
bool packaged_app_owns_window(const appearance::App& item, const WindowEntry& window);
bool path_has_package_folder(std::string_view name, std::string_view suffix, std::string_view path);

}  // namespace vellora::shell
