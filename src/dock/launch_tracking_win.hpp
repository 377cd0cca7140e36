#pragma once
// Launch tracking over a dock run: starting an item's app on a shell job and following the
// pending launch until its window shows.

#include <span>
#include <string>
#include <string_view>

#include "base/clock.hpp"
#include "dock/launch_tracking.hpp"
#include "shell/dock_item.hpp"
#include "shell/scan_result.hpp"
#include "shell/shell_jobs.hpp"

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

// True while a started launch bounces on a visible item (an auto-hidden dock stays revealed).
bool launch_in_progress_on_dock(const DockRun& run);
// The text of the launch-failure notice the last collect asked for ("无法打开应用" unless the
// failed job wrote one for the user); taking it clears it.
std::string take_launch_failure_notice(DockRun& run);

// The same steps over their own parts, with the desktop read live: what a run does, for callers
// that hold a tracking record and a job table without a dock run.
bool launch_item(LaunchTracking& tracking, shell::ShellJobTable& jobs,
                 std::span<const shell::DockItem> all_items, const shell::DockItem& item,
                 bool new_window, Instant now);
bool collect_launch_results(LaunchTracking& tracking, shell::ShellJobTable& jobs, Instant now);
void match_pending_launches(LaunchTracking& tracking, const shell::ScanResult& scan, Instant now);

}  // namespace vellora::dock
