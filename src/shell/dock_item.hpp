#pragma once
// One entry of the dock's item list: the pinned-app fields, the windows assigned to it and its
// running state.

#include <cstdint>
#include <string_view>
#include <vector>

#include "appearance/settings_records.hpp"
#include "shell/window_entry.hpp"

namespace vellora::shell {

// A launch item that names a packaged app (or a program) through the shell's apps folder.
inline constexpr std::string_view kAppsFolderPrefix = "shell:AppsFolder\\";
// File Explorer's app id; its windows belong to the shell's explorer.exe.
inline constexpr std::string_view kExplorerAppId = "Microsoft.Windows.Explorer";
// The ids of the dock's built-in items.
inline constexpr std::string_view kSettingsItemId = "vellora:settings";
inline constexpr std::string_view kOverflowItemId = "vellora:overflow";
inline constexpr std::string_view kRecycleBinItemId = "vellora:recycle-bin";

// The state byte of a dock item.
enum DockItemState : std::uint8_t {
    kStateNotRunning = 0,
    kStateRunningWithoutWindow = 1,
    kStateAllMinimized = 2,
    kStateWindowOpen = 3,
    kStateForeground = 4,
};

// Carries the App fields as its base, so every rule written for App records applies to it.
struct DockItem : appearance::App {
    std::vector<WindowEntry> windows;
    std::uint8_t state = kStateNotRunning;

    friend bool operator==(const DockItem&, const DockItem&) = default;
};

inline DockItem dock_item_from_app(const appearance::App& app) {
    DockItem item;
    static_cast<appearance::App&>(item) = app;
    return item;
}

}  // namespace vellora::shell
