#pragma once
// Launch tracking over a dock run: starting an item's app on a shell job and following the
// pending launch until its window shows.

#include <string_view>

#include "base/clock.hpp"
#include "shell/dock_item.hpp"
#include "shell/scan_result.hpp"

namespace vellora::dock {

struct DockRun;

// False only when the shell job could not be started.
bool launch_item(DockRun& run, const shell::DockItem& item, bool new_window);
// Drains the finished shell jobs; true when one failed (the tick then shows the notice).
bool collect_launch_results(DockRun& run, Instant now);
// Finishes the pending launches whose window the scan found (before the scan is applied).
void match_pending_launches(DockRun& run, const shell::ScanResult& scan);
// Prunes the records; true while a launch bounces on a visible item.
bool match_launches_to_windows(DockRun& run, Instant now);
bool launch_pending(const DockRun& run);
// Drains the app-exit replies; true when any was taken. `failed` is set when an app did not
// exit or its request ended without a reply.
bool drain_close_app_replies(DockRun& run, bool& failed);

}  // namespace vellora::dock
