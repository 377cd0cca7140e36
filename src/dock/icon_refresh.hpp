#pragma once
// Keeping the icon cache in line with the item list. Each item's icon is read again only when
// its signature changes: for an app, its launch item and the process of its first window (a
// restarted app may show another icon); for the recycle bin, the number of items in the bin, so
// that it turns from empty to full and back.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dock/render_resources.hpp"
#include "shell/dock_item.hpp"

namespace vellora::dock {

// The bin's item count as decimal text; "0" when the count could not be read or is negative.
std::string recycle_bin_signature(std::optional<std::int64_t> item_count);

// None for the settings and overflow items, which draw no cached icon.
std::optional<std::string> icon_signature(const shell::DockItem& item,
                                          std::string_view recycle_bin_signature);

// Reads an item's icon into a new cache entry with the given signature.
using IconLoader = std::function<DockIconEntry(const shell::DockItem& item, std::string signature)>;

// Drops the entries of items no longer listed (their icons are destroyed with them) and loads
// the icon of every item whose entry is missing, holds no icon or has another signature.
void refresh_recycle_bin(DockIconCache& cache, std::span<const shell::DockItem> all_items,
                         std::string_view recycle_bin_signature, const IconLoader& load);

}  // namespace vellora::dock
