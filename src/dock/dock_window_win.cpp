/*
 * Runs the dock's windows: the message loop finds the role of each message's window, asks route
 * for an action and carries it out, while the frame timer's tick drives animation, scans, hovering
 * and painting. DockHost and DockRefresh are the adapters through which the tick, the shell-hook
 * handling and the item refresh reach the one DockRun and its state. Geometry changes go through
 * relayout, which recomputes everything in order of dependency and moves the windows; paint_dock
 * then draws and presents the picture. end_run_on_close needs an existing dock window, and the
 * loop tests the flag that its subclass sets.
 */
#include <windows.h>

#include "dock/dock_window_win.hpp"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <utility>

#include "base/units.hpp"
#include "base/utf.hpp"
#include "base/win_error_win.hpp"
#include "dock/backdrop_sampling_win.hpp"
#include "dock/chat_badge_win.hpp"
#include "dock/chat_notices_win.hpp"
#include "dock/dock_commands_win.hpp"
#include "dock/dock_items.hpp"
#include "dock/dock_painter_win.hpp"
#include "dock/dock_start.hpp"
#include "dock/hiding_win.hpp"
#include "dock/hover_win.hpp"
#include "dock/icon_refresh.hpp"
#include "dock/item_layout.hpp"
#include "dock/launch_tracking_win.hpp"
#include "dock/magnification.hpp"
#include "dock/media_capture.hpp"
#include "dock/paint_recovery.hpp"
#include "dock/pin_actions_win.hpp"
#include "dock/placement_win.hpp"
#include "dock/pointer_input_win.hpp"
#include "dock/popup_lifecycle_win.hpp"
#include "dock/quick_controls_host_win.hpp"
#include "dock/recycle_bin_win.hpp"
#include "dock/scan_apply_win.hpp"
#include "dock/settings_window_host_win.hpp"
#include "dock/spectrum_strip_win.hpp"
#include "dock/status_panel_host_win.hpp"
#include "dock/status_snapshot.hpp"
#include "dock/system_area_win.hpp"
#include "dock/tray_overflow_dock_win.hpp"
#include "graphics/dc_render_target_win.hpp"
#include "lighting/recipes/recipe_runs.hpp"
#include "shell/icons_win.hpp"
#include "shell/running_apps_win.hpp"

namespace vellora::dock {
namespace {

constexpr UINT_PTR kFrameTimerId = 1;
// Windows identifies a subclass by its procedure and this id together, so installing and removing
// must pass the same pair.
constexpr UINT_PTR kCloseSubclassId = 1;

Instant now() {
    return system_clock().now();
}

// Null until the dock window is made and again after the state is released, so code that can run
// at those times has to test the handle.
HWND dock_hwnd(const DockRun& run) {
    return run.state.dock_window ? run.state.dock_window->get() : nullptr;
}

// --- Status and theme -----------------------------------------------------------------------

// --- The host of the portable decisions -----------------------------------------------------

// The item refresh's view of the run.
class DockRefresh final : public RefreshServices {
  public:
    explicit DockRefresh(DockRun& run) : run_(run), state_(run.state) {}

    // -------------------------------------------------------------------------
    bool reload_settings() override {
        return vellora::appearance::reload_settings(state_.settings);
    }
    const appearance::Preferences& preferences() const override {
        return state_.settings.preferences;
    }
    // The span views the store's own list, so it must not be held across a reload of the settings,
    // which may replace that list.
    std::span<const appearance::App> pins() const override { return state_.settings.pins; }
    const appearance::Appearance& appearance() const override { return state_.settings.appearance; }
    void close_quick_controls() override { state_.services.quick_controls->close(); }
    void cancel_all_recipe_runs() override { lighting::cancel_all_recipe_runs(); }
    void sync_main_window() override { dock::sync_main_window(run_); }
    bool note_foreground_app() override { return dock::note_foreground_app(run_); }
    // The worker is given its own pin list, a flag, a plain function and the sender. None of them
    // refers to the run, whose state belongs to the UI thread.
    bool start_scan_worker(std::vector<appearance::App> pins, bool show_wallpaper_engine,
                           Sender<shell::ScanResult> reply) override {
        return start_window_scan_thread(std::move(pins), show_wallpaper_engine,
                                        read_status_snapshot_now, std::move(reply));
    }
    // This collects on the calling thread, where start_scan_worker hands the same kind of work to
    // a thread.
    std::vector<shell::DockItem> collect_running_apps(std::span<const appearance::App> pins,
                                                      bool show_wallpaper_engine) override {
        return vellora::shell::collect_running_apps(pins, show_wallpaper_engine);
    }
    shell::StatusSnapshot read_status_snapshot() override { return read_status_snapshot_now(); }
    std::optional<SettingsWindowShow> settings_window_show() override {
        const auto window =
            reinterpret_cast<HWND>(state_.services.settings_window->window_handle());
        if (window == nullptr) {
            return std::nullopt;
        }
        // Minimised is tested first, so an iconic window is reported as Minimized even if it is
        // also the foreground window.
        if (IsIconic(window) != 0) {
            return SettingsWindowShow::Minimized;
        }
        return GetForegroundWindow() == window ? SettingsWindowShow::Foreground
                                               : SettingsWindowShow::Shown;
    }
    bool interaction_busy() const override {
        return state_.left_press || state_.pointer.drag.has_value() || context_menu_open(run_);
    }
    void match_pending_launches(const shell::ScanResult& scan) override {
        dock::match_pending_launches(run_, scan);
    }
    // The hovered slot is the intent: its dwell may still open a hover popup.
    bool hover_intent_pending() const override { return state_.hover.hovered_frame.has_value(); }
    void drop_hover_intent() override { state_.hover.hovered_frame.reset(); }
    void hide_window_preview() override {
        if (state_.window_preview) {
            vellora::shell::hide_window_preview(*state_.window_preview);
        }
    }
    void clear_menu_anchor() override { run_.popups.anchor = MenuAnchorState{}; }
    void close_previews() override { dock::close_previews(run_); }
    std::optional<std::uint32_t> apps_use_light_theme() override {
        return read_apps_use_light_theme();
    }
    void sample_backdrop_colors() override { (void)dock::sample_backdrop_now(run_); }
    void refresh_icons() override { dock::refresh_icons(run_); }
    // The flag is ignored: whatever its value, the monitor is measured again before the layout.
    Result<void> relayout(bool) override { return relayout_on_cursor_monitor(run_); }
    double placement_width_dip() const override {
        return dock::placement_width_dip(state_.placement, state_.scale);
    }

  private:
    // Both references lead to the same run, so an adapter is cheap enough to make for a single
    // call, as refresh_dock_now does, but it must not outlive the run.
    DockRun& run_;
    DockState& state_;
};

// Carries out the tick's steps, the shell-hook handling's questions and the item refresh's
// services over the run. Steps whose subsystems this build does not have yet report no change.
class DockHost final : public TickHost, public ShellHookHost {
  public:
    // The steps below use the panels, the media service, the quick controls, the settings window
    // and the taskbar guard without testing for them, so a host may be used only once the start
    // has set these services up.
    explicit DockHost(DockRun& run) : run_(run), state_(run.state), refresh_(run) {}
    DockRefresh& refresh() { return refresh_; }

    // TickHost --------------------------------------------------------------------------------
    bool quit_requested() override {
        // A zero timeout only polls the event, so the tick does not block on it. A run without an
        // event handle is never asked to quit this way.
        return run_.options.quit_event != nullptr &&
               WaitForSingleObject(run_.options.quit_event, 0) == WAIT_OBJECT_0;
    }
    void set_frame_time(Instant t) override { run_.frame_time = t; }
    void update_desktop_clock(Instant t) override {
        state_.services.panels->update_desktop_clock(prefs().DesktopClock, t);
    }
    void watch_start_menu(Instant t) override { dock::watch_start_menu(run_, t); }
    void retry_tray_icon(Instant t) override {
        if (run_.runtime) {
            vellora::app_runtime::retry_tray_icon(*run_.runtime, t);
        }
    }
    Result<void> tick_main_window(Instant t) override {
        // A settings window without state has nothing to animate, and that counts as success.
        if (!state_.services.settings_window->state()) {
            return {};
        }
        return state_.services.settings_window->tick(t);
    }
    Result<void> track_appearance_editing() override { return {}; }
    bool slider_drag_active() override {
        // Each state is read once into a local, so the test for presence and the read of the drag
        // flag see the same value. A closed window counts as no drag.
        const auto quick = state_.services.quick_controls->state();
        const auto window = state_.services.settings_window->state();
        return (quick && quick->slider_drag) || (window && window->slider_drag);
    }
    Result<void> save_appearance_if_dirty() override {
        return dock::save_appearance_if_dirty(run_);
    }
    bool dock_enabled() override { return state_.dock_enabled; }
    void forget_media_session() override {
        state_.services.media->forget_session();
        (void)state_.services.media->set_capture_process(0);
    }
    Result<SlideInStep> step_slide_in(Instant t) override { return dock::step_slide_in(run_, t); }
    Result<HidingStep> step_hiding(Instant t, double step_seconds) override {
        return dock::step_hiding(run_, t, step_seconds);
    }
    Result<bool> follow_cursor_monitor() override {
        // A held button or an open menu or panel goes into the query as busy, so it can hold the
        // dock on its monitor while the user is in the middle of something.
        const bool busy = state_.left_press || menu_or_panel_open(run_);
        const auto measured =
            measure_monitor(cursor_monitor_query(prefs().FollowCursorMonitor, busy));
        if (!measured || !measured->ok()) {
            return false;  // nothing asked, or the monitor could not be read this time
        }
        // The new measurement is compared with what the last relayout stored, together with
        // whether a strip is registered. That keeps the full layout, which moves windows and may
        // resize the surface, out of ticks where nothing relevant changed.
        PlacedMonitor placed{state_.scale, state_.monitor.monitor, state_.placement,
                             state_.appbar.has_value()};
        if (!monitor_needs_relayout(placed, measured->value())) {
            return false;
        }
        VELLORA_TRY(relayout(run_, measured->value()));
        return true;
    }
    bool sample_backdrop_colors() override { return dock::sample_backdrop_now(run_); }
    // The launch results are judged by a fresh clock reading, not by the tick's frame time.
    bool collect_launch_results() override { return dock::collect_launch_results(run_, now()); }
    void show_launch_failed_notice() override {
        show_dock_notice(run_, take_launch_failure_notice(run_));
    }
    bool left_press_released() override { return dock::left_press_released(run_); }
    void clear_left_press() override { dock::clear_left_press(run_); }
    bool slide_in_running() override { return dock::slide_in_running(run_); }
    bool drag_started() override { return dock::drag_started(run_); }
    HoverFacts hover_facts() override {
        HoverFacts f;
        // The limit grows with the scale: at scale 1.5 it is 3, so an offset of 2.9 still counts
        // as small and 3.0 does not.
        f.hide_offset_small = state_.hide_offset < 2 * state_.scale;
        f.context_menu_open = context_menu_open(run_);
        f.quick_controls_open = state_.services.quick_controls->state().has_value();
        f.status_panel_open = state_.services.panels->status_panel_open();
        f.tray_overflow_open = dock::tray_overflow_open(run_);
        f.start_menu_request_pending = start_menu_expected(state_.start_menu_expected_until, now());
        f.start_menu_shown = state_.start_menu_open;
        return f;
    }
    bool update_hover(Instant t, double step_seconds) override {
        return dock::update_hover(run_, t, step_seconds);
    }
    bool relax_magnification(double step_seconds) override {
        // The springs and frames are changed in place, while the rest frames and the open menu's
        // slot are only inputs. The hovered slot belongs to the hover state, so the function can
        // only ask for it to be dropped and the reset happens here.
        const RelaxOutcome relaxed = dock::relax_magnification(
            state_.metrics, state_.rest_frames, menu_item_frame(run_),
            state_.hover.hovered_frame.has_value(), step_seconds, state_.springs, state_.frames);
        if (relaxed.clear_hovered_frame) {
            state_.hover.hovered_frame.reset();
        }
        return relaxed.changed;
    }
    Result<bool> poll_dock_drag(Instant t) override { return dock::poll_dock_drag(run_, t); }
    Result<bool> poll_tray_drag() override { return dock::poll_tray_drag(run_); }
    Result<bool> tick_overlays(Instant t, bool timed_run) override {
        return dock::tick_overlays(run_, t, timed_run);
    }
    // Taking the request also clears it, so several requests made between two ticks lead to one
    // refresh.
    bool take_refresh_request() override { return std::exchange(state_.refresh_requested, false); }
    bool tray_overflow_open() override { return dock::tray_overflow_open(run_); }
    Result<void> refresh_tray_overflow() override { return rebuild_tray_overflow(run_); }
    bool any_popup_open() override {
        // The message preview, the media card and the window preview are asked for separately from
        // the menus and panels. The window preview object can exist while hidden, so its presence
        // alone is not enough.
        return menu_or_panel_open(run_) || run_.message_preview.has_value() ||
               run_.media_card.has_value() ||
               (state_.window_preview && window_preview_shown(*state_.window_preview));
    }
    std::optional<Instant> hover_pause() override { return state_.hover_pause; }
    void clear_hover_pause() override { state_.hover_pause.reset(); }
    bool caption_shown() override { return dock::caption_shown(run_); }
    void hide_caption() override { dock::hide_caption(run_); }
    bool check_media_title() override { return state_.services.media->check_title(); }
    Result<bool> track_media(Instant now, bool title_changed) override {
        VELLORA_ASSIGN_OR_RETURN(
            const bool tracked,
            state_.services.media->track(now, title_changed, state_.media_commands));
        // follow_media_source has to stay on the left of the ||. With the operands swapped, a tick
        // on which tracking reported a change would skip the call, and the wave strip would not
        // follow the media source.
        return follow_media_source(*state_.services.media, state_.wave) || tracked;
    }
    Result<bool> poll_pin_resolver() override { return dock::poll_pin_resolver(run_); }
    Result<bool> apply_window_scan() override {
        return dock::apply_window_scan(state_.items, refresh_,
                                       state_.services.media->has_session());
    }
    void sync_main_window() override { dock::sync_main_window(run_); }
    bool match_launches_to_windows(Instant t) override {
        return dock::match_launches_to_windows(run_, t);
    }
    ScanFacts scan_facts() override {
        return ScanFacts{dock::launch_pending(run_), state_.left_press, context_menu_open(run_)};
    }
    void spawn_window_scan() override { dock::spawn_window_scan(state_.items, refresh_); }
    bool media_area_shown() override { return state_.items.media_shown; }
    bool step_wave() override { return step_wave_now(run_); }
    void update_seasonal_overlay(Instant now) override { dock::update_seasonal_overlay(run_, now); }
    Result<void> present_wave_layer() override { return dock::present_wave_layer(run_); }
    Result<void> paint_dock() override { return dock::paint_dock(run_); }

    // ShellHookHost ---------------------------------------------------------------------------
    bool launch_pending() override { return dock::launch_pending(run_); }
    bool taskbar_guard_running() override { return state_.services.taskbar_guard->running(); }
    bool note_window_flash(shell::WindowHandle window) override {
        return note_chat_flash(state_.items, window, now());
    }
    std::uint32_t window_process_id(shell::WindowHandle window) override {
        // The id starts at zero because the call leaves it untouched when the window no longer
        // exists; the caller then gets 0.
        DWORD pid = 0;
        GetWindowThreadProcessId(reinterpret_cast<HWND>(window), &pid);
        return pid;
    }
    bool is_chat_app_process(std::uint32_t process_id) override {
        return dock::is_chat_app_process(run_, process_id);
    }
    void note_tracker_flash(Instant now) override {
        state_.items.badge_tracker.last_activity = now;
    }
    bool note_foreground_app() override { return dock::note_foreground_app(run_); }

  private:
    const appearance::Preferences& prefs() const { return state_.settings.preferences; }

    DockRun& run_;
    DockState& state_;
    DockRefresh refresh_;
};

// --- Painting -------------------------------------------------------------------------------

DockFrameInput frame_input(const DockRun& run) {
    // The painter gets a finished value and does not look into the run itself; only the hooks set
    // in draw_and_present reach further.
    const DockState& s = run.state;
    DockFrameInput in;
    in.scale = s.scale;
    in.metrics = s.metrics;
    in.content_x = s.rectangle.content_x_dip;
    in.corner_radius = s.settings.appearance.cornerRadius;
    in.horizontal_padding = s.settings.appearance.horizontalPadding;
    in.background = s.settings.appearance.background;
    in.light_theme = s.items.light_theme;
    in.glass = s.glass_backdrop.has_value();
    in.light_backdrop = s.backdrop.light_backdrop;
    in.samples = s.backdrop.samples;
    in.frames = s.frames;
    if (s.renderer) {
        in.logo = s.renderer->resources.logo;
    }
    // One reading serves the whole frame, so the launch hops of all items and the Start highlight
    // are worked out for the same instant.
    const Instant at = now();
    const bool dragging = drag_started(run);
    for (const shell::DockItem& item : s.items.items.visible) {
        PaintItem p;
        p.id = item.Id;
        p.name = item.Name;
        p.state = item.state;
        p.hop = item_launch_hop(s.launches, item.Id, at);
        // The drag is dereferenced only behind dragging, so drag_started may return true only
        // while a drag is present.
        p.dragged = dragging && s.pointer.drag->item_id == item.Id;
        if (item.Id == shell::kOverflowItemId) {
            // The overflow slot stands for items that have no slot of their own, so it carries a
            // notice as soon as one of them has one.
            p.notice = std::ranges::any_of(s.items.items.overflow, [&](const shell::DockItem& o) {
                return item_notice(run, o).kind != NoticeState::Kind::None;
            });
        } else {
            p.notice = item_notice(run, item).kind != NoticeState::Kind::None;
        }
        if (s.icons) {
            // A bitmap or an icon handle alone is enough to paint. An entry with neither is
            // treated like a missing one, and the item's icon stays unset.
            if (const auto entry = s.icons->find(item.Id);
                entry != s.icons->end() &&
                (entry->second.bitmap || entry->second.icon.get() != 0)) {
                p.icon = PaintIcon{entry->second.bitmap,
                                   icon_tile_style(entry->second, s.items.light_theme),
                                   entry->second.icon.get()};
            }
        }
        in.items.push_back(std::move(p));
    }
    // A tray drag has precedence: the slot of an item drag is asked for only when there is no tray
    // slot. With neither, the marker keeps its default.
    if (const auto drop = tray_drag_drop_slot(run)) {
        in.drop_marker = drop->marker_x;
    } else if (const auto drop = current_drop_slot(run)) {
        in.drop_marker = drop->marker_x;
    }
    in.show_wave = wave_strip_shown(run);
    // The anchor is kept apart from the menu and may hold an older target, so it counts only while
    // a menu exists. Frame 0 is the Start button, which therefore stays highlighted under its own
    // menu.
    const bool start_menu_target = run.popups.menu &&
                                   run.popups.anchor.kind == MenuTargetKind::item_frame &&
                                   run.popups.anchor.frame == 0;
    in.start_highlight = s.start_menu_open ||
                         start_menu_expected(s.start_menu_expected_until, at) || start_menu_target;
    return in;
}

// Draws one whole frame and shows it only if the drawing succeeded, so after a failure the window
// keeps its last presented picture. The caption is updated last because it is placed from the
// dock's position.
Result<void> draw_and_present(DockRun& run) {
    DockState& s = run.state;
    const DockFrameInput input = frame_input(run);
    DockPaintHooks hooks;
    // The hooks capture locals of this function by reference, so they are valid only during the
    // draw_dock_frame call below and must not be stored.
    hooks.wave_layer = [&](graphics::Canvas& canvas, const graphics::RectF& strip) {
        (void)paint_wave_layer(canvas, wave_layer_input(run, strip));
    };
    const SystemAreaPaintInput system_area = system_area_paint_input(run, media_source(run));
    hooks.system_area = [&](graphics::Canvas& canvas) {
        // The canvas keeps the area's failure and ends the frame with it.
        (void)paint_system_area(canvas, system_area, s.renderer->resources);
    };
    auto drawn = draw_dock_frame(*s.renderer, input, hooks);
    if (!drawn.ok()) {
        return std::move(drawn).error();
    }
    // Skipped is not an error to draw_dock_frame, yet no picture came of it. Returning it under
    // the recreate-target code gives paint_with_recovery a failure it can recognise and answer
    // with rebuild_renderer.
    if (*drawn == graphics::FrameStatus::Skipped) {
        return Error(kRecreateTargetHResult, "The render target was lost.");
    }
    // The arguments must stay the same as in place_dock_windows, or the picture would be presented
    // at another position than the one the window was moved to.
    const auto rects = dock_window_rects(s.rectangle, s.metrics, s.scale, s.slide_in_offset,
                                         s.hide_offset, s.dock_enabled, s.foreground_mode == 2);
    // Without rectangles there is nowhere to show the dock; the drawn frame is left unpresented
    // and that is a success.
    if (!rects) {
        return {};
    }
    const PixelPoint position{rects->dock.left, rects->dock.top};
    VELLORA_TRY(present_dock_frame(*s.renderer, dock_hwnd(run), position));
    return update_caption(run, position);
}

// Makes a fresh surface in the size of the current rectangle and swaps it in only after it was
// created, so a failure leaves the old surface in its place. The logo and the other resources of
// the renderer are kept.
Result<void> rebuild_renderer(DockRun& run) {
    DockState& s = run.state;
    auto surface =
        graphics::CanvasSurface::create(s.rectangle.size.width, s.rectangle.size.height, true);
    if (!surface.ok()) {
        return std::move(surface).error();
    }
    s.renderer->surface = std::move(surface.value());
    return {};
}

}  // namespace

// The window class's procedure would destroy the dock window on a WM_CLOSE sent to it (only
// posted messages pass through the loop), leaving the run without its timer; the subclass turns
// a sent WM_CLOSE into the end of the run instead.
LRESULT CALLBACK close_ends_run(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                DWORD_PTR flag) noexcept {
    if (message == WM_CLOSE) {
        *reinterpret_cast<bool*>(flag) = true;
        return 0;
    }
    return DefSubclassProc(window, message, wparam, lparam);
}

// A destructor's body runs before the members are destroyed, so the subclass comes off while the
// flag it writes to still exists. If the state was released earlier there is no dock window left
// and nothing to remove.
DockRun::~DockRun() {
    if (subclassed && state.dock_window) {
        RemoveWindowSubclass(state.dock_window->get(), close_ends_run, kCloseSubclassId);
    }
}

Result<void> end_run_on_close(DockRun& run) {
    // SetWindowSubclass sets no error code when it fails: a stale one must not stand in for it.
    SetLastError(ERROR_SUCCESS);
    // The subclass keeps the address of close_requested, so the run must stay where it is in
    // memory from here until its destructor. The call has to be made on the thread that created
    // the window.
    if (!SetWindowSubclass(dock_hwnd(run), close_ends_run, kCloseSubclassId,
                           reinterpret_cast<DWORD_PTR>(&run.close_requested))) {
        return last_error().with_context("subclassing the dock window (SetWindowSubclass)");
    }
    // Set only after success, so the destructor does not try to remove a subclass that was never
    // installed.
    run.subclassed = true;
    return {};
}

// Returns the raw registry number and leaves its meaning to the caller. The result is empty when
// the value is missing or is not a DWORD, since the type flag makes the read fail for other types.
std::optional<std::uint32_t> read_apps_use_light_theme() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status = RegGetValueW(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

// Paints the dock and then the cards that go with it. A dock without a renderer, or one that
// dock_paints rules out, is a success with nothing drawn. The overflow marks are updated before
// the frame, the media card and message preview after it was presented, and the first failure
// skips what follows.
Result<void> paint_dock(DockRun& run) {
    DockState& s = run.state;
    if (!s.renderer || !dock_paints(s.dock_enabled, s.foreground_mode)) {
        return {};
    }
    VELLORA_TRY(update_tray_overflow_marks(run));
    // Drawing and rebuilding are handed over as callables, so the recovery can swap the surface
    // and draw again. frame_input runs inside the draw, so a second attempt gathers its input
    // anew.
    auto painted = paint_with_recovery([&] { return draw_and_present(run); },
                                       [&] { return rebuild_renderer(run); });
    if (!painted.ok()) {
        return std::move(painted).error().with_context("painting the dock");
    }
    VELLORA_TRY(refresh_media_card(run));
    return refresh_message_preview(run);
}

// Keeps the particle overlay in step with the dock. It may be called on each tick: it limits its
// own frame rate, makes the window when first needed and drops it as soon as it is not wanted.
// Errors stay inside, so decoration cannot end the run.
void update_seasonal_overlay(DockRun& run, Instant now) {
    DockState& s = run.state;
    // Any foreground mode other than 0 destroys the overlay window at once, before the due time is
    // looked at.
    if (s.foreground_mode != 0) {
        run.seasonal.reset();
        return;
    }
    const SeasonalRenderer render = s.services.panels->seasonal_renderer();
    SeasonalStepFacts facts;
    facts.season = appearance::effective_season(s.settings.preferences);
    facts.renderer = static_cast<bool>(render);
    facts.scale = s.scale;
    facts.window = s.rectangle.origin;
    facts.content_x_dip = s.rectangle.content_x_dip;
    facts.bar_top_dip = s.rectangle.bar_top_dip;
    facts.content_width = s.metrics.content_width;
    facts.hide_offset = s.hide_offset;
    facts.slide_in_offset = s.slide_in_offset;
    if (!seasonal_overlay_wanted(facts)) {
        run.seasonal.reset();
        return;
    }
    // Music starting or stopping opens or closes the way for the strip at once.
    const bool playing = s.items.media_shown && media_playing_now(run, now);
    if (now < run.seasonal_due && playing == run.seasonal_playing) {
        return;
    }
    run.seasonal_playing = playing;
    // The next frame is counted from now and not from the old due time, so a late tick is not
    // followed by a burst of frames to catch up.
    run.seasonal_due = now + kSeasonalFrameInterval;
    const PixelRect rect = seasonal_overlay_rect(facts);
    SeasonalRenderParams params;
    params.scale = static_cast<float>(s.scale);
    params.season = facts.season;
    // Only playing music needs an opening, and it is fitted to the wave strip's left edge and
    // width. Otherwise the parameter keeps its default.
    if (playing) {
        const WaveStripDip strip = wave_strip_dip(s.metrics, s.rectangle.content_x_dip,
                                                  s.settings.appearance.horizontalPadding,
                                                  s.settings.appearance.cornerRadius);
        params.opening =
            seasonal_opening(facts, strip.left, strip.width, seasonal_surface_size(rect).height);
    }
    Result<void> presented = ok_result();
    if (run.seasonal) {
        presented = present_seasonal_window(*run.seasonal, dock_hwnd(run), rect, params, render);
    } else {
        const PixelSize size = seasonal_surface_size(rect);
        auto created = create_seasonal_window(run.instance, size.width, size.height);
        if (created.ok()) {
            presented =
                present_seasonal_window(created.value(), dock_hwnd(run), rect, params, render);
            // The new window moves into the run only after its first picture was shown. Until then
            // the local result owns it, so a failed first frame takes the window with it.
            if (presented.ok()) {
                run.seasonal = std::move(created.value());
            }
        } else {
            presented = std::move(created).error();
        }
    }
    // The particles are decoration: a failure only drops them for a second.
    if (!presented.ok()) {
        // Dropping the window makes the next attempt create a new one. The later due time holds
        // that attempt back, though a change between playing and not playing still cuts the wait
        // short.
        run.seasonal.reset();
        run.seasonal_due = now + kSeasonalRetryDelay;
    }
}

// Describes the current layout and offsets to the sampler and lets it update the backdrop state.
// The geometry comes from the last relayout, so sampling is of use only after one; without a dock
// window the answer is false, meaning no change.
bool sample_backdrop_now(DockRun& run) {
    DockState& s = run.state;
    const HWND dock = dock_hwnd(run);
    if (dock == nullptr) {
        return false;
    }
    BackdropSampling sampling;
    sampling.geometry.window = s.rectangle.origin;
    sampling.geometry.content_x_dip = s.rectangle.content_x_dip;
    sampling.geometry.content_width = s.metrics.content_width;
    sampling.geometry.scale = s.scale;
    // The offset is kept as a double for smooth hiding, while the sampler takes whole pixels.
    sampling.geometry.hide_offset = round_saturate_i32(s.hide_offset);
    sampling.geometry.slide_in_offset = s.slide_in_offset;
    sampling.geometry.slide_in_running = s.slide_in_start.has_value();
    sampling.geometry.window_visible = IsWindowVisible(dock) != FALSE;
    sampling.geometry.monitor_left = s.monitor.monitor.left;
    sampling.geometry.monitor_right = s.monitor.monitor.right;
    sampling.dock_window = dock;
    // This is application_run alone, which is narrower than DockRunFlags::interactive(): a run
    // with a data folder of its own does not count here, while a timed run of the real dock does.
    sampling.interactive = s.run.application_run;
    sampling.items_width = s.metrics.items_width;
    sampling.horizontal_padding = s.settings.appearance.horizontalPadding;
    return sample_backdrop_colors(s.backdrop, sampling);
}

void refresh_icons(DockRun& run) {
    DockState& s = run.state;
    if (!s.icons) {
        // The cache is made on first use and then kept until the state is released.
        s.icons.emplace();
    }
    // The signature comes from the bin's item count, and the callback stores the signature it is
    // given in the new entry. A later call can therefore tell whether the picture still fits the
    // bin.
    refresh_recycle_bin(*s.icons, s.items.items.all,
                        recycle_bin_signature(recycle_bin_item_count()),
                        [](const shell::DockItem& item, std::string signature) {
                            return make_icon_entry(std::move(signature), item_icon(item));
                        });
}

// Moves the glass and the dock to the rectangles that draw_and_present also uses. When there are
// no rectangles both windows stay where they are, which counts as success. keep_z_order is one
// input among several: the raise also depends on the kind of run, the taskbar guard and whether
// the dock is visible.
Result<void> place_dock_windows(DockRun& run, bool keep_z_order) {
    DockState& s = run.state;
    const auto rects = dock_window_rects(s.rectangle, s.metrics, s.scale, s.slide_in_offset,
                                         s.hide_offset, s.dock_enabled, s.foreground_mode == 2);
    if (!rects) {
        return {};
    }
    const HWND dock = dock_hwnd(run);
    const WindowRaise raise =
        dock_window_raise(keep_z_order, s.run.application_run, s.services.taskbar_guard->running(),
                          IsWindowVisible(dock) != FALSE);
    // A dock that runs without glass skips this. Both windows get the same raise, and if the glass
    // cannot be moved the dock is left in place too.
    if (s.glass_backdrop && s.glass_window) {
        VELLORA_TRY_STEP("placing the glass window",
                         move_dock_window(s.glass_window->get(), rects->glass, raise));
    }
    return with_context(move_dock_window(dock, rects->dock, raise), "placing the dock window");
}

// Takes over a new measurement and recomputes all that hangs on it: strip, items, metrics, window
// rectangle, springs and frames, surface and window positions. Each step reads results of earlier
// ones, so their order matters. Nothing is painted here; callers that need a new picture, such as
// the taskbar messages, call paint_dock afterwards.
Result<void> relayout(DockRun& run, const MonitorMetrics& measured) {
    DockState& s = run.state;
    const appearance::Preferences& prefs = s.settings.preferences;
    s.monitor = measured;
    s.scale = measured.scale;
    BandConditions band;
    band.application_run = s.run.application_run;
    band.dock_enabled = s.dock_enabled;
    band.taskbar_guard_present = s.services.taskbar_guard->running();
    band.auto_hide = prefs.AutoHideDock;
    band.smart_hide = prefs.SmartHideDock;
    band.follow_cursor = prefs.FollowCursorMonitor;
    auto placement = reserve_band_and_place(s.appbar, dock_hwnd(run), band, measured,
                                            s.settings.appearance, s.settings.live_controls);
    if (!placement.ok()) {
        return std::move(placement).error().with_context("reserving the dock's strip");
    }
    s.placement = placement.value();

    const double width_dip = placement_width_dip(s.placement, s.scale);
    const double system_width =
        system_area_width_dip(prefs.ShowNotificationBell, s.items.media_shown);
    const UrgencyFacts urgency{s.items.flashing_windows, s.items.unread_badge};
    // This settles which items are visible and which go to the overflow. The metrics, springs and
    // frames below are sized by the visible ones, so they have to come after it.
    build_dock_items(s.items.items, s.settings.appearance, width_dip, system_width, urgency);
    // The Start button takes a slot of its own at frame 0 and is not among the visible items: six
    // visible items give seven slots.
    s.metrics = compute_dock_metrics(s.settings.appearance, s.items.items.visible.size() + 1,
                                     width_dip, system_width);
    // Only runs other than the real dock look for the bottom edge of a live dock window. For the
    // real dock the value stays empty, so the position of a dock window does not feed back into
    // its own layout.
    const std::optional<std::int32_t> live_bottom =
        s.run.application_run ? std::nullopt : live_dock_window_bottom();
    // The old size has to be read before the rectangle is overwritten. The old scale cannot come
    // from the state, which already holds the new one, so it is taken from renderer_scale, the
    // scale the surface was last fitted to.
    const PixelSize old_size = s.rectangle.size;
    const double old_scale = s.renderer ? run.renderer_scale : s.scale;
    s.rectangle = dock_rectangle(s.metrics, s.placement, s.scale, s.settings.appearance.bottomGap,
                                 live_bottom);
    // The springs are resized first because the live frames are laid out from them. The rest
    // frames need only their number.
    resize_springs(s.springs, s.items.items.visible.size());
    layout_item_frames(s.metrics, s.springs, s.frames);
    layout_rest_frames(s.metrics, s.springs.size(), s.rest_frames);
    // An unchanged size and scale leave the surface alone, so a relayout that only moves the dock
    // costs no new surface.
    if (s.renderer && render_size_changed(old_scale, old_size, s.scale, s.rectangle.size)) {
        VELLORA_TRY_STEP(
            "resizing the dock's surface",
            s.renderer->surface.resize(s.rectangle.size.width, s.rectangle.size.height));
        // The resources are built for a scale, not for a size. An added item that widens the dock
        // keeps them, while a move from a monitor at scale 1 to one at 1.5 builds them again with
        // the same logo.
        if (run.renderer_scale != s.scale) {
            auto resources = build_dock_render_resources(s.renderer->resources.logo, s.scale);
            if (resources.ok()) {
                s.renderer->resources = std::move(resources.value());
            }
            run.renderer_scale = s.scale;
        }
    }
    refresh_icons(run);
    if (s.glass_backdrop) {
        (void)graphics::update_glass_backdrop(
            *s.glass_backdrop, dip_to_px(s.metrics.content_width, s.scale),
            dip_to_px(s.metrics.bar_height, s.scale),
            static_cast<float>(s.scale * s.settings.appearance.cornerRadius), {0, 0, 0, 0});
    }
    // The windows move last, since their rectangles are derived from the metrics, scale and
    // rectangle set above.
    return place_dock_windows(run, true);
}

// Unlike the tick's follow_cursor_monitor, this lays out again even if the measurement has not
// changed, and a monitor that cannot be read is an error. An empty measurement means that the
// query asked for no monitor, and the layout then stays as it is.
Result<void> relayout_on_cursor_monitor(DockRun& run) {
    const auto query = relayout_monitor_query(run.state.settings.preferences.FollowCursorMonitor);
    auto measured = measure_monitor(query);
    if (!measured) {
        return {};
    }
    if (!measured->ok()) {
        return std::move(*measured).error().with_context("measuring the monitor");
    }
    return relayout(run, measured->value());
}

// Starts a scan from outside the loop. The reply slot lives in the run's items, so the temporary
// host can go as soon as the call returns.
void spawn_window_scan(DockRun& run) {
    DockHost host(run);
    host.spawn_window_scan();
}

// Calls the item refresh directly, without waiting for a scan to be applied on a tick. The
// refresh's own answer is passed on unchanged, and only an error gains context.
Result<bool> refresh_dock_now(DockRun& run) {
    DockRefresh refresh(run);
    auto refreshed = refresh_dock_state(run.state.items, refresh,
                                        run.state.services.media->has_session(), std::nullopt);
    if (!refreshed.ok()) {
        return std::move(refreshed).error().with_context("refreshing the dock");
    }
    return refreshed;
}

namespace {

// --- The loop -------------------------------------------------------------------------------

WindowRole window_role(const DockRun& run, HWND window) {
    // Messages posted to the thread carry no window, and the handles compared below can be null as
    // well, for instance before the dock window exists. Without this test such a message could be
    // taken for one of the dock's.
    if (window == nullptr) {
        return WindowRole::other;
    }
    if (window == dock_hwnd(run)) {
        return WindowRole::dock;
    }
    if (run.runtime && window == run.runtime->window.get()) {
        return WindowRole::runtime;
    }
    if (run.state.window_preview && window == window_preview_handle(*run.state.window_preview)) {
        return WindowRole::window_preview;
    }
    if (window == message_preview_window(run)) {
        return WindowRole::message_preview;
    }
    if (window == media_card_window(run)) {
        return WindowRole::media_card;
    }
    if (const auto role = popup_window_role(run, window)) {
        return *role;
    }
    if (const auto role = settings_window_role(run, window)) {
        return *role;
    }
    return WindowRole::other;
}

// Says whether an action ends the run in the ordinary way; failures travel beside it as the error
// of the Result.
enum class LoopEnd : std::uint8_t { go_on, end };

// Carries out one routed action. dispatch arrives with the route's choice, and only the shell hook
// changes it, because its outcome is known only after the handling. An error from an action is
// returned and ends the message loop, so a handler should return only failures the run cannot live
// with.
Result<LoopEnd> handle(DockRun& run, DockHost& host, const MSG& msg, const Route& route,
                       bool& dispatch) {
    DockState& s = run.state;
    switch (route.action) {
        case RouteAction::end_loop:
            return LoopEnd::end;
        case RouteAction::shell_hook: {
            const ShellHookOutcome outcome = handle_shell_hook(
                msg.wParam, static_cast<shell::WindowHandle>(msg.lParam), now(), run.flashes, host);
            // The hook handling works on run.flashes, so the items are brought up to date after it
            // and before the paint that shows their marks.
            sync_flashing_windows(run);
            if (outcome.spawn_scan) {
                host.spawn_window_scan();
            }
            if (outcome.paint) {
                VELLORA_TRY(paint_dock(run));
            }
            dispatch = outcome.dispatch;
            return LoopEnd::go_on;
        }
        case RouteAction::frame_tick: {
            // Messages of other timers, and ticks that arrive before the loop state is set up,
            // pass without a tick.
            if (msg.wParam != kFrameTimerId || !run.loop) {
                return LoopEnd::go_on;
            }
            TickOptions options;
            if (run.options.seconds) {
                // The cap is 100 years, or 3,153,600,000 seconds. A larger request could overflow
                // once it is converted to finer clock units; 100 years is about 3.15e18
                // nanoseconds, still below the signed 64-bit limit of about 9.22e18.
                options.timed_run = std::chrono::seconds(
                    std::min<std::uint64_t>(*run.options.seconds, 100ull * 365 * 24 * 3600));
            }
            options.desktop_clock = s.run.application_run || s.run.data_dir_given;
            VELLORA_ASSIGN_OR_RETURN(const TickEnd end,
                                     run_frame_tick(*run.loop, options, host, now()));
            return end == TickEnd::end_loop ? LoopEnd::end : LoopEnd::go_on;
        }
        case RouteAction::settings_window:
            VELLORA_TRY(on_settings_window_message(run, msg));
            return LoopEnd::go_on;
        case RouteAction::hosted_quick_controls:
            on_hosted_panel_message(run, msg);
            return LoopEnd::go_on;
        case RouteAction::appbar_callback:
            // The record is forgotten before the relayout, so that reserve_band_and_place does not
            // build on a registration that may no longer hold.
            if (s.appbar) {
                app_runtime::forget_appbar_registration(s.appbar->record);
            }
            VELLORA_TRY(relayout_on_cursor_monitor(run));
            VELLORA_TRY(paint_dock(run));
            return LoopEnd::go_on;
        case RouteAction::left_press:
            VELLORA_TRY(on_left_press(run, msg));
            return LoopEnd::go_on;
        case RouteAction::left_release:
            VELLORA_TRY(on_left_release(run, msg));
            return LoopEnd::go_on;
        case RouteAction::dock_mouse_move:
            VELLORA_TRY(on_dock_mouse_move(run, msg));
            return LoopEnd::go_on;
        case RouteAction::volume_wheel:
            VELLORA_TRY(on_volume_wheel(run, msg));
            return LoopEnd::go_on;
        case RouteAction::middle_press:
            VELLORA_TRY(on_middle_press(run, msg));
            return LoopEnd::go_on;
        case RouteAction::right_press:
            VELLORA_TRY(on_right_press(run, msg));
            return LoopEnd::go_on;
        case RouteAction::right_release:
            VELLORA_TRY(on_right_release(run, msg));
            return LoopEnd::go_on;
        case RouteAction::drop_files:
            VELLORA_TRY(on_drop_files(run, msg));
            return LoopEnd::go_on;
        case RouteAction::context_menu:
            VELLORA_TRY(on_context_menu_message(run, msg));
            return LoopEnd::go_on;
        case RouteAction::tray_overflow:
            VELLORA_TRY(on_tray_overflow_message(run, msg));
            return LoopEnd::go_on;
        case RouteAction::escape_menus_only:
            close_context_menus(run);
            return LoopEnd::go_on;
        case RouteAction::escape:
            VELLORA_TRY(on_escape(run));
            return LoopEnd::go_on;
        case RouteAction::capture_changed:
            VELLORA_TRY(on_capture_changed(run));
            return LoopEnd::go_on;
        case RouteAction::status_panel:
            VELLORA_TRY(on_status_panel_message(run, msg));
            return LoopEnd::go_on;
        case RouteAction::quick_controls:
            VELLORA_TRY(on_dock_quick_controls_message(run, msg));
            return LoopEnd::go_on;
        case RouteAction::message_preview:
            VELLORA_TRY(on_message_preview_message(run, msg));
            return LoopEnd::go_on;
        case RouteAction::media_card:
            VELLORA_TRY(on_media_card_message(run, msg));
            return LoopEnd::go_on;
        // This and the next two actions use the preview without testing for it. They rely on route
        // to choose them only for the preview's own window or for a wheel inside it, and both
        // facts are worked out only while the preview exists.
        case RouteAction::blit_window_preview:
            blit_window_preview(*s.window_preview);
            return LoopEnd::go_on;
        case RouteAction::window_preview_press:
            (void)update_preview_hover(*s.window_preview, msg.pt, true);
            return LoopEnd::go_on;
        case RouteAction::page_window_preview: {
            // Only the direction of the wheel counts: a downward turn has a negative delta and
            // gives 1, an upward turn gives -1. Deltas of -120 and -360 both move one page.
            const auto delta = GET_WHEEL_DELTA_WPARAM(msg.wParam);
            (void)page_window_preview(*s.window_preview, delta < 0 ? 1 : (delta > 0 ? -1 : 0));
            return LoopEnd::go_on;
        }
        case RouteAction::activation: {
            const ActivationRequest request = decode_activation(msg.wParam);
            // Quitting is tested first, so a request that also names a settings page ends the run
            // without opening the window.
            if (request.quit) {
                return LoopEnd::end;
            }
            if (request.settings_feature) {
                VELLORA_TRY(with_context(open_main_window(run, *request.settings_feature),
                                         "opening the settings window"));
            }
            return LoopEnd::go_on;
        }
        case RouteAction::taskbar_created:
            // A newly started taskbar knows neither the tray icon nor the reserved strip of the
            // one before it. The icon is added again, and the old strip registration is forgotten
            // before the relayout reserves space anew.
            if (run.runtime) {
                app_runtime::add_tray_icon(*run.runtime);
            }
            if (s.appbar) {
                app_runtime::forget_appbar_registration(s.appbar->record);
            }
            VELLORA_TRY(relayout_on_cursor_monitor(run));
            VELLORA_TRY(paint_dock(run));
            return LoopEnd::go_on;
        case RouteAction::tray_callback:
            switch (decode_tray_callback(msg.lParam)) {
                case TrayCallbackAction::open_home:
                    VELLORA_TRY(
                        with_context(open_main_window(run, 0), "opening the settings window"));
                    break;
                case TrayCallbackAction::show_menu:
                    if (run.runtime) {
                        const UINT command =
                            app_runtime::show_tray_menu(*run.runtime, s.dock_enabled);
                        // The numbers must match the commands returned by show_tray_menu: 4 ends
                        // the run, 1 opens the settings window and 2 switches the dock on or off.
                        // Any other value changes nothing.
                        if (command == 4) {
                            return LoopEnd::end;
                        }
                        if (command == 1) {
                            VELLORA_TRY(with_context(open_main_window(run, 0),
                                                     "opening the settings window"));
                        } else if (command == 2) {
                            VELLORA_TRY(set_dock_enabled(run, !s.dock_enabled));
                            VELLORA_TRY(paint_dock(run));
                        }
                    }
                    break;
                case TrayCallbackAction::none:
                    break;
            }
            return LoopEnd::go_on;
        // Actions without a case need no work here; whether their message is dispatched remains
        // the route's choice.
        default:
            return LoopEnd::go_on;
    }
}

}  // namespace

// Runs until a quit message, an action that ends the loop, a close request or an error. One host
// serves all messages, and the facts for routing are gathered anew each time because the message
// before may have opened or closed a popup.
Result<void> run_message_loop(DockRun& run) {
    DockHost host(run);
    MSG msg{};
    for (;;) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        // GetMessageW has three kinds of answer. A plain test for nonzero would take the failure
        // value -1 for a message and handle a structure that was not filled.
        if (got == -1) {
            return last_error().with_context("reading the message queue (GetMessageW)");
        }
        // A sent WM_CLOSE is delivered inside GetMessageW, which goes on waiting for a posted
        // message. The flag is therefore seen here when the next one arrives, at the latest with
        // the coming timer tick.
        if (got == 0 || run.close_requested) {
            return {};
        }
        LoopMessage message;
        message.window = window_role(run, msg.hwnd);
        message.message = msg.message;
        message.wparam = msg.wParam;
        message.lparam = msg.lParam;
        RouteFacts facts;
        facts.appbar_present = run.state.appbar.has_value();
        facts.context_menu_open = context_menu_open(run);
        facts.tray_overflow_open = tray_overflow_open(run);
        // A wheel message can go to the focus window instead of the one under the pointer, so the
        // pointer's position is tested against the preview. Other messages skip the hit test.
        if (msg.message == WM_MOUSEWHEEL && run.state.window_preview) {
            facts.wheel_in_window_preview = window_preview_shown(*run.state.window_preview) &&
                                            preview_contains(*run.state.window_preview, msg.pt);
        }
        facts.wheel_over_volume_button =
            msg.message == WM_MOUSEWHEEL && wheel_over_volume_button(run, msg);
        const Route r = route(message, run.messages, facts);
        bool dispatch = r.dispatch;
        VELLORA_ASSIGN_OR_RETURN(const LoopEnd end, handle(run, host, msg, r, dispatch));
        // Handling an action can let sent messages in, for example while a menu is open, so the
        // close flag is tested again before the message is dispatched to a window.
        if (end == LoopEnd::end || run.close_requested) {
            return {};
        }
        // A message that was fully handled is withheld from the window procedure, and
        // TranslateMessage is skipped with it, so a swallowed key press produces no character
        // message.
        if (dispatch) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Dispatching can set the flag too. Testing it here ends the run at once instead of after
        // another wait in GetMessageW.
        if (run.close_requested) {
            return {};
        }
    }
}

}  // namespace vellora::dock
