/*
 * Connects pin edits made on the dock to the pins module, handing over the run's settings, item
 * lists and interactive flag. Most calls only forward; moving an item to or from the tray and
 * taking the resolver's reply also bring the windows up to date. The resolver is started once on a
 * worker, and its reply is picked up later by polling.
 */
#include "dock/pin_actions_win.hpp"

#include <utility>

#include "base/detached_thread.hpp"
#include "dock/dock_commands_win.hpp"
#include "dock/dock_window_win.hpp"
#include "dock/tray_overflow_dock_win.hpp"
#include "pins/dropped_files.hpp"
#include "pins/pin_edits.hpp"
#include "pins/pin_files_win.hpp"
#include "pins/pin_resolver.hpp"
#include "shell/pin_catalog/catalog_win.hpp"

namespace vellora::dock {

bool set_item_pinned(DockRun& run, const std::optional<appearance::App>& item, std::string_view id,
                     bool pin) {
    DockState& s = run.state;
    return pins::set_item_pinned(s.settings, s.run.interactive(), item, id, pin);
}

bool set_item_in_tray(DockRun& run, std::string_view id, bool in_tray) {
    DockState& s = run.state;
    // On false the function leaves before any window is touched, so neither the refresh request
    // nor the sync happens for an edit that was not made.
    if (!pins::set_item_in_tray(s.settings, s.run.interactive(), s.items.items.all, id, in_tray)) {
        return false;
    }
    if (tray_overflow_open(run)) {
        s.refresh_requested = true;  // the frame tick rebuilds the open tray overflow
    }
    sync_main_window(run);
    return true;
}

Result<void> reorder_pin(DockRun& run, std::string_view id, bool background, std::size_t index) {
    return pins::reorder_pin(run.state.settings, id, background, index);
}

Result<void> pin_at_slot(DockRun& run, appearance::App app, std::size_t slot) {
    return pins::pin_at_slot(run.state.settings, std::move(app), slot);
}

Result<void> add_dropped_pins(DockRun& run, const std::vector<std::filesystem::path>& paths,
                              std::size_t index) {
    pins::WinDropFacts facts;
    return pins::add_dropped_pins(run.state.settings, facts, run.state.items.items.visible, paths,
                                  index);
}

std::vector<std::filesystem::path> read_dropped_files(HDROP drop) {
    return pins::read_dropped_files(drop);
}

void spawn_pin_resolver(DockRun& run) {
    DockState& s = run.state;
    if (!s.run.interactive()) {
        return;
    }
    // A worker that cannot be started leaves the pins as they are; the next start checks them.
    (void)pins::start_pin_resolver(
        s.pin_resolver, s.settings.pins,
        [](std::vector<appearance::App> pins, Sender<std::vector<std::string>> reply) {
            // The pin list and the reply sender are moved into the thread, so the worker holds no
            // reference to the dock run. The lambda is mutable because it moves both out of its
            // captures again.
            return start_detached_thread(
                [pins = std::move(pins), reply = std::move(reply)]() mutable {
                    shell::resolve_pins_job(std::move(pins), std::move(reply));
                });
        });
}

Result<bool> poll_pin_resolver(DockRun& run) {
    DockState& s = run.state;
    if (!pins::take_pin_resolver_reply(s.pin_resolver, s.settings, s.run.interactive())) {
        return false;
    }
    // The dock is refreshed before the main window is synced. If the refresh fails, its error is
    // returned and the sync is left out, although the reply has already been taken.
    VELLORA_TRY(refresh_dock_now(run));
    sync_main_window(run);
    return true;
}

}  // namespace vellora::dock
