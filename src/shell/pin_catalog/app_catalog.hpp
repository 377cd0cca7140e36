#pragma once
// The installed apps a user can pin, as the settings window and the quick-controls panel show
// them, with the Windows system apps among them marked.

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "appearance/settings_records.hpp"

namespace vellora::shell {

struct AppCatalog {
    // The catalogue entries: the Applications folder's apps, sorted by name, then the
    // notification-area apps reachable only through a shortcut, in the order found.
    std::vector<appearance::App> apps;
    // Lower-cased ids and executables of every entry and pin that is a Windows system app.
    std::unordered_set<std::string> system_ids;
    // Applications-folder entry id (exact case) -> the file that shows its icon: a packaged
    // app's logo, else the file behind the item (a Start-menu program's shortcut).
    std::unordered_map<std::string, std::string> icon_sources;
};

// What the notification area offers the catalogue: the programs whose icons are listed now
// (normalised executable path -> executable path) and every registered program (normalised
// executable paths).
struct TrayCatalogEntries {
    std::unordered_map<std::string, std::string> present;
    std::unordered_set<std::string> registered;
};

}  // namespace vellora::shell
