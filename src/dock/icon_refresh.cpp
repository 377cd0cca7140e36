/*
 * Gives each item a short text that stands for its icon's state, and reloads a cached icon when
 * that text no longer matches the stored one.
 */
#include "dock/icon_refresh.hpp"

#include <algorithm>

namespace vellora::dock {

std::string recycle_bin_signature(std::optional<std::int64_t> item_count) {
    // A count of 12 gives "12"; no value and -1 both give "0".
    return std::to_string(std::max<std::int64_t>(item_count.value_or(0), 0));
}

std::optional<std::string> icon_signature(const shell::DockItem& item,
                                          std::string_view recycle_bin_signature) {
    if (item.Id == shell::kSettingsItemId || item.Id == shell::kOverflowItemId) {
        return std::nullopt;
    }
    if (item.Id == shell::kRecycleBinItemId) {
        return std::string(recycle_bin_signature);
    }
    // Only the front window counts, so reordering an app's windows can reload its icon. An app
    // without windows ends in ":0".
    const std::uint32_t process_id = item.windows.empty() ? 0 : item.windows.front().process_id;
    return item.LaunchItem + ":" + std::to_string(process_id);
}

void refresh_recycle_bin(DockIconCache& cache, std::span<const shell::DockItem> all_items,
                         std::string_view recycle_bin_signature, const IconLoader& load) {
    std::erase_if(cache, [&](const auto& entry) {
        return std::ranges::none_of(
            all_items, [&](const shell::DockItem& item) { return item.Id == entry.first; });
    });
    for (const shell::DockItem& item : all_items) {
        std::optional<std::string> signature = icon_signature(item, recycle_bin_signature);
        if (!signature) {
            continue;
        }
        const auto found = cache.find(item.Id);
        // An entry with a null icon is loaded again at each refresh, even under an unchanged
        // signature, so a failed load gets another try.
        if (found != cache.end() && found->second.signature == *signature &&
            found->second.icon.get() != 0) {
            continue;
        }
        cache.insert_or_assign(item.Id, load(item, std::move(*signature)));
    }
}

}  // namespace vellora::dock
