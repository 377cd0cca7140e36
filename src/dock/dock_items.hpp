#pragma once
// The dock's row of items. All items is the last scan's list: the settings item, the pins shown
// on the dock in pin order, running apps without a pin (in the order the user dragged them
// into), resident-app pins and the recycle bin. The visible list is what is drawn: all items
// without those kept in the tray, fitted to the dock's width, with an overflow item standing for
// what did not fit; the overflow list holds those.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "appearance/settings_records.hpp"
#include "shell/dock_item.hpp"
#include "shell/window_entry.hpp"

namespace vellora::dock {

struct DockItemLists {
    std::vector<DockItem> all;
    std::vector<DockItem> visible;  // visible item i is drawn in item frame i + 1
    std::vector<DockItem> overflow;
};

// Item id -> the place the user dragged a running app to.
using RunningOrder = std::unordered_map<std::string, std::uint64_t>;

// Windows that asked for attention.
using FlashingWindows = std::unordered_set<WindowHandle>;

// What the unread-badge watcher tells about the chat app it watches.
struct UnreadBadge {
    enum State : std::uint8_t { kNone = 0, kUnread = 1, kUnknown = 2 };
    bool present = false;
    std::uint32_t process_id = 0;
    std::uint8_t state = kNone;
};

// What makes an item claim a place on a crowded dock.
struct UrgencyFacts {
    const FlashingWindows& flashing_windows;
    const UnreadBadge& unread_badge;
};

// The unread badge belongs to the item: it has a window of the badge's process, or, with no
// windows, it launches WeChat.
bool item_owns_unread_badge(const DockItem& item, const UnreadBadge& badge);

// In front, flashing, or holding unread messages.
bool item_is_urgent(const DockItem& item, const UrgencyFacts& facts);

// How many items the dock holds, with its overflow item, at this width; never below 4.
std::size_t dock_item_capacity(const Appearance& appearance, double width_dip,
                               double system_area_width_dip);

// The width the system area takes beside the items.
double system_area_width_dip(bool show_notification_bell, bool media_shown);

// "更多应用 (+n)", with a running mark when any overflow item has a window.
DockItem make_overflow_item(std::span<const DockItem> overflow);

// Rebuilds the visible and overflow lists from all items. The first and last items always stay;
// the middle ones keep their places in order, except that urgent ones beyond the room push out
// the last kept ones that are not urgent.
void build_dock_items(DockItemLists& lists, const Appearance& appearance, double width_dip,
                      double system_area_width_dip, const UrgencyFacts& urgency);

// Field by field, windows in order; lists of different lengths are unequal.
bool dock_items_equal(std::span<const DockItem> a, std::span<const DockItem> b);

// Both lists hold the same ids in the same places with the same tray flags, so the frames of the
// dock keep their meaning.
bool same_item_structure(std::span<const DockItem> a, std::span<const DockItem> b);

App clone_app(const DockItem& item);

// Items with an order number come first, by number; the others keep their places after them.
bool saved_order_less(const RunningOrder& order, const DockItem& a, const DockItem& b);

// Indexes [begin, end) of the running apps without a pin. `shown_pin_count` is the number of
// pins that are not resident apps.
struct ItemRange {
    std::size_t begin = 0;
    std::size_t end = 0;
};
ItemRange running_section(std::span<const DockItem> all, std::size_t shown_pin_count);

// Forgets the order numbers of apps no longer in the running section (they quit or were pinned)
// and sorts the section stably by the remaining numbers.
void order_running_section(std::vector<DockItem>& all, std::size_t shown_pin_count,
                           RunningOrder& order);

std::size_t shown_pin_count(std::span<const App> pins);

}  // namespace vellora::dock
