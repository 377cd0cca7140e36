#pragma once
// Mouse input on the dock window: item hit test, press, drag and drop, clicks.
//
// Everything here decides from plain records: the dock window's place, the frames, the item and
// pin lists. The Windows side reads the cursor, the capture and the popups, and carries out what
// these functions decide.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "appearance/settings_records.hpp"
#include "base/clock.hpp"
#include "base/geometry.hpp"
#include "dock/dock_items.hpp"
#include "dock/dock_metrics.hpp"
#include "dock/system_button.hpp"
#include "shell/dock_item.hpp"

namespace vellora::dock {

// What the current left press began on.
enum class PressedKind : std::uint8_t { nothing, item, system_button };

// The slot under a point. `x` is the point's DIP x from the content origin, or +infinity when
// the point lies off the item strip and no frame holds it (the bar then relaxes).
struct ItemHit {
    bool found = false;
    std::size_t slot = 0;
    double x = 0;
    friend constexpr bool operator==(const ItemHit&, const ItemHit&) = default;
};

// Where a dragged item would land: the insertion position within its group and the DIP x of
// the marker, from the content origin.
struct DropSlot {
    bool valid = false;
    std::size_t index = 0;
    double marker_x = 0;
    friend constexpr bool operator==(const DropSlot&, const DropSlot&) = default;
};

// The group a dragged item moves within.
enum class DragGroup : std::uint8_t { pinned = 0, running = 1, tray = 2 };

// The press-and-drag record. The ghost window, with its place and size, belongs to the
// Windows side.
struct DragState {
    DropSlot drop;
    std::string item_id;
    std::optional<Instant> tray_hover_started;
    PixelPoint press_point;
    bool dragging = false;
    bool over_tray = false;
    DragGroup group = DragGroup::running;
};

// The right press waiting for its release: the slot and the id of the item it was on, so a
// scan in between cannot send the menu to another app.
struct RightPress {
    std::size_t slot = 0;
    std::optional<std::string> item_id;  // none for the Start button or the background
    bool on_item = false;                // false: the background
    friend bool operator==(const RightPress&, const RightPress&) = default;
};

// The dock state's press, drag and right-press bookkeeping.
struct PointerState {
    bool press_consumed = false;  // the next left release only repaints
    PressedKind pressed_kind = PressedKind::nothing;
    std::size_t pressed_slot = 0;                   // with PressedKind::item
    std::uint8_t pressed_button = kNoSystemButton;  // with PressedKind::system_button
    std::optional<std::size_t> right_press;         // the slot pressed with the right button
    std::optional<RightPress> right_press_target;   // what that slot held at the press
    std::uint8_t hovered_system_button = kNoSystemButton;
    bool start_was_foreground_at_press = false;
    std::optional<DragState> drag;
};

// --- Geometry ---------------------------------------------------------------------------------

// The dock window's place and the bar's measures, in the units a screen point is turned into
// DIPs with.
struct PointerGeometry {
    PixelPoint window;  // the dock window's top-left, screen pixels
    double scale = 1;
    double content_x = 0;    // content origin in the window, DIP
    double content_y = 0;    // the bar's top in the window, DIP
    double items_width = 0;  // DockMetrics::items_width
    double bar_height = 0;
    double horizontal_padding = 0;  // the style's
};

DipPoint to_content_dip(const PointerGeometry& g, PixelPoint point) noexcept;

// Slot-ordered live frames first, the rest frames when no live frame holds the point. Among
// frames holding the point the nearest centre wins; a tie keeps the earlier slot.
ItemHit hit_test_item(const PointerGeometry& g, std::span<const ItemFrame> live,
                      std::span<const ItemFrame> rest, PixelPoint point) noexcept;

// --- Press ------------------------------------------------------------------------------------

// Whether a press on this slot may become a drag: not the Start button, not the first item, not
// the overflow or recycle-bin items.
bool item_press_allowed(std::size_t slot, std::string_view item_id) noexcept;

// The group of a pressed item: tray when it carries the tray flag, pinned when a pin has its id
// (ASCII case-insensitive), else running.
DragGroup press_group(const shell::DockItem& item, std::span<const appearance::App> pins) noexcept;

// The drag starts once the cursor has moved the system's drag distance on either axis.
bool drag_threshold_crossed(PixelPoint press, PixelPoint cursor, PixelSize drag_size) noexcept;

// The ghost's side in pixels: the configured icon size plus 4, held to 32..72 DIP, and at
// least one pixel.
std::int32_t drag_ghost_size(double configured_icon_size, double scale) noexcept;

// --- Drop -------------------------------------------------------------------------------------

// Where an item of `group` dropped at `point` would land among the visible items (visible
// item i is slot i + 1; the first one, the settings item, is the starting gap).
DropSlot drop_insert_index(const PointerGeometry& g, std::span<const ItemFrame> live,
                           std::span<const shell::DockItem> visible,
                           std::span<const appearance::App> pins, PixelPoint point,
                           DragGroup group);

// The running apps' order after moving `id` to the drop index; none when `id` is not among
// `ids`.
std::optional<RunningOrder> reorder_running(std::span<const std::string> ids, std::string_view id,
                                            std::size_t index);

// --- Left press routing -----------------------------------------------------------------------

struct LeftPressFacts {
    bool context_menu_open = false;  // a context menu or its submenu
    bool quick_controls_open = false;
    bool status_panel_open = false;
    bool tray_overflow_open = false;
    bool on_draggable_slot = false;  // an item slot >= 2 is under the point
    bool on_system_button = false;
};

enum class LeftPressRoute : std::uint8_t {
    goes_on,
    close_menus,   // the context menus close; the press is consumed
    close_panels,  // quick controls, status panel and tray overflow close; consumed
};

LeftPressRoute route_left_press(const LeftPressFacts& facts) noexcept;

// --- Mouse buttons ----------------------------------------------------------------------------

// The virtual keys of the buttons the user presses as primary (left) and secondary (right).
inline constexpr int kLeftButtonKey = 0x01;
inline constexpr int kRightButtonKey = 0x02;
int primary_button_key(bool buttons_swapped) noexcept;

// --- Right press ------------------------------------------------------------------------------

// What a right press at this hit holds: the item's id is kept with its slot.
RightPress right_press_at(const ItemHit& hit, std::span<const shell::DockItem> visible);

// The slot a right press's menu opens for at the release: the background's 0, the Start
// button's 0, or the slot its item holds now (a scan may have moved it); none when the item is
// gone or its slot has no frame.
std::optional<std::size_t> right_press_slot_now(const RightPress& press,
                                                std::span<const shell::DockItem> visible,
                                                std::size_t frame_count);

// --- Window closes ----------------------------------------------------------------------------

// The desktop, the taskbar and Start are shell windows a close must never reach: by their
// window class, or by a shell host process other than File Explorer's (whose folder windows
// may be closed).
bool is_shell_host_window(std::string_view class_name,
                          const std::optional<std::string>& process_path);

// --- Clicks -----------------------------------------------------------------------------------

struct ItemClickFacts {
    std::string_view id;
    std::size_t live_visible_windows = 0;  // visible and still owned by the recorded process
    bool tray_chat_app = false;
    bool foreground = false;
};

struct ClickFacts {
    bool slide_in_running = false;
    ItemHit hit;
    std::optional<ItemClickFacts> item;  // the item of the slot hit, slot >= 1
    std::uint8_t system_button = kNoSystemButton;
    bool media_ready = false;  // a media source is known and the media worker runs
};

enum class ClickAction : std::uint8_t {
    nothing,
    media_button,      // system buttons 0..2
    start_menu,        // slot 0
    launch_tray_item,  // "vellora:tray:" items
    window_chooser,
    open_settings,  // the Dock page of the settings window
    overflow_menu,  // the overflow item's menu at the point's x
    toggle_or_launch,
};

ClickAction decide_item_click(const ClickFacts& facts) noexcept;

}  // namespace vellora::dock
