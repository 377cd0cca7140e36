/*
 * Decides how the dock's popups behave from facts passed in: what closes before an opening, which
 * menu a target gets, where it is placed and what input does to it. These decisions keep no state
 * between calls. The overlay tick is the part that acts: it drives the host through timed steps
 * first and, while a popup is open, through hover and input. The deadline that a menu hover asks
 * for is the one a later tick tests to close the submenu. An error from a host step ends the tick
 * at once, leaving the later steps undone.
 */
#include "dock/popup_lifecycle.hpp"

#include <algorithm>
#include <array>

#include "base/unicode_case.hpp"
#include "base/units.hpp"
#include "dock/item_layout.hpp"
#include "dock/magnification.hpp"

namespace vellora::dock {
namespace {

using C = PopupClosing;

constexpr std::array kQuickControlsCloses{C::status_panel, C::tray_overflow, C::context_menus,
                                          C::previews};
constexpr std::array kStatusPanelCloses{C::quick_controls, C::tray_overflow, C::context_menus,
                                        C::previews};
// This list names its own kind too: menus have no toggle plan, so an open menu goes before the
// next one opens.
constexpr std::array kContextMenuCloses{C::status_panel, C::tray_overflow, C::quick_controls,
                                        C::context_menus, C::previews};
constexpr std::array kMainWindowCloses{C::quick_controls, C::status_panel, C::tray_overflow,
                                       C::context_menus, C::previews};
// The tray button leaves the tray overflow to its own toggle.
constexpr std::array kTrayButtonCloses{C::quick_controls, C::status_panel, C::context_menus,
                                       C::previews};

// Adding the two as integers could overflow; a double holds their sum exactly, and the result is
// then clamped, so 2147483647 + 1 stays 2147483647.
std::int32_t add_saturated(std::int32_t a, std::int32_t b) noexcept {
    return round_saturate_i32(static_cast<double>(a) + static_cast<double>(b));
}

}  // namespace

// The spans view constants that last as long as the program, so a caller may keep them.
std::span<const PopupClosing> closes_first(PopupOpening opening) noexcept {
    switch (opening) {
        case PopupOpening::quick_controls:
            return kQuickControlsCloses;
        case PopupOpening::status_panel:
            return kStatusPanelCloses;
        case PopupOpening::context_menu:
            return kContextMenuCloses;
        case PopupOpening::main_window:
            return kMainWindowCloses;
        case PopupOpening::tray_button:
            return kTrayButtonCloses;
    }
    return {};
}

std::uint8_t main_window_page(std::uint8_t page, bool lighting_enabled) noexcept {
    return page == kSettingsLighting && !lighting_enabled ? kSettingsHome : page;
}

QuickControlsPlan plan_quick_controls(QuickPage requested, bool lighting_enabled,
                                      std::optional<QuickPage> open_page) noexcept {
    QuickControlsPlan plan;
    // This returns before the open page is considered, so the plan does not ask for an open panel
    // to be closed.
    if (requested == QuickPage::Lighting && !lighting_enabled) {
        plan.open_settings_home = true;
        return plan;
    }
    plan.close_open_panel = open_page.has_value();
    // An empty optional differs from every page, so with nothing open this only opens. With Wifi
    // open, asking for Wifi closes without opening, and asking for Audio sets both flags.
    plan.open_panel = open_page != requested;
    return plan;
}

StatusPanelPlan plan_status_panel(StatusPanelKind requested,
                                  std::optional<StatusPanelKind> open_kind) noexcept {
    StatusPanelPlan plan;
    plan.close_open_panel = open_kind.has_value();
    // The same comparison as for the quick controls: Calendar over an open Calendar only closes,
    // while Notifications over it closes and opens.
    plan.open_panel = open_kind != requested;
    return plan;
}

std::optional<MenuModelChoice> choose_menu_model(MenuTargetKind kind, std::size_t frame,
                                                 std::size_t frame_count,
                                                 std::span<const shell::DockItem> visible,
                                                 std::span<const appearance::App> pins,
                                                 const std::vector<std::string>& closing_app_ids) {
    if (kind == MenuTargetKind::background) {
        return MenuModelChoice{};
    }
    // Checked ahead of the Start button, so an empty frame list gives no menu even for frame 0.
    if (frame >= frame_count) {
        return std::nullopt;
    }
    if (frame == 0) {
        return MenuModelChoice{.kind = MenuModelKind::start, .plain = true};
    }
    const std::size_t index = frame - 1;
    // The frame count and the visible items arrive separately and may disagree; this check keeps
    // the index below inside the span.
    if (index >= visible.size()) {
        return std::nullopt;
    }
    const std::string& id = visible[index].Id;
    if (equals_ignore_ascii_case(id, shell::kSettingsItemId)) {
        // The settings item gets the same choice as the background, the dock's own menu.
        return MenuModelChoice{};
    }
    if (equals_ignore_ascii_case(id, shell::kOverflowItemId)) {
        return MenuModelChoice{.kind = MenuModelKind::overflow};
    }
    if (equals_ignore_ascii_case(id, shell::kRecycleBinItemId)) {
        return MenuModelChoice{.kind = MenuModelKind::recycle_bin};
    }
    // Only an app's choice carries an item index: frame 3 gives index 2.
    MenuModelChoice choice{.kind = MenuModelKind::app, .item_index = index};
    choice.pinned = std::any_of(pins.begin(), pins.end(), [&](const appearance::App& pin) {
        return equals_ignore_ascii_case(pin.Id, id);
    });
    choice.quitting =
        std::find(closing_app_ids.begin(), closing_app_ids.end(), id) != closing_app_ids.end();
    return choice;
}

// The DIP offsets are added before scaling, so each coordinate is rounded once. With origin x 100,
// content at 12, x 4 and scale 1.5, the result is 100 + 16 * 1.5 = 124.
PixelPoint dock_point_to_screen(const DockPlacementFacts& dock, double x_dip,
                                double y_dip) noexcept {
    return PixelPoint{
        add_saturated(dock.window_origin.x, dip_to_px(dock.content_x_dip + x_dip, dock.scale)),
        add_saturated(dock.window_origin.y, dip_to_px(dock.bar_top_dip + y_dip, dock.scale))};
}

// The centre is taken from the bar at rest, then the layout runs on the magnification targets, so
// an animation under way does not shift the menu. With padding 10, spacing 8 and icons of 48,
// frame 2 is centred at 10 + 2 * 56 + 24 = 146.
ItemFrame magnified_item_frame(const DockMetrics& metrics, std::size_t frame,
                               std::size_t frame_count) {
    if (frame >= frame_count) {
        return ItemFrame{};
    }
    const double pitch = metrics.spacing + metrics.icon_size;
    const double centre =
        metrics.side_padding + static_cast<double>(frame) * pitch + metrics.icon_size / 2;
    const std::vector<ZoomSpring> springs = magnification_targets(metrics, centre, 0, frame_count);
    std::vector<ItemFrame> frames;
    layout_item_frames(metrics, springs, frames);
    return frame < frames.size() ? frames[frame] : ItemFrame{};
}

MenuPlacementRequest background_menu_placement(const DockPlacementFacts& dock, std::int32_t click_x,
                                               const PixelRect& work_area) noexcept {
    MenuPlacementRequest r;
    // The click's x is already in screen pixels and is used as it is; only the height comes from
    // the dock. The negative offset points up from the bar's top edge.
    r.anchor = PixelPoint{click_x, dock_point_to_screen(dock, 0, -kMenuGapDip).y};
    r.bounds = work_area;
    r.bounds.left = dock_point_to_screen(dock, 0, 0).x;
    r.bounds.right = dock_point_to_screen(dock, dock.content_width_dip, 0).x;
    return r;
}

MenuPlacementRequest item_menu_placement(const DockPlacementFacts& dock, const ItemFrame& magnified,
                                         const PixelRect& work_area) noexcept {
    // Y grows downwards from the bar's top, so the smaller value is the higher edge. An icon at
    // -20 with pad 4 gives -24, and the menu's corner ends 32 DIP above the bar; an icon at 6
    // gives 2, which is replaced by the bar's own edge at 0.
    const PixelPoint top_left =
        dock_point_to_screen(dock, magnified.x, std::min(magnified.y - magnified.pad, 0.0));
    MenuPlacementRequest r;
    r.anchor =
        PixelPoint{top_left.x, add_saturated(top_left.y, -dip_to_px(kMenuGapDip, dock.scale))};
    r.bounds = work_area;
    return r;
}

bool point_over_dock(const DockPlacementFacts& dock, double bar_height_dip,
                     std::span<const ItemFrame> frames, PixelPoint point) noexcept {
    // Written as a negation so that a NaN scale is refused along with zero and negative ones,
    // before the divisions below.
    if (!(dock.scale > 0)) {
        return false;
    }
    // The reverse of dock_point_to_screen without the rounding. The cast comes before the
    // subtraction, which therefore cannot overflow.
    const double x =
        (static_cast<double>(point.x) - dock.window_origin.x) / dock.scale - dock.content_x_dip;
    const double y =
        (static_cast<double>(point.y) - dock.window_origin.y) / dock.scale - dock.bar_top_dip;
    if (x >= 0 && x < dock.content_width_dip && y >= 0 && y < bar_height_dip) {
        return true;
    }
    // The width serves as the frame's height too. Right and bottom edges are exclusive, as they
    // are for the bar.
    return std::any_of(frames.begin(), frames.end(), [&](const ItemFrame& f) {
        return x >= f.x - f.pad && x < f.x + f.width + f.pad && y >= f.y - f.pad &&
               y < f.y + f.width + f.pad;
    });
}

MenuHoverOutcome menu_hover_outcome(bool on_submenu, bool hover_changed,
                                    bool hovered_row_opens_submenu, bool submenu_open,
                                    Instant now) noexcept {
    MenuHoverOutcome outcome;
    if (on_submenu) {
        outcome.clear_deadline = true;
        return outcome;
    }
    // Moves within one row leave a pending deadline running; setting it again on each move would
    // keep putting the close off.
    if (!hover_changed) {
        return outcome;
    }
    if (hovered_row_opens_submenu) {
        outcome.open_submenu = true;
        outcome.clear_deadline = true;
    } else if (submenu_open) {
        // A change to another row without a submenu asks for a new deadline: a change at 1000 ms
        // gives 1260, and one at 1100 ms gives 1360.
        outcome.set_deadline = now + kSubmenuCloseDelay;
    }
    return outcome;
}

bool submenu_deadline_passed(std::optional<Instant> deadline, Instant now) noexcept {
    return deadline.has_value() && now >= *deadline;
}

// A key held over several ticks counts once, on the tick it goes down, so holding Down moves the
// selection one row. The caller must pass the state of the tick just before.
WatchedInput input_edges(const WatchedInput& previous, const WatchedInput& now) noexcept {
    return WatchedInput{now.escape && !previous.escape,
                        now.up && !previous.up,
                        now.down && !previous.down,
                        now.enter && !previous.enter,
                        now.left_button && !previous.left_button,
                        now.right_button && !previous.right_button};
}

ButtonKeys button_keys(bool swapped, int vk_left, int vk_right) noexcept {
    return swapped ? ButtonKeys{vk_right, vk_left} : ButtonKeys{vk_left, vk_right};
}

// The order of the tests is the priority: Escape, then a click outside, then the menu's keys. When
// several edges arrive in one tick, only the first match acts.
OverlayInputAction decide_overlay_input(const OverlayInputFacts& f) noexcept {
    if (f.edges.escape) {
        if (f.tray_overflow_open && f.context_menu_open) {
            return OverlayInputAction::close_menus_only;
        }
        // A text entry in the quick controls keeps its Escape.
        if (!f.quick_controls_text_entry) {
            // When the text entry holds the Escape, the tests below still run, so a click outside
            // in the same tick closes the popups.
            return OverlayInputAction::close_all;
        }
    }
    // A press over the dock is left to the dock's own handling, and one over a popup belongs to
    // that popup.
    if ((f.edges.left_button || f.edges.right_button) && !f.over_popup && !f.over_dock) {
        return OverlayInputAction::close_all;
    }
    if (!f.context_menu_open) {
        return OverlayInputAction::none;
    }
    if (f.edges.up) {
        return OverlayInputAction::select_previous;
    }
    if (f.edges.down) {
        return OverlayInputAction::select_next;
    }
    if (f.edges.enter) {
        return OverlayInputAction::choose_selected;
    }
    return OverlayInputAction::none;
}

// The host's call stands to the left of each "||" so that it runs even when something has already
// changed; swapped, the short circuit would skip the step. Steps that return no flag, such as the
// menu animation, do not add to the result.
Result<bool> run_overlay_tick(OverlayHost& host, Instant now, bool timed_run) {
    bool changed = host.poll_unread_badge(now);
    VELLORA_ASSIGN_OR_RETURN(const bool guard_ended, host.poll_taskbar_guard());
    changed = guard_ended || changed;
    changed = host.drain_close_app_replies() || changed;
    changed = host.expire_notice(now) || changed;
    VELLORA_TRY(host.animate_menus(now));
    if (submenu_deadline_passed(host.submenu_deadline(), now)) {
        host.close_submenu(now);
    }
    host.step_window_preview(now);
    VELLORA_ASSIGN_OR_RETURN(const bool faded, host.step_caption_fades(now));
    changed = faded || changed;
    host.advance_closing_popups(now);
    VELLORA_ASSIGN_OR_RETURN(const bool quick, host.tick_quick_controls(now));
    changed = quick || changed;
    VELLORA_ASSIGN_OR_RETURN(const bool status, host.tick_status_panel(now));
    changed = status || changed;
    VELLORA_TRY(host.tick_tray_overflow(now));
    // A timed run stops here even with a popup open, so keys and clicks do not affect it.
    if (timed_run || !host.popup_open()) {
        return changed;
    }
    VELLORA_TRY(host.status_panel_hover());
    changed = host.update_hovered_system_button() || changed;
    // Reading the input takes the edges and updates the history, so it must happen once a tick; a
    // second read would lose presses.
    switch (decide_overlay_input(host.read_input())) {
        case OverlayInputAction::none:
            break;
        case OverlayInputAction::close_menus_only:
            host.close_context_menus();
            return true;
        case OverlayInputAction::close_all:
            host.close_all_popups();
            return true;
        case OverlayInputAction::select_previous:
            // Moving the selection or choosing a row does not itself ask for a dock repaint; the
            // result keeps what the earlier steps reported, while closing popups reports a change.
            VELLORA_TRY(host.move_menu_selection(-1));
            break;
        case OverlayInputAction::select_next:
            VELLORA_TRY(host.move_menu_selection(1));
            break;
        case OverlayInputAction::choose_selected:
            VELLORA_TRY(host.choose_selected_row());
            break;
    }
    return changed;
}

}  // namespace vellora::dock
