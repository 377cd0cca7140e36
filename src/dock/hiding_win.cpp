/*
 * Reads the foreground window, the cursor and the dock's own popups into plain fact structs, hands
 * them to decision functions and carries out the answers on the dock and glass windows. On a
 * hiding tick, step_hiding records the foreground mode, decides whether the dock is revealed, and
 * then moves, places or hides windows by the resulting plan. The slide-in runs beside it as a
 * start time and an offset in DockState, begun by start_show_animation and advanced by
 * step_slide_in. The slide-in and hide offsets meet in apply_hide_offset, so each must be stored
 * before windows are moved.
 */
#include <windows.h>

#include "dock/hiding_win.hpp"

#include "base/geometry_win.hpp"
#include "dock/caption_win.hpp"
#include "dock/dock_window_win.hpp"
#include "dock/hover_intents.hpp"
#include "dock/launch_tracking_win.hpp"
#include "dock/placement_win.hpp"
#include "dock/pointer_input_win.hpp"
#include "dock/popup_lifecycle_win.hpp"
#include "dock/spectrum_strip.hpp"
#include "dock/system_area.hpp"
#include "dock/tray_overflow_dock_win.hpp"
#include "shell/window_enum_win.hpp"
#include "shell/window_preview_win.hpp"
#include "windowing/drag_ghost_win.hpp"

namespace vellora::dock {

namespace {

// Outside programs may read it to know that the dock stands aside for a full-screen app.
constexpr wchar_t kHiddenForForegroundProperty[] = L"Vellora.HiddenForForegroundApp";

// Null while the dock has no window; set_hidden_for_foreground then records the mode and leaves
// the window property alone.
HWND dock_hwnd(const DockRun& run) {
    return run.state.dock_window ? run.state.dock_window->get() : nullptr;
}

ForegroundMode stored_mode(const DockState& s) {
    return static_cast<ForegroundMode>(s.foreground_mode);
}

// The desktop, the taskbars and the Start hosts are the shell, never an app in front; Wine may
// also report its desktop window as the foreground.
bool shell_window(HWND window) {
    return window == GetDesktopWindow() || window == GetShellWindow() ||
           shell::is_shell_ui_window(window);
}

// The facts are filled in stages. With no foreground window, or a minimised one, `present` stays
// false; for an ignored window, or when its rectangle can't be read, the geometry and style fields
// keep their defaults.
ForegroundWindowFacts read_foreground(const DockRun& run, const PixelRect& dock_monitor) {
    ForegroundWindowFacts f;
    const HWND window = GetForegroundWindow();
    if (window == nullptr || IsIconic(window)) {
        return f;
    }
    f.present = true;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    const auto ex = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    const auto settings =
        reinterpret_cast<HWND>(run.state.services.settings_window->window_handle());
    // The process's own windows don't count as an app in front, or the dock's popups could hide
    // the dock. The settings window is the exception and is judged like any other app. A pid of 0
    // means the window's owner could not be read.
    f.ignored = pid == 0 || (pid == GetCurrentProcessId() && window != settings) ||
                (ex & WS_EX_NOACTIVATE) != 0 || shell_window(window);
    RECT rect{};
    if (f.ignored || !GetWindowRect(window, &rect)) {
        return f;
    }
    f.rect = from_rect(rect);
    f.maximized = IsZoomed(window) != FALSE;
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME together, so the whole mask is compared; a
    // window with only a thin border must not pass as captioned.
    f.full_caption = (style & WS_CAPTION) == WS_CAPTION;
    f.thick_frame = (style & WS_THICKFRAME) != 0;
    f.tool_or_topmost = (ex & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST)) != 0;
    // The monitor is looked up for maximised windows only; for others `on_dock_monitor` keeps its
    // default. The centre serves as a point well inside the dock's monitor: left 1920 and width
    // 1920 give x = 2880.
    if (f.maximized) {
        const POINT centre{
            static_cast<LONG>(dock_monitor.left + dock_monitor.width() / 2),
            static_cast<LONG>(dock_monitor.top + dock_monitor.height() / 2),
        };
        f.on_dock_monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST) ==
                            MonitorFromPoint(centre, MONITOR_DEFAULTTONEAREST);
    }
    return f;
}

// The DIP values are passed unscaled with the scale beside them, so whoever reads these facts must
// convert before comparing them with pixels.
PointerFacts pointer_facts(const DockState& s) {
    PointerFacts p;
    p.cursor = cursor_position();
    p.monitor = s.monitor.monitor;
    p.dock = s.rectangle.origin;
    p.scale = s.scale;
    p.content_x = s.rectangle.content_x_dip;
    p.content_width = s.metrics.content_width;
    p.bar_top = s.rectangle.bar_top_dip;
    p.bar_height = s.metrics.bar_height;
    p.bottom_gap = s.settings.appearance.bottomGap;
    return p;
}

void hide_window(const std::optional<UniqueWindow>& window) {
    if (window) {
        ShowWindow(window->get(), SW_HIDE);
    }
}

// A full-screen app came to the front: everything the dock shows goes at once, and the press
// or drag in progress ends, so nothing is left half-done behind the app.
void stand_aside_for_full_screen(DockRun& run, Instant now) {
    DockState& s = run.state;
    destroy_all_popups_now(run);
    if (s.window_preview) {
        shell::hide_window_preview(*s.window_preview);
    }
    hide_caption_now(run.caption);
    s.hover_pause = now + kHoverSuppression;
    run.popups.anchor.opened.reset();
    s.pointer.hovered_system_button = kNoSystemButton;
    clear_left_press(run);
    s.pointer.right_press.reset();
    s.pointer.right_press_target.reset();
    s.pointer.drag.reset();
    destroy_drag_ghost(run.drag_ghost);
    // ReleaseCapture sends WM_CAPTURECHANGED to the window losing the capture, so the press and
    // drag are cleared first and a handler would find nothing in progress. Capture held by another
    // window is left alone.
    if (const HWND dock = dock_hwnd(run); dock != nullptr && GetCapture() == dock) {
        ReleaseCapture();
    }
    hide_window(s.dock_window);
    hide_window(s.glass_window);
}

}  // namespace

ForegroundOutcome foreground_covers_monitor(DockRun& run, Instant now) {
    DockState& s = run.state;
    const ForegroundWindowFacts facts = read_foreground(run, s.monitor.monitor);
    // The qualified call picks the overload that works on plain facts. The search for maximised
    // windows is passed as a callable, so it runs only if the decision asks for it.
    return dock::foreground_covers_monitor(
        facts, s.monitor.monitor, bar_on_screen(s.rectangle, s.metrics, s.scale),
        s.foreground_probe, now, [] { return shell::any_maximized_app_window(); });
}

void set_hidden_for_foreground(DockRun& run, ForegroundMode mode) {
    DockState& s = run.state;
    const ForegroundChange change = foreground_change(stored_mode(s), mode);
    if (!change.changed) {
        return;
    }
    // Recorded before the window is looked up, so the mode is kept even while there is no dock
    // window to mark.
    s.foreground_mode = static_cast<std::uint8_t>(mode);
    if (change.pause_overlays) {
        // Nothing shows over a full-screen app: the strip starts again from rest.
        (void)clear_wave(s.wave);
    }
    // The property's value of 1 is only a mark: GetPropW returns null for an absent property, so a
    // non-null handle is enough to tell the two apart.
    const HWND dock = dock_hwnd(run);
    if (dock == nullptr) {
        return;
    }
    // A failed property write only leaves outside readers uninformed.
    if (change.set_property) {
        (void)SetPropW(dock, kHiddenForForegroundProperty, reinterpret_cast<HANDLE>(1));
    }
    if (change.remove_property) {
        (void)RemovePropW(dock, kHiddenForForegroundProperty);
    }
}

// Only the mode is recorded here; no window moves. The next step_hiding reads this mode as its
// previous one, so a change noted here is not a transition for that step.
void note_foreground_now(DockRun& run, Instant now) {
    run.state.foreground_probe = ProbeCache{};
    set_hidden_for_foreground(run, foreground_covers_monitor(run, now).mode);
}

void start_show_animation(DockRun& run, Instant now) {
    DockState& s = run.state;
    BOOL animate = FALSE;
    // Stays empty when the query fails, so the decision can tell an unknown setting from animation
    // switched off.
    std::optional<bool> client_area_animation;
    if (SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animate, 0)) {
        client_area_animation = animate != FALSE;
    }
    const auto started = dock::start_show_animation(client_area_animation, now,
                                                    s.settings.appearance.iconSize, s.scale);
    // With no animation to run, the slide-in fields stay as they were. Otherwise only the starting
    // offset is stored; the windows take it at their next placement.
    if (started) {
        s.slide_in_start = started->start;
        s.slide_in_offset = started->offset;
    }
}

// Drops the offset together with the start time, since a leftover offset would shift later
// placements. Nothing moves here.
void end_slide_in(DockRun& run) {
    run.state.slide_in_start.reset();
    run.state.slide_in_offset = 0;
}

bool slide_in_running(const DockRun& run) {
    return run.state.slide_in_start.has_value();
}

Result<void> apply_hide_offset(DockRun& run) {
    DockState& s = run.state;
    // Both rectangles come from one calculation with the same offsets, which keeps the glass
    // aligned with the dock. No rectangles means nothing to move, and that counts as success.
    const auto rects = dock_window_rects(s.rectangle, s.metrics, s.scale, s.slide_in_offset,
                                         s.hide_offset, s.dock_enabled, s.foreground_mode == 2);
    if (!rects) {
        return {};
    }
    if (s.glass_backdrop && s.glass_window) {
        VELLORA_TRY_STEP(
            "moving the glass window to the hide offset",
            move_dock_window(s.glass_window->get(), rects->glass, WindowRaise::MoveOnly));
    }
    return with_context(move_dock_window(dock_hwnd(run), rects->dock, WindowRaise::MoveOnly),
                        "moving the dock window to the hide offset");
}

RevealHolds reveal_holds(const DockRun& run, Instant now) {
    const DockState& s = run.state;
    RevealHolds h;
    h.context_menu_open = context_menu_open(run);
    h.quick_controls_open = s.services.quick_controls->state().has_value();
    h.status_panel_open = s.services.panels->status_panel_open();
    h.tray_overflow_open = tray_overflow_open(run);
    h.message_preview_open = run.message_preview.has_value();
    h.media_card_open = run.media_card.has_value();
    h.start_menu_request_pending = start_menu_expected(s.start_menu_expected_until, now);
    h.start_menu_shown = s.start_menu_open;
    // Hovering over a slot is enough, whether or not its item has a popup to open.
    h.hover_intent_pending = s.hover.hovered_frame.has_value();
    // A preview already playing its closing animation no longer holds the dock.
    h.window_preview_shown =
        s.window_preview && shell::window_preview_shown(*s.window_preview) &&
        s.window_preview->animation.state != shell::PreviewAnimation::State::Closing;
    h.press_or_drag = s.left_press || s.pointer.drag.has_value();
    h.launch_in_progress = launch_in_progress_on_dock(run);
    return h;
}

Result<SlideInStep> step_slide_in(DockRun& run, Instant now) {
    DockState& s = run.state;
    SlideInStep step;
    if (!s.slide_in_start) {
        return step;
    }
    const SlideInFrame frame =
        slide_in_frame(*s.slide_in_start, now, s.metrics.bar_height, s.scale);
    // Clearing the start time does not skip the last move: the final frame's offset is still
    // compared and applied below.
    if (frame.ended) {
        s.slide_in_start.reset();
        step.ended = true;
    }
    // Windows are placed only when the offset differs from the stored one; two ticks that both
    // give 12 move them once.
    if (frame.offset != s.slide_in_offset) {
        s.slide_in_offset = frame.offset;
        VELLORA_TRY(place_dock_windows(run, false));
        step.moved = true;
    }
    return step;
}

Result<HidingStep> step_hiding(DockRun& run, Instant now, double step_seconds) {
    DockState& s = run.state;
    const ForegroundOutcome front = foreground_covers_monitor(run, now);
    // Read before the new mode is recorded; afterwards both values would be equal and plan_hiding
    // could not see a transition.
    const ForegroundMode previous = stored_mode(s);
    set_hidden_for_foreground(run, front.mode);

    // Under a full-screen app `revealed` is not decided again, so the last decision is still there
    // when the app goes away.
    if (front.mode != ForegroundMode::full_screen) {
        RevealInput in;
        in.auto_hide = s.settings.preferences.AutoHideDock;
        in.smart_hide = s.settings.preferences.SmartHideDock;
        in.overlap = front.overlap;
        in.was_revealed = s.revealed;
        // The cursor and the popups matter only while a hiding mode applies.
        if (hiding_wanted(in.auto_hide, in.smart_hide, in.overlap)) {
            in.pointer = pointer_facts(s);
            in.holds = reveal_holds(run, now);
        }
        s.revealed = decide_revealed(in);
    }
    const double target =
        s.revealed ? 0
                   : hidden_offset(s.metrics.bar_height, s.settings.appearance.bottomGap, s.scale);
    const HidingPlan plan = plan_hiding(previous, front.mode, s.hide_offset, target, step_seconds);
    // Stored before the action runs, because apply_hide_offset takes the offset from the state.
    s.hide_offset = plan.offset;
    switch (plan.action) {
        case HidingAction::apply_offset:
            VELLORA_TRY(apply_hide_offset(run));
            break;
        case HidingAction::place_windows:
            VELLORA_TRY(place_dock_windows(run, false));
            break;
        case HidingAction::hide_dock:
            stand_aside_for_full_screen(run, now);
            break;
        case HidingAction::none:
            break;
    }
    return HidingStep{front.mode, plan.moved};
}

}  // namespace vellora::dock
