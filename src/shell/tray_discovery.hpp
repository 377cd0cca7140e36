#pragma once
// Which notification-area icons exist now, what they are called, which program each belongs to,
// and which of them the dock does not show already. Two sources are merged: the programs the
// system keeps in the notification-area settings (paths and first tooltips) and the icon names
// UI Automation lists over the hidden taskbar. Everything here decides over plain records; the
// Windows side (tray_discovery_win) only reads the registry and the automation tree.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "appearance/settings_records.hpp"
#include "shell/executable_identity.hpp"
#include "shell/pin_catalog/app_catalog.hpp"
#include "shell/tray_decisions.hpp"

namespace vellora::shell {

// One program registered in the notification-area settings.
struct NotifyIconEntry {
    std::string initial_tooltip;  // trimmed; empty when the value is missing
    std::string executable_path;  // known-folder prefix resolved; names an existing file

    friend bool operator==(const NotifyIconEntry&, const NotifyIconEntry&) = default;
};

// One notification-area icon as the dock knows it.
struct TrayIcon {
    std::string raw_name;      // the automation name, trimmed, all its lines
    std::string display_name;  // first_line_trimmed of the raw name
    appearance::App app;       // the icon as a possible dock item
    std::optional<std::string> executable_path;
    bool badge_mark = false;

    friend bool operator==(const TrayIcon&, const TrayIcon&) = default;
};

// A window title (first line) or media text of a tray-resident app, with its process's path.
struct TrayNameHint {
    std::string text;
    std::string executable_path;
};

// An environment variable's value; none when it is missing or not valid Unicode.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// A stored executable path with a leading "{known-folder GUID}\" replaced by that folder. Paths
// without a known prefix, and prefixes whose folder is unknown or empty, stay as stored.
std::string resolve_known_folder_path(std::string_view stored,
                                      const EnvironmentLookup& environment);

// The text of a registry string read as UTF-16 units (possibly NUL-terminated): the units
// before the first NUL, invalid sequences as U+FFFD, trimmed; none when nothing is left.
std::optional<std::string> registry_text(std::u16string_view units);

// Adds an automation name to the names found so far: trimmed, empty and already-collected
// names (exact comparison) left out.
void collect_tray_icon_name(std::vector<std::string>& names, std::string_view name);

// The icon as a dock item: the registered program whose tooltip or file stem the display name
// begins with (the longest such text; equally long texts of different programs cancel out).
appearance::App match_tray_entry(std::string_view display_name,
                                 std::span<const NotifyIconEntry> entries);

// A likely executable for an icon no registered program matched.
std::optional<std::string> guess_tray_exe_path(std::string_view display_name,
                                               std::span<const NotifyIconEntry> entries,
                                               std::span<const TrayNameHint> hints);

// True keeps the icon: the dock does not show its program, its key or its name already.
bool tray_icon_not_on_dock(const TrayIcon& icon, const DockIdentitySets& sets,
                           std::span<const NotifyIconEntry> entries, ExecutableFacts& facts);
bool tray_icon_not_on_dock(const TrayIcon& icon, const DockIdentitySets& sets,
                           std::span<const NotifyIconEntry> entries);

// One icon per listed name, in order, with icons that would share an id keyed by their full
// raw names instead.
std::vector<TrayIcon> build_tray_icons(std::span<const std::string> names,
                                       std::span<const NotifyIconEntry> entries,
                                       std::span<const TrayNameHint> hints);

// The first icon whose App Id equals `key` or whose lower-cased raw name equals `lower_name`;
// null when there is none.
const TrayIcon* find_tray_entry(std::span<const TrayIcon> icons, std::string_view key,
                                std::string_view lower_name);

// Which listed icon a tray dock item stands for.
struct TrayItemChoice {
    enum class Kind : std::uint8_t { Found, Missing, Ambiguous };
    Kind kind = Kind::Missing;
    std::string raw_name;  // of the one entry, when found
};
TrayItemChoice choose_tray_item_entry(std::span<const TrayIcon> icons, std::string_view item_id);

// The normalised executable of an item whose tray icon is wanted: its image path, else its
// launch item.
std::optional<std::string> tray_item_executable(const appearance::App& item);
// The raw name of the one listed icon of that executable; none when no icon or several have it.
std::optional<std::string> choose_tray_entry_for_exe(std::span<const TrayIcon> icons,
                                                     std::string_view executable);

// What the notification area offers the app catalogue, from the names listed now and the
// registered programs.
TrayCatalogEntries tray_catalog_entries(std::span<const std::string> names,
                                        std::span<const NotifyIconEntry> entries);

// A taskbar button's help text that says the app asks for attention.
bool is_attention_text(std::string_view text);

// A taskbar button of the chat app found by its name when its app id is not known to match.
bool is_chat_taskbar_button(std::string_view name, std::string_view automation_id);

// An element that opens the hidden-icons flyout: the overflow button always, the system-tray
// chevron by its name.
bool opens_hidden_icons(bool overflow_button, std::string_view name);

// Searches over the taskbar: one attempt when it was visible already, four while it had to be
// revealed (its elements may still be arriving).
constexpr int tray_search_attempts(bool revealed) noexcept {
    return revealed ? 4 : 1;
}

}  // namespace vellora::shell
