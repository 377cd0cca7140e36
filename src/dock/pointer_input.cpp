/*
 * Turns pointer positions and presses into decisions about dock items: what was hit, whether a
 * drag begins, where a drop lands and what a click does. Screen pixels are first converted to
 * content DIPs, then compared with the item frames. Slots run one ahead of the visible items
 * throughout: slot 0 opens the Start menu and slot n stands for visible[n - 1]. The functions keep
 * no state, so the caller holds the press and passes current frames, items and pins to each call.
 */
#include "dock/pointer_input.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/path_text.hpp"
#include "base/unicode_case.hpp"
#include "base/units.hpp"
#include "shell_actions/shell_hosts.hpp"

namespace vellora::dock {
namespace {

// The marker after the last slot stands half this far past its frame, as if a frame followed
// at the usual distance.
constexpr double kLastSlotGapDip = 7;

constexpr std::string_view kTrayItemPrefix = "vellora:tray:";

bool frame_contains(const ItemFrame& f, DipPoint p) noexcept {
    // Frames are square, so the width also serves as the height. The far edges are excluded: x
    // 100, width 48 and pad 4 accept 96 up to, but not including, 152.
    return f.x - f.pad <= p.x && p.x < f.x + f.width + f.pad && f.y - f.pad <= p.y &&
           p.y < f.y + f.width + f.pad;
}

double centre_x(const ItemFrame& f) noexcept {
    return f.x + f.width / 2;
}

// Padded frames can overlap, so the one whose centre is horizontally closest wins. On a tie the
// earlier slot stays, because only a strictly smaller distance replaces it.
std::optional<std::size_t> nearest_frame(std::span<const ItemFrame> frames, DipPoint p) noexcept {
    std::optional<std::size_t> best;
    double best_distance = 0;
    for (std::size_t slot = 0; slot < frames.size(); ++slot) {
        if (!frame_contains(frames[slot], p)) {
            continue;
        }
        const double distance = std::abs(p.x - centre_x(frames[slot]));
        if (!best || distance < best_distance) {
            best = slot;
            best_distance = distance;
        }
    }
    return best;
}

double strip_width(const PointerGeometry& g) noexcept {
    // At most 4 DIPs of padding are taken off: a padding of 10 removes 4, a padding of 2 removes
    // 2.
    return g.items_width - std::min(g.horizontal_padding, 4.0);
}

bool inside_strip(const PointerGeometry& g, DipPoint p) noexcept {
    return 0 <= p.y && p.y < g.bar_height && 0 <= p.x && p.x < strip_width(g);
}

bool is_pinned(std::string_view id, std::span<const appearance::App> pins) noexcept {
    return std::any_of(pins.begin(), pins.end(), [id](const appearance::App& pin) {
        return equals_ignore_ascii_case(pin.Id, id);
    });
}

bool is_walk_end(std::string_view id) noexcept {
    return id == shell::kOverflowItemId || id == shell::kRecycleBinItemId;
}

// The item's group on the dock and its index in that group, for the drop walk; none for a tray
// item that is not a pin.
struct WalkPlace {
    DragGroup group = DragGroup::running;
    std::size_t index = 0;
};

// Counts the pins of the same section that come before this one in the stored list, whether or not
// they are visible. With stored pins A, T (in the tray) and B, B has index 1 and T has index 0.
std::optional<std::size_t> pin_section_index(std::string_view id, bool in_tray,
                                             std::span<const appearance::App> pins) noexcept {
    std::size_t before = 0;
    for (const appearance::App& pin : pins) {
        if (pin.InTray != in_tray) {
            continue;
        }
        if (equals_ignore_ascii_case(pin.Id, id)) {
            return before;
        }
        ++before;
    }
    return std::nullopt;
}

}  // namespace

DipPoint to_content_dip(const PointerGeometry& g, PixelPoint point) noexcept {
    // A scale of zero or less is taken as 1 to avoid dividing by zero. As an example, point 350,
    // window 100, scale 1.25 and content offset 20 give 250 / 1.25 - 20 = 180.
    const double scale = g.scale > 0 ? g.scale : 1;
    return DipPoint{(static_cast<double>(point.x) - g.window.x) / scale - g.content_x,
                    (static_cast<double>(point.y) - g.window.y) / scale - g.content_y};
}

ItemHit hit_test_item(const PointerGeometry& g, std::span<const ItemFrame> live,
                      std::span<const ItemFrame> rest, PixelPoint point) noexcept {
    const DipPoint p = to_content_dip(g, point);
    std::optional<std::size_t> slot = nearest_frame(live, p);
    // The rest frames are only a fallback, so a live frame that holds the point wins even if a
    // rest frame is closer.
    if (!slot) {
        slot = nearest_frame(rest, p);
    }
    if (slot) {
        return ItemHit{true, *slot, p.x};
    }
    // Infinity stands for a cursor outside the strip. A point between items but inside the strip
    // keeps its real x.
    return ItemHit{false, 0, inside_strip(g, p) ? p.x : std::numeric_limits<double>::infinity()};
}

bool item_press_allowed(std::size_t slot, std::string_view item_id) noexcept {
    // Slot 0 and the first visible item stay fixed, as do the two items that end the drop walk.
    return slot >= 2 && !is_walk_end(item_id);
}

DragGroup press_group(const shell::DockItem& item, std::span<const appearance::App> pins) noexcept {
    // The tray is tested first, so a pinned item that sits in the tray belongs to the tray group.
    if (item.InTray) {
        return DragGroup::tray;
    }
    return is_pinned(item.Id, pins) ? DragGroup::pinned : DragGroup::running;
}

bool drag_threshold_crossed(PixelPoint press, PixelPoint cursor, PixelSize drag_size) noexcept {
    // Widened to 64 bits so that the difference of two distant coordinates cannot overflow.
    // Reaching the drag size on either axis is enough: with 4 by 4, a move of (4, 0) counts and
    // (3, 3) does not.
    const std::int64_t dx = std::llabs(std::int64_t{cursor.x} - press.x);
    const std::int64_t dy = std::llabs(std::int64_t{cursor.y} - press.y);
    return dx >= drag_size.width || dy >= drag_size.height;
}

std::int32_t drag_ghost_size(double configured_icon_size, double scale) noexcept {
    // The limits apply before scaling: an icon size of 40 at scale 1.5 gives 44 * 1.5 = 66 pixels,
    // while a size of 100 is held at 72 DIPs.
    const double size = std::isfinite(configured_icon_size) ? configured_icon_size + 4 : 32;
    // At least one pixel: a layered window or surface of no size cannot be made.
    return std::max(round_saturate_i32(std::clamp(size, 32.0, 72.0) * scale), 1);
}

// Walks the visible items from the left and tracks two things: the slot after which the marker
// stands, and the insert index within the dragged group. The index counts only that group's
// members, while the marker also moves past items of groups that come before it.
DropSlot drop_insert_index(const PointerGeometry& g, std::span<const ItemFrame> live,
                           std::span<const shell::DockItem> visible,
                           std::span<const appearance::App> pins, PixelPoint point,
                           DragGroup group) {
    const DipPoint p = to_content_dip(g, point);
    if (!inside_strip(g, p)) {
        return {};
    }
    // Starting after slot 1 keeps a drop from landing ahead of the first visible item, and gives
    // an empty group a place with index 0.
    std::size_t gap = 1;
    std::size_t index = 0;
    std::size_t running_met = 0;
    for (std::size_t i = 1; i < visible.size(); ++i) {
        const shell::DockItem& item = visible[i];
        if (is_walk_end(item.Id)) {
            break;
        }
        WalkPlace place;
        if (const auto in_pins = pin_section_index(item.Id, item.InTray, pins)) {
            place = WalkPlace{item.InTray ? DragGroup::tray : DragGroup::pinned, *in_pins};
        } else if (!item.InTray) {
            place = WalkPlace{DragGroup::running, running_met++};
        } else {
            // A tray item without a pin has no index to drop at, so it is passed over without
            // moving the marker.
            continue;
        }
        // The comparison relies on the declared order of the DragGroup values, so reordering them
        // changes where the walk ends. Pinned against running is tested separately.
        if ((group == DragGroup::pinned && place.group == DragGroup::running) ||
            place.group > group) {
            break;
        }
        const std::size_t slot = i + 1;
        if (place.group == group) {
            if (slot >= live.size()) {
                return {};
            }
            // Left of an item's centre means before it. With pins in slots 2 and 3 centred at 100
            // and 160, x 130 passes the first and stops at the second: index 1, marker after slot
            // 2. A point exactly on a centre counts as past it.
            if (p.x < centre_x(live[slot])) {
                index = place.index;
                break;
            }
            index = place.index + 1;
        }
        gap = slot;
    }
    // Slots of other groups are passed without a frame check, so the final slot is checked here
    // before its frame is read.
    if (gap >= live.size()) {
        return {};
    }
    const ItemFrame& f = live[gap];
    const double right = f.x + f.width;
    // The marker stands halfway into the gap to the next frame; after the last slot the next
    // frame is taken to stand 7 DIP on.
    const double next = gap + 1 < live.size() ? live[gap + 1].x : right + kLastSlotGapDip;
    // A right edge of 148 and a next frame at 162 put the marker at 155; after the last slot it
    // stands at 151.5.
    return DropSlot{true, index, (right + next) / 2};
}

std::optional<RunningOrder> reorder_running(std::span<const std::string> ids, std::string_view id,
                                            std::size_t index) {
    const auto found = std::find(ids.begin(), ids.end(), id);
    if (found == ids.end()) {
        return std::nullopt;
    }
    const auto from = static_cast<std::size_t>(found - ids.begin());
    std::vector<std::string> order(ids.begin(), ids.end());
    std::string moved = std::move(order[from]);
    order.erase(order.begin() + static_cast<std::ptrdiff_t>(from));
    // The index counts positions with the item still in its old place, so a move to the right
    // loses one after the erase. In a, b, c, d, moving a to index 3 gives b, c, a, d, and moving d
    // to index 1 gives a, d, b, c.
    std::size_t to = from < index ? index - 1 : index;
    // An index past the end puts the item last.
    to = std::min(to, order.size());
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
    RunningOrder result;
    for (std::size_t i = 0; i < order.size(); ++i) {
        result[order[i]] = i;
    }
    return result;
}

LeftPressRoute route_left_press(const LeftPressFacts& f) noexcept {
    // An open context menu takes the press first, even on a system button.
    if (f.context_menu_open) {
        return LeftPressRoute::close_menus;
    }
    if (!f.quick_controls_open && !f.status_panel_open && !f.tray_overflow_open) {
        return LeftPressRoute::goes_on;
    }
    const bool only_tray_overflow =
        f.tray_overflow_open && !f.quick_controls_open && !f.status_panel_open;
    // With nothing but the tray overflow open, a press on a draggable slot goes on, so an item can
    // be dragged while the overflow stays open.
    if (only_tray_overflow && f.on_draggable_slot) {
        return LeftPressRoute::goes_on;
    }
    return f.on_system_button ? LeftPressRoute::goes_on : LeftPressRoute::close_panels;
}

int primary_button_key(bool buttons_swapped) noexcept {
    return buttons_swapped ? kRightButtonKey : kLeftButtonKey;
}

RightPress right_press_at(const ItemHit& hit, std::span<const shell::DockItem> visible) {
    RightPress press;
    if (!hit.found) {
        return press;
    }
    press.on_item = true;
    press.slot = hit.slot;
    // The id is kept besides the slot so that right_press_slot_now can find the item again after
    // the list has changed. A slot with no visible item behind it leaves the id unset.
    if (hit.slot >= 1 && hit.slot - 1 < visible.size()) {
        press.item_id = visible[hit.slot - 1].Id;
    }
    return press;
}

std::optional<std::size_t> right_press_slot_now(const RightPress& press,
                                                std::span<const shell::DockItem> visible,
                                                std::size_t frame_count) {
    // A press beside the items and one on slot 0 give the same answer, 0; no value means that the
    // pressed item can no longer be located.
    if (!press.on_item || press.slot == 0) {
        return std::size_t{0};
    }
    if (!press.item_id) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < visible.size(); ++i) {
        if (visible[i].Id == *press.item_id) {
            // The item may have moved: pressed in slot 4 and now at visible[1], it is reported as
            // slot 2. Without a frame for that slot there is no answer.
            return i + 1 < frame_count ? std::optional<std::size_t>(i + 1) : std::nullopt;
        }
    }
    return std::nullopt;
}

bool is_shell_host_window(std::string_view class_name,
                          const std::optional<std::string>& process_path) {
    for (std::string_view shell_class :
         {"Progman", "WorkerW", "Shell_TrayWnd", "Shell_SecondaryTrayWnd"}) {
        if (class_name == shell_class) {
            return true;
        }
    }
    if (!process_path || !shell_actions::is_shell_host_process(*process_path)) {
        return false;
    }
    const auto file = path_file_name(*process_path);
    // File Explorer windows also run in explorer.exe, so that process counts as a shell host only
    // through the window classes above. A path without a file name still counts.
    return !file || !equals_ignore_ascii_case(*file, "explorer.exe");
}

// The first matching test wins, so the order of the checks is part of the behaviour. Clicks during
// the slide-in are dropped.
ClickAction decide_item_click(const ClickFacts& f) noexcept {
    if (f.slide_in_running) {
        return ClickAction::nothing;
    }
    if (!f.hit.found) {
        return f.system_button <= 2 && f.media_ready ? ClickAction::media_button
                                                     : ClickAction::nothing;
    }
    if (f.hit.slot == 0) {
        return ClickAction::start_menu;
    }
    if (!f.item) {
        return ClickAction::nothing;
    }
    const ItemClickFacts& item = *f.item;
    // Tested before the item's windows are counted, so a tray item is launched however many it
    // has.
    if (item.id.starts_with(kTrayItemPrefix)) {
        return ClickAction::launch_tray_item;
    }
    // This comes before the special ids, so the settings item also gets the chooser when it has
    // two visible windows and is not in the foreground. A foreground app skips the chooser and,
    // unless its id is special, is toggled.
    if (item.live_visible_windows >= 2 && !item.tray_chat_app && !item.foreground) {
        return ClickAction::window_chooser;
    }
    if (item.id == shell::kSettingsItemId) {
        return ClickAction::open_settings;
    }
    if (item.id == shell::kOverflowItemId) {
        return ClickAction::overflow_menu;
    }
    return ClickAction::toggle_or_launch;
}

}  // namespace vellora::dock
