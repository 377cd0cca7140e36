/*
 * Takes the dock from start to final report. run_dock sets up the run and its services, gives
 * start_dock a plan with a set of step lambdas, then runs the message loop and turns the end state
 * into the report text. The steps pass data to each other only through the run and its DockState,
 * so their order matters: settings before theme and items, metrics before windows, windows before
 * the glass and the timer. An error from the start, the loop or the last save leaves run_dock
 * early without a report, and destructors release what was made.
 */
#include <windows.h>

#include "dock/run_dock_win.hpp"

#include <shellapi.h>

#include <chrono>
#include <cstdlib>
#include <utility>
#include <vector>

#include "app_runtime/autostart_win.hpp"
#include "app_runtime/process_usage_win.hpp"
#include "appearance/settings_locations_win.hpp"
#include "audio/loopback_capture_win.hpp"
#include "base/units.hpp"
#include "base/utf.hpp"
#include "base/win_error_win.hpp"
#include "dock/chat_notices_win.hpp"
#include "dock/clock_keeper_win.hpp"
#include "dock/dock_commands_win.hpp"
#include "dock/dock_items.hpp"
#include "dock/dock_painter.hpp"
#include "dock/dock_start.hpp"
#include "dock/hiding_win.hpp"
#include "dock/item_layout.hpp"
#include "dock/media_service_win.hpp"
#include "dock/pin_actions_win.hpp"
#include "dock/placement_win.hpp"
#include "dock/popup_dispatch.hpp"
#include "dock/popup_lifecycle_win.hpp"
#include "dock/quick_controls_host_win.hpp"
#include "dock/run_report.hpp"
#include "dock/settings_window_host_win.hpp"
#include "dock/status_panel_host_win.hpp"
#include "dock/system_area_win.hpp"
#include "dock/taskbar_guard_service_win.hpp"
#include "shell/running_apps_win.hpp"
#include "windowing/window_class_win.hpp"
#include "windowing/window_helpers_win.hpp"

namespace vellora::dock {
namespace {

constexpr UINT_PTR kFrameTimerId = 1;

Instant now() {
    return system_clock().now();
}

// The glass backdrop's compositor belongs to this thread; it goes after everything else of the
// run, before the thread leaves its apartment.
struct ThreadCompositorRelease {
    // The deleted copy constructor suppresses the implicit default one, so it is asked for here.
    // Copying is barred so that the release happens once.
    ThreadCompositorRelease() = default;
    ThreadCompositorRelease(const ThreadCompositorRelease&) = delete;
    ThreadCompositorRelease& operator=(const ThreadCompositorRelease&) = delete;
    ~ThreadCompositorRelease() { graphics::release_thread_compositor(); }
};

// The anchor of the popup a "--popup" text opens.
PopupAnchor start_popup_anchor(const DockState& s) {
    // Both coordinates are in pixels, with the DIP offsets inside the dock window scaled before
    // they are added. With the window's top at 900 and the bar 40 DIP below it, scale 1.5 gives y
    // = 900 + 60 = 960.
    const std::int32_t x = popup_anchor_x(s.rectangle.origin.x, s.rectangle.content_x_dip, s.scale);
    const std::int32_t y = s.rectangle.origin.y + dip_to_px(s.rectangle.bar_top_dip, s.scale);
    return PopupAnchor{x, y};
}

// The steps of a start, each over the run.
DockStartSteps start_steps(DockRun& run) {
    // The lambdas capture by reference, and run, s and o all refer to the caller's DockRun, so the
    // steps must not outlive it.
    DockState& s = run.state;
    const DockRunOptions& o = run.options;
    DockStartSteps steps;

    steps.load_settings = [&]() -> Result<void> {
        // The seen notices and the settings store share this folder, so an explicit data_dir moves
        // both.
        const auto data_folder =
            dock_data_folder(o.data_dir, appearance::local_app_data_from_environment());
        const auto style = dock_style_file(o.style_file, appearance::current_executable_path());
        s.notices.seen = read_seen_notices(data_folder);
        s.settings = appearance::new_settings_store(data_folder, style);
        return {};
    };
    steps.measure_monitor = [&]() -> Result<void> {
        // The primary monitor is only a first measure; first_passes lays the dock out again for
        // the cursor's monitor.
        auto measured = monitor_metrics(PixelPoint{0, 0}, MonitorPick::Primary);
        if (!measured.ok()) {
            return std::move(measured).error();
        }
        s.monitor = measured.value();
        s.scale = s.monitor.scale;
        s.placement = s.monitor.work;
        return {};
    };
    steps.choose_theme = [&] {
        const std::uint8_t theme = s.settings.preferences.Theme;
        std::optional<std::uint32_t> system_value;
        // Themes 1 and 2 are fixed choices, so the system's setting is read only for other values;
        // for 1 and 2 light_theme_for receives none.
        if (theme != 1 && theme != 2) {
            system_value = read_apps_use_light_theme();
        }
        s.items.light_theme = light_theme_for(theme, system_value);
    };
    steps.collect_items = [&] {
        s.items.items.all = shell::collect_running_apps(s.settings.pins,
                                                        s.settings.preferences.ShowWallpaperEngine);
        s.items.items.visible.clear();
        // Items marked InTray stay in the full list but get no tile: 8 running items with 2 in the
        // tray leave 6 visible.
        for (const shell::DockItem& item : s.items.items.all) {
            if (!item.InTray) {
                s.items.items.visible.push_back(item);
            }
        }
        s.items.items.overflow.clear();
        // The preference can switch the dock off only in an application run; in other runs it is
        // on.
        s.dock_enabled = s.run.application_run ? s.settings.preferences.DockEnabled : true;
    };
    steps.compute_metrics = [&] {
        const double system_width =
            system_area_width_dip(s.settings.preferences.ShowNotificationBell, false);
        // The metrics count one slot more than the visible items, so 6 tiles are measured as 7.
        // They must be computed before the rectangle, which is derived from them.
        s.metrics = compute_dock_metrics(s.settings.appearance, s.items.items.visible.size() + 1,
                                         placement_width_dip(s.placement, s.scale), system_width);
        s.rectangle =
            dock_rectangle(s.metrics, s.placement, s.scale, s.settings.appearance.bottomGap,
                           s.run.application_run ? std::nullopt : live_dock_window_bottom());
    };
    steps.create_windows = [&]() -> Result<void> {
        auto instance = windowing::register_dock_window_class();
        if (!instance.ok()) {
            return std::move(instance).error().with_context("registering the dock window class");
        }
        run.instance = instance.value();
        const DockWindowTitles titles =
            dock_window_titles(s.run.application_run, s.run.data_dir_given);
        // Characters are copied one for one, without decoding multi-byte text.
        const std::wstring glass_title(titles.glass.begin(), titles.glass.end());
        const std::wstring dock_title(titles.dock.begin(), titles.dock.end());
        // WS_EX_NOREDIRECTIONBITMAP spares the window a redirection surface, since its content
        // comes from the compositor.
        auto glass = windowing::create_popup_window(run.instance, glass_title,
                                                    WS_EX_NOREDIRECTIONBITMAP | WS_EX_TRANSPARENT);
        if (!glass.ok()) {
            return std::move(glass).error().with_context("creating the glass window");
        }
        // On a layered window this style lets the mouse through to what lies beneath, so a timed
        // run does not catch the user's clicks.
        const DWORD click_through = s.run.timed ? WS_EX_TRANSPARENT : 0;
        auto dock =
            windowing::create_popup_window(run.instance, dock_title, WS_EX_LAYERED | click_through);
        if (!dock.ok()) {
            return std::move(dock).error().with_context("creating the dock window");
        }
        // Stored only once both windows exist, so a failure of the second leaves the state with
        // neither. end_run_on_close comes after, when the run can reach them.
        s.glass_window.emplace(std::move(glass.value()));
        s.dock_window.emplace(std::move(dock.value()));
        return end_run_on_close(run);
    };
    steps.create_window_preview = [&]() -> Result<void> {
        auto preview =
            shell::create_window_preview(run.instance, s.run.timed ? WS_EX_TRANSPARENT : 0);
        if (!preview.ok()) {
            return std::move(preview).error();
        }
        s.window_preview.emplace(std::move(preview.value()));
        return {};
    };
    steps.build_renderer = [&]() -> Result<void> {
        auto renderer =
            build_render_resources(s.rectangle.size.width, s.rectangle.size.height, s.scale);
        if (!renderer.ok()) {
            return std::move(renderer).error();
        }
        s.renderer.emplace(std::move(renderer.value()));
        // Records the scale that the text formats were built for.
        run.renderer_scale = s.scale;
        return {};
    };
    steps.create_glass = [&]() -> Result<void> {
        // The glass covers the content width and bar height, not the whole dock window. The corner
        // radius is scaled like the sizes: 16 at scale 1.5 becomes 24.
        auto glass = graphics::create_glass_backdrop(
            s.glass_window->get(), dip_to_px(s.metrics.content_width, s.scale),
            dip_to_px(s.metrics.bar_height, s.scale),
            static_cast<float>(s.scale * s.settings.appearance.cornerRadius), {0, 0, 0, 0});
        if (!glass.ok()) {
            return std::move(glass).error();
        }
        s.glass_backdrop.emplace(std::move(glass.value()));
        // The backdrop has its own corner radius, so the system's rounding and border are turned
        // off to keep them from showing around it.
        windowing::set_dwm_attribute(s.glass_window->get(), windowing::kDwmWindowCornerPreference,
                                     windowing::kDwmCornerDoNotRound);
        windowing::set_dwm_attribute(s.glass_window->get(), windowing::kDwmBorderColor,
                                     windowing::kDwmColorNone);
        return {};
    };
    steps.spawn_pin_resolver = [&run] { spawn_pin_resolver(run); };
    steps.prepare_frames = [&] {
        // A backdrop chosen from the theme serves until the first sample, which is due at once
        // because its time is set to the start.
        s.backdrop = initial_backdrop(s.items.light_theme);
        s.started = now();
        s.next_backdrop_sample = s.started;
        s.items.status = read_status_snapshot_now();
        // The springs are sized first because the frame lists take their capacity from them.
        // reserve adds no frames; the layout in first_passes fills them.
        resize_springs(s.springs, s.items.items.visible.size());
        s.frames.reserve(s.springs.size());
        s.rest_frames.reserve(s.springs.size());
    };
    steps.start_workers = [&] {
        if (s.run.application_run && s.dock_enabled) {
            // Asked for ahead of time, so that the first panel opened can start from known device
            // values.
            s.services.quick_controls->start_device_refresh();
        }
        // This check and the bell both count from s.started, so prepare_frames must have run
        // before.
        s.next_unread_badge_check = s.started + std::chrono::seconds(12);
        start_bell(run, s.started);
        s.launch_at_login = app_runtime::autostart_enabled();
    };
    steps.first_passes = [&]() -> Result<void> {
        if (s.dock_enabled) {
            note_foreground_now(run, now());
        }
        if (s.run.interactive()) {
            DragAcceptFiles(s.dock_window->get(), TRUE);
        }
        if (s.run.application_run && s.dock_enabled) {
            start_show_animation(run, now());
            if (s.settings.preferences.HideWindowsTaskbar) {
                // A taskbar that cannot be hidden does not stop the start; the error text is kept
                // for the run report.
                if (auto hidden = s.services.taskbar_guard->set_taskbar_hidden(true);
                    !hidden.ok()) {
                    s.taskbar_error = hidden.error().text();
                }
            }
        }
        // The relayout may change the metrics, so the item frames are computed after it. The
        // result is also copied as the rest frames, and the windows are placed last, from the
        // final layout.
        VELLORA_TRY(relayout_on_cursor_monitor(run));
        layout_item_frames(s.metrics, s.springs, s.frames);
        s.rest_frames = s.frames;
        return place_dock_windows(run, false);
    };
    steps.note_foreground_app = [&run] { (void)note_foreground_app(run); };
    steps.create_runtime_window = [&]() -> Result<void> {
        auto runtime = app_runtime::create_runtime_window(run.instance, dock_logo_png());
        if (!runtime.ok()) {
            return std::move(runtime).error();
        }
        run.runtime.emplace(std::move(runtime.value()));
        return {};
    };
    steps.register_messages = [&] {
        // RegisterWindowMessageW gives the same number to every process that registers the same
        // text, so one process can send this message to another.
        run.messages.activation = RegisterWindowMessageW(L"Vellora.Vesk.Activate");
        RegisterShellHookWindow(s.dock_window->get());
        // Windows delivers shell hook notifications under the number registered for this name,
        // which is why the number is kept for comparison.
        run.messages.shell_hook = RegisterWindowMessageW(L"SHELLHOOK");
        // The runtime window and the app bar may be absent, and then their message numbers keep
        // their defaults. A runtime window has to be created before this step for its number to be
        // noted.
        if (run.runtime) {
            run.messages.taskbar_created = run.runtime->taskbar_created_message;
        }
        if (s.appbar) {
            run.messages.appbar_callback = s.appbar->record.callback_message;
        }
    };
    steps.open_settings_page = [&]() -> Result<void> {
        return open_main_window(run, o.settings_page.value_or(0));
    };
    steps.first_paint = [&] { return paint_dock(run); };
    steps.open_start_popup = [&]() -> Result<void> {
        // The opener lives only for this call. The visible items and the anchor are read now, so
        // collecting items and computing the rectangle must come first.
        DockPopupOpener opener(run);
        return dispatch_popup(parse_popup_request(o.popup.value_or(std::string())),
                              s.items.items.visible, start_popup_anchor(s), opener);
    };
    steps.start_timer = [&]() -> Result<void> {
        // Cleared first, so that an error reported below belongs to SetTimer and not to an earlier
        // call.
        SetLastError(ERROR_SUCCESS);
        // With no callback given, the ticks arrive as WM_TIMER messages for the dock window. The
        // period depends on dock_enabled, so it is chosen after the items step has set that flag.
        if (SetTimer(s.dock_window->get(), kFrameTimerId, frame_timer_period_ms(s.dock_enabled),
                     nullptr) == 0) {
            return last_error().with_context("SetTimer");
        }
        return {};
    };
    return steps;
}

// Gathers the end state while the run and its services are still alive. run.loop is dereferenced
// without a test, so it must have been set, as run_dock does before the message loop.
RunReportInput report_input(const DockRun& run, Instant loop_end) {
    const DockState& s = run.state;
    RunReportInput r;
    // Clamped at zero before the unsigned cast, because a clock set back during the run could give
    // -5 ms, which would turn into a huge number. Fractions are cut off: 1999.9 ms counts as 1999.
    r.duration_ms = static_cast<std::uint64_t>(std::max<std::int64_t>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(loop_end - run.loop->loop_start)
               .count()));
    r.glass = s.glass_backdrop.has_value();
    r.configured_pins = s.settings.pins.size();
    for (const shell::DockItem& item : s.items.items.visible) {
        r.tiles.push_back(item.Name);
    }
    r.dpi_scale = s.scale;
    r.width = s.metrics.content_width;
    r.height = s.metrics.bar_height;
    r.icon_size = s.settings.appearance.iconSize;
    r.hover_scale = s.settings.appearance.hoverScale;
    r.bottom_gap = s.settings.appearance.bottomGap;
    r.corner_radius = s.settings.appearance.cornerRadius;
    r.full_paints = run.loop->full_repaints;
    r.wave_paints = run.loop->wave_presents;
    const MediaService& media = *s.services.media;
    r.track_changes = media.title_changes();
    const MediaCounters counters = media.counters();
    r.music_failures = counters.failures;
    r.music_commands = counters.commands;
    r.music_tracks_followed = counters.tracks_followed;
    r.music_unconfirmed = counters.unconfirmed;
    r.music_source = report_music_source(media.has_session(), media.source_key().value_or(""));
    r.music_playing = media_playing_now(run, loop_end);
    const auto title = media.title();
    // The view points into the local title, which stays alive for the whole call.
    r.music_has_title =
        report_has_title(title ? std::optional<std::string_view>(*title) : std::nullopt);
    r.taskbar_error = s.taskbar_error;
    r.settings_error = s.settings_error;
    r.menu = open_menu_labels(run);
    // Filled only when a panel is still open at the end; one that is fading out counts as closed.
    if (const auto quick = s.services.quick_controls->state()) {
        QuickPopupReport q;
        q.page = static_cast<std::uint8_t>(quick->page);
        q.known = quick->devices_known;
        q.state = s.services.quick_controls->report_state();
        r.quick = q;
    }
    if (const auto window = s.services.settings_window->state()) {
        r.window = MainWindowReport{window->catalog_count, window->feature, window->section};
    }
    r.dock_enabled = s.dock_enabled;
    if (const auto capture = media.capture_stats()) {
        r.audio_packets = capture->packets;
        r.voiced_frames = capture->voiced_frames;
        // The status counts as an audio error only for a finished capture; while one is still
        // running, only its counts are reported.
        if (capture->finished) {
            r.audio_error = capture->status;
        }
    }
    const app_runtime::ProcessUsage usage = app_runtime::process_usage_sample();
    r.private_working_set = usage.private_working_set;
    r.private_commit = usage.private_commit;
    return r;
}

}  // namespace

Result<std::string> run_dock(const DockRunOptions& options) {
    // Locals are destroyed in reverse order, so being declared first makes this release run after
    // the DockRun has gone, on error returns too.
    ThreadCompositorRelease compositor_release;
    DockRun run(options);
    DockState& s = run.state;
    // These flags are set before the services and steps are made, since s.run.interactive() and
    // the start steps read them.
    s.run.application_run = options.application_run;
    s.run.data_dir_given = options.data_dir.has_value();
    s.run.timed = options.seconds.has_value();
    // The clock window goes with the services, on every way out of the run.
    s.services = minimal_dock_services(
        [](std::uint32_t process_id) { return audio::start_capture(process_id); },
        desktop_clock_keeper(run.instance));
    // This and the following assignments replace entries of the minimal set, so they must come
    // after it.
    s.services.media = make_media_service(
        run, options.start_media_workers,
        [](std::uint32_t process_id) { return audio::start_capture(process_id); });
    s.services.taskbar_guard = make_taskbar_guard_service(options.application_run);
    // The new service takes over the minimal set's panel service and wraps it, so the old one is
    // moved in rather than dropped.
    s.services.panels = make_status_panel_service(run, std::move(s.services.panels));
    s.services.quick_controls = make_quick_controls_service(run);
    s.services.settings_window = make_settings_window_service(run);

    DockStartPlan plan;
    plan.application_run = options.application_run;
    plan.interactive = s.run.interactive();
    plan.settings_page = options.settings_page.has_value();
    plan.popup = options.popup.has_value();
    // The lambdas do their work inside this call; an error ends the run here, before the loop
    // state exists.
    VELLORA_TRY(start_dock(plan, start_steps(run)));

    // Created after the start has finished, so that start-up time stays out of the reported
    // duration.
    run.loop.emplace(now());
    VELLORA_TRY(run_message_loop(run));
    // Sizes changed live and not written yet (a drag the run ended in) are kept.
    VELLORA_TRY(save_appearance_if_dirty(run));
    // Read after the save, so the reported duration includes the time the save took.
    const Instant loop_end = now();
    return run_report_text(report_input(run, loop_end));
}

}  // namespace vellora::dock
