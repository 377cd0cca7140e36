#pragma once
// The catalogue's rules, free of the shell: which entries are helpers rather than apps, which
// are Windows system apps, how the Start-menu entries of one product merge into one, which
// running programs the quick-controls panel offers, and whether a pin's target still exists.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "appearance/settings_records.hpp"
#include "shell/executable_identity.hpp"
#include "shell/pin_catalog/app_catalog.hpp"

namespace vellora::shell {

// A Windows system app: its id, or the executable it starts, is among the catalogue's system ids
// (case ignored).
bool is_system_app(const AppCatalog& catalog, const appearance::App& app);

// The entry's executable: its ImagePath, else what its launch item names.
std::optional<std::string> catalog_entry_executable(const appearance::App& entry);

// Argument tokens of uninstallers, updaters, helpers and renderers.
bool is_helper_command_line(std::string_view lower_arguments, std::string_view exe_file_name);
// Stems of helper programs (renderers, crash handlers, updaters, services...).
bool is_helper_exe_name(std::string_view stem);

// True lets the entry into the catalogue. `link_arguments` are the shortcut's arguments when a
// shell item was given (absent without one).
bool catalog_entry_passes(const appearance::App& entry,
                          const std::optional<std::string>& link_arguments);

// Folder sets compared as paths, component by component.
class FolderSet {
  public:
    void insert(std::string_view folder);
    bool contains(std::string_view folder) const;
    // The path itself or one of its ancestors is in the set.
    bool contains_path_or_ancestor(std::string_view path) const;

  private:
    std::unordered_set<std::string> keys_;
};

// Whether the entry is a Windows system app; when it is, its lower-cased id and executable go
// into `system_ids`. `file_protected` asks Windows Resource Protection about an executable.
bool classify_system_app(std::unordered_set<std::string>& system_ids, const appearance::App& entry,
                         bool inbox, const FolderSet& system_package_folders,
                         const std::function<bool(const std::string&)>& file_protected);

// Merges the Start-menu entries of one product: entries whose icon source lies in a group
// folder G, whose name is G or G followed by a separator, whose executable lies below a folder
// named G and whose product name is G, with the same company. One entry per group stays (a
// pinned one first, then one named exactly G, then the shallowest executable), named G.
std::vector<appearance::App> merge_start_menu_groups(
    std::vector<appearance::App> entries,
    const std::unordered_map<std::string, std::string>& icon_sources,
    std::span<const appearance::App> pins,
    const std::function<std::optional<ExeDisplayName>(const std::string&)>& display_name);

// The running programs the quick-controls panel offers: catalogue entries whose executable
// runs in this session without a window, or belongs to a notification-area app without one.
struct RunningProcess {
    std::string exe_file_name;  // as the snapshot reports it
    bool own_session = false;
    std::function<std::optional<std::string>()> image_path;  // read only when needed
};
struct RunningCatalogFacts {
    std::string windows_folder;                            // "SystemRoot", or "C:\Windows"
    std::unordered_set<std::string> windowed_executables;  // lower-cased image paths
    TrayCatalogEntries tray;
    std::vector<RunningProcess> processes;  // the own process left out
};
std::vector<appearance::App> select_running_catalog_apps(std::span<const appearance::App> entries,
                                                         const RunningCatalogFacts& facts);

// What a look for a file or shell item found. A look that failed for any other reason than
// the thing's absence (no access, a network error, a shell that cannot list its apps) is
// Unknown: a pin is dropped only for a target that is known to be gone.
enum class Presence : std::uint8_t { Present, Absent, Unknown };

// Whether a pin's target is still there.
struct PinTargetProbe {
    // A path that does not begin with a drive letter and a colon counts as existing.
    std::function<bool(const std::string& path)> drive_root_exists;
    std::function<Presence(const std::string& path)> path_exists;
    std::function<Presence(const std::string& parsing_name)> shell_item_exists;
};
// False only when the target is known to be gone.
bool pin_target_available(const appearance::App& pin, const PinTargetProbe& probe);

// The ids of the pins whose targets are known to be gone, in pin order.
std::vector<std::string> missing_pin_ids(std::span<const appearance::App> pins,
                                         const PinTargetProbe& probe);

// An Applications-folder item's presence, given whether parsing its name gave an item and the
// folder's listing (none when the folder could not be listed). Only a listing that holds items
// and not this one shows that the item is gone. `item` is the text after "shell:AppsFolder\".
Presence apps_folder_item_presence(bool parsed, std::string_view item,
                                   const std::optional<std::vector<std::string>>& listing);

// A drive letter, ":", then "\" or "/".
bool is_drive_path(std::string_view text);

}  // namespace vellora::shell
