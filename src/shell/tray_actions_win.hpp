#pragma once
// Clicking notification-area icons on the dock's behalf through UI Automation, with a hidden
// taskbar revealed invisibly for the duration of one action. This is the part of the taskbar
// subsystem the shell jobs need; every action returns a plain success flag.

#include <span>
#include <string>
#include <vector>

#include "appearance/settings_records.hpp"
#include "shell/shell_env.hpp"
#include "shell/tray_discovery.hpp"

namespace vellora::shell {

// The subkeys of HKCU\Control Panel\NotifyIconSettings whose "ExecutablePath" names an
// existing file, in registry order; empty when the key cannot be opened.
std::vector<NotifyIconEntry> read_notify_icon_settings();

bool activate_tray_icon_by_names(std::span<const std::string> names);
// Needs COM initialised on the calling thread.
bool activate_tray_icon(const std::string& name);
bool open_tray_icon_menu(const std::string& name);
bool open_hidden_icons_flyout();
TrayItemOutcome activate_tray_item(const appearance::App& item);
bool activate_tray_icon_for_exe(const appearance::App& item);

}  // namespace vellora::shell
