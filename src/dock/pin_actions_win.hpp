#pragma once
// Pin edits over a dock run: each reads the stored pins again, changes them and saves them.

#include <windows.h>
#include <shellapi.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "appearance/settings_records.hpp"
#include "base/error.hpp"

namespace vellora::dock {

struct DockRun;

// True when "pins.json" was written.
bool set_item_pinned(DockRun& run, const std::optional<appearance::App>& item, std::string_view id,
                     bool pin);
bool set_item_in_tray(DockRun& run, std::string_view id, bool in_tray);
Result<void> reorder_pin(DockRun& run, std::string_view id, bool background, std::size_t index);
Result<void> pin_at_slot(DockRun& run, appearance::App app, std::size_t slot);
// Pins the files at the slot among the ordinary pins.
Result<void> add_dropped_pins(DockRun& run, const std::vector<std::filesystem::path>& paths,
                              std::size_t index);
// At most 512 paths; the drop handle is finished.
std::vector<std::filesystem::path> read_dropped_files(HDROP drop);
void spawn_pin_resolver(DockRun& run);
// True when the resolver's reply changed the pins (the dock was refreshed).
Result<bool> poll_pin_resolver(DockRun& run);

}  // namespace vellora::dock
