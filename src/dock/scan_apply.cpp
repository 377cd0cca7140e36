/*
 * Keeps the dock's item row in step with the open windows, the pins, the settings and the theme.
 * Two small predicates answer whether a scan is due; spawn_window_scan hands a worker copies of
 * the settings and the sending end of the model's single scan slot. apply_window_scan polls that
 * slot and passes a finished scan to refresh_dock_state, which collects the items itself when it
 * is given none. The refresh compares new items with the ItemModel before overwriting it, and
 * closes outdated popups before laying out, so its steps depend on their order.
 */
#include "dock/scan_apply.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

namespace vellora::dock {
namespace {

using std::chrono::milliseconds;

constexpr Duration kLaunchScanPeriod = milliseconds(200);
constexpr Duration kIdleScanPeriod = milliseconds(1000);

constexpr std::uint32_t kShellWindowCreated = 1;
constexpr std::uint32_t kShellWindowDestroyed = 2;
constexpr std::uint32_t kShellWindowActivated = 4;
// The activated code 4 with the high bit 0x8000 set. Codes are compared whole, so this form needs
// an entry of its own.
constexpr std::uint32_t kShellRudeAppActivated = 0x8004;

// Shown leaves the switch for the shared return, so a window neither minimized nor in front gets
// the plain open mark.
std::uint8_t settings_item_state(SettingsWindowShow show) {
    switch (show) {
        case SettingsWindowShow::Minimized:
            return kStateAllMinimized;
        case SettingsWindowShow::Foreground:
            return kStateForeground;
        case SettingsWindowShow::Shown:
            break;
    }
    return kStateWindowOpen;
}

// Both the handle and the process must match, because Windows can reuse a handle once its window
// is gone.
bool has_window(const DockItem& item, const WindowEntry& window) {
    return std::ranges::any_of(item.windows, [&](const WindowEntry& w) {
        return w.window == window.window && w.process_id == window.process_id;
    });
}

// The previewed item as it was before the refresh, and where it sat in all items.
struct PreviewedBefore {
    // Counts from 1 within the visible items, as frame 0 is the Start button: frame 3 is
    // visible[2].
    std::size_t frame = 0;
    DockItem item;
    std::optional<std::size_t> all_index;
};

// Copies the item, since the refresh replaces the lists it came from. Frame 0 is turned away
// first, as frame - 1 would wrap around, and so is a frame beyond the visible items.
std::optional<PreviewedBefore> previewed_before(const ItemModel& model) {
    if (!model.previewed_item || *model.previewed_item == 0 ||
        *model.previewed_item > model.items.visible.size()) {
        return std::nullopt;
    }
    PreviewedBefore before;
    before.frame = *model.previewed_item;
    before.item = model.items.visible[before.frame - 1];
    const auto& all = model.items.all;
    const auto found = std::ranges::find(all, before.item.Id, &DockItem::Id);
    if (found != all.end()) {
        before.all_index = static_cast<std::size_t>(found - all.begin());
    }
    return before;
}

// The previewed item's windows changed: the item now in its place is another one, or it lost
// or gained windows.
bool previewed_windows_changed(const PreviewedBefore& before, std::span<const DockItem> all) {
    // An item that was not in the old full list never counts as changed; one whose old index now
    // lies past the end always does.
    if (!before.all_index || *before.all_index >= all.size()) {
        return before.all_index.has_value();
    }
    const DockItem& now = all[*before.all_index];
    if (now.Id != before.item.Id || now.windows.size() != before.item.windows.size()) {
        return true;
    }
    // The counts are equal here, so finding each old window again is enough. Order does not
    // matter: A, B becoming B, A is no change, while A, B becoming A, C is one.
    return !std::ranges::all_of(before.item.windows,
                                [&](const WindowEntry& w) { return has_window(now, w); });
}

}  // namespace

bool light_theme_for(std::uint8_t theme, std::optional<std::uint32_t> apps_use_light_theme) {
    if (theme == 2) {
        return true;
    }
    if (theme == 1) {
        return false;
    }
    // Only a stored 0 means dark; a missing value and any other number mean light.
    return !apps_use_light_theme || *apps_use_light_theme != 0;
}

// A scan carries the pins and switch it was made with, so settings edited while the worker ran
// show up here as a mismatch.
bool scan_matches_settings(const ScanResult& scan, std::span<const App> pins,
                           bool show_wallpaper_engine) {
    return scan.show_wallpaper_engine == show_wallpaper_engine &&
           scan.pins.size() == pins.size() && pins_equal(scan.pins, pins);
}

void spawn_window_scan(ItemModel& model, RefreshServices& services) {
    if (model.scan_slot.busy()) {
        return;
    }
    // The worker runs on after this call, while the settings may be reloaded, so it gets its own
    // copy of the pins.
    std::vector<App> pins(services.pins().begin(), services.pins().end());
    const bool show_wallpaper_engine = services.preferences().ShowWallpaperEngine;
    // The slot is started while the arguments are built, before it is known whether a thread
    // exists. On failure no reply will come, so the slot is cancelled to let later scans start.
    if (!services.start_scan_worker(std::move(pins), show_wallpaper_engine,
                                    model.scan_slot.start())) {
        model.scan_slot.cancel();
    }
}

Result<bool> refresh_dock_state(ItemModel& model, RefreshServices& services,
                                bool has_media_session, std::optional<ScanResult> scan) {
    // Must be read before the reload, which may change the preferences it is compared with.
    const bool lighting_before = services.preferences().LightingEnabled;
    bool layout_changed = services.reload_settings();
    if (services.preferences().LightingEnabled != lighting_before) {
        // The quick controls close whichever way the switch went; recipe runs are cancelled only
        // when lighting was turned off.
        services.close_quick_controls();
        if (!services.preferences().LightingEnabled) {
            services.cancel_all_recipe_runs();
        }
        services.sync_main_window();
    }

    const bool show_wallpaper_engine = services.preferences().ShowWallpaperEngine;
    std::vector<DockItem> items;
    StatusSnapshot status;
    if (scan) {
        // Checked after the reload, so the scan is held against the settings just read. On a
        // mismatch the item lists stay as they are and a new scan is requested.
        if (!scan_matches_settings(*scan, services.pins(), show_wallpaper_engine)) {
            spawn_window_scan(model, services);
            return false;
        }
        items = std::move(scan->items);
        status = std::move(scan->status);
    } else {
        // The items are collected right here, so an outstanding scan is given up rather than
        // letting its older result replace them.
        model.scan_slot.cancel();
        items = services.collect_running_apps(services.pins(), show_wallpaper_engine);
        status = services.read_status_snapshot();
    }

    if (!items.empty()) {
        if (const auto show = services.settings_window_show()) {
            items.front().state = settings_item_state(*show);
        }
    }

    // Comes before the comparisons because the previewed item is looked up by its index in the
    // ordered list.
    order_running_section(items, shown_pin_count(services.pins()), model.running_order);

    const bool structure_changed = !same_item_structure(model.items.all, items);
    const bool content_changed = !dock_items_equal(model.items.all, items);
    layout_changed = layout_changed || structure_changed;

    // Taken while the model still holds the old lists, and the hover intent is asked about before
    // a structure change drops it.
    const std::optional<PreviewedBefore> previewed = previewed_before(model);
    const bool previewed_changed = previewed && !services.hover_intent_pending() &&
                                   previewed_windows_changed(*previewed, items);

    if (structure_changed) {
        services.hide_window_preview();
        services.clear_menu_anchor();
        services.drop_hover_intent();
    }
    if (content_changed) {
        model.items.all = std::move(items);
    }

    bool status_changed = services.note_foreground_app();

    // The width of the system area depends on whether media is shown, so a session coming or going
    // needs a new layout.
    if (model.media_shown != has_media_session) {
        model.media_shown = has_media_session;
        layout_changed = true;
    }

    const std::uint8_t theme = services.preferences().Theme;
    // The system's setting is read only for themes other than 1 and 2, which decide by themselves.
    const bool follows_system = theme != 1 && theme != 2;
    const bool light = light_theme_for(
        theme, follows_system ? services.apps_use_light_theme() : std::nullopt);
    if (light != model.light_theme) {
        model.light_theme = light;
        services.sample_backdrop_colors();
        layout_changed = true;
    }

    if (status != model.status) {
        status_changed = true;
        model.status = std::move(status);
    }

    // Closing the previews also clears the model's previewed item, so the check after the layout
    // is then skipped.
    if (previewed_changed || layout_changed) {
        services.close_previews();
    }

    services.refresh_icons();

    // A relayout rebuilds the visible items itself; the direct rebuild serves changes that leave
    // the layout alone. An error from relayout is returned after the new items, status and theme
    // are already in the model.
    if (layout_changed) {
        VELLORA_TRY(services.relayout(services.preferences().FollowCursorMonitor));
    } else if (content_changed) {
        const UrgencyFacts urgency{model.flashing_windows, model.unread_badge};
        build_dock_items(model.items, services.appearance(), services.placement_width_dip(),
                         system_area_width_dip(services.preferences().ShowNotificationBell,
                                               model.media_shown),
                         urgency);
    }

    // A preview still open here must sit over the same item. If it was on frame 3, visible[2] must
    // still exist and have the old Id, else the preview and menu anchor go.
    if (previewed && model.previewed_item) {
        const std::size_t frame = previewed->frame;
        const auto& visible = model.items.visible;
        if (frame > visible.size() || visible[frame - 1].Id != previewed->item.Id) {
            services.close_previews();
            services.clear_menu_anchor();
        }
    }

    return previewed_changed || layout_changed || content_changed || status_changed;
}

Result<bool> apply_window_scan(ItemModel& model, RefreshServices& services,
                               bool has_media_session) {
    ScanResult scan;
    if (model.scan_slot.poll(scan) != JobPoll::Ready) {
        return false;
    }
    // Matching comes before the busy check, so a launch can find its window during a press or
    // drag. The scan is then discarded, and the row waits for a later one.
    services.match_pending_launches(scan);
    if (services.interaction_busy()) {
        return false;
    }
    return refresh_dock_state(model, services, has_media_session, std::move(scan));
}

// With 250 ms gone, a scan is due if a launch is pending, even during a drag, but not otherwise.
// Exactly 1000 ms is enough for the idle period.
bool cadence_scan_due(Instant now, Instant last_cadence_scan, bool launch_pending,
                      bool interaction_busy) {
    if (launch_pending) {
        return now - last_cadence_scan >= kLaunchScanPeriod;
    }
    return !interaction_busy && now - last_cadence_scan >= kIdleScanPeriod;
}

// Code 4 with neither flag set gives false, and so does any code outside the four, whatever the
// flags.
bool shell_hook_starts_scan(std::uint32_t code, bool launch_pending, bool taskbar_guard_running) {
    const bool window_event = code == kShellWindowCreated || code == kShellWindowDestroyed ||
                              code == kShellWindowActivated || code == kShellRudeAppActivated;
    return window_event && (launch_pending || taskbar_guard_running);
}

}  // namespace vellora::dock
