#pragma once
// An app's jump list as the context menu shows it: the document group, the app's own named
// categories and its tasks. The reading is COM work (jump_list_win.hpp); the rules that shape
// the result live here.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/dock_item.hpp"

namespace vellora::shell {

struct JumpListEntry {
    std::string title;
    std::string target;          // the path or parsing name that is opened
    std::string arguments;       // empty for plain items
    std::string working_folder;  // empty for plain items
    std::optional<std::string> icon_path;
    std::int32_t icon_index = 0;
    friend bool operator==(const JumpListEntry&, const JumpListEntry&) = default;
};

struct JumpListGroup {
    std::string heading;
    std::vector<JumpListEntry> entries;  // never empty
    friend bool operator==(const JumpListGroup&, const JumpListGroup&) = default;
};

inline constexpr std::string_view kRecentHeading = "最近";
inline constexpr std::string_view kFrequentHeading = "常用";
inline constexpr std::string_view kTasksHeading = "任务";
inline constexpr std::uint32_t kMaxJumpCategories = 24;
inline constexpr std::uint32_t kMaxJumpObjects = 32;
inline constexpr std::uint32_t kDocumentListItems = 12;

// The app ids to ask for, in order: the windows' own ids (not empty, without ":"), then the
// item's id unless it is empty or contains ":"; each id once, letter case ignored.
std::vector<std::string> jump_list_app_ids(const DockItem& item);

// An "http" or "https" address titled by its host ("网页" when the host is empty); any other
// text unchanged.
std::string url_host_title(std::string_view text);

// Menu accelerator marks removed: "&" before a character that is not white space is dropped
// (so "&&" gives "&"); an "&" before white space or at the end stays.
std::string strip_menu_accelerators(std::string_view title);

// The heading of a named category: its name trimmed, through the resolver when it begins with
// "@"; none for an empty name or one the resolver cannot load.
std::optional<std::string> named_category_heading(
    std::string_view name,
    const std::function<std::optional<std::string>(std::string_view)>& resolve);

// One category of the app's destination list, as read.
struct DestinationCategory {
    bool tasks = false;
    std::optional<std::string> heading;  // named categories only
    std::vector<JumpListEntry> entries;
};

enum class DocumentList : std::uint8_t { Recent, Frequent };

// The groups in menu order: the document group ("最近", else "常用", read only when no category
// of the app already has one of those headings), the named categories in their order, then
// "任务" with every task.
std::vector<JumpListGroup> assemble_jump_list(
    std::span<const DestinationCategory> categories,
    const std::function<std::vector<JumpListEntry>(DocumentList)>& documents);

}  // namespace vellora::shell
