#pragma once
// Keeping the item row up to date: window scans run on a worker and are taken over on the UI
// thread, and every refresh (after a scan, or synchronously after the user changed pins)
// rebuilds the lists, the status, the theme and the layout in one fixed order. What other parts
// of the dock do along the way (settings, popups, layout, foreground tracking) is reached
// through RefreshServices, so the order itself can be followed and tested without a desktop.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "appearance/settings_records.hpp"
#include "base/channel.hpp"
#include "base/clock.hpp"
#include "base/error.hpp"
#include "dock/dock_items.hpp"
#include "shell/dock_item.hpp"
#include "shell/scan_result.hpp"
#include "unread_badge/unread_badge.hpp"

namespace vellora::dock {

// The members of the dock state that the item model keeps.
struct ItemModel {
    DockItemLists items;
    RunningOrder running_order;
    JobSlot<shell::ScanResult> scan_slot;  // the outstanding window scan, if any
    shell::StatusSnapshot status;
    bool light_theme = false;
    bool media_shown = false;
    // The frame whose hover previews are open (frame 0 is the Start button); the services'
    // close_previews clears it.
    std::optional<std::size_t> previewed_item;
    FlashingWindows flashing_windows;
    UnreadBadge unread_badge;
    // The chat app's watcher, whose findings `unread_badge` mirrors.
    unread_badge::UnreadBadgeTracker badge_tracker;
};

// How the settings window shows, for the settings item's running mark.
enum class SettingsWindowShow { Minimized, Foreground, Shown };

class RefreshServices {
  public:
    virtual ~RefreshServices() = default;

    // Settings: re-read from disk (true when something visible changed), then read.
    virtual bool reload_settings() = 0;
    virtual const appearance::Preferences& preferences() const = 0;
    virtual std::span<const appearance::App> pins() const = 0;
    virtual const appearance::Appearance& appearance() const = 0;

    // When the lighting switch changed.
    virtual void close_quick_controls() = 0;
    virtual void cancel_all_recipe_runs() = 0;
    virtual void sync_main_window() = 0;  // does nothing without a settings window

    // Starts `window_scan_job` with the copies on a detached worker; false when no thread
    // could be made.
    virtual bool start_scan_worker(std::vector<appearance::App> pins, bool show_wallpaper_engine,
                                   Sender<shell::ScanResult> reply) = 0;
    // A scan on the calling thread, and the status read now.
    virtual std::vector<shell::DockItem> collect_running_apps(std::span<const appearance::App> pins,
                                                              bool show_wallpaper_engine) = 0;
    virtual shell::StatusSnapshot read_status_snapshot() = 0;

    // Absent without a settings window.
    virtual std::optional<SettingsWindowShow> settings_window_show() = 0;

    // Press, drag or an open context menu: the frames under the cursor must stay put.
    virtual bool interaction_busy() const = 0;
    virtual void match_pending_launches(const shell::ScanResult& scan) = 0;

    virtual bool hover_intent_pending() const = 0;
    virtual void drop_hover_intent() = 0;
    virtual void hide_window_preview() = 0;
    virtual void clear_menu_anchor() = 0;
    // Closes the window preview, message preview and media card; clears the previewed item.
    virtual void close_previews() = 0;

    // True when the app in front changed in a way the status shows.
    virtual bool note_foreground_app() = 0;
    // The "AppsUseLightTheme" value of the user's personalisation settings; absent when it
    // cannot be read.
    virtual std::optional<std::uint32_t> apps_use_light_theme() = 0;
    virtual void sample_backdrop_colors() = 0;

    // Brings the icon cache in line with all items.
    virtual void refresh_icons() = 0;
    // Measures the monitor (the cursor's when following it, else the primary one) and lays the
    // dock out again, rebuilding the visible items.
    virtual Result<void> relayout(bool follow_cursor_monitor) = 0;
    // The placement rectangle's width in DIPs.
    virtual double placement_width_dip() const = 0;
};

// Light for Theme 2, dark for 1; otherwise what the system's app setting says, light when it
// cannot be read.
bool light_theme_for(std::uint8_t theme, std::optional<std::uint32_t> apps_use_light_theme);

// Whether a scan may be applied: made from these pins and this Wallpaper Engine switch.
bool scan_matches_settings(const shell::ScanResult& scan, std::span<const appearance::App> pins,
                           bool show_wallpaper_engine);

// Starts a window scan unless one is outstanding.
void spawn_window_scan(ItemModel& model, RefreshServices& services);

// Rebuilds the item lists, status, theme and layout; true when anything shown changed. A scan
// made from other settings than the current ones is dropped and a new scan started.
Result<bool> refresh_dock_state(ItemModel& model, RefreshServices& services, bool has_media_session,
                                std::optional<shell::ScanResult> scan);

// Takes a finished scan, if any: pending launches are matched against it first; it is applied
// only while nothing is pressed, dragged or shown in a context menu.
Result<bool> apply_window_scan(ItemModel& model, RefreshServices& services, bool has_media_session);

// The cadence of scans from the frame tick: every 200 ms while a started launch waits for its
// window, else every second while nothing is pressed, dragged or shown in a context menu.
bool cadence_scan_due(Instant now, Instant last_cadence_scan, bool launch_pending,
                      bool interaction_busy);

// Shell-hook codes that start a scan (window created, destroyed, activated, rudely activated)
// do so only while a launch waits for its window or the taskbar guard runs.
bool shell_hook_starts_scan(std::uint32_t code, bool launch_pending, bool taskbar_guard_running);

}  // namespace vellora::dock
