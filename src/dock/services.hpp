#pragma once
// What the dock asks of its neighbours: the taskbar guard and the panels of
// the system area, media and devices, the quick-controls panel and the settings window. Each is
// a small interface the dock state holds; the ones here do the least a running dock needs
// (nothing is open, nothing is playing, no guard runs), so the loop, the tick and the run report
// are complete today and a fuller service replaces one of them without touching the loop.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appearance/settings_records.hpp"
#include "audio/capture_control.hpp"
#include "base/clock.hpp"
#include "base/error.hpp"
#include "base/json.hpp"
#include "dock/popup_dispatch.hpp"
#include "dock/seasonal_overlay.hpp"
#include "graphics/icon_analysis.hpp"
#include "graphics/pixel_image.hpp"

namespace vellora::dock {

// The process that keeps the Windows taskbar hidden while the dock stands in for it.
class TaskbarGuardService {
  public:
    virtual ~TaskbarGuardService() = default;
    virtual bool running() const = 0;
    virtual Result<void> set_taskbar_hidden(bool hidden) = 0;
    // Asks the guard to open the Start menu beside the dock; true when the request went out.
    // A guard that cannot take the request leaves the Start button to its fallbacks.
    virtual bool signal_start_menu() { return false; }
    // A look at the running guard on each frame tick: true when it was found ended and has been
    // dropped (after the hot key, a failure, or a Restore set by someone else).
    virtual bool poll_ended() { return false; }
    // Restores the taskbar and ends the guard; called when the dock state is released.
    virtual void stop() = 0;
};

// The system area's panels: calendar and notifications, the desktop clock and the seasonal
// particles. The tray overflow and the chat badge are the dock's own.
class PanelService {
  public:
    virtual ~PanelService() = default;
    virtual Result<bool> open_status_panel(StatusPanelKind kind, PopupAnchor anchor) = 0;
    virtual bool status_panel_open() const = 0;
    virtual void close_status_panel() = 0;
    // Keeps the desktop clock as the configuration says (shown, placed, of the current minute).
    virtual void update_desktop_clock(const appearance::ClockConfig& config, Instant now) = 0;
    // What draws the seasonal particles over the dock; none keeps the dock without them.
    virtual SeasonalRenderer seasonal_renderer() const = 0;
};

struct CaptureStats {
    std::uint64_t packets = 0;
    std::uint64_t voiced_frames = 0;
    bool finished = false;
    std::int32_t status = 0;
};

// The capture's 16 band levels, 0..1, band 0 the lowest.
using SpectrumBands = std::array<float, 16>;

// What the media commands achieved, and how many tracks were followed.
struct MediaCounters {
    std::uint64_t failures = 0;     // commands the player refused or the worker could not send
    std::uint64_t commands = 0;     // commands whose effect the worker saw
    std::uint64_t unconfirmed = 0;  // commands carried out without a way to see their effect
    std::uint64_t tracks_followed = 0;
};

struct MediaCommandRecord;

// The playing media, its audio capture and the output device's volume.
class MediaService {
  public:
    virtual ~MediaService() = default;
    virtual bool has_session() const = 0;
    virtual std::optional<std::string> source_key() const = 0;
    virtual bool playing() const = 0;
    virtual std::optional<std::string> title() const = 0;
    virtual void forget_session() = 0;
    // Sends a transport command (0 previous, 1 play/pause, 2 next) to the session's player;
    // `playing` is the state the dock shows. True when the command was sent; a service without
    // a media worker sends nothing.
    virtual bool post_command(std::uint8_t /*button*/, bool /*playing*/) { return false; }
    virtual std::optional<CaptureStats> capture_stats() const = 0;
    // The media source's process, the audio capture's target; 0 without a source.
    virtual std::uint32_t source_process_id() const = 0;
    // Starts, switches or stops the audio capture to follow the process (0: none); true when
    // the captured process changed.
    virtual bool set_capture_process(std::uint32_t process_id) = 0;
    // The capture's latest band levels; all 0 without a capture.
    virtual SpectrumBands spectrum_bands() const = 0;
    // The accent colour of the current track's cover picture, when there is one.
    virtual std::optional<graphics::Rgb8> cover_colour() const = 0;

    // One step of following the media workers (the frame tick's); true when anything the dock
    // shows changed. `force`: the source window's title changed, so the state is asked at once.
    // The command record's pending play state is settled here. A service without workers
    // follows nothing.
    virtual Result<bool> track(Instant /*now*/, bool /*force*/, MediaCommandRecord& /*record*/) {
        return false;
    }
    // Reads the source window's title; true when it changed.
    virtual bool check_title() { return false; }
    // The source window's title as last read; empty without one.
    virtual std::string source_window_title() const { return {}; }
    virtual std::optional<std::string> artist() const { return std::nullopt; }
    // The play state the player reported; none when it is unknown (the dock then listens to
    // the capture). A service that only knows `playing` reports that.
    virtual std::optional<bool> reported_playing() const { return playing(); }
    virtual MediaCounters counters() const { return {}; }
    // Title changes of the source window.
    virtual std::uint64_t title_changes() const { return 0; }
    // The current track's cover picture; none without one.
    virtual graphics::ImageRef cover_image() const { return nullptr; }
};

struct QuickPanelState {
    QuickPage page = QuickPage::Overview;
    std::array<bool, 3> devices_known{};
    bool slider_drag = false;
};

class QuickControlsService {
  public:
    virtual ~QuickControlsService() = default;
    virtual Result<bool> open(QuickPage page, PopupAnchor anchor) = 0;
    virtual std::optional<QuickPanelState> state() const = 0;  // nothing while closed
    virtual void close() = 0;
    // What the open panel says of itself for the run report; nothing while closed.
    virtual std::optional<json::Value> report_state() const { return std::nullopt; }
    // Starts the refresh of the device list the panel shows next.
    virtual void start_device_refresh() = 0;
};

struct SettingsWindowState {
    std::uint8_t feature = 0;  // Home, Dock, Lighting, Widgets
    std::uint8_t section = 0;  // General, appearance::Appearance, Pins
    std::uint64_t catalog_count = 0;
    bool slider_drag = false;
};

class SettingsWindowService {
  public:
    virtual ~SettingsWindowService() = default;
    virtual Result<bool> open(std::uint8_t feature) = 0;
    virtual std::optional<SettingsWindowState> state() const = 0;  // nothing without a window
    // The settings window's handle as a number; 0 without a window.
    virtual std::uintptr_t window_handle() const { return 0; }
    virtual Result<void> tick(Instant now) = 0;
    virtual void sync() = 0;
    // A repaint unless one is queued already; nothing without a window.
    virtual void invalidate() {}
    // Destroys the window (the user closed it); nothing without a window.
    virtual void close() {}
};

// The services of one dock run. The dock's popup rules decide when their panels open and close.
struct DockServices {
    std::unique_ptr<TaskbarGuardService> taskbar_guard;
    std::unique_ptr<PanelService> panels;
    std::unique_ptr<MediaService> media;
    std::unique_ptr<QuickControlsService> quick_controls;
    std::unique_ptr<SettingsWindowService> settings_window;

    // The quick controls or the status panel is open.
    bool any_panel_open() const;
};

// What keeps the desktop clock window (the product's lives in the desktop_clock module); it
// owns that window, so dropping it takes the clock off the desktop.
using DesktopClockKeeper = std::function<void(const appearance::ClockConfig&, Instant)>;

// Services that show nothing and run nothing: what this build has for each neighbour. The media
// service has no media source yet, but captures the audio of one with `start_capture` as soon
// as it is told the source's process; the desktop clock is kept by `keep_clock` when given.
DockServices minimal_dock_services(audio::CaptureStarter start_capture = {},
                                   DesktopClockKeeper keep_clock = {});

}  // namespace vellora::dock
