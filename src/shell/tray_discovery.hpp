#pragma once
// Which notification-area icons exist now, what they are called, which program each belongs to,
// and which of them the dock does not show already. Two sources are merged: the programs the
// system keeps in the notification-area settings (paths and first tooltips) and the icon names
// UI Automation lists over the hidden taskbar.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "appearance/settings_records.hpp"
#include "shell/tray_decisions.hpp"

namespace vellora::shell {

// One program registered in the notification-area settings.
struct NotifyIconEntry {
    std::string initial_tooltip;  // trimmed; empty when the value is missing
    std::string executable_path;  // known-folder prefix resolved; names an existing file
};

// One notification-area icon as the dock knows it.
struct TrayIcon {
    std::string raw_name;      // the automation name, trimmed, all its lines
    std::string display_name;  // first_line_trimmed of the raw name
    appearance::App app;       // the icon as a possible dock item
    std::optional<std::string> executable_path;
    bool badge_mark = false;
};

// A window title (first line) or media text of a tray-resident app, with its process's path.
struct TrayNameHint {
    std::string text;
    std::string executable_path;
};

// The notification-area icons the dock does not show already, named with the help of the
// hints; absent when UI Automation is unavailable or lists no icon at all.
std::optional<std::vector<TrayIcon>> list_tray_items(std::span<const TrayNameHint> hints,
                                                     const DockIdentitySets& sets);

}  // namespace vellora::shell
