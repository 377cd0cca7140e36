/*
 * Ties the launch tracking steps to the live desktop and to a dock run. The overloads that take a
 * DockRun pick the tracking record, job table and item lists out of run.state and pass them on.
 * The overloads that take a LaunchTracking add what a run does not hold: Win32 answers about
 * windows, and a starter that puts the launch on a shell job. A launch fills the job table,
 * collecting drains it, and matching then works on the same tracking record.
 */
#include <windows.h>

#include "dock/launch_tracking_win.hpp"

#include <utility>

#include "dock/dock_window_win.hpp"
#include "shell/process_info_win.hpp"
#include "shell/shell_job_starters_win.hpp"
#include "shell/window_enum_win.hpp"

namespace vellora::dock {
namespace {

class DesktopLaunchFacts final : public LaunchFacts {
  public:
    shell::WindowHandle foreground_window() override {
        return shell::to_window_handle(GetForegroundWindow());
    }
    // A window handle can be reused after its window is gone, so existence alone is not enough. An
    // entry recorded for process 400 whose handle now belongs to process 900 counts as dead, as
    // does a handle that no longer names a window.
    bool window_live(const shell::WindowEntry& window) override {
        DWORD pid = 0;
        return GetWindowThreadProcessId(shell::to_hwnd(window.window), &pid) != 0 &&
               pid == window.process_id;
    }
    bool window_visible(shell::WindowHandle window) override {
        return IsWindowVisible(shell::to_hwnd(window)) != FALSE;
    }
    std::optional<std::string> process_image_path(std::uint32_t process_id) override {
        return shell::process_image_path(process_id);
    }
    bool client_area_animation() override {
        BOOL on = FALSE;
        // A failed query counts as animation off, the same as a user who turned it off.
        return SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &on, 0) != FALSE && on != FALSE;
    }
};

}  // namespace

bool launch_item(LaunchTracking& tracking, shell::ShellJobTable& jobs,
                 std::span<const shell::DockItem> all_items, const shell::DockItem& item,
                 bool new_window, Instant now) {
    DesktopLaunchFacts facts;
    const std::string key = shell::app_job_key(item.Id);
    return launch_item(tracking, all_items, item, new_window, now, facts,
                       [&](shell::LaunchRequest request) {
                           return shell::launch_item_shell_job(jobs, key, std::move(request));
                       });
}

bool collect_launch_results(LaunchTracking& tracking, shell::ShellJobTable& jobs, Instant now) {
    return collect_launch_results(tracking, jobs.drain(), now);
}

void match_pending_launches(LaunchTracking& tracking, const shell::ScanResult& scan, Instant now) {
    DesktopLaunchFacts facts;
    match_pending_launches(tracking, scan, now, facts);
}

bool launch_item(DockRun& run, const shell::DockItem& item, bool new_window) {
    DockState& s = run.state;
    return launch_item(s.launches, s.shell_jobs, s.items.items.all, item, new_window,
                       system_clock().now());
}

bool collect_launch_results(DockRun& run, Instant now) {
    return collect_launch_results(run.state.launches, run.state.shell_jobs, now);
}

void match_pending_launches(DockRun& run, const shell::ScanResult& scan) {
    match_pending_launches(run.state.launches, scan, system_clock().now());
}

bool match_launches_to_windows(DockRun& run, Instant now) {
    const DockItemLists& lists = run.state.items.items;
    return match_launches_to_windows(run.state.launches, lists.all, lists.visible, now);
}

bool launch_pending(const DockRun& run) {
    return launch_pending(run.state.launches);
}

bool launch_in_progress_on_dock(const DockRun& run) {
    return launch_in_progress_on_dock(run.state.launches, run.state.items.items.visible);
}

bool drain_close_app_replies(DockRun& run, bool& failed) {
    bool any_failed = false;
    bool done = false;
    drain_close_app_replies(run.state.close_app_requests, any_failed, done);
    // Only ever raises the caller's flag, so a failure noted before this call survives a drain
    // without one. The result counts a failure as a taken reply even when done stayed false.
    failed |= any_failed;
    return done || any_failed;
}

std::string take_launch_failure_notice(DockRun& run) {
    // The exchange empties the stored notice, so a job's own text is handed out once; a second
    // take without a new text yields kLaunchFailedNotice.
    std::optional<std::string> text = std::exchange(run.state.launches.failure_notice, {});
    return text ? std::move(*text) : std::string(kLaunchFailedNotice);
}

}  // namespace vellora::dock
