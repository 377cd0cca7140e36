#pragma once
// Window scans on a worker thread of their own.

#include <vector>

#include "appearance/settings_records.hpp"
#include "base/channel.hpp"
#include "shell/scan_result.hpp"

namespace vellora::dock {

// Runs one window scan on a detached thread with copies of the pins and the Wallpaper Engine
// switch; its result (with the status read after it) arrives on `reply`. False when no thread
// could be made; the reply's channel is then closed.
bool start_window_scan_thread(std::vector<App> pins, bool show_wallpaper_engine,
                              StatusReader read_status, Sender<ScanResult> reply);

}  // namespace vellora::dock
