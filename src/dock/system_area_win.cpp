/*
 * Turns the dock run's state into the plain records that the system area decides and paints from,
 * then carries the decisions out as popups, key presses and media commands. A release on the area
 * runs from the hit test through decide_system_area_click to one opener. A Start click leaves a
 * deadline in the state, which the slow step's watch later settles against what Windows shows. A
 * media command likewise leaves a pending play state, which media_playing_now reads back for the
 * painter and the next command.
 */
#include "dock/system_area_win.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dock/dock_commands_win.hpp"
#include "dock/dock_metrics.hpp"
#include "dock/dock_window_win.hpp"
#include "dock/hover_win.hpp"
#include "dock/media_tracking.hpp"
#include "dock/menu_models_win.hpp"
#include "dock/pointer_input_win.hpp"
#include "dock/popup_lifecycle_win.hpp"
#include "dock/status_snapshot_win.hpp"
#include "dock/tray_overflow_dock_win.hpp"
#include "input_method/input_method_win.hpp"
#include "menus/context_menu_win.hpp"
#include "shell/window_enum_win.hpp"
#include "shell_actions/key_sequences.hpp"
#include "shell_actions/shell_actions_win.hpp"
#include "start_placement/start_placement_win.hpp"

namespace vellora::dock {
namespace {

bool bell_shown(const DockState& s) {
    return s.settings.preferences.ShowNotificationBell;
}

SystemAreaOrigin area_origin(const DockState& s) {
    return system_area_origin(s.rectangle.content_x_dip, s.rectangle.bar_top_dip,
                              s.metrics.items_width, s.metrics.bar_height,
                              s.settings.appearance.horizontalPadding);
}

SystemAreaPopups open_popups(const DockRun& run) {
    const DockState& s = run.state;
    SystemAreaPopups popups;
    popups.quick_controls_open = s.services.quick_controls->state().has_value();
    popups.tray_overflow_open = tray_overflow_open(run);
    popups.drag_over_tray = s.pointer.drag && s.pointer.drag->dragging && s.pointer.drag->over_tray;
    // The stored kind counts only while the panel service reports a panel open, so a kind left in
    // run.popups lights no button.
    if (s.services.panels->status_panel_open()) {
        popups.status_panel = run.popups.status_panel_kind;
    }
    return popups;
}

// Every popup that opens from the area first hides the caption and keeps hover quiet.
void quiet_hover(DockRun& run, Instant now) {
    hide_caption(run);
    // Set from `now` rather than added to the old value: opening a second popup restarts the pause
    // instead of lengthening it.
    run.state.hover_pause = now + kHoverSuppression;
}

// Screen position of the dock window in pixels, asked from Windows; the recorded rectangle's
// origin stands in when there is no window or the query fails.
PixelPoint dock_window_origin(const DockRun& run) {
    RECT rect{};
    if (run.state.dock_window && GetWindowRect(run.state.dock_window->get(), &rect)) {
        return PixelPoint{rect.left, rect.top};
    }
    return run.state.rectangle.origin;
}

// The menu of the focused window's input method, above the indicator; the notice when the
// input method cannot be read.
Result<void> open_input_method_menu(DockRun& run, Instant now) {
    DockState& s = run.state;
    quiet_hover(run, now);
    // Must come before the new menu is stored in run.popups, or it would close that one too. The
    // other popups therefore go even when only the notice follows.
    close_all_popups(run);
    std::vector<menus::MenuEntry> entries;
    if (const input_method::FocusTarget focus = input_method::read_focus_target(); focus.present) {
        entries = input_method_menu_now(focus);
    }
    // Covers two cases alike: no focus target was present, or the one found gave no entries.
    if (entries.empty()) {
        show_dock_notice(run, kInputMethodUnreadable);
        return {};
    }
    const PixelPoint anchor =
        input_method_menu_anchor(dock_window_origin(run), s.scale, area_origin(s).sx,
                                 s.rectangle.bar_top_dip, s.items.media_shown);
    auto menu =
        menus::create_menu_window(run.instance, std::move(entries), s.scale, s.items.light_theme,
                                  s.monitor.work, anchor, true, menus::MenuAnchor::above());
    if (!menu.ok()) {
        return std::move(menu).error().with_context("opening the input-method menu");
    }
    // The menu is still a local here, so a painting error returns with run.popups.anchor and
    // run.popups.menu not yet replaced.
    VELLORA_TRY_STEP("painting the input-method menu", menus::paint_submenu_popup(*menu, now));
    // An anchor left by an earlier item menu could still hold its `opened` instant, which would
    // keep watch_start_menu polling for a menu that is gone.
    run.popups.anchor = MenuAnchorState{};
    run.popups.menu = std::move(*menu);
    return {};
}

void show_desktop(DockRun& run, Instant now) {
    quiet_hover(run, now);
    close_all_popups(run);
    // Win+D that does not go through leaves the desktop as it is; there is nothing to report.
    (void)shell_actions::send_keys(shell_actions::kShowDesktopKeys);
}

}  // namespace

SystemButton hit_test_system_area(const DockRun& run, PixelPoint point) {
    const DockState& s = run.state;
    // The two flags are the ones system_area_paint_input passes on, so the cells tested match the
    // cells drawn.
    return hit_test_system_area(pointer_geometry(run), s.items.media_shown, bell_shown(s), point);
}

bool update_hovered_system_button(DockRun& run) {
    POINT cursor{};
    // Without a cursor position the last hovered button stays and no change is reported.
    if (!GetCursorPos(&cursor)) {
        return false;
    }
    const SystemButton button = hit_test_system_area(run, PixelPoint{cursor.x, cursor.y});
    // Stores the new button and compares it with the old: from 5 to 7 is a change, 7 to 7 is not,
    // and leaving the area (7 to 255) is one again.
    return std::exchange(run.state.pointer.hovered_system_button, button) != button;
}

SystemAreaPaintInput system_area_paint_input(const DockRun& run, const MediaSource& media) {
    const DockState& s = run.state;
    SystemAreaPaintInput in;
    in.scale = s.scale;
    in.origin = area_origin(s);
    in.media_shown = s.items.media_shown;
    in.bell_shown = bell_shown(s);
    in.light_backdrop = s.backdrop.light_backdrop;
    in.popups = open_popups(run);
    in.hovered = s.pointer.hovered_system_button;
    // pressed_button means something here only when the press began on a system button; for other
    // kinds of press the painter gets none.
    in.pressed = s.pointer.pressed_kind == PressedKind::system_button ? s.pointer.pressed_button
                                                                      : kNoSystemButton;
    in.status = s.items.status;
    in.source = media;
    in.track_title = s.services.media->title().value_or("");
    in.track_artist = s.services.media->artist().value_or("");
    in.cover = s.services.media->cover_image();
    in.playing = media_playing_now(run, system_clock().now());
    in.tray_notice = !tray_notice_ids_now(run).empty();
    return in;
}

Result<bool> on_system_area_click(DockRun& run, PixelPoint point) {
    const Instant now = system_clock().now();
    // The button is found afresh from the release point, not taken from the hover record, which is
    // only as recent as its last refresh.
    switch (decide_system_area_click(hit_test_system_area(run, point))) {
        case SystemAreaAction::not_handled:
            return false;
        case SystemAreaAction::toggle_tray_overflow:
            VELLORA_TRY(toggle_tray_overflow(run));
            return true;
        case SystemAreaAction::input_method_menu:
            VELLORA_TRY(open_input_method_menu(run, now));
            return true;
        case SystemAreaAction::quick_controls:
            VELLORA_TRY(open_quick_controls(run, QuickPage::Overview));
            return true;
        case SystemAreaAction::notifications_panel:
            VELLORA_TRY(open_status_panel(run, StatusPanelKind::Notifications));
            return true;
        case SystemAreaAction::calendar_panel:
            VELLORA_TRY(open_status_panel(run, StatusPanelKind::Calendar));
            return true;
        case SystemAreaAction::show_desktop:
            show_desktop(run, now);
            return true;
    }
    // The cases above cover every enumerator and each returns; this satisfies the compiler for
    // other values of the enum's byte.
    return false;
}

void open_start_menu(DockRun& run) {
    DockState& s = run.state;
    if (s.window_preview) {
        shell::hide_window_preview(*s.window_preview);
    }
    close_previews(run);
    // Reading the flag also clears it, so one press is counted for one click only.
    const bool was_in_front = std::exchange(s.pointer.start_was_foreground_at_press, false);
    // Pressing the button can itself dismiss Start. If it was in front at the press and is gone
    // now, the click ends here, as going on would open it again. The foreground window is queried
    // only when the flag was set.
    if (start_click_only_closed_menu(
            was_in_front,
            was_in_front && start_placement::is_start_menu_window(GetForegroundWindow()))) {
        return;
    }
    const Instant now = system_clock().now();
    quiet_hover(run, now);
    // With Start already counted as shown, this click is not waiting for it to appear, so no
    // deadline is set. Otherwise a click at 10.0 s expects the menu until 11.5 s.
    if (!s.start_menu_open) {
        s.start_menu_expected_until = now + kStartMenuExpectTime;
    }
    // The Start-menu placement reads the overhang from the glass window; a property that cannot
    // be set leaves the menu at its usual distance.
    if (s.glass_window) {
        (void)start_placement::set_start_icon_overhang(
            s.glass_window->get(), start_icon_overhang(s.metrics.max_zoom, s.metrics.icon_size,
                                                       s.metrics.bar_height, s.scale));
    }
    // Each way of opening is tried only if the one before reported failure: the guard's event, the
    // Win key, then the posted command. Sending two could open the menu and shut it again.
    if (s.services.taskbar_guard->running() && s.services.taskbar_guard->signal_start_menu()) {
        return;
    }
    if (shell_actions::press_win_key()) {
        return;
    }
    (void)start_placement::post_start_command();
}

bool media_playing_now(const DockRun& run, Instant now) {
    const DockState& s = run.state;
    const MediaService& media = *s.services.media;
    PlayingEvidence evidence;
    evidence.reported = media.reported_playing();
    // The wave is evidence only while it is being stepped, which needs the media section shown and
    // foreground_mode at 0.
    evidence.wave_stepping = s.items.media_shown && s.foreground_mode == 0;
    evidence.capture = media.capture_stats().has_value();
    evidence.bands = media.spectrum_bands();
    evidence.wave_levels = s.wave.wave_levels;
    return media_is_playing(s.media_commands.pending_playing, now, evidence);
}

void send_media_card_command(DockRun& run, SystemButton button, const MediaSource& media) {
    DockState& s = run.state;
    MediaService& service = *s.services.media;
    if (!media.known || !service.has_session()) {
        return;
    }
    const Instant now = system_clock().now();
    // Read before the command is recorded, because the record's pending state would change the
    // answer. The same value goes to the service and into the record.
    const bool playing = media_playing_now(run, now);
    // Only a command that was posted is recorded; otherwise the glyph would show for 2.5 s a state
    // that was never requested.
    if (service.post_command(button, playing)) {
        note_media_command_sent(s.media_commands, button, playing, now);
    }
}

namespace {

// With the taskbar guard the taskbar shows while the Start menu is open; without it the Start
// menu (or the taskbar's quick-link menu) is the foreground window.
bool start_menu_shown(const DockRun& run) {
    if (run.state.services.taskbar_guard->running()) {
        const HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
        return taskbar != nullptr && IsWindowVisible(taskbar);
    }
    const HWND front = GetForegroundWindow();
    // Windows can have no foreground window for a moment, for instance while activation moves
    // between windows.
    if (front == nullptr) {
        return false;
    }
    const std::string name = shell::window_class_name(front, 48);
    // Other system surfaces and store apps share this class, so the name alone does not prove it
    // is Start.
    if (name == "Windows.UI.Core.CoreWindow") {
        return start_placement::is_start_menu_window(front);
    }
    // The taskbar is also in front after an ordinary click on it, so it counts only with the
    // quick-link popup found.
    return name == "Shell_TrayWnd" && start_placement::find_quick_link_popup(front) != nullptr;
}

}  // namespace

void watch_start_menu(DockRun& run, Instant now) {
    DockState& s = run.state;
    // Tested first so that an idle slow step makes none of the window queries in start_menu_shown.
    if (!start_menu_watch_due(run.popups.anchor.opened.has_value(), s.start_menu_expected_until,
                              s.start_menu_open)) {
        return;
    }
    dock::watch_start_menu(start_menu_shown(run), s.start_menu_expected_until, s.start_menu_open,
                           now);
}

}  // namespace vellora::dock
