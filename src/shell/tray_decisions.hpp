#pragma once
// Whether a notification-area icon stands for an app the dock shows already: the dock's items
// give sets of executable paths, names and icon keys, and an icon's name is looked up in them
// directly or through the records that tie icon names to executables.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "shell/dock_item.hpp"

namespace vellora::shell {

inline constexpr std::string_view kOwnTrayIconName = "Vellora · 桌面美化";

// First non-blank line, trimmed, trailing "#" removed, trimmed again.
std::string first_line_trimmed(std::string_view text);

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

}  // namespace vellora::shell
