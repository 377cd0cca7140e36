#pragma once
// The dock's whole state for one run. It is made once by the run, touched only by the UI thread
// and handed by reference to every dock operation. The members that own something (windows,
// drawing resources, workers' reply slots, popups) are released in the order they are declared:
// the popups and windows that show the dock's pictures go before the resources they draw with,
// and the desktop-toolbar strip and the hidden taskbar are given back before anything else, so a
// dock that ends never leaves the desktop without a taskbar or with a reserved strip.
//
// The owning types of the windows and drawing resources come from a platform record `P` (the
// Windows run gives real windows, the tests give recording fakes):
//   P::WindowPreview, P::GlassBackdrop, P::Window, P::Renderer, P::IconCache, P::AppBar, and
//   static void P::remove_appbar(P::AppBar&).

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "appearance/settings_store.hpp"
#include "base/channel.hpp"
#include "base/clock.hpp"
#include "base/geometry.hpp"
#include "dock/backdrop_sampling.hpp"
#include "dock/chat_notices.hpp"
#include "dock/dock_commands.hpp"
#include "dock/dock_metrics.hpp"
#include "dock/dock_notice.hpp"
#include "dock/hiding.hpp"
#include "dock/hover_intents.hpp"
#include "dock/launch_tracking.hpp"
#include "dock/placement.hpp"
#include "dock/pointer_input.hpp"
#include "dock/scan_apply.hpp"
#include "dock/services.hpp"
#include "dock/spectrum_strip.hpp"
#include "dock/system_area.hpp"
#include "shell/shell_jobs.hpp"

namespace vellora::dock {

// How this run was started.
struct DockRunFlags {
    bool application_run = false;  // the real dock, not an appearance preview
    bool data_dir_given = false;
    bool timed = false;  // "--seconds"
    // File drops, the pin resolver and pin saves belong to a dock the user works with.
    bool interactive() const noexcept { return !timed && (application_run || data_dir_given); }
};

// The backdrop before the first sample: light grey under a light theme, dark grey under a dark
// one, and the light-backdrop flag of the theme.
inline BackdropState initial_backdrop(bool light_theme) noexcept {
    BackdropState state;
    const graphics::Rgb8 grey =
        light_theme ? graphics::Rgb8{220, 220, 220} : graphics::Rgb8{40, 40, 40};
    state.samples.fill(grey);
    state.light_backdrop = light_theme;
    return state;
}

template <class P>
struct BasicDockState {
    BasicDockState() = default;
    BasicDockState(const BasicDockState&) = delete;
    BasicDockState& operator=(const BasicDockState&) = delete;
    ~BasicDockState() { release(); }

    // --- Members that own something, in the order of their release --------------------------
    std::optional<typename P::WindowPreview> window_preview;
    std::optional<typename P::GlassBackdrop> glass_backdrop;
    std::optional<typename P::Window> glass_window;
    std::optional<typename P::Window> dock_window;
    std::optional<typename P::Renderer> renderer;
    appearance::SettingsStore settings;
    // The three item lists, the scan's reply slot, the status snapshot, the running order, the
    // windows that asked for attention and the unread badge.
    ItemModel items;
    JobSlot<std::vector<std::string>> pin_resolver;  // ids of pins whose targets are gone
    std::optional<typename P::IconCache> icons;
    std::vector<ZoomSpring> springs;
    std::vector<ItemFrame> frames;
    std::vector<ItemFrame> rest_frames;
    DockServices services;
    // Outstanding shell jobs (launches, shell verbs, tray clicks) and app-exit requests; their
    // replies are drained on the frame tick.
    shell::ShellJobTable shell_jobs;
    std::map<std::string, Receiver<bool>> close_app_requests;
    std::optional<typename P::AppBar> appbar;

    // --- Geometry -----------------------------------------------------------------------------
    double scale = 1;
    MonitorMetrics monitor;
    PixelRect placement;
    DockRectangle rectangle;
    DockMetrics metrics;
    std::int32_t slide_in_offset = 0;
    std::optional<Instant> slide_in_start;  // while the dock slides in from below
    double hide_offset = 0;

    // --- Run flags ----------------------------------------------------------------------------
    DockRunFlags run;
    bool dock_enabled = true;
    bool launch_at_login = false;
    BackdropState backdrop;

    // --- Hover and press ----------------------------------------------------------------------
    bool revealed = true;
    std::uint8_t foreground_mode = 0;
    ProbeCache foreground_probe;  // the last look for a maximised window, kept briefly
    bool left_press = false;
    bool refresh_requested = false;
    std::optional<Instant> hover_pause;

    // --- Launches -----------------------------------------------------------------------------
    LaunchTracking launches;

    // --- Pointer ------------------------------------------------------------------------------
    PointerState pointer;

    // --- Hover intents ------------------------------------------------------------------------
    HoverState hover;

    // --- Music strip --------------------------------------------------------------------------
    WaveState wave;

    // --- Start menu and media commands (the system area) --------------------------------------
    // A Start click keeps the Start button highlighted and hover off until this passes or the
    // Start menu shows.
    std::optional<Instant> start_menu_expected_until;
    bool start_menu_open = false;
    // The play/pause state a media command asked for, and when the last command went out.
    MediaCommandRecord media_commands;

    // --- Commands and notices -----------------------------------------------------------------
    CommandState commands;
    std::optional<DockNotice> notice;
    // The notification list, the seen notices, front times and the bell's read in flight.
    ChatNoticeState notices;

    // --- Timers -------------------------------------------------------------------------------
    Instant started{};
    Instant next_backdrop_sample{};
    Instant next_unread_badge_check{};

    // --- Report -------------------------------------------------------------------------------
    std::optional<std::string> taskbar_error;
    std::optional<std::string> settings_error;

    // Gives back the reserved strip and the taskbar, then releases every member in declared
    // order. Safe to call more than once.
    void release() noexcept {
        if (appbar) {
            P::remove_appbar(*appbar);
        }
        appbar.reset();
        if (services.taskbar_guard) {
            services.taskbar_guard->stop();
            services.taskbar_guard.reset();
        }
        window_preview.reset();
        glass_backdrop.reset();
        glass_window.reset();
        dock_window.reset();
        renderer.reset();
        settings = appearance::SettingsStore{};
        items = ItemModel{};
        pin_resolver = {};
        close_app_requests.clear();
        notices = ChatNoticeState{};
        icons.reset();
        springs.clear();
        frames.clear();
        rest_frames.clear();
        services.media.reset();
        services.quick_controls.reset();
        services.panels.reset();
        services.settings_window.reset();
    }
};

}  // namespace vellora::dock
