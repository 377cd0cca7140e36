#pragma once
// What a window-scan worker hands to the dock.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "appearance/settings_records.hpp"
#include "base/clock.hpp"
#include "shell/dock_item.hpp"

namespace vellora::shell {

// The system area's status besides the clock face. The dock core reads it (input language,
// mute and network state); the scan worker only carries it.
struct StatusSnapshot {
    std::string time_text;
    std::string date_text;
    std::string input_letter;  // "英", "中", "日", "한" or empty
    bool muted = false;
    std::uint8_t network = 0;  // 0 none, 1 Wi-Fi, 2 other

    friend bool operator==(const StatusSnapshot&, const StatusSnapshot&) = default;
};

struct ScanResult {
    std::vector<appearance::App> pins;
    std::vector<DockItem> items;
    Instant started{};
    bool show_wallpaper_engine = false;
    StatusSnapshot status;
};

// Reads the status snapshot with the local time after a scan (supplied by the dock core).
using StatusReader = std::function<StatusSnapshot()>;

}  // namespace vellora::shell
