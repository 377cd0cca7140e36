#pragma once
// Launch and activation tracking: from the click that starts an app until its first window
// shows, the dock keeps a pending-launch record per item (its icon bounces meanwhile).
//
// Everything here runs on the UI thread over instants it is handed; what must be read from the
// desktop at the moment of a decision (the foreground window, whether a window still lives)
// comes through LaunchFacts, so the whole record life can be followed without a desktop. The
// only object shared with another thread is the launch-start cell, which the shell job sets
// once when it really starts the app.

#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "appearance/settings_records.hpp"
#include "base/channel.hpp"
#include "base/clock.hpp"
#include "shell/dock_item.hpp"
#include "shell/scan_result.hpp"
#include "shell/shell_jobs.hpp"
#include "shell/window_entry.hpp"

namespace vellora::dock {

// The bounce: a hop during the first 430 ms of every 580 ms cycle, counted from the instant the
// job started the app; a window that answers mid-hop lets the hop end and adds a smaller
// settle hop.
inline constexpr std::chrono::milliseconds kBounceCycle{580};
inline constexpr std::chrono::milliseconds kBounceMoving{430};
inline constexpr std::chrono::milliseconds kSettleHop{270};
// A launch that no window answers stops bouncing after this long.
inline constexpr std::chrono::seconds kLaunchExpiry{60};

inline constexpr std::string_view kLaunchFailedNotice = "无法打开应用";

// What the job's `Done` reply said about the started program.
struct LaunchReply {
    std::optional<std::string> program_path;
    std::optional<std::uint32_t> process_id;

    friend bool operator==(const LaunchReply&, const LaunchReply&) = default;
};

// When a finished record's icon comes to rest: the end of the hop under way (or the finish
// itself), then a settle hop of the stored length.
struct LaunchFinish {
    Instant anchor{};
    Duration settle{};

    friend bool operator==(const LaunchFinish&, const LaunchFinish&) = default;
};

// A window the dock already knew at the click: it cannot be the launched app's first window.
struct KnownWindow {
    shell::WindowHandle window = 0;
    std::uint32_t process_id = 0;

    friend auto operator<=>(const KnownWindow&, const KnownWindow&) = default;
};

struct PendingLaunch {
    appearance::App app;
    std::optional<LaunchReply> reply;
    Instant clicked{};
    std::optional<LaunchFinish> finish;  // absent while the launch is pending; set once
    std::set<KnownWindow> known_windows;
    std::shared_ptr<shell::LaunchStartCell> launch_start;
    shell::WindowHandle foreground = 0;  // the foreground window at the click
    bool bounce = false;                 // client-area animation was on at the click
    bool background = false;             // the item's Background flag

    bool pending() const noexcept { return !finish.has_value(); }
    // When the job started the app; none while it has not (or only activated it).
    std::optional<Instant> started_at() const;
    bool started() const { return started_at().has_value(); }
};

// The dock state's pending launches and their bookkeeping.
struct LaunchTracking {
    // Item Id -> its launch, at most one per item.
    std::map<std::string, PendingLaunch> records;
    // The notice the next failure report shows: the failed job's own text for the user, or
    // "无法打开应用". Set by collect_launch_results, taken when the notice is shown.
    std::optional<std::string> failure_notice;
};

// What must be read from the desktop when a decision is made.
class LaunchFacts {
  public:
    virtual ~LaunchFacts() = default;
    virtual shell::WindowHandle foreground_window() = 0;
    // The window handle still belongs to the entry's process (it was not reused).
    virtual bool window_live(const shell::WindowEntry& window) = 0;
    virtual bool window_visible(shell::WindowHandle window) = 0;
    // The image path of a process, when the scan could not tell it.
    virtual std::optional<std::string> process_image_path(std::uint32_t process_id) = 0;
    // SPI_GETCLIENTAREAANIMATION; false when it cannot be read.
    virtual bool client_area_animation() = 0;
};

// --- Bounce timing --------------------------------------------------------------------------

// Where in its 580 ms cycle the bounce is at `now`; none before the job started the app.
std::optional<Duration> bounce_phase(const PendingLaunch& launch, Instant now);

// The icon's vertical offset in DIP (negative is upward) that the painter draws for the record
// at `now`: the hops while it runs, then the settle hop after the finish anchor.
double launch_hop_at(const PendingLaunch& launch, Instant now);
// The same for the item `id`; 0 without a record.
double item_launch_hop(const LaunchTracking& tracking, std::string_view id, Instant now);

// --- The record's life ----------------------------------------------------------------------

// Sets the record's finish (once): the hop under way ends first; `settle` (a window was found)
// adds the 270 ms settle hop unless the hop is exactly at its end.
void finish_pending_launch(PendingLaunch& launch, Instant now, bool settle);

// What the click's item is for tracking.
struct LaunchDecision {
    bool has_live_window = false;  // the dock already knows a window of the app
    bool trackable = false;        // a launch of it may get a record
};
LaunchDecision launch_decision(std::span<const shell::DockItem> all_items, std::string_view id,
                               LaunchFacts& facts);

// A new record for the item: every window of every item is known, nothing replied yet.
PendingLaunch new_pending_launch(const shell::DockItem& item,
                                 std::span<const shell::DockItem> all_items,
                                 std::shared_ptr<shell::LaunchStartCell> launch_start, Instant now,
                                 shell::WindowHandle foreground, bool bounce);

// Starts the item's "app:" job with `start_job`; false only when the job could not be started.
// A trackable item gets a record (a second click while it is pending starts nothing).
using StartLaunchJob = std::function<bool(shell::LaunchRequest request)>;
bool launch_item(LaunchTracking& tracking, std::span<const shell::DockItem> all_items,
                 const shell::DockItem& item, bool new_window, Instant now, LaunchFacts& facts,
                 const StartLaunchJob& start_job);

// Takes the drained shell-job replies: a failed "app:" job, or one that only activated the app,
// finishes its record; a started app's reply is kept for matching. True when any reply (of any
// job) failed; `failure_notice` then holds the text to show.
bool collect_launch_results(LaunchTracking& tracking,
                            std::vector<shell::ShellJobTable::Finished> drained, Instant now);

// Finishes, with the settle hop, every started record whose new window the scan shows.
void match_pending_launches(LaunchTracking& tracking, const shell::ScanResult& scan, Instant now,
                            LaunchFacts& facts);

// True when a visible item has a started record that bounces (the record's finish is not
// looked at: the hop and settle after it still draw).
bool launch_in_progress_on_dock(const LaunchTracking& tracking,
                                std::span<const shell::DockItem> visible_items);

// Expires (60 s), removes finished records that came to rest and records whose item left the
// dock. Returns launch_in_progress_on_dock as it was before the pruning.
bool match_launches_to_windows(LaunchTracking& tracking, std::span<const shell::DockItem> all_items,
                               std::span<const shell::DockItem> visible_items, Instant now);

// True while a started launch waits for its window (window scans then run every 200 ms).
bool launch_pending(const LaunchTracking& tracking);

// Takes every app-exit reply that arrived: a false reply and a request that ended without one
// set `failed`; an arrived reply sets `done`. Requests still waiting stay.
void drain_close_app_replies(std::map<std::string, Receiver<bool>>& requests, bool& failed,
                             bool& done);

}  // namespace vellora::dock
