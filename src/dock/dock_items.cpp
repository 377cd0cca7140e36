/*
 * Decides which dock items get a place on the bar and which fold into a single overflow item, and
 * applies the saved order of running apps. build_dock_items turns the width into a capacity,
 * copies the items not in the tray from lists.all, and refills lists.visible and lists.overflow,
 * letting urgent items take places from others. order_running_section sorts one part of a list in
 * place, and running_section says where that part lies. Two comparisons tell how lists differ: in
 * windows, titles and state too, or just in ids and tray placement.
 */
#include "dock/dock_items.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/path_text.hpp"
#include "base/unicode_case.hpp"

namespace vellora::dock {
namespace {

// The bar's fixed inset besides its padding, and the gaps the fitting counts per item.
constexpr double kBarInsetDip = 16;
constexpr double kItemGapDip = 7;
constexpr double kItemExtraDip = 5.25;
constexpr double kMinimumAvailableDip = 140;
// Also the lower bound of dock_item_capacity's result, which keeps the unsigned capacity -
// kMinimumCapacity in build_dock_items from wrapping.
constexpr std::size_t kMinimumCapacity = 4;

constexpr double kSystemAreaDip = 237;
constexpr double kNotificationBellDip = 34;
constexpr double kMediaControlsDip = 227;

bool has_stem(const std::optional<std::string>& path, std::string_view stem) {
    if (!path) {
        return false;
    }
    const auto s = path_file_stem(*path);
    return s && equals_ignore_ascii_case(*s, stem);
}

bool optional_texts_equal(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

bool windows_equal(const WindowEntry& a, const WindowEntry& b) {
    return a.process_id == b.process_id && a.host_process_id == b.host_process_id &&
           a.window == b.window && a.title == b.title && optional_texts_equal(a.app_id, b.app_id) &&
           optional_texts_equal(a.process_image_path, b.process_image_path) &&
           optional_texts_equal(a.program_path, b.program_path);
}

bool items_equal(const DockItem& a, const DockItem& b) {
    if (a.Background != b.Background || a.InTray != b.InTray || a.Id != b.Id ||
        a.Name != b.Name || a.LaunchItem != b.LaunchItem ||
        !optional_texts_equal(a.ImagePath, b.ImagePath) || a.windows.size() != b.windows.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.windows.size(); ++i) {
        if (!windows_equal(a.windows[i], b.windows[i])) {
            return false;
        }
    }
    return a.state == b.state;
}

}  // namespace

// An item with windows is matched by process id. One without has no process to compare, so the
// file stem of its launch item or image path decides.
bool item_owns_unread_badge(const DockItem& item, const UnreadBadge& badge) {
    if (!badge.present) {
        return false;
    }
    if (item.windows.empty()) {
        return has_stem(item.LaunchItem, "weixin") || has_stem(item.ImagePath, "weixin");
    }
    return std::ranges::any_of(item.windows, [&](const WindowEntry& w) {
        return w.process_id == badge.process_id;
    });
}

bool item_is_urgent(const DockItem& item, const UrgencyFacts& facts) {
    if (item.state == kStateForeground) {
        return true;
    }
    for (const WindowEntry& w : item.windows) {
        if (facts.flashing_windows.contains(w.window)) {
            return true;
        }
    }
    return facts.unread_badge.state == UnreadBadge::kUnread &&
           item_owns_unread_badge(item, facts.unread_badge);
}

// Each item takes its icon, a gap of 7 and 5.25 extra; one gap is added to the available width
// since the last item needs none after it. With width 1200, padding 12, icon size 40 and system
// area 237, 923 is available, the icon counts as 30, and 930 / 42.25 gives 22.
std::size_t dock_item_capacity(const Appearance& appearance, double width_dip,
                               double system_area_width_dip) {
    const double available =
        width_dip - kBarInsetDip - 2 * appearance.horizontalPadding - system_area_width_dip;
    const double icon = std::clamp(0.75 * appearance.iconSize, 24.0, 32.0);
    // Here available must be the first argument: std::max returns the first when the comparison
    // fails, so a NaN gets through to the check below instead of turning into 140.
    const double fits =
        std::floor((kItemGapDip + std::max(available, kMinimumAvailableDip)) /
                   (icon + kItemGapDip + kItemExtraDip));
    // A NaN width or icon size leaves the dock at its smallest capacity rather than undefined.
    if (!(fits >= static_cast<double>(kMinimumCapacity))) {
        return kMinimumCapacity;
    }
    // Converting a double too large for size_t is undefined, so huge or infinite results are
    // capped first.
    if (fits >= 1e9) {
        return static_cast<std::size_t>(1e9);
    }
    return static_cast<std::size_t>(fits);
}

double system_area_width_dip(bool show_notification_bell, bool media_shown) {
    return kSystemAreaDip + (show_notification_bell ? kNotificationBellDip : 0) +
           (media_shown ? kMediaControlsDip : 0);
}

DockItem make_overflow_item(std::span<const DockItem> overflow) {
    DockItem item;
    item.Id = std::string(kOverflowItemId);
    item.Name = "更多应用 (+" + std::to_string(overflow.size()) + ")";
    const bool any_window =
        std::ranges::any_of(overflow, [](const DockItem& i) { return !i.windows.empty(); });
    item.state = any_window ? kStateWindowOpen : kStateNotRunning;
    return item;
}

void build_dock_items(DockItemLists& lists, const Appearance& appearance, double width_dip,
                      double system_area_width_dip, const UrgencyFacts& urgency) {
    const std::size_t capacity = dock_item_capacity(appearance, width_dip, system_area_width_dip);
    std::vector<DockItem> shown;
    shown.reserve(lists.all.size());
    for (const DockItem& item : lists.all) {
        if (!item.InTray) {
            shown.push_back(item);
        }
    }
    const std::size_t n = shown.size();
    if (n < kMinimumCapacity || n + 1 <= capacity) {
        lists.visible = std::move(shown);
        lists.overflow.clear();
        return;
    }

    const std::size_t middle = n - 2;
    // One place of the capacity stays free. With 10 shown items and a capacity of 8, room is 4;
    // with the first item, the overflow item and the last that makes 7 on the bar, and the other 4
    // overflow.
    const std::size_t room = std::min(middle, capacity - kMinimumCapacity);
    // Indexes into `shown` of the middle items that keep a place; kept in list order at the end.
    std::vector<std::size_t> kept;
    kept.reserve(room);
    for (std::size_t i = 1; i <= room; ++i) {
        kept.push_back(i);
    }
    std::vector<bool> urgent(n, false);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        urgent[i] = item_is_urgent(shown[i], urgency);
    }
    // Each urgent item beyond the room takes the place of the last kept item that is not urgent.
    // With room 4 and items 6 and 7 urgent, 6 replaces 4, then 7 replaces 3, and sorting gives 1,
    // 2, 6, 7. Once all kept items are urgent, further ones stay in the overflow.
    for (std::size_t i = room + 1; i + 1 < n; ++i) {
        if (!urgent[i]) {
            continue;
        }
        for (std::size_t k = kept.size(); k-- > 0;) {
            if (!urgent[kept[k]]) {
                kept[k] = i;
                break;
            }
        }
    }
    std::ranges::sort(kept);

    std::vector<bool> is_kept(n, false);
    for (const std::size_t k : kept) {
        is_kept[k] = true;
    }
    std::vector<DockItem> overflow;
    overflow.reserve(middle - kept.size());
    std::vector<DockItem> visible;
    visible.reserve(kept.size() + 3);
    visible.push_back(std::move(shown.front()));
    for (std::size_t i = 1; i + 1 < n; ++i) {
        if (is_kept[i]) {
            visible.push_back(std::move(shown[i]));
        } else {
            overflow.push_back(std::move(shown[i]));
        }
    }
    visible.push_back(make_overflow_item(overflow));
    visible.push_back(std::move(shown.back()));
    lists.visible = std::move(visible);
    lists.overflow = std::move(overflow);
}

bool dock_items_equal(std::span<const DockItem> a, std::span<const DockItem> b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!items_equal(a[i], b[i])) {
            return false;
        }
    }
    return true;
}

bool same_item_structure(std::span<const DockItem> a, std::span<const DockItem> b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].Id != b[i].Id || a[i].InTray != b[i].InTray) {
            return false;
        }
    }
    return true;
}

App clone_app(const DockItem& item) {
    return static_cast<const App&>(item);
}

// Items without a saved place sort after those with one and count as equal to each other, so the
// stable sort keeps their order.
bool saved_order_less(const RunningOrder& order, const DockItem& a, const DockItem& b) {
    const auto ia = order.find(a.Id);
    const auto ib = order.find(b.Id);
    if (ia == order.end()) {
        return false;
    }
    return ib == order.end() || ia->second < ib->second;
}

// Index 0 lies before the pins, so 3 shown pins start the section at index 4. It ends before the
// first background item or the recycle bin; a list too short gives an empty range at its end.
ItemRange running_section(std::span<const DockItem> all, std::size_t shown_pin_count) {
    const std::size_t begin = std::min(shown_pin_count + 1, all.size());
    std::size_t end = begin;
    while (end < all.size() && !all[end].Background && all[end].Id != kRecycleBinItemId) {
        ++end;
    }
    return {begin, end};
}

void order_running_section(std::vector<DockItem>& all, std::size_t shown_pin_count,
                           RunningOrder& order) {
    const ItemRange section = running_section(all, shown_pin_count);
    if (!order.empty()) {
        // Saved places of items no longer in the section are dropped, so an item that returns
        // later sorts last. The set holds views of the ids inside all and must be gone before the
        // sort moves those strings.
        std::unordered_set<std::string_view> running;
        running.reserve(section.end - section.begin);
        for (std::size_t i = section.begin; i < section.end; ++i) {
            running.insert(all[i].Id);
        }
        std::erase_if(order, [&](const auto& entry) { return !running.contains(entry.first); });
    }
    if (order.empty()) {
        return;
    }
    const auto first = all.begin() + static_cast<std::ptrdiff_t>(section.begin);
    const auto last = all.begin() + static_cast<std::ptrdiff_t>(section.end);
    std::stable_sort(first, last, [&](const DockItem& a, const DockItem& b) {
        return saved_order_less(order, a, b);
    });
}

std::size_t shown_pin_count(std::span<const App> pins) {
    return static_cast<std::size_t>(
        std::ranges::count_if(pins, [](const App& p) { return !p.Background; }));
}

}  // namespace vellora::dock
