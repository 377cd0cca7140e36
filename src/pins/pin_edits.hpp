#pragma once
// Edits of the pin list. Each one reads "pins.json" again first, so an edit made in the
// settings window or by hand since the last read is not overwritten, changes a copy and writes
// the whole list. The list keeps two sections: ordinary pins (tray pins among them) and the
// background pins of resident apps after them.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "appearance/settings_records.hpp"
#include "appearance/settings_store.hpp"
#include "base/error.hpp"
#include "shell/dock_item.hpp"

namespace vellora::pins {

// What set_pin_in_tray reports when the app is neither pinned nor being moved into the tray.
inline constexpr std::string_view kNoAppEntry = "找不到应用入口";

// Moves the pin with this id within its section (ordinary or background) to `index`, counted
// in positions before the move; an index beyond the section means its end. An id not in the
// section changes nothing.
Result<void> reorder_pin(appearance::SettingsStore& store, std::string_view id, bool background,
                         std::size_t index);

// Places the app as an ordinary pin after the first `slot` ordinary pins; a pin of the same app
// is moved there (its record kept) instead of being added twice.
Result<void> pin_at_slot(appearance::SettingsStore& store, appearance::App app, std::size_t slot);

// Pins (`pin`) or unpins the id. Pinning an id that is pinned already rewrites the list as it
// is; pinning needs the item's record otherwise. True when "pins.json" was written; never in a
// dock the user does not work with (`interactive` false).
bool set_item_pinned(appearance::SettingsStore& store, bool interactive,
                     const std::optional<appearance::App>& item, std::string_view id, bool pin);

// Moves the app's pin into the tray overflow or back onto the dock; an app without a pin that
// goes into the tray is pinned there.
Result<void> set_pin_in_tray(appearance::SettingsStore& store, const appearance::App& app,
                             bool in_tray);

// set_pin_in_tray for the item of `items` whose id is exactly `id`. False in a dock the user
// does not work with, without such an item, or when the pins could not be saved.
bool set_item_in_tray(appearance::SettingsStore& store, bool interactive,
                      std::span<const shell::DockItem> items, std::string_view id, bool in_tray);

// The ids of the items from `start` on that are neither background items, nor the recycle bin,
// nor pinned (ids compared byte for byte).
std::vector<std::string> unpinned_item_ids(std::span<const shell::DockItem> items,
                                           std::size_t start,
                                           std::span<const appearance::App> pins);

}  // namespace vellora::pins
