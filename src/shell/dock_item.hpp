#pragma once
// One entry of the dock's item list: the pinned-app fields, the windows assigned to it and its
// running state.

#include <cstdint>
#include <vector>

#include "appearance/settings_records.hpp"
#include "shell/window_entry.hpp"

namespace vellora {

// The state byte of a dock item.
enum DockItemState : std::uint8_t {
    kStateNotRunning = 0,
    kStateRunningWithoutWindow = 1,
    kStateAllMinimized = 2,
    kStateWindowOpen = 3,
    kStateForeground = 4,
};

// Carries the App fields as its base, so every rule written for App records applies to it.
struct DockItem : App {
    std::vector<WindowEntry> windows;
    std::uint8_t state = kStateNotRunning;

    friend bool operator==(const DockItem&, const DockItem&) = default;
};

inline DockItem dock_item_from_app(const App& app) {
    DockItem item;
    static_cast<App&>(item) = app;
    return item;
}

}  // namespace vellora
