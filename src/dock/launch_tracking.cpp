/*
 * Follows a launch from the click to the window that answers it, and computes the icon's hop
 * meanwhile. launch_item starts the job and stores a pending record; the job stamps the shared
 * start cell, collect_launch_results stores its reply or ends the record, and
 * match_pending_launches ends it once a scan shows a new window. Ending a record only sets its
 * finish, so the icon can complete its hop; match_launches_to_windows erases it later. A record
 * whose cell is unstamped neither bounces nor is matched against scans.
 */
#include "dock/launch_tracking.hpp"

#include <algorithm>
#include <utility>

#include "base/path_text.hpp"
#include "base/unicode_case.hpp"
#include "dock/dock_painter.hpp"
#include "shell/window_matching.hpp"

namespace vellora::dock {

std::optional<Instant> PendingLaunch::started_at() const {
    if (!launch_start) {
        return std::nullopt;
    }
    return launch_start->get();
}

// --- Bounce timing --------------------------------------------------------------------------

std::optional<Duration> bounce_phase(const PendingLaunch& launch, Instant now) {
    const std::optional<Instant> start = launch.started_at();
    if (!start) {
        return std::nullopt;
    }
    // The job thread stamps the cell with its own reading of the clock, which may come a moment
    // after the UI thread's `now`: the phase still lands inside the cycle.
    const Duration cycle = kBounceCycle;
    // The remainder keeps the sign of a negative difference, hence the added cycle. With now 5 ms
    // before the start, -5 becomes 575, inside the resting part; 600 ms after the start gives 20.
    return (((now - *start) % cycle) + cycle) % cycle;
}

double launch_hop_at(const PendingLaunch& launch, Instant now) {
    const std::optional<Instant> start = launch.started_at();
    if (!launch.bounce || !start) {
        return 0;
    }
    LaunchHopInput hop;
    hop.animate = true;
    // A finished record keeps hopping until its anchor (the end of the hop under way), so the
    // icon never drops from mid-air; the anchor then starts the settle hop.
    hop.tracker_finished = false;
    hop.tracker_started = *start;
    if (launch.finish) {
        hop.settle_end = launch.finish->anchor;
        hop.settle_duration = launch.finish->settle;
    }
    return launch_hop(hop, now);
}

double item_launch_hop(const LaunchTracking& tracking, std::string_view id, Instant now) {
    const auto it = tracking.records.find(std::string(id));
    return it == tracking.records.end() ? 0 : launch_hop_at(it->second, now);
}

// --- The record's life ----------------------------------------------------------------------

void finish_pending_launch(PendingLaunch& launch, Instant now, bool settle) {
    // The first finish stands: a late failure reply or the expiry cannot move the anchor of a hop
    // already being completed.
    if (launch.finish) {
        return;
    }
    const std::optional<Duration> phase = bounce_phase(launch, now);
    const Duration moving = kBounceMoving;
    // For a phase of 100 ms the anchor is now + 330 ms, followed by the settle hop if asked for.
    // At exactly 430 ms the anchor is now, with no settle hop. At 0, or in the rest after 430, the
    // icon is on the ground, so the record finishes at once, even when a window was found.
    if (phase && *phase != Duration::zero() && launch.bounce && *phase <= moving) {
        const bool hop_ended = *phase == moving;
        launch.finish = LaunchFinish{now - *phase + moving,
                                     settle && !hop_ended ? Duration(kSettleHop) : Duration{}};
    } else {
        launch.finish = LaunchFinish{now, Duration{}};
    }
}

namespace {

// The dock's own items open nothing that shows a window, and an Internet shortcut opens a page
// in whatever browser already runs: neither can be followed to a first window.
bool never_tracked(const appearance::App& item) {
    return item.Id == shell::kRecycleBinItemId || item.Id == shell::kSettingsItemId ||
           item.Id == shell::kOverflowItemId || has_extension_ignore_case(item.LaunchItem, "url");
}

const shell::DockItem* find_item(std::span<const shell::DockItem> items, std::string_view id) {
    const auto it = std::find_if(items.begin(), items.end(),
                                 [&](const shell::DockItem& item) { return item.Id == id; });
    return it == items.end() ? nullptr : &*it;
}

}  // namespace

LaunchDecision launch_decision(std::span<const shell::DockItem> all_items, std::string_view id,
                               LaunchFacts& facts) {
    const shell::DockItem* item = find_item(all_items, id);
    if (item == nullptr) {
        return {};
    }
    // Any state but not running counts as a live window without asking the desktop, and gets no
    // record.
    if (item->state != shell::kStateNotRunning) {
        return {true, false};
    }
    // An item marked as not running may still hold windows. One that is live rules out a record,
    // and has_live_window stays false.
    for (const shell::WindowEntry& window : item->windows) {
        if (facts.window_live(window)) {
            return {};
        }
    }
    return {false, !never_tracked(*item)};
}

PendingLaunch new_pending_launch(const shell::DockItem& item,
                                 std::span<const shell::DockItem> all_items,
                                 std::shared_ptr<shell::LaunchStartCell> launch_start, Instant now,
                                 shell::WindowHandle foreground, bool bounce) {
    PendingLaunch launch;
    launch.app = static_cast<const appearance::App&>(item);
    launch.clicked = now;
    // Windows of all items are taken, not just this item's, because the app may come up under
    // another one. The process id is part of the key, so a handle reused by another process counts
    // as new.
    for (const shell::DockItem& other : all_items) {
        for (const shell::WindowEntry& window : other.windows) {
            launch.known_windows.insert(KnownWindow{window.window, window.process_id});
        }
    }
    launch.launch_start = std::move(launch_start);
    launch.foreground = foreground;
    launch.bounce = bounce;
    launch.background = item.Background;
    return launch;
}

bool launch_item(LaunchTracking& tracking, std::span<const shell::DockItem> all_items,
                 const shell::DockItem& item, bool new_window, Instant now, LaunchFacts& facts,
                 const StartLaunchJob& start_job) {
    const LaunchDecision decision = launch_decision(all_items, item.Id, facts);
    if (const auto it = tracking.records.find(item.Id);
        it != tracking.records.end() && it->second.pending()) {
        if (decision.trackable) {
            return true;  // one launch in flight per item
        }
        // The item can no longer be tracked, for instance because it now counts as running, so the
        // old record ends without a settle hop and this click still goes to a job.
        finish_pending_launch(it->second, now, false);
    }
    std::shared_ptr<shell::LaunchStartCell> cell;
    if (decision.trackable) {
        // The request and the record share this cell, which is how the job's start time reaches
        // the bounce. An untracked request carries a null pointer.
        cell = std::make_shared<shell::LaunchStartCell>();
    }
    shell::LaunchRequest request;
    request.app = static_cast<const appearance::App&>(item);
    request.launch_start = cell;
    request.has_live_window = decision.has_live_window;
    request.new_window = new_window;
    // Read before the job starts: if the job had already brought a known window to the front, that
    // window would be stored as the click's foreground and could not count as newly raised.
    const shell::WindowHandle foreground = facts.foreground_window();
    if (!start_job(std::move(request))) {
        return false;
    }
    if (cell) {
        // A record can still be here when it has finished but its icon has not come to rest; the
        // new launch replaces it. If the job could not be started, this point is not reached and
        // no record is added.
        tracking.records.insert_or_assign(
            item.Id, new_pending_launch(item, all_items, std::move(cell), now, foreground,
                                        facts.client_area_animation()));
    }
    return true;
}

bool collect_launch_results(LaunchTracking& tracking,
                            std::vector<shell::ShellJobTable::Finished> drained, Instant now) {
    constexpr std::string_view kAppPrefix = "app:";
    bool any_failed = false;
    for (shell::ShellJobTable::Finished& job : drained) {
        const bool done = job.reply.done();
        // Only the first failure in the batch sets the notice; later ones still end their own
        // records below.
        if (!done && !any_failed) {
            any_failed = true;
            tracking.failure_notice = job.reply.notice_text(kLaunchFailedNotice);
        }
        if (!job.key.starts_with(kAppPrefix)) {
            continue;
        }
        // The rest of the key is the item's Id: "app:notes" looks up "notes". The record may be
        // gone by now, since pruning does not wait for the reply.
        const auto it = tracking.records.find(job.key.substr(kAppPrefix.size()));
        if (it == tracking.records.end()) {
            continue;
        }
        PendingLaunch& launch = it->second;
        // An unstamped cell on a successful reply is read as an activation, so the job must stamp
        // the cell before its reply is drained.
        if (!done || !launch.started()) {
            // Failed, or the app was only brought forward: nothing new will show.
            if (launch.pending()) {
                finish_pending_launch(launch, now, false);
            }
        } else {
            // The record stays pending; the reply only widens what the next scans may accept as
            // the app's window.
            launch.reply = LaunchReply{std::move(job.reply.program_path), job.reply.process_id};
        }
    }
    return any_failed;
}

namespace {

// One record's walk over a scan's windows.
class WindowWalk {
  public:
    WindowWalk(const PendingLaunch& launch, shell::WindowHandle foreground, LaunchFacts& facts)
        : launch_(launch), fg_(foreground), facts_(facts) {}

    bool finds_window(std::string_view id, std::span<const shell::DockItem> items) {
        for (const shell::DockItem& item : items) {
            if (item.Id == id) {
                if (launch_.background && item.state == shell::kStateRunningWithoutWindow) {
                    return true;  // a resident app answers without a window
                }
                for (const shell::WindowEntry& window : item.windows) {
                    // Until the reply arrives, only a window unknown at the click counts.
                    // Afterwards a known one that came to the front does too.
                    if (new_to_launch(window, launch_.reply.has_value()) && shows(window)) {
                        return true;
                    }
                }
            } else if (launch_.reply) {
                // The app may come up under another item (a helper that starts the real
                // program, a running app listed by its own id): only the reply tells.
                for (const shell::WindowEntry& window : item.windows) {
                    // The ownership test dereferences the reply, so it may run only in this
                    // branch. It comes after the cheap lookup in the known windows because it may
                    // have to ask for a process's image path.
                    if (new_to_launch(window, true) && belongs_to_app(window) && shows(window)) {
                        return true;
                    }
                }
            }
        }
        return false;
    }

  private:
    // A window known at the click is not the new one, unless it has come to the front since
    // (an app that reuses its window for the new start).
    bool new_to_launch(const shell::WindowEntry& window, bool front_counts) const {
        if (!launch_.known_windows.contains(KnownWindow{window.window, window.process_id})) {
            return true;
        }
        // If window 3 was in front at the click and known window 7 is now, 7 counts as the answer.
        // If 7 was in front all along, it does not.
        return front_counts && window.window == fg_ && fg_ != launch_.foreground;
    }

    bool belongs_to_app(const shell::WindowEntry& window) {
        if (shell::window_matches_item(launch_.app, window)) {
            return true;
        }
        const LaunchReply& reply = *launch_.reply;
        if (reply.process_id && *reply.process_id == window.host_process_id) {
            return true;
        }
        if (!reply.program_path) {
            return false;
        }
        // The scan's own path is preferred, and the desktop is asked only when it is absent. With
        // neither, the window is not taken as the app's.
        const std::optional<std::string> image = window.process_image_path
                                                     ? window.process_image_path
                                                     : facts_.process_image_path(window.process_id);
        return image && equals_ignore_ascii_case(*reply.program_path, *image);
    }

    bool shows(const shell::WindowEntry& window) {
        // Liveness is tested first, so the visibility of a handle that has passed to another
        // process is not consulted.
        return facts_.window_live(window) && facts_.window_visible(window.window);
    }

    const PendingLaunch& launch_;
    shell::WindowHandle fg_;
    LaunchFacts& facts_;
};

}  // namespace

void match_pending_launches(LaunchTracking& tracking, const shell::ScanResult& scan, Instant now,
                            LaunchFacts& facts) {
    std::optional<shell::WindowHandle> foreground;
    for (auto& [id, launch] : tracking.records) {
        const std::optional<Instant> start = launch.started_at();
        // A scan that began before the app was started cannot show its window.
        if (!launch.pending() || !start || scan.started < *start) {
            continue;
        }
        // Read at most once per scan, and only if some record needs it, so that all records are
        // judged against the same foreground window.
        if (!foreground) {
            foreground = facts.foreground_window();
        }
        if (WindowWalk(launch, *foreground, facts).finds_window(id, scan.items)) {
            finish_pending_launch(launch, now, true);
        }
    }
}

bool launch_in_progress_on_dock(const LaunchTracking& tracking,
                                std::span<const shell::DockItem> visible_items) {
    return std::any_of(
        visible_items.begin(), visible_items.end(), [&](const shell::DockItem& item) {
            const auto it = tracking.records.find(item.Id);
            return it != tracking.records.end() && it->second.bounce && it->second.started();
        });
}

bool match_launches_to_windows(LaunchTracking& tracking, std::span<const shell::DockItem> all_items,
                               std::span<const shell::DockItem> visible_items, Instant now) {
    // Taken before the loop, so the call that erases the last bouncing record still returns true.
    const bool in_progress = launch_in_progress_on_dock(tracking, visible_items);
    for (auto it = tracking.records.begin(); it != tracking.records.end();) {
        PendingLaunch& launch = it->second;
        // Counted from the click, not the start, so a launch whose job never stamps the cell
        // expires too. Having no phase, it finishes at now with no settle time and is erased in
        // this same pass.
        if (launch.pending() && now - launch.clicked > kLaunchExpiry) {
            finish_pending_launch(launch, now, false);
        }
        // A window found at phase 100 ms gives an anchor 330 ms later plus 270 ms of settling, so
        // the record is kept for 600 ms more. An item that left the dock loses its record at once,
        // even in mid-hop.
        const bool at_rest = launch.finish && now >= launch.finish->anchor + launch.finish->settle;
        if (at_rest || find_item(all_items, it->first) == nullptr) {
            it = tracking.records.erase(it);
        } else {
            ++it;
        }
    }
    return in_progress;
}

bool launch_pending(const LaunchTracking& tracking) {
    return std::any_of(tracking.records.begin(), tracking.records.end(), [](const auto& entry) {
        // Unlike launch_in_progress_on_dock, this ignores finished records that still draw, and
        // counts launches that do not bounce.
        return entry.second.pending() && entry.second.started();
    });
}

void drain_close_app_replies(std::map<std::string, Receiver<bool>>& requests, bool& failed,
                             bool& done) {
    for (auto it = requests.begin(); it != requests.end();) {
        bool closed = false;
        // A break leaves the switch and reaches the erase below, while the default case steps on
        // and keeps the request. Both flags are only ever set here, so the caller must clear them.
        // A false reply sets both; a disconnect sets failed alone.
        switch (it->second.try_recv(closed)) {
            case RecvStatus::Value:
                failed |= !closed;
                done = true;
                break;
            case RecvStatus::Disconnected:
                failed = true;
                break;
            default:
                ++it;
                continue;
        }
        it = requests.erase(it);
    }
}

}  // namespace vellora::dock
