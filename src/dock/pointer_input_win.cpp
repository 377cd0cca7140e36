/*
 * Carries out mouse input on the dock: it turns window messages into screen points, asks the plain
 * functions of pointer_input.hpp what they mean, and acts on the answer. All handlers share
 * run.state.pointer and run.drag_ghost. A left press may store a drag record and take the mouse
 * capture; mouse moves and poll_dock_drag advance it, and a release, Escape or loss of capture
 * ends it. A press that was used up sets press_consumed, so its release only repaints. Right
 * presses are remembered separately until their release opens the menu.
 */
#include "dock/pointer_input_win.hpp"

#include <shellapi.h>
#include <windowsx.h>

#include <chrono>
#include <string>
#include <utility>

#include "base/utf.hpp"
#include "base/win_error_win.hpp"
#include "dock/dock_commands_win.hpp"
#include "dock/dock_window_win.hpp"
#include "dock/hover_win.hpp"
#include "dock/launch_tracking_win.hpp"
#include "dock/magnification.hpp"
#include "dock/pin_actions_win.hpp"
#include "dock/pointer_input.hpp"
#include "dock/popup_lifecycle_win.hpp"
#include "dock/system_area_win.hpp"
#include "dock/tray_overflow_dock_win.hpp"
#include "pins/pin_edits.hpp"
#include "quick_devices/volume_win.hpp"
#include "shell/activation.hpp"
#include "shell/process_info_win.hpp"
#include "shell/shell_env_win.hpp"
#include "shell_actions/shell_actions_win.hpp"
#include "start_placement/start_placement_win.hpp"
#include "windowing/window_helpers_win.hpp"

namespace vellora::dock {
namespace {

using namespace std::chrono_literals;

// A dragged icon resting this long on the tray-overflow button opens the popup.
constexpr Duration kTrayHoverOpen = 300ms;

// Null until the dock window exists. Handlers that compare a message's window with this also test
// that window for null, since a thread message with no window would otherwise equal a missing
// dock.
HWND dock_hwnd(const DockRun& run) {
    return run.state.dock_window ? run.state.dock_window->get() : nullptr;
}

// The key the user presses as the left (primary) button.
int primary_key() {
    // GetAsyncKeyState reports physical buttons and ignores the swap setting, so the setting is
    // read on every call and mapped here. A user who swaps the buttons while the dock runs is
    // followed at once.
    return primary_button_key(GetSystemMetrics(SM_SWAPBUTTON) != 0);
}

bool primary_button_down() {
    // The high bit of the SHORT means the key is down now, which makes the value negative.
    // Comparing with zero leaves out the low bit, which only tells of a press since an earlier
    // call.
    return GetAsyncKeyState(primary_key()) < 0;
}

bool escape_held() {
    return GetAsyncKeyState(VK_ESCAPE) < 0;
}

std::optional<PixelPoint> cursor_position() {
    POINT p{};
    // On failure the caller reads the thread's last error, so nothing that could overwrite it may
    // run between this call and that read.
    if (!GetCursorPos(&p)) {
        return std::nullopt;
    }
    return PixelPoint{p.x, p.y};
}

ItemHit hit_at(const DockRun& run, PixelPoint point) {
    return hit_test_item(pointer_geometry(run), run.state.frames, run.state.rest_frames, point);
}

SystemButton system_button_under(const DockRun& run, PixelPoint point) {
    return hit_test_system_area(run, point);
}

// Slot 0 is the Start button and has no item; slot i holds visible[i - 1], so slot 1 is the first
// item. Testing slot >= 1 first keeps 0 - 1 from wrapping. The pointer leads into the visible list
// and is good only until that list changes, which is why launching code works on a copy.
const shell::DockItem* item_at_slot(const DockRun& run, std::size_t slot) {
    const auto& visible = run.state.items.items.visible;
    return slot >= 1 && slot - 1 < visible.size() ? &visible[slot - 1] : nullptr;
}

// The tray-overflow button, or the open popup's content: a dragged item released there goes
// into the tray.
bool on_tray_target(const DockRun& run, PixelPoint point) {
    return system_button_under(run, point) == kTrayOverflowButton ||
           tray_overflow_contains_point(run, point);
}

void release_dock_capture(const DockRun& run) {
    // ReleaseCapture frees whichever window of this thread holds the mouse, so the owner is
    // checked first. It also sends WM_CAPTURECHANGED before returning; callers take the drag
    // record out of the state beforehand, so on_capture_changed has no live drag to throw away.
    if (const HWND dock = dock_hwnd(run); dock != nullptr && GetCapture() == dock) {
        ReleaseCapture();
    }
}

// Drops the press and its ghost; with `consume` the left release that follows only repaints.
void drop_press(DockRun& run, bool consume) {
    run.state.pointer.drag.reset();
    destroy_drag_ghost(run.drag_ghost);
    // Clearing the kind and left_press here keeps left_press_released from reporting the same
    // press again while the button is still down or just after it comes up.
    if (consume) {
        run.state.pointer.pressed_kind = PressedKind::nothing;
        run.state.pointer.press_consumed = true;
        run.state.left_press = false;
    }
    release_dock_capture(run);
}

// Stores a press that may become a drag. The record starts with dragging false, and
// drag_mouse_move sets it once the cursor has gone far enough. A slot that may not be dragged
// leaves no record, and its release is then an ordinary click.
void begin_item_press(DockRun& run, PixelPoint point, const ItemHit& hit) {
    DockState& s = run.state;
    if (!s.run.interactive() || !hit.found) {
        return;
    }
    const shell::DockItem* item = item_at_slot(run, hit.slot);
    if (item == nullptr || !item_press_allowed(hit.slot, item->Id)) {
        return;
    }
    destroy_drag_ghost(run.drag_ghost);
    DragState drag;
    drag.item_id = item->Id;
    drag.press_point = point;
    // The group is fixed at the press, so a pin change during the drag does not alter which list
    // the drop reorders.
    drag.group = press_group(*item, s.settings.pins);
    s.pointer.drag = std::move(drag);
    // With the capture, moves and the release reach the dock even when the cursor leaves its
    // window. poll_dock_drag takes a missing capture as a cancelled press.
    SetCapture(dock_hwnd(run));
}

// The dragged item's cached icon when the cache has one, else its name's first letter.
windowing::DragGhostContent ghost_content(const DockRun& run, std::string_view id) {
    windowing::DragGhostContent content;
    content.light = run.state.backdrop.light_backdrop;
    if (run.state.icons) {
        if (const auto entry = run.state.icons->find(id); entry != run.state.icons->end()) {
            const auto handle = entry->second.icon.get();
            content.icon_handle = reinterpret_cast<HICON>(handle);
            // Both 0 and -1 count as no icon. The handle is only borrowed from the cache entry
            // here.
            content.icon = handle != 0 && handle != graphics::NativeIconHandle(-1);
        }
    }
    // The label is filled in even when an icon was found, so the content carries both and the icon
    // flag tells which applies.
    for (const shell::DockItem& item : run.state.items.items.visible) {
        if (item.Id == id) {
            content.label = item.Name;
            break;
        }
    }
    return content;
}

// The drag begins: the ghost shows, the hover popups go and the bar goes flat at once.
void start_drag(DockRun& run, PixelPoint cursor) {
    DockState& s = run.state;
    // With an icon size of 48 and a scale of 1.5 this gives 48 + 4 = 52 DIP, inside the limits, so
    // 78 pixels.
    const std::int32_t size = drag_ghost_size(s.settings.appearance.iconSize, s.scale);
    // A ghost that cannot be made leaves the drag without one.
    destroy_drag_ghost(run.drag_ghost);
    if (auto ghost = windowing::create_drag_icon(run.instance, cursor, size,
                                                 ghost_content(run, s.pointer.drag->item_id));
        ghost.ok()) {
        run.drag_ghost = std::move(ghost.value());
    }
    hide_caption(run);
    if (s.window_preview) {
        shell::hide_window_preview(*s.window_preview);
    }
    close_previews(run);
    s.hover.hovered_frame.reset();
    // This comes before drag_mouse_move measures the first drop slot from s.frames, so the slot is
    // not taken from a magnified bar.
    flatten_magnification(s.metrics, s.springs, s.frames);
}

// Advances the press to the cursor and returns true only when the picture changes: the drag began,
// the drop slot moved, or the cursor entered or left the tray target. Both the mouse-move message
// and the poll call it, so repeated calls at one place must cost no repaint.
bool drag_mouse_move(DockRun& run, PixelPoint cursor, Instant now) {
    DockState& s = run.state;
    if (!s.pointer.drag) {
        return false;
    }
    bool started_now = false;
    // The distance is tested only until the drag begins; bringing the cursor back near the press
    // point afterwards does not undo it.
    if (!s.pointer.drag->dragging) {
        const PixelSize drag_size{GetSystemMetrics(SM_CXDRAG), GetSystemMetrics(SM_CYDRAG)};
        if (!drag_threshold_crossed(s.pointer.drag->press_point, cursor, drag_size)) {
            return false;
        }
        start_drag(run, cursor);
        started_now = true;
    }
    DragState& drag = *s.pointer.drag;
    const DropSlot slot = drop_insert_index(pointer_geometry(run), s.frames, s.items.items.visible,
                                            s.settings.pins, cursor, drag.group);
    const bool over_tray = on_tray_target(run, cursor);
    move_drag_icon(run.drag_ghost, cursor);
    // The hover time is set when the cursor first rests on the target and kept while it stays, so
    // jitter does not restart the wait. Leaving clears it: 200 ms on the button, a step off and
    // 200 ms more does not open the popup.
    if (!over_tray) {
        drag.tray_hover_started.reset();
    } else if (!drag.tray_hover_started) {
        drag.tray_hover_started = now;
    }
    // The comparison must read the old drop and over_tray before the next lines overwrite them.
    const bool repaint = started_now || slot != drag.drop || over_tray != drag.over_tray;
    drag.drop = slot;
    drag.over_tray = over_tray;
    drag.dragging = true;
    return repaint;
}

// The press ends at `point`; true when it ended a drag (the caller refreshes and repaints).
bool dock_button_up(DockRun& run, PixelPoint point) {
    DockState& s = run.state;
    // Moving the record out first makes the end of the press happen once: later calls, and the
    // capture message sent while releasing, find no drag.
    std::optional<DragState> drag = std::exchange(s.pointer.drag, std::nullopt);
    if (!drag) {
        return false;
    }
    release_dock_capture(run);
    destroy_drag_ghost(run.drag_ghost);
    // The cursor never went past the drag distance, so this was a click. Returning false lets
    // on_left_release go on to the click handling.
    if (!drag->dragging) {
        return false;
    }
    // The tray target is tested before the drop slot, so a release there files the item in the
    // tray and leaves the order of the bar alone.
    if (on_tray_target(run, point)) {
        if (!set_item_in_tray(run, drag->item_id, true)) {
            show_dock_notice(run, "无法将图标移入托盘");
        }
        return true;
    }
    // The slot is worked out again at the release point, because the last stored one belongs to an
    // earlier cursor position.
    const DropSlot slot = drop_insert_index(pointer_geometry(run), s.frames, s.items.items.visible,
                                            s.settings.pins, point, drag->group);
    if (!slot.valid) {
        return true;
    }
    // The running apps' order is kept in the dock state, while pinned and tray items are both pins
    // and go through reorder_pin, with a flag telling the two groups apart.
    if (drag->group == DragGroup::running) {
        // The settings item leads the list and is never reordered.
        const auto ids = pins::unpinned_item_ids(s.items.items.all, 1, s.settings.pins);
        if (auto order = reorder_running(ids, drag->item_id, slot.index)) {
            s.items.running_order = std::move(*order);
        }
    } else {
        // A pin that could not be moved stays where it was; the refresh shows that.
        (void)reorder_pin(run, drag->item_id, drag->group == DragGroup::tray, slot.index);
    }
    return true;
}

// Visible and still owned by the process the scan recorded.
std::size_t live_visible_windows(const shell::DockItem& item) {
    std::size_t count = 0;
    for (const shell::WindowEntry& entry : item.windows) {
        const HWND window = reinterpret_cast<HWND>(entry.window);
        DWORD pid = 0;
        if (IsWindow(window) && IsWindowVisible(window) &&
            GetWindowThreadProcessId(window, &pid) != 0 && pid == entry.process_id) {
            ++count;
        }
    }
    return count;
}

// WM_CLOSE to an app window the preview shows; the shell's own windows are left alone.
bool post_close(HWND window) {
    if (window == nullptr || is_shell_host_window(window)) {
        return false;
    }
    // Posting does not wait for the app, so one that hangs cannot stall the dock. True means only
    // that the message was queued; the app may still ask the user or refuse.
    return PostMessageW(window, WM_CLOSE, 0, 0) != FALSE;
}

// Handles a click in the preview window and needs s.window_preview to be set. Activate and Close
// both end by closing the previews and clearing the hover; a click on nothing leaves the preview
// open.
Result<void> preview_click(DockRun& run, PixelPoint point) {
    DockState& s = run.state;
    VELLORA_ASSIGN_OR_RETURN(const shell::PreviewAction action,
                             shell::preview_hit_action(*s.window_preview, POINT{point.x, point.y}));
    switch (action.kind) {
        case shell::PreviewAction::Kind::Activate:
            // When close_mode_windows is set, even to an empty list, picking a window closes it
            // instead of activating it. The exchange ends that mode with this click. A window that
            // is not in the list is neither closed nor activated.
            if (auto windows = std::exchange(s.hover.close_mode_windows, std::nullopt)) {
                for (const shell::WindowEntry& entry : *windows) {
                    if (reinterpret_cast<HWND>(entry.window) == action.window) {
                        (void)shell_actions::close_window(entry);
                        break;
                    }
                }
            } else {
                (void)windowing::activate_window(action.window);
            }
            break;
        case shell::PreviewAction::Kind::Close:
            // The new scan is started only when the close was posted; a refused shell window
            // changes nothing that would need one.
            if (post_close(action.window)) {
                spawn_window_scan(run);
            }
            break;
        case shell::PreviewAction::Kind::Nothing:
            return {};
    }
    close_previews(run);
    s.hover.hovered_frame.reset();
    return {};
}

// Gathers the facts of the click, lets decide_item_click choose, and carries out the choice. A
// click in the preview window is handled first, and clicks in windows other than the dock do
// nothing.
Result<void> on_item_click(DockRun& run, HWND window, PixelPoint point) {
    DockState& s = run.state;
    if (s.window_preview && window == shell::window_preview_handle(*s.window_preview) &&
        window != nullptr) {
        return preview_click(run, point);
    }
    if (window != dock_hwnd(run)) {
        return {};
    }
    ClickFacts facts;
    facts.slide_in_running = s.slide_in_start.has_value();
    facts.hit = hit_at(run, point);
    facts.system_button = system_button_under(run, point);
    facts.media_ready = s.services.media->has_session();
    // Stays null for the Start button and for a slot past the list. The actions that dereference
    // item depend on decide_item_click choosing them only when facts.item was filled in.
    const shell::DockItem* item = facts.hit.found ? item_at_slot(run, facts.hit.slot) : nullptr;
    if (item != nullptr) {
        const auto chat = shell::tray_chat_icon_names(*item);
        facts.item = ItemClickFacts{item->Id, live_visible_windows(*item),
                                    chat.has_value() && !chat->empty(),
                                    item->state == shell::kStateForeground};
    }
    switch (decide_item_click(facts)) {
        case ClickAction::nothing:
            return {};
        case ClickAction::media_button:
            send_media_card_command(run, facts.system_button, media_source(run));
            return {};
        case ClickAction::start_menu:
            open_start_menu(run);
            return {};
        case ClickAction::launch_tray_item:
            if (!launch_item(run, *item, false)) {
                show_dock_notice(run, shell::kTrayAppUnavailable);
            }
            return {};
        case ClickAction::window_chooser:
            open_window_chooser(run, facts.hit.slot);
            return {};
        case ClickAction::open_settings:
            return open_main_window(run, 1);
        case ClickAction::overflow_menu:
            return open_context_menu(run, MenuTargetKind::item_frame, facts.hit.slot, point.x);
        case ClickAction::toggle_or_launch: {
            // The calls below may change the visible list that item points into, so the launch
            // works on its own copy.
            const shell::DockItem copy = *item;
            close_previews(run);
            // Marks the clicked slot as dismissed, just as Escape does for the hovered one.
            s.hover.dismissed_frame = facts.hit.slot;
            shell::WinShellEnv env;
            // The app is launched only when toggling its windows did not succeed, and the notice
            // shows only when both fail.
            if (!shell::toggle_running_item(env, copy, true) && !launch_item(run, copy, false)) {
                show_dock_notice(run, "无法打开应用");
            }
            return {};
        }
    }
    return {};
}

void close_panels(DockRun& run) {
    close_quick_controls(run);
    close_status_panel(run);
    close_tray_overflow(run);
}

}  // namespace

PointerGeometry pointer_geometry(const DockRun& run) {
    const DockState& s = run.state;
    PointerGeometry g;
    RECT rect{};
    const HWND dock = dock_hwnd(run);
    // The window's real position is preferred to the stored one, since the two can differ while
    // the window is being moved. The stored origin serves when there is no window or the call
    // fails.
    g.window = dock != nullptr && GetWindowRect(dock, &rect) ? PixelPoint{rect.left, rect.top}
                                                             : s.rectangle.origin;
    g.scale = s.scale;
    g.content_x = s.rectangle.content_x_dip;
    g.content_y = s.rectangle.bar_top_dip;
    g.items_width = s.metrics.items_width;
    g.bar_height = s.metrics.bar_height;
    g.horizontal_padding = s.settings.appearance.horizontalPadding;
    return g;
}

// Starts a left press. The pressed kind, the slot or button and left_press are set only when the
// press is not used up by closing something that was open.
Result<void> on_left_press(DockRun& run, const MSG& msg) {
    DockState& s = run.state;
    // Cleared at each new press, because the release does not clear it; otherwise one used-up
    // press would swallow every later click.
    s.pointer.press_consumed = false;
    const PixelPoint point = lparam_to_screen_point(msg);
    const ItemHit hit = hit_at(run, point);
    const SystemButton button = system_button_under(run, point);
    LeftPressFacts facts;
    facts.context_menu_open = context_menu_open(run);
    facts.quick_controls_open = s.services.quick_controls->state().has_value();
    facts.status_panel_open = s.services.panels->status_panel_open();
    facts.tray_overflow_open = tray_overflow_open(run);
    // Slot 0 is the Start button and slot 1 the settings item, neither of which can be dragged, so
    // the draggable slots begin at 2.
    facts.on_draggable_slot = hit.found && hit.slot >= 2;
    facts.on_system_button = button != kNoSystemButton;
    switch (route_left_press(facts)) {
        case LeftPressRoute::close_menus:
            close_context_menus(run);
            // A used-up press starts no drag and leaves left_press alone, and on_left_release
            // stops at its press_consumed test.
            s.pointer.press_consumed = true;
            return paint_dock(run);
        case LeftPressRoute::close_panels:
            close_panels(run);
            s.pointer.press_consumed = true;
            return paint_dock(run);
        case LeftPressRoute::goes_on:
            break;
    }
    s.pointer.hovered_system_button = button;
    s.pointer.start_was_foreground_at_press = false;
    // An item wins when the point hits both an item and a system button.
    if (hit.found) {
        s.pointer.pressed_kind = PressedKind::item;
        s.pointer.pressed_slot = hit.slot;
        if (hit.slot == 0) {
            // Read at the press, because the foreground may already have moved away from the Start
            // menu by the time of the release.
            s.pointer.start_was_foreground_at_press =
                start_placement::is_start_menu_window(GetForegroundWindow());
        }
    } else if (button != kNoSystemButton) {
        s.pointer.pressed_kind = PressedKind::system_button;
        s.pointer.pressed_button = button;
    } else {
        s.pointer.pressed_kind = PressedKind::nothing;
    }
    s.left_press = true;
    begin_item_press(run, point, hit);
    return paint_dock(run);
}

Result<void> on_dock_mouse_move(DockRun& run, const MSG& msg) {
    if (!run.state.pointer.drag) {
        return {};
    }
    if (drag_mouse_move(run, lparam_to_screen_point(msg), system_clock().now())) {
        return paint_dock(run);
    }
    return {};
}

// Ends a left press in a fixed order: a used-up press only repaints, then a finished drag, then
// the system area, then the item click. Each step that takes the release returns, so one release
// never does two things.
Result<void> on_left_release(DockRun& run, const MSG& msg) {
    DockState& s = run.state;
    s.left_press = false;
    s.pointer.pressed_kind = PressedKind::nothing;
    if (s.pointer.press_consumed) {
        return paint_dock(run);
    }
    const PixelPoint point = lparam_to_screen_point(msg);
    if (dock_button_up(run, point)) {
        // The new order or pin change has to reach the item list before the paint that shows it.
        VELLORA_TRY(refresh_dock_now(run));
        return paint_dock(run);
    }
    // The system area's own buttons take the click first; the rest of the bar closes the
    // menus and panels before the item click.
    if (msg.hwnd != nullptr && msg.hwnd == dock_hwnd(run)) {
        VELLORA_ASSIGN_OR_RETURN(const bool handled, on_system_area_click(run, point));
        if (handled) {
            return paint_dock(run);
        }
    }
    // Closing comes before the item click, since that click may itself open a menu, as the
    // overflow item does, which would otherwise be closed again at once.
    close_context_menus(run);
    close_panels(run);
    VELLORA_TRY(on_item_click(run, msg.hwnd, point));
    return paint_dock(run);
}

// Wheel messages carry screen coordinates, unlike the button messages, so lparam_to_screen_point
// would add the window's position a second time. The signed macros keep negative coordinates on a
// monitor left of the primary one.
bool wheel_over_volume_button(const DockRun& run, const MSG& msg) {
    // The wheel's point is already on the screen.
    return msg.hwnd != nullptr && msg.hwnd == dock_hwnd(run) &&
           hit_test_system_area(run, PixelPoint{GET_X_LPARAM(msg.lParam),
                                                GET_Y_LPARAM(msg.lParam)}) == kQuickControlsButton;
}

Result<void> on_volume_wheel(DockRun& run, const MSG& msg) {
    // A volume the system will not read or take is not the dock's error: the turn does nothing.
    const Result<quick_devices::VolumeState> now = quick_devices::read_master_volume();
    if (!now) {
        return {};
    }
    const float level =
        quick_devices::wheel_volume_level(now->level, GET_WHEEL_DELTA_WPARAM(msg.wParam));
    if (!quick_devices::set_master_volume(level)) {
        return {};
    }
    // A level that shows as 0 percent is marked as muted, so the repaint below agrees with the
    // notice without waiting for another status reading.
    run.state.items.status.muted = quick_devices::volume_percent(level) == 0;
    show_dock_notice(run, quick_devices::volume_notice(level));
    return paint_dock(run);
}

// Over the quick-controls button a middle press toggles mute; on an item it launches the app
// again, even when it already runs. The Start button, the settings item and the recycle bin are
// left out.
Result<void> on_middle_press(DockRun& run, const MSG& msg) {
    const PixelPoint point = lparam_to_screen_point(msg);
    if (msg.hwnd != nullptr && msg.hwnd == dock_hwnd(run) &&
        hit_test_system_area(run, point) == kQuickControlsButton) {
        if (quick_devices::toggle_master_mute()) {
            // The state is read back after the toggle, so the flag and the notice show what the
            // system now holds. If either call fails both stay as they were.
            if (const auto state = quick_devices::read_master_volume()) {
                run.state.items.status.muted = state->muted;
                show_dock_notice(run, quick_devices::mute_notice(state->muted));
            }
        }
        return paint_dock(run);
    }
    const ItemHit hit = hit_at(run, point);
    if (hit.found && hit.slot >= 1) {
        const shell::DockItem* item = item_at_slot(run, hit.slot);
        if (item != nullptr && item->Id != shell::kRecycleBinItemId &&
            item->Id != shell::kSettingsItemId) {
            const shell::DockItem copy = *item;
            if (!launch_item(run, copy, true)) {
                show_dock_notice(run, "无法新开窗口");
            }
        }
    }
    return paint_dock(run);
}

Result<void> on_right_press(DockRun& run, const MSG& msg) {
    DockState& s = run.state;
    const ItemHit hit = hit_at(run, lparam_to_screen_point(msg));
    const RightPress press = right_press_at(hit, s.items.items.visible);
    // Empty for the background, which also reports slot 0, so a stored 0 here means the Start
    // button.
    s.pointer.right_press = press.on_item ? std::optional<std::size_t>(press.slot) : std::nullopt;
    s.pointer.right_press_target = press;
    return paint_dock(run);
}

Result<void> on_right_release(DockRun& run, const MSG& msg) {
    DockState& s = run.state;
    const PixelPoint point = lparam_to_screen_point(msg);
    // Taking the target out makes each press serve one release.
    std::optional<RightPress> press = std::exchange(s.pointer.right_press_target, std::nullopt);
    s.pointer.right_press.reset();
    // A release with no remembered press is judged by what lies under it now.
    if (!press) {
        press = right_press_at(hit_at(run, point), s.items.items.visible);
    }
    // The item may have moved or gone with a scan since the press: the menu follows the item,
    // or does not open.
    if (const auto slot = right_press_slot_now(*press, s.items.items.visible, s.frames.size())) {
        const MenuTargetKind kind =
            press->on_item ? MenuTargetKind::item_frame : MenuTargetKind::background;
        VELLORA_TRY(open_context_menu(run, kind, *slot, point.x));
    }
    return paint_dock(run);
}

Result<void> on_drop_files(DockRun& run, const MSG& msg) {
    DockState& s = run.state;
    const auto paths = read_dropped_files(reinterpret_cast<HDROP>(msg.wParam));
    if (s.run.interactive() && !paths.empty()) {
        // WM_DROPFILES has no point in its lParam, so the cursor position stored with the message
        // is used; it is already in screen pixels.
        const PixelPoint point{msg.pt.x, msg.pt.y};
        const DropSlot slot =
            drop_insert_index(pointer_geometry(run), s.frames, s.items.items.visible,
                              s.settings.pins, point, DragGroup::pinned);
        if (slot.valid) {
            // A failed pin leaves the pins as they were; the refresh shows that.
            (void)add_dropped_pins(run, paths, slot.index);
        }
    }
    VELLORA_TRY(refresh_dock_now(run));
    return paint_dock(run);
}

// Cancels the press before closing anything, so the button still held down cannot drop or click
// when it comes up.
Result<void> on_escape(DockRun& run) {
    DockState& s = run.state;
    drop_press(run, true);
    VELLORA_TRY(paint_dock(run));
    close_previews(run);
    if (s.hover.hovered_frame) {
        // The hovered slot is marked as dismissed here, the same mark that a click leaves on its
        // slot.
        s.hover.dismissed_frame = s.hover.hovered_frame->slot;
    }
    close_all_popups(run);
    return {};
}

// The capture is already gone, so this only drops the record and the ghost and must not release it
// again. left_press and the pressed kind stay set until a release or clear_left_press.
Result<void> on_capture_changed(DockRun& run) {
    run.state.pointer.drag.reset();
    destroy_drag_ghost(run.drag_ghost);
    return paint_dock(run);
}

// Keeps a drag moving without mouse messages: it notices Escape, a lost capture, the tray hover
// time and a release outside the dock. True asks the caller for a repaint; without a press it does
// nothing.
Result<bool> poll_dock_drag(DockRun& run, Instant now) {
    DockState& s = run.state;
    if (!s.pointer.drag) {
        return false;
    }
    const HWND dock = dock_hwnd(run);
    if (dock == nullptr || GetCapture() != dock || escape_held()) {
        // The press is cancelled without a drop, so the item stays where it was.
        drop_press(run, true);
        return true;
    }
    const auto cursor = cursor_position();
    if (!cursor) {
        return last_error().with_context("reading the cursor during a drag (GetCursorPos)");
    }
    if (primary_button_down()) {
        bool repaint = drag_mouse_move(run, *cursor, now);
        const DragState* drag = s.pointer.drag ? &*s.pointer.drag : nullptr;
        if (drag != nullptr && drag->tray_hover_started && !tray_overflow_open(run) &&
            now - *drag->tray_hover_started >= kTrayHoverOpen) {
            // Cleared before the popup is opened, so one rest on the button makes one attempt,
            // even when opening fails.
            s.pointer.drag->tray_hover_started.reset();
            VELLORA_TRY(open_tray_overflow(run));
            place_drag_icon(run.drag_ghost);
            repaint = true;
        }
        return repaint;
    }
    // Released elsewhere: the dock's own button-up message ends a press released over it.
    if (!s.pointer.drag->dragging || WindowFromPoint(POINT{cursor->x, cursor->y}) == dock) {
        return false;
    }
    (void)dock_button_up(run, *cursor);
    s.pointer.pressed_kind = PressedKind::nothing;
    // The drop is already done, so a button-up message that still arrives through the capture must
    // only repaint and not act as a click.
    s.pointer.press_consumed = true;
    s.left_press = false;
    VELLORA_TRY(refresh_dock_now(run));
    return true;
}

bool drag_started(const DockRun& run) {
    return run.state.pointer.drag && run.state.pointer.drag->dragging;
}

// Finds a press whose button is up although no release message cleared it, for example when the
// release went to another window. clear_left_press then puts the flags right.
bool left_press_released(const DockRun& run) {
    return (run.state.left_press || run.state.pointer.pressed_kind != PressedKind::nothing) &&
           !primary_button_down();
}

// Leaves the drag record and press_consumed untouched; only the pressed look and its flag end
// here.
void clear_left_press(DockRun& run) {
    run.state.left_press = false;
    run.state.pointer.pressed_kind = PressedKind::nothing;
}

// A slot is given only once the drag has really begun and the last cursor position had a valid
// landing place, so a plain press shows no marker.
std::optional<DropSlot> current_drop_slot(const DockRun& run) {
    const auto& drag = run.state.pointer.drag;
    if (drag && drag->dragging && drag->drop.valid) {
        return drag->drop;
    }
    return std::nullopt;
}

// The lParam is relative to the client area: (10, 5) in a window whose client area starts at
// (-1920, 1040) becomes (-1910, 1045). With no window, or when the conversion fails, the screen
// position stored with the message is used.
PixelPoint lparam_to_screen_point(const MSG& msg) {
    POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    if (msg.hwnd != nullptr && ClientToScreen(msg.hwnd, &p)) {
        return PixelPoint{p.x, p.y};
    }
    return PixelPoint{msg.pt.x, msg.pt.y};
}

ItemHit item_hit_at(const DockRun& run, PixelPoint point) {
    return hit_at(run, point);
}

}  // namespace vellora::dock
