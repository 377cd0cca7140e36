#pragma once
// When two items, windows or processes run one program: executable paths taken from an item's
// fields, normalised for use as set keys, and compared by text, by related folders and by the
// product name and company recorded in the executables.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "appearance/app_rules.hpp"
#include "appearance/settings_records.hpp"
#include "shell/dock_item.hpp"

namespace vellora::shell {

// Trimmed, "/" turned into "\", Unicode lower-cased, a "shell:appsfolder\" prefix and verbatim
// prefixes removed; present only for an executable path.
std::optional<std::string> normalize_exe_path(std::string_view text);

std::optional<std::string> item_executable(const appearance::App& item);
std::optional<std::string> item_exe_from_launch(const appearance::App& item);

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
bool items_same_executable(const appearance::App& a, const appearance::App& b,
                           ExecutableFacts& facts);

// same_app of appearance/app_rules.hpp with the system's executable comparison.
bool same_app(const appearance::App& a, const appearance::App& b);

// The process images that closing or quitting an item acts on. `system_root` is the value of
// the "SystemRoot" variable (absent: "C:\Windows").
std::vector<std::string> item_process_paths(const DockItem& item,
                                            const std::optional<std::string>& system_root);

enum class CaseFold { Unicode, Ascii };
void collect_exe_file_names(std::span<const appearance::App> items,
                            std::unordered_set<std::string>& names, CaseFold fold);

}  // namespace vellora::shell
