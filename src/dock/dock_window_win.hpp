#pragma once
// The Windows side of a dock run: the state's owning types, the run's context, and the one
// message loop that routes every message of the UI thread to its owner before dispatching it.
// The frame timer's ticks and the shell-hook messages arrive here and are handed to the
// portable tick and shell-hook decisions.

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app_runtime/appbar_win.hpp"
#include "app_runtime/runtime_window_win.hpp"
#include "base/error.hpp"
#include "base/unique_handle_win.hpp"
#include "dock/caption_win.hpp"
#include "dock/dock_state.hpp"
#include "dock/frame_tick.hpp"
#include "dock/media_card_win.hpp"
#include "dock/media_tracking.hpp"
#include "dock/message_preview_win.hpp"
#include "dock/message_routing.hpp"
#include "dock/popup_set_win.hpp"
#include "dock/render_resources_win.hpp"
#include "dock/seasonal_window_win.hpp"
#include "dock/shell_hook.hpp"
#include "dock/status_snapshot_win.hpp"
#include "graphics/canvas_d2d_win.hpp"
#include "graphics/glass_backdrop_win.hpp"
#include "shell/window_preview_win.hpp"
#include "windowing/drag_ghost_win.hpp"

namespace vellora::dock {

struct WinDockPlatform {
    using WindowPreview = vellora::shell::WindowPreview;
    using GlassBackdrop = graphics::GlassBackdrop;
    using Window = UniqueWindow;
    using Renderer = DockRenderer;
    using IconCache = DockIconCache;
    using AppBar = app_runtime::AppBarState;
    static void remove_appbar(app_runtime::AppBarState& band) {
        vellora::app_runtime::remove_appbar(band);
    }
};

using DockState = BasicDockState<WinDockPlatform>;

struct DockRunOptions {
    bool application_run = false;
    std::optional<std::filesystem::path> data_dir;
    std::optional<std::filesystem::path> style_file;
    std::optional<std::string> popup;
    std::optional<std::uint8_t> settings_page;
    std::optional<std::uint64_t> seconds;
    HANDLE quit_event = nullptr;  // the instance's; application runs only
    // Starts the media workers the dock asks for the playing media; empty: nothing is tracked.
    MediaWorkerStarter start_media_workers;
};

// Everything one run holds. The runtime window is declared after the state so that it goes
// first; the state releases its members in its own order.
struct DockRun {
    explicit DockRun(DockRunOptions o) : options(std::move(o)) {}
    DockRun(const DockRun&) = delete;
    DockRun& operator=(const DockRun&) = delete;
    ~DockRun();

    DockRunOptions options;
    HINSTANCE instance = nullptr;
    DockState state;
    // The popups, the caption and the drag ghost go before the state's windows.
    PopupSet popups;
    HoverCaption caption;
    std::optional<MessagePreview> message_preview;
    std::optional<MediaCard> media_card;
    std::optional<MediaCard> parked_media_card;  // hidden, kept for the next hover
    windowing::DragGhost drag_ghost;
    std::optional<SeasonalOverlay> seasonal;
    Instant seasonal_due{};         // the seasonal step's next picture
    bool seasonal_playing = false;  // music played at the last picture: the strip was kept clear
    std::optional<app_runtime::RuntimeWindow> runtime;
    RegisteredMessages messages;
    FlashRecords flashes;
    std::optional<FrameLoop> loop;
    Instant frame_time{};
    bool close_requested = false;  // a WM_CLOSE sent (not posted) to the dock window
    bool subclassed = false;
    double renderer_scale = 1;  // the scale the renderer's glyphs and formats were built for
};

// Lays the dock out for the measured monitor: the strip, the placement rectangle, the visible
// items, the metrics, the frames, the renderer's size, and the windows moved there.
Result<void> relayout(DockRun& run, const MonitorMetrics& measured);
// Measures the monitor the dock follows and lays it out again.
Result<void> relayout_on_cursor_monitor(DockRun& run);
Result<void> place_dock_windows(DockRun& run, bool keep_z_order);
// Brings the icon cache in line with all items, the recycle bin's fill included.
void refresh_icons(DockRun& run);
// Reads the screen behind the bar; true when the backdrop's colours or its light flag changed.
bool sample_backdrop_now(DockRun& run);
// Keeps the seasonal particles' window in step with the season and the dock's place: made,
// presented at most every 30 ms, or dropped (and tried again a second after a failure).
void update_seasonal_overlay(DockRun& run, Instant now);
// The user's "AppsUseLightTheme" value; none when it cannot be read.
std::optional<std::uint32_t> read_apps_use_light_theme();
// Draws the whole dock and presents it.
Result<void> paint_dock(DockRun& run);
// Starts the window scan unless one runs.
void spawn_window_scan(DockRun& run);
// Rebuilds the item lists, status, theme and layout from a scan made now, after the pins
// changed; true when anything shown changed.
Result<bool> refresh_dock_now(DockRun& run);

// A WM_CLOSE sent to the dock window ends the run instead of destroying the window.
Result<void> end_run_on_close(DockRun& run);

// Pumps the thread's messages until the run ends; an error ends it with that error.
Result<void> run_message_loop(DockRun& run);

}  // namespace vellora::dock
