#pragma once
// Identity rules shared by every place that has to recognise one app: pinned items, running
// windows, processes, notification-area icons and catalogue entries. Comparisons of ids, paths
// and names ignore ASCII case only; executable paths are normalised before they become set
// keys.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "appearance/app_rules.hpp"
#include "appearance/settings_records.hpp"
#include "shell/dock_item.hpp"
#include "shell/window_entry.hpp"

namespace vellora {

inline constexpr std::string_view kAppsFolderPrefix = "shell:AppsFolder\\";
inline constexpr std::string_view kExplorerAppId = "Microsoft.Windows.Explorer";
inline constexpr std::string_view kSettingsItemId = "vellora:settings";
inline constexpr std::string_view kOverflowItemId = "vellora:overflow";
inline constexpr std::string_view kRecycleBinItemId = "vellora:recycle-bin";
inline constexpr std::string_view kOwnTrayIconName = "Vellora · 桌面美化";

// Trimmed, "/" turned into "\", Unicode lower-cased, a "shell:appsfolder\" prefix and verbatim
// prefixes removed; present only for an executable path.
std::optional<std::string> normalize_exe_path(std::string_view text);

// First non-blank line, trimmed, trailing "#" removed, trimmed again.
std::string first_line_trimmed(std::string_view text);

std::optional<std::string> item_executable(const App& item);
std::optional<std::string> item_exe_from_launch(const App& item);

struct ExeDisplayName {
    std::string product;
    std::string company;
    friend bool operator==(const ExeDisplayName&, const ExeDisplayName&) = default;
};

// What same_executable needs from the system: environment variables and the product name and
// company recorded in an executable.
class ExecutableFacts {
  public:
    virtual ~ExecutableFacts() = default;
    virtual std::optional<std::string> environment(const char* name) const = 0;
    virtual std::optional<ExeDisplayName> display_name(const std::string& path) = 0;
};

// The process environment and exe_display_name (with its cache).
ExecutableFacts& system_executable_facts();

// Two executables of one product from one vendor, in related folders below a vendor folder.
bool same_executable(std::string_view a, std::string_view b, ExecutableFacts& facts);

// An executable path made ready for many comparisons: lower-cased once, its folder split into
// comparable parts once.
struct PreparedExecutable {
    std::string text;   // as given
    std::string lower;  // Unicode lower-cased
    // The folder's comparable parts joined by U+0001 (a byte no path holds); none when the
    // path has no parent folder.
    std::optional<std::string> folder_key;
    bool folder_has_parent = false;  // the folder is no root
};
PreparedExecutable prepare_executable(std::string_view path);
// `lower` is unicode_lower(path), when the caller has it already.
PreparedExecutable prepare_executable(std::string_view path, std::string lower);

// The system's collective folders (lower-cased, split), read once for a batch of comparisons.
struct SystemFolders {
    std::vector<std::string> collective;     // folder keys; none may be the common folder
    std::optional<std::string> system_root;  // folder key; nothing below it counts
};
SystemFolders read_system_folders(const ExecutableFacts& facts);

bool same_executable(const PreparedExecutable& a, const PreparedExecutable& b,
                     const SystemFolders& folders, ExecutableFacts& facts);
bool same_executable(std::string_view a, std::string_view b);

// Both items have an executable and they are the same program.
bool items_same_executable(const App& a, const App& b, ExecutableFacts& facts);

// The app rule with the system's executable comparison.
bool same_app(const App& a, const App& b);

bool window_matches_item(const App& item, const WindowEntry& window);
std::string window_display_name(const WindowEntry& window);
bool packaged_app_owns_window(const App& item, const WindowEntry& window);
bool path_has_package_folder(std::string_view name, std::string_view suffix, std::string_view path);

// The process images that closing or quitting an item acts on. `system_root` is the value of
// the "SystemRoot" variable (absent: "C:\Windows").
std::vector<std::string> item_process_paths(const DockItem& item,
                                            const std::optional<std::string>& system_root);

enum class CaseFold { Unicode, Ascii };
void collect_exe_file_names(std::span<const App> items, std::unordered_set<std::string>& names,
                            CaseFold fold);

struct DockIdentitySets {
    std::unordered_set<std::string> paths;
    std::unordered_set<std::string> names;
    std::unordered_set<std::string> tray_ids;
};

// `own_exe_path` is this program's executable, which stands for the settings item.
DockIdentitySets dock_identity_sets(std::span<const DockItem> items, std::string_view own_exe_path);

void add_window_titles_to_identity(DockIdentitySets& sets, std::string_view exe_path,
                                   std::string_view title,
                                   const std::optional<std::pair<std::string, std::string>>& media);

bool line_name_equals(std::string_view lower_name, std::string_view text);
bool line_name_matches(std::string_view lower_name, std::string_view text);

// A (text, executable path) record of the NetEase Cloud Music client.
bool is_music_client_record(const std::pair<std::string, std::string>& record);

// Whether a notification-area entry belongs to an app already on the dock; `records` are
// (name, executable path) pairs of the known notification-area programs.
bool tray_entry_on_dock(const DockIdentitySets& sets, std::string_view entry_name,
                        std::span<const std::pair<std::string, std::string>> records);

}  // namespace vellora
