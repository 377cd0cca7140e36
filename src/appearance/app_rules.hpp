#pragma once
// The two identity rules that pin clean-up needs: when an item is a tray item, and when two
// items are the same app. They work on any record with the App fields (App, DockItem).
//
// Whether two items start the same program needs the shell (executable paths, file version
// information), which this module cannot reach; callers hand that comparison in. It is asked
// only in the one case the rule leaves to it.

#include <string_view>

#include "base/unicode_case.hpp"

namespace vellora::appearance {

inline constexpr std::string_view kTrayKeyPrefix = "vellora:tray:";

// Ids of notification-area icons shown on the dock begin with this prefix (exact case).
constexpr bool is_tray_key(std::string_view text) noexcept {
    return text.substr(0, kTrayKeyPrefix.size()) == kTrayKeyPrefix;
}

template <typename Item>
bool is_tray_item(const Item& item) {
    return item.Background || is_tray_key(item.Id);
}

// `executables_match(a, b)` answers whether both items have an executable and those are the
// same program; it is consulted only when one side is a tray item, not both ids are tray keys
// and neither launch item is a tray key. Ordinary pins with different ids are never the same.
template <typename A, typename B, typename ExecutablesMatch>
bool same_app(const A& a, const B& b, ExecutablesMatch&& executables_match) {
    if (equals_ignore_ascii_case(a.Id, b.Id)) {
        return true;
    }
    const bool compare_programs = (is_tray_item(a) || is_tray_item(b)) &&
                                  !(is_tray_key(a.Id) && is_tray_key(b.Id)) &&
                                  !is_tray_key(a.LaunchItem) && !is_tray_key(b.LaunchItem);
    if (!compare_programs) {
        return false;
    }
    return static_cast<bool>(executables_match(a, b));
}

}  // namespace vellora::appearance
