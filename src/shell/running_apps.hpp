#pragma once
// The dock's item list: pins, running apps that are not pinned and the built-in items, each
// with the windows that belong to it and its running state. The assignment works on facts
// gathered by the Windows side (windows, foreground, minimised windows, running executables).

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "appearance/settings_records.hpp"
#include "shell/dock_item.hpp"
#include "shell/executable_identity.hpp"

namespace vellora::shell {

inline constexpr std::string_view kSettingsItemName = "Vellora · Dock 设置";
inline constexpr std::string_view kRecycleBinItemName = "回收站";
inline constexpr std::string_view kRecycleBinLaunchItem = "shell:RecycleBinFolder";
inline constexpr std::string_view kWallpaperEngineName = "Wallpaper Engine";

// Pin id -> the lower-cased executable of the pin, as written and in canonical form.
using PinExecutableMap = std::unordered_map<std::string, std::unordered_set<std::string>>;

// `canonical` turns a path into its canonical text (canonical_path_text on Windows).
PinExecutableMap pin_executable_map(
    std::span<const appearance::App> pins,
    const std::function<std::string(const std::string&)>& canonical);

// Lower-cased (ASCII) file names of the processes whose image paths a scan reads.
std::unordered_set<std::string> pinned_exe_file_names(std::span<const appearance::App> pins);
bool is_wallpaper_process_name(std::string_view lower_file_name);

struct RunningAppsFacts {
    std::vector<WindowEntry> windows;  // enumeration order
    WindowHandle foreground = 0;
    std::unordered_set<WindowHandle> minimized;
    std::unordered_set<std::string> running_executables;  // lower-cased image paths
    std::optional<std::string> wallpaper_path;            // a running Wallpaper Engine
    PinExecutableMap pin_executables;
};

struct WindowMatchContext {
    const std::unordered_set<std::string>& running_executables;
    const PreparedExecutable& window_path;  // program path, else image path
    const std::optional<std::string>& window_app_id;
    const SystemFolders& folders;
};

// `item_exe` is the item's item_executable, prepared (a scan prepares each item once).
bool window_program_matches_item(const WindowMatchContext& context, const DockItem& item,
                                 const std::optional<PreparedExecutable>& item_exe,
                                 ExecutableFacts& facts);

DockItem settings_dock_item();
DockItem recycle_bin_dock_item();

// The unpinned item's key: app id, else program path, else image path, else "window:" + pid.
std::string unpinned_item_key(const WindowEntry& window);

std::vector<DockItem> build_running_apps(std::span<const appearance::App> pins,
                                         bool show_wallpaper_engine, const RunningAppsFacts& facts,
                                         ExecutableFacts& executables);

}  // namespace vellora::shell
