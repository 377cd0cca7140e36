#pragma once
// The running-app list read from the desktop, synchronously or on a scan worker.

#include <span>
#include <vector>

#include "appearance/settings_records.hpp"
#include "base/channel.hpp"
#include "shell/dock_item.hpp"
#include "shell/scan_result.hpp"

namespace vellora::shell {

// Enumerates the app windows, the foreground window and the processes of the pinned programs
// (and Wallpaper Engine), then builds the item list. Needs COM on the calling thread.
std::vector<DockItem> collect_running_apps(std::span<const appearance::App> pins,
                                           bool show_wallpaper_engine);

// Body of a window-scan worker: a multithreaded apartment, one scan, the status read after it,
// one ScanResult sent (dropped when the receiver is gone). Without an apartment it sends
// nothing and the receiver sees the channel closed.
void window_scan_job(std::vector<appearance::App> pins, bool show_wallpaper_engine,
                     StatusReader read_status, Sender<ScanResult> reply);

}  // namespace vellora::shell
