/*
 * Hands one window scan to a detached thread: the arguments move into a closure, and from there
 * into the scan job.
 */
#include "dock/scan_apply_win.hpp"

#include <utility>

#include "base/detached_thread.hpp"
#include "shell/running_apps_win.hpp"

namespace vellora::dock {

bool start_window_scan_thread(std::vector<App> pins, bool show_wallpaper_engine,
                              StatusReader read_status, Sender<ScanResult> reply) {
    // `mutable` lets the closure's captures be moved out again, so the closure can run only once.
    return start_detached_thread([pins = std::move(pins), show_wallpaper_engine,
                                  read_status = std::move(read_status),
                                  reply = std::move(reply)]() mutable {
        window_scan_job(std::move(pins), show_wallpaper_engine, std::move(read_status),
                        std::move(reply));
    });
}

}  // namespace vellora::dock
