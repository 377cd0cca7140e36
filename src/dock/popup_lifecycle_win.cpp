/*
 * Opens, closes and maintains the popups around the dock: context menu and submenu, quick
 * controls, status panel, tray overflow. An opening first runs the closings that closes_first
 * lists for it, then places the popup from the dock's laid-out rectangle. Menus and the tray
 * overflow live in run.popups; when closed they move to its closing list, where the overlay tick
 * advances their fade and drops them once closed. Window messages and keyboard input both turn
 * into a MenuSelection that dispatch_menu_result carries out. The tick reaches this state through
 * RunOverlay, which run_overlay_tick drives.
 */
#include <windows.h>

#include "dock/popup_lifecycle_win.hpp"

#include <windowsx.h>

#include <algorithm>
#include <utility>

#include "appearance/settings_store.hpp"
#include "base/json.hpp"
#include "dock/chat_badge_win.hpp"
#include "dock/chat_notices_win.hpp"
#include "dock/dock_commands_win.hpp"
#include "dock/dock_window_win.hpp"
#include "dock/hover_win.hpp"
#include "dock/launch_tracking_win.hpp"
#include "dock/menu_models_win.hpp"
#include "dock/placement_win.hpp"
#include "dock/pointer_input_win.hpp"
#include "dock/quick_controls_host_win.hpp"
#include "dock/system_area_win.hpp"
#include "dock/tray_overflow_dock.hpp"
#include "dock/tray_overflow_dock_win.hpp"
#include "shell/icons_win.hpp"

namespace vellora::dock {
namespace {

// The menus' row icons of their own (shell items and icon files); the dock's cached icons are
// lent to each frame instead.
HICON load_menu_icon(const menus::MenuIcon& icon) {
    // release() gives up the wrapper's ownership, so the raw handle belongs to whoever called this
    // loader. The null at the end covers an icon that is neither a shell item nor a file.
    if (const auto* item = std::get_if<menus::MenuIcon::ShellItem>(&icon.kind)) {
        return vellora::shell::icon_from_parsing_name(item->parsing_name).release();
    }
    if (const auto* file = std::get_if<menus::MenuIcon::File>(&icon.kind)) {
        return vellora::shell::extract_icon(file->path, file->index).release();
    }
    return nullptr;
}

// The returned lookup holds a bare pointer into run.state.icons, so it must not outlive the run or
// a reset of that cache. The painting code here builds a fresh one for each paint instead of
// storing it.
menus::DockIconLookup dock_icon_lookup(const DockRun& run) {
    const DockIconCache* icons = run.state.icons ? &*run.state.icons : nullptr;
    return [icons](std::string_view id) -> HICON {
        if (icons == nullptr) {
            return nullptr;
        }
        const auto entry = icons->find(id);
        // The handle is lent: the cache entry keeps ownership, so the menu must not destroy it. An
        // id absent from the cache gives null.
        return entry == icons->end() ? nullptr : reinterpret_cast<HICON>(entry->second.icon.get());
    };
}

// Where the dock's content lies: at its laid-out place, or (live) where its window is now,
// hiding and sliding included.
DockPlacementFacts placement_facts(const DockRun& run, bool live) {
    const DockState& s = run.state;
    DockPlacementFacts facts;
    facts.window_origin = s.rectangle.origin;
    facts.content_x_dip = s.rectangle.content_x_dip;
    facts.bar_top_dip = s.rectangle.bar_top_dip;
    facts.content_width_dip = s.metrics.content_width;
    facts.scale = s.scale;
    RECT window{};
    // If there is no dock window or the call fails, the laid-out origin set above stays in place.
    if (live && s.dock_window && GetWindowRect(s.dock_window->get(), &window)) {
        facts.window_origin = PixelPoint{window.left, window.top};
    }
    return facts;
}

const PixelRect& work_area(const DockRun& run) {
    return run.state.monitor.work;
}

// Hides the caption and keeps hover intents quiet for a moment.
void opening_prologue(DockRun& run, Instant now) {
    hide_caption(run);
    run.state.hover_pause = now + kPopupHoverPause;
}

// closes_first alone decides what closes and in which order; this only maps each entry to its
// function. A new PopupClosing value needs a case here, or it is passed over silently.
void close_for(DockRun& run, PopupOpening opening) {
    for (const PopupClosing closing : closes_first(opening)) {
        switch (closing) {
            case PopupClosing::quick_controls:
                close_quick_controls(run);
                break;
            case PopupClosing::status_panel:
                close_status_panel(run);
                break;
            case PopupClosing::tray_overflow:
                close_tray_overflow(run);
                break;
            case PopupClosing::context_menus:
                close_context_menus(run);
                break;
            case PopupClosing::previews:
                close_previews(run);
                break;
        }
    }
}

// Starts the menu's fade-out (a hosted or closed one is closed at once, a closing one goes on)
// and hands it to the closing list.
void retire_menu(PopupSet& popups, std::optional<menus::ContextMenu>& menu, Instant now) {
    if (!menu) {
        return;
    }
    // The fade has to begin before the move, because the menu is then reached only through the
    // closing list. A moved-from optional still holds a value, so the reset is what makes the slot
    // read as empty.
    menus::begin_menu_close(*menu, now);
    popups.closing.push_back(ClosingPopup{std::move(*menu)});
    menu.reset();
}

// Only the main menu's painter takes the dock icon lookup; a submenu is painted without it.
Result<void> repaint_menu(DockRun& run, menus::ContextMenu& menu, bool submenu, Instant now) {
    if (submenu) {
        return menus::paint_submenu_popup(menu, now);
    }
    return menus::paint_menu_popup(menu, dock_icon_lookup(run), now);
}

// Builds the rows from the state at the moment of opening; a later change in settings or items
// does not alter a menu already on screen.
std::vector<menus::MenuEntry> menu_entries(DockRun& run, const MenuModelChoice& choice) {
    const DockState& s = run.state;
    const appearance::Preferences& prefs = s.settings.preferences;
    switch (choice.kind) {
        case MenuModelKind::dock:
            return dock_menu_now(prefs.Theme, prefs.AutoHideDock, prefs.SmartHideDock,
                                 prefs.FollowCursorMonitor, s.settings.pins);
        case MenuModelKind::start:
            return start_menu_now();
        case MenuModelKind::overflow:
            return overflow_menu_now(s.items.items.overflow);
        case MenuModelKind::recycle_bin:
            return recycle_bin_menu_now();
        case MenuModelKind::app:
            // The index is not checked here. It is valid because choose_menu_model was given this
            // same visible list just before, so the list must not change between the two calls.
            return app_menu_now(s.items.items.visible[choice.item_index], choice.pinned,
                                choice.quitting);
    }
    return {};
}

// The ids of apps with a close request pending, copied out so that choose_menu_model can tell
// whether the item's app is already quitting.
std::vector<std::string> closing_app_ids(const DockRun& run) {
    std::vector<std::string> ids;
    for (const auto& request : run.state.close_app_requests) {
        ids.push_back(request.first);
    }
    return ids;
}

// The screen point of a mouse message: its client point mapped from the message's window, or
// the message's own cursor position when that fails.
bool key_down(int key) {
    // GetAsyncKeyState sets the top bit of its SHORT while the key is down, which makes the value
    // negative. The low bit is ignored here.
    return GetAsyncKeyState(key) < 0;
}

// The menu the keyboard acts on: the submenu while it is open.
menus::ContextMenu* keyboard_menu(PopupSet& p) {
    if (p.submenu) {
        return &*p.submenu;
    }
    return p.menu ? &*p.menu : nullptr;
}

using TrayPopup = std::unique_ptr<tray_overflow::TrayOverflowPopup>;

// The overlay tick's steps over the run.
class RunOverlay final : public OverlayHost {
  public:
    // Holds references only, so the object keeps nothing of its own between ticks; whatever must
    // last, such as the input history, lives in PopupSet.
    explicit RunOverlay(DockRun& run) : run_(run), s_(run.state), p_(run.popups) {}

    bool poll_unread_badge(Instant now) override {
        // A changed badge also makes the bell due now, so it does not wait for its own next turn.
        const bool changed = poll_chat_badge(s_.items, now);
        if (changed) {
            bell_due_now(run_, now);
        }
        return changed;
    }
    // A guard that ended (the hot key, a failure, a Restore set elsewhere) has given the taskbar
    // back: the choice follows what the user sees, and the dock moves above the taskbar again.
    Result<bool> poll_taskbar_guard() override {
        if (!s_.services.taskbar_guard->poll_ended()) {
            return false;
        }
        // Only an interactive run writes the choice back to the settings. The write's result is
        // dropped, so a failed save does not stop the relayout below.
        if (s_.run.interactive()) {
            (void)appearance::patch_preferences(s_.settings, "HideWindowsTaskbar",
                                                json::Value::boolean(false));
        }
        // The work area is refreshed before the relayout, which would otherwise start from the old
        // value. When the primary monitor can't be read, the previous placement stays.
        if (auto primary = monitor_metrics(PixelPoint{0, 0}, MonitorPick::Primary); primary.ok()) {
            s_.placement = primary.value().work;
        }
        VELLORA_TRY(relayout_on_cursor_monitor(run_));
        return true;
    }
    bool drain_close_app_replies() override {
        bool failed = false;
        // The dock:: prefix is needed: inside the class the plain name finds this member, which
        // takes no arguments. The same holds for the other qualified calls below. A failure is
        // reported apart from the return value, so the notice appears whether or not a reply was
        // taken.
        const bool taken = dock::drain_close_app_replies(run_, failed);
        if (failed) {
            show_dock_notice(run_, "应用尚未退出");
        }
        return taken;
    }
    bool expire_notice(Instant now) override { return expire_dock_notice(s_.notice, now); }
    Result<void> animate_menus(Instant now) override {
        // Steps the main menu, then the submenu. The first error ends the loop, so a failing main
        // menu leaves the submenu unstepped for this tick.
        for (std::optional<menus::ContextMenu>* menu : {&p_.menu, &p_.submenu}) {
            if (*menu) {
                auto stepped = menus::tick_menu_animation(**menu, now);
                if (!stepped.ok()) {
                    return std::move(stepped).error().with_context("animating the context menu");
                }
            }
        }
        return {};
    }
    std::optional<Instant> submenu_deadline() override { return p_.submenu_close_deadline; }
    void close_submenu(Instant now) override {
        // The deadline goes together with the submenu; left set, it would still be reported by
        // submenu_deadline on later ticks and could close a submenu opened since.
        p_.submenu_close_deadline.reset();
        retire_menu(p_, p_.submenu, now);
    }
    void step_window_preview(Instant now) override {
        if (s_.window_preview) {
            (void)vellora::shell::step_window_preview(*s_.window_preview, now);
        }
    }
    Result<bool> step_caption_fades(Instant now) override {
        return dock::step_caption_fades(run_, now);
    }
    void advance_closing_popups(Instant now) override {
        // A failed step is retried on the next tick.
        for (ClosingPopup& closing : p_.closing) {
            if (auto* menu = std::get_if<menus::ContextMenu>(&closing.popup)) {
                (void)menus::tick_menu_animation(*menu, now);
            } else if (auto* tray = std::get_if<TrayPopup>(&closing.popup)) {
                (void)tray_overflow::tick_tray_overflow(**tray, now);
            }
        }
        // Runs after the stepping above, so a popup whose fade ends in this tick is destroyed in
        // the same tick. An entry that holds no menu must hold a tray popup, because std::get
        // throws on any other type.
        std::erase_if(p_.closing, [](const ClosingPopup& closing) {
            if (const auto* menu = std::get_if<menus::ContextMenu>(&closing.popup)) {
                return menu->popup().state() == windowing::PopupState::Closed;
            }
            const auto& tray = std::get<TrayPopup>(closing.popup);
            return tray == nullptr || tray_overflow::tray_overflow_closed(*tray);
        });
    }
    Result<bool> tick_quick_controls(Instant now) override {
        return tick_dock_quick_controls(run_, now);
    }
    // The open status panel reads the list; without it the bell reads.
    Result<bool> tick_status_panel(Instant now) override {
        return tick_dock_status_panel(run_, now);
    }
    Result<void> tick_tray_overflow(Instant now) override {
        return tick_open_tray_overflow(run_, now);
    }
    bool popup_open() override { return menu_or_panel_open(run_); }
    Result<void> status_panel_hover() override { return dock_status_panel_hover(run_); }
    bool update_hovered_system_button() override {
        return dock::update_hovered_system_button(run_);
    }
    OverlayInputFacts read_input() override {
        // GetAsyncKeyState reports physical buttons, so with swapped buttons the keys to watch
        // must be exchanged for left and right to mean what the user means.
        const ButtonKeys buttons =
            button_keys(GetSystemMetrics(SM_SWAPBUTTON) != 0, VK_LBUTTON, VK_RBUTTON);
        // The values are positional: Escape, Up, Down, Enter, then the left and right button.
        // Reordering the fields of WatchedInput would silently mix up the keys.
        const WatchedInput now{key_down(VK_ESCAPE),    key_down(VK_UP),
                               key_down(VK_DOWN),      key_down(VK_RETURN),
                               key_down(buttons.left), key_down(buttons.right)};
        OverlayInputFacts facts;
        // The edges come from comparing this reading with the previous tick's, so the history may
        // be overwritten only afterwards. Stored first, it would be compared with itself and no
        // change would show.
        facts.edges = input_edges(p_.input_history, now);
        p_.input_history = now;
        facts.tray_overflow_open = tray_overflow_open(run_);
        facts.context_menu_open = p_.menu.has_value();
        facts.quick_controls_text_entry = quick_controls_typing(run_);
        const PixelPoint cursor = cursor_position();
        // Covers the open popups only. A menu that is fading out has left p_.menu and p_.submenu,
        // so a pointer over it does not count.
        facts.over_popup = (p_.menu && menus::menu_contains_point(*p_.menu, cursor)) ||
                           (p_.submenu && menus::menu_contains_point(*p_.submenu, cursor)) ||
                           pointer_on_tray_overflow(run_, cursor) ||
                           over_status_panel(run_, cursor) || over_quick_controls(run_, cursor);
        // Uses the live window position, so a dock that is hidden or partly slid away is tested
        // where it is now and not where it was laid out.
        facts.over_dock =
            point_over_dock(placement_facts(run_, true), s_.metrics.bar_height, s_.frames, cursor);
        return facts;
    }
    void close_context_menus() override { dock::close_context_menus(run_); }
    void close_all_popups() override { dock::close_all_popups(run_); }
    Result<void> move_menu_selection(int step) override {
        menus::ContextMenu* menu = keyboard_menu(p_);
        // Without an open menu, or when the selection did not move, nothing is repainted.
        if (menu == nullptr || !menus::move_menu_selection(*menu, step)) {
            return {};
        }
        // Decides which painter repaint_menu uses; keyboard_menu returns the submenu's address
        // exactly when the submenu is open.
        const bool submenu = p_.submenu && menu == &*p_.submenu;
        return repaint_menu(run_, *menu, submenu, system_clock().now());
    }
    Result<void> choose_selected_row() override {
        const menus::ContextMenu* menu = keyboard_menu(p_);
        if (menu == nullptr) {
            return {};
        }
        // The selection is taken before dispatching. Running a command retires both menus, so the
        // menu pointer must not be used after this call.
        return dispatch_menu_result(run_, menus::select_hovered_entry(*menu));
    }

  private:
    DockRun& run_;
    DockState& s_;
    PopupSet& p_;
};

}  // namespace

// Closes what may not stay open beside a context menu, chooses the rows for the target, then
// creates, paints and finally stores the menu. An early return leaves the earlier closings in
// effect.
Result<void> open_context_menu(DockRun& run, MenuTargetKind kind, std::size_t frame,
                               std::int32_t click_x) {
    DockState& s = run.state;
    PopupSet& p = run.popups;
    const Instant now = system_clock().now();
    opening_prologue(run, now);
    close_for(run, PopupOpening::context_menu);

    const auto choice = choose_menu_model(kind, frame, s.frames.size(), s.items.items.visible,
                                          s.settings.pins, closing_app_ids(run));
    if (!choice) {
        return {};  // a frame the dock does not show
    }
    // The opening time is set only for an item frame. For the background it stays empty, which is
    // one of the signs by which menu_item_frame reports no frame.
    p.anchor = MenuAnchorState{kind, frame, std::nullopt};
    if (kind == MenuTargetKind::item_frame) {
        p.anchor.opened = now;
    }
    // The laid-out position is used, not the live one, so a menu opened while the dock is sliding
    // is placed against its resting place.
    const DockPlacementFacts dock = placement_facts(run, false);
    const MenuPlacementRequest placed =
        kind == MenuTargetKind::background
            ? background_menu_placement(dock, click_x, work_area(run))
            : item_menu_placement(dock, magnified_item_frame(s.metrics, frame, s.frames.size()),
                                  work_area(run));

    auto menu = menus::create_menu_window(
        run.instance, menu_entries(run, *choice), s.scale, s.items.light_theme, placed.bounds,
        placed.anchor, choice->plain, menus::MenuAnchor::above(), load_menu_icon);
    if (!menu.ok()) {
        return std::move(menu).error().with_context("opening the context menu");
    }
    // The menu is stored only after its first paint succeeds. If painting fails, the local menu is
    // dropped and p.menu is not touched.
    VELLORA_TRY_STEP("painting the context menu",
                     menus::paint_menu_popup(*menu, dock_icon_lookup(run), now));
    p.menu = std::move(*menu);
    return {};
}

Result<void> open_quick_controls(DockRun& run, QuickPage page) {
    DockState& s = run.state;
    // Read before the closings below, so the plan is made from the page the user had open when
    // asking for this one.
    const auto shown = s.services.quick_controls->state();
    const QuickControlsPlan plan =
        plan_quick_controls(page, s.settings.preferences.LightingEnabled,
                            shown ? std::optional<QuickPage>(shown->page) : std::nullopt);
    // This branch leaves before the prologue: the caption is not hidden and the hover pause is not
    // set, and open_main_window does its own closings.
    if (plan.open_settings_home) {
        return open_main_window(run, kSettingsHome);
    }
    opening_prologue(run, system_clock().now());
    close_for(run, PopupOpening::quick_controls);
    if (plan.close_open_panel) {
        close_quick_controls(run);
    }
    if (!plan.open_panel) {
        return {};
    }
    // The content's full width as x puts the anchor at the bar's far end, and the negative y lifts
    // it by the menu gap. The status panel uses the same anchor.
    const PixelPoint anchor =
        dock_point_to_screen(placement_facts(run, false), s.metrics.content_width, -kMenuGapDip);
    auto opened = s.services.quick_controls->open(page, PopupAnchor{anchor.x, anchor.y});
    if (!opened.ok()) {
        return std::move(opened).error().with_context("opening the quick controls");
    }
    return {};
}

Result<void> open_status_panel(DockRun& run, StatusPanelKind kind) {
    DockState& s = run.state;
    PopupSet& p = run.popups;
    opening_prologue(run, system_clock().now());
    close_for(run, PopupOpening::status_panel);
    // close_status_panel leaves status_panel_kind as it was, so the stored kind counts only while
    // the panel service says a panel is open. It is read after close_for, and the plan therefore
    // sees what those closings left.
    const std::optional<StatusPanelKind> shown =
        s.services.panels->status_panel_open() ? p.status_panel_kind : std::nullopt;
    const StatusPanelPlan plan = plan_status_panel(kind, shown);
    if (plan.close_open_panel) {
        close_status_panel(run);
    }
    if (!plan.open_panel) {
        return {};
    }
    const PixelPoint anchor =
        dock_point_to_screen(placement_facts(run, false), s.metrics.content_width, -kMenuGapDip);
    auto opened = s.services.panels->open_status_panel(kind, PopupAnchor{anchor.x, anchor.y});
    if (!opened.ok()) {
        return std::move(opened).error().with_context("opening the status panel");
    }
    // The call can succeed and still report false; the kind is recorded only when it reports true,
    // so a stale request does not replace the stored one.
    if (*opened) {
        p.status_panel_kind = kind;
    }
    return {};
}

// Only places and opens the popup. It neither closes others nor pauses hover; toggle_tray_overflow
// does both before calling it, and a direct caller must do so itself if it wants them.
Result<void> open_tray_overflow(DockRun& run) {
    DockState& s = run.state;
    const double x = tray_overflow_anchor_x_dip(
        s.metrics.items_width, s.settings.appearance.horizontalPadding, s.items.media_shown);
    return open_tray_overflow_at(
        run, dock_point_to_screen(placement_facts(run, false), x, -kMenuGapDip));
}

Result<void> toggle_tray_overflow(DockRun& run) {
    opening_prologue(run, system_clock().now());
    // The closings for tray_button must not include the tray overflow itself. If they did, the
    // check below would find it already gone, and a click meant to close it would open it again.
    close_for(run, PopupOpening::tray_button);
    if (tray_overflow_open(run)) {
        close_tray_overflow(run);
        return {};
    }
    return open_tray_overflow(run);
}

Result<void> open_main_window(DockRun& run, std::uint8_t page) {
    close_for(run, PopupOpening::main_window);
    // The requested page passes through main_window_page, so the page shown can depend on whether
    // lighting is enabled.
    const std::uint8_t shown =
        main_window_page(page, run.state.settings.preferences.LightingEnabled);
    auto opened = run.state.services.settings_window->open(shown);
    if (!opened.ok()) {
        return std::move(opened).error();
    }
    return {};
}

void close_context_menus(DockRun& run) {
    PopupSet& p = run.popups;
    // Works with nothing open too, since retire_menu skips an empty slot. The submenu is retired
    // before its parent, and its pending deadline is dropped so that it can't act on a later
    // submenu.
    p.anchor.kind = MenuTargetKind::background;
    p.submenu_close_deadline.reset();
    const Instant now = system_clock().now();
    retire_menu(p, p.submenu, now);
    retire_menu(p, p.menu, now);
}
void close_tray_overflow(DockRun& run) {
    PopupSet& p = run.popups;
    // Moving the unique_ptr out leaves it null, so a second call returns here and the popup enters
    // the closing list once.
    if (!p.tray_overflow) {
        return;
    }
    tray_overflow::begin_tray_overflow_close(*p.tray_overflow, system_clock().now());
    p.closing.emplace_back().popup = std::move(p.tray_overflow);
}
void close_quick_controls(DockRun& run) {
    run.state.services.quick_controls->close();
}
void close_status_panel(DockRun& run) {
    run.state.services.panels->close_status_panel();
}
// Opening the settings window closes everything else: the same five closings in their order.
void close_all_popups(DockRun& run) {
    close_for(run, PopupOpening::main_window);
}

void destroy_all_popups_now(DockRun& run) {
    // The order matters: closing first moves the open menus and tray overflow to the closing list,
    // and clearing the lists then destroys them mid-fade. Clearing first would leave the newly
    // retired ones to fade out.
    close_all_popups(run);
    run.popups.closing.clear();
    run.popups.status_panels.closing.clear();
    run.popups.quick_controls.closing.clear();
}

// Counts only menus in their open slots; one that is fading out in the closing list is already
// treated as closed.
bool context_menu_open(const DockRun& run) {
    return run.popups.menu.has_value() || run.popups.submenu.has_value();
}

bool menu_or_panel_open(const DockRun& run) {
    return context_menu_open(run) || run.state.services.any_panel_open() || tray_overflow_open(run);
}

std::optional<std::size_t> menu_item_frame(const DockRun& run) {
    const PopupSet& p = run.popups;
    // All three conditions are needed, since the anchor outlives its menu. The Start button's menu
    // counts as an item menu and gives frame 0, which callers must tell apart from no value.
    if (!p.menu || p.anchor.kind != MenuTargetKind::item_frame || !p.anchor.opened) {
        return std::nullopt;
    }
    return p.anchor.frame;
}

std::optional<std::vector<std::string>> open_menu_labels(const DockRun& run) {
    if (!run.popups.menu) {
        // No open menu gives no value, while an open menu holding only separators gives an empty
        // list.
        return std::nullopt;
    }
    std::vector<std::string> labels;
    for (const menus::MenuEntry& entry : run.popups.menu->model().entries()) {
        if (entry.kind != menus::MenuEntry::Kind::Separator) {
            labels.push_back(entry.label);
        }
    }
    return labels;
}

// Takes the selection by value, so its rows and command stay valid even when the menu they came
// from is retired on the way.
Result<void> dispatch_menu_result(DockRun& run, menus::MenuSelection selection) {
    DockState& s = run.state;
    PopupSet& p = run.popups;
    switch (selection.kind) {
        case menus::MenuSelection::Kind::Nothing:
            return {};
        case menus::MenuSelection::Kind::OpenSubmenu: {
            const Instant now = system_clock().now();
            // The submenu is kept inside the monitor's work area and placed beside its parent row.
            // It is painted before it is stored, so a failure leaves the submenu shown so far in
            // place.
            auto submenu = menus::create_menu_window(
                run.instance, std::move(selection.submenu), s.scale, s.items.light_theme,
                work_area(run), selection.anchor, true, menus::MenuAnchor::beside(selection.parent),
                load_menu_icon);
            if (!submenu.ok()) {
                return std::move(submenu).error().with_context("opening the submenu");
            }
            VELLORA_TRY_STEP("painting the submenu", menus::paint_submenu_popup(*submenu, now));
            // Assigning over an open submenu replaces it at once; the old one does not go through
            // the closing list and has no fade-out.
            p.submenu = std::move(*submenu);
            // A close pending for the submenu it replaces would take this one with it.
            p.submenu_close_deadline.reset();
            return {};
        }
        case menus::MenuSelection::Kind::RunCommand: {
            // The command is taken out first and the menus are closed before it runs, so it starts
            // with both menu slots empty and can open a popup of its own. A row without a command
            // just closes the menus.
            const menus::MenuCommand command = std::move(selection.command);
            close_context_menus(run);
            if (command == nullptr) {
                return {};
            }
            return run_dock_command(run, *command);
        }
    }
    return {};
}

std::optional<WindowRole> popup_window_role(const DockRun& run, HWND window) {
    const PopupSet& p = run.popups;
    // Returns early because a popup that is not open may have a null handle, and a null window
    // would then match it.
    if (window == nullptr) {
        return std::nullopt;
    }
    // Menus are matched through their open slots, so the window of a menu that is already fading
    // out no longer has a menu role.
    if (p.submenu && window == p.submenu->window()) {
        return WindowRole::submenu;
    }
    if (p.menu && window == p.menu->window()) {
        return WindowRole::context_menu;
    }
    if (window == tray_overflow_handle(run)) {
        return WindowRole::tray_overflow;
    }
    if (is_status_panel_window(run, window)) {
        return WindowRole::status_panel;
    }
    if (is_quick_controls_window(run, window)) {
        return WindowRole::quick_controls;
    }
    return std::nullopt;
}

Result<void> on_context_menu_message(DockRun& run, const MSG& msg) {
    PopupSet& p = run.popups;
    // A message for any window other than the submenu's is taken as the main menu's, so the caller
    // must pass only messages routed to one of these two.
    const bool on_submenu = p.submenu && msg.hwnd == p.submenu->window();
    menus::ContextMenu* menu = on_submenu ? &*p.submenu : (p.menu ? &*p.menu : nullptr);
    if (menu == nullptr) {
        return {};
    }
    const Instant now = system_clock().now();
    switch (msg.message) {
        case WM_MOUSEMOVE: {
            const bool changed = menus::menu_hover_at(*menu, lparam_to_screen_point(msg));
            menus::MenuSelection hovered;
            // Only the main menu looks for a row to open on hover; moving inside the submenu
            // changes the highlight and may affect the deadline, but opens nothing.
            if (changed && !on_submenu) {
                hovered = menus::select_hovered_entry(*menu);
            }
            const MenuHoverOutcome outcome = menu_hover_outcome(
                on_submenu, changed, hovered.kind == menus::MenuSelection::Kind::OpenSubmenu,
                p.submenu.has_value(), now);
            // Clearing comes before setting, so an outcome that asks for both ends with the new
            // deadline. The overlay tick later reads it through submenu_deadline.
            if (outcome.clear_deadline) {
                p.submenu_close_deadline.reset();
            }
            if (outcome.set_deadline) {
                p.submenu_close_deadline = outcome.set_deadline;
            }
            if (changed) {
                // The new highlight is painted before the submenu opens, so it shows even if
                // creating the submenu then fails.
                VELLORA_TRY(repaint_menu(run, *menu, on_submenu, now));
            }
            if (outcome.open_submenu) {
                VELLORA_TRY(dispatch_menu_result(run, std::move(hovered)));
            }
            return {};
        }
        case WM_LBUTTONDOWN:
            menus::menu_press_at(*menu, lparam_to_screen_point(msg));
            return repaint_menu(run, *menu, on_submenu, now);
        case WM_LBUTTONUP: {
            menus::MenuSelection chosen =
                menus::menu_release_at(*menu, lparam_to_screen_point(msg));
            if (chosen.kind == menus::MenuSelection::Kind::Nothing) {
                // The press shown on a row is gone.
                VELLORA_TRY(repaint_menu(run, *menu, on_submenu, now));
            }
            // The repaint above has to come first: once a command is dispatched the menus are
            // retired and the menu pointer no longer leads to an open menu.
            VELLORA_TRY(dispatch_menu_result(run, std::move(chosen)));
            // The dock is painted after a release because a command closes the menu, and the bar
            // stays magnified around an item only while that item's menu is open.
            return paint_dock(run);
        }
        case WM_MOUSEWHEEL: {
            // One wheel notch is 120 units. Dividing as a double keeps the fine steps of precision
            // wheels: -240 gives -2.0 and 60 gives 0.5, where integer division would give 0.
            const double notches = GET_WHEEL_DELTA_WPARAM(msg.wParam) / 120.0;
            if (menus::scroll_menu(*menu, notches)) {
                return repaint_menu(run, *menu, on_submenu, now);
            }
            return {};
        }
        default:
            return {};
    }
}

Result<bool> tick_overlays(DockRun& run, Instant now, bool timed_run) {
    // A new host for each tick is enough, as it only refers to the run; the value returned tells
    // the caller whether to repaint the dock.
    RunOverlay host(run);
    return run_overlay_tick(host, now, timed_run);
}

Result<void> DockPopupOpener::open_context_menu(PopupTarget kind, std::size_t frame,
                                                PopupAnchor anchor) {
    // The Start button is frame 0, so its target ignores the frame passed in. Only the anchor's x
    // is handed on, and a target that is not a menu does nothing and succeeds.
    switch (kind) {
        case PopupTarget::background_menu:
            return dock::open_context_menu(run_, MenuTargetKind::background, 0, anchor.x);
        case PopupTarget::start_menu:
            return dock::open_context_menu(run_, MenuTargetKind::item_frame, 0, anchor.x);
        case PopupTarget::item_menu:
            return dock::open_context_menu(run_, MenuTargetKind::item_frame, frame, anchor.x);
        default:
            return {};
    }
}
Result<void> DockPopupOpener::open_quick_controls(QuickPage page, PopupAnchor) {
    // The requested anchor is ignored: the panel is anchored to the dock itself, as when it is
    // opened in normal use. The status panel below does the same.
    return dock::open_quick_controls(run_, page);
}
Result<void> DockPopupOpener::open_status_panel(StatusPanelKind kind, PopupAnchor) {
    return dock::open_status_panel(run_, kind);
}

}  // namespace vellora::dock
