/*
 * Drives launch tracking from a click to the removal of its record, with a manual clock and fake
 * desktop facts in place of waiting and real windows. A click may start a job and store a record;
 * the test then sets the start time, feeds in replies and scans, and checks when the record
 * finishes and goes. Job and record share one start cell, and a record with an unset cell matches
 * no window, so a matching test sets it before it scans. The last test stands apart and covers the
 * replies to close requests.
 */
#include "dock/launch_tracking.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vellora::dock {
namespace {

using namespace std::chrono_literals;
using shell::DockItem;
using shell::ShellJobReply;
using shell::WindowEntry;
using shell::WindowHandle;

// Process and host process are the same here, so a test that needs them to differ changes
// host_process_id afterwards. No image path or app id is filled in, so a window listed under
// another item can be tied to an app only through its process.
shell::WindowEntry window(WindowHandle handle, std::uint32_t pid) {
    WindowEntry w;
    w.title = "Window";
    w.window = handle;
    w.process_id = pid;
    w.host_process_id = pid;
    return w;
}

// The id is also the base of the program path, so item("app") launches C:\apps\app.exe. ImagePath
// stays unset, and a test that wants a match on it has to fill it in.
DockItem item(std::string id, std::vector<WindowEntry> windows = {},
              std::uint8_t state = shell::kStateNotRunning) {
    DockItem i;
    i.Id = std::move(id);
    i.Name = i.Id;
    i.LaunchItem = "C:\\apps\\" + i.Id + ".exe";
    i.windows = std::move(windows);
    i.state = state;
    return i;
}

// The desktop as the tests set it: windows live and visible by handle.
class FakeFacts : public LaunchFacts {
  public:
    // Stored in the record at the click, so a test sets it before clicking and changes it
    // afterwards to bring another window forward.
    WindowHandle foreground = 0;
    // Live and visible are separate sets because matching needs both: a window that is live but
    // hidden is passed over.
    std::set<WindowHandle> live;
    std::set<WindowHandle> visible;
    std::map<std::uint32_t, std::string> images;
    // Read at the click to decide whether the record bounces. Changing it later leaves existing
    // records as they are.
    bool animation = true;
    // Lets a test show that a program path came from the process lookup and not from the scan.
    int image_reads = 0;

    WindowHandle foreground_window() override { return foreground; }
    // Looks at the handle alone; the process id in the entry plays no part in this fake.
    bool window_live(const WindowEntry& w) override { return live.contains(w.window); }
    bool window_visible(WindowHandle w) override { return visible.contains(w); }
    // A process without an entry in images yields nullopt, which stands for a path that cannot be
    // read. The count goes up in that case too.
    std::optional<std::string> process_image_path(std::uint32_t pid) override {
        ++image_reads;
        const auto it = images.find(pid);
        return it == images.end() ? std::nullopt : std::optional(it->second);
    }
    bool client_area_animation() override { return animation; }

    void show(WindowHandle w) {
        live.insert(w);
        visible.insert(w);
    }
};

// Clicks over a manual clock; every started job's request is kept.
class LaunchTrackingTest : public ::testing::Test {
  protected:
    // Time moves only when a test advances this clock, which is why finish times can be compared
    // for equality.
    ManualClock clock;
    FakeFacts facts;
    LaunchTracking tracking;
    // The item list as a click sees it. The known windows of a new record come from here, and an
    // item missing from it is launched untracked, so it has to be filled before the click.
    std::vector<DockItem> all;
    std::vector<shell::LaunchRequest> started_jobs;
    // False makes the start callback refuse the job, as when no worker thread can be had.
    bool threads_available = true;

    // The result is true as well for a click that a pending record absorbs, so tests count
    // started_jobs to learn whether a job was begun. The callback only stores the request; the
    // test plays the job's part with job_starts and collect.
    bool click(const DockItem& it, bool new_window = false) {
        return launch_item(tracking, all, it, new_window, clock.now(), facts,
                           [&](shell::LaunchRequest request) {
                               if (!threads_available) return false;
                               started_jobs.push_back(std::move(request));
                               return true;
                           });
    }
    // The job decided to start the app, `ago` before now.
    void job_starts(const std::string& id, Duration ago = 0ms) {
        // Writes to the cell that the job's request shares with the record. An id without a record
        // makes at() throw, so a wrong id ends the test instead of adding an empty record.
        tracking.records.at(id).launch_start->set(clock.now() - ago);
    }
    // Feeds in one finished job and returns true if it failed. Keys are "app:" plus the item id; a
    // key with another prefix reaches no record.
    bool collect(std::string key, ShellJobReply reply) {
        std::vector<shell::ShellJobTable::Finished> drained;
        drained.push_back({std::move(key), std::move(reply), false});
        return collect_launch_results(tracking, std::move(drained), clock.now());
    }
    // Stamps the scan with the present time. Matching compares this stamp with the job's start, so
    // the test of an outdated scan moves it back by hand.
    shell::ScanResult scan_of(std::vector<DockItem> items) {
        shell::ScanResult scan;
        scan.items = std::move(items);
        scan.started = clock.now();
        return scan;
    }
    // The reference goes stale once the record is erased or tracking is reset, so it has to be
    // fetched again after such a step.
    PendingLaunch& record(const std::string& id) { return tracking.records.at(id); }
};

// --- Clicks ---------------------------------------------------------------------------------

TEST_F(LaunchTrackingTest, TwoQuickClicksStartOneJobAndAFinishedRecordAllowsTheNext) {
    all = {item("a", {window(0x10, 7)}, shell::kStateWindowOpen), item("app")};
    all[0].windows.push_back(window(0x11, 8));
    all[1].Background = true;
    facts.foreground = 0x10;
    facts.animation = false;
    ASSERT_TRUE(click(all[1]));
    clock.advance(50ms);
    // The pending record absorbs this click: it reports success, yet no second job starts and the
    // click time stays at the first one, 50 ms back.
    EXPECT_TRUE(click(all[1]));
    ASSERT_EQ(started_jobs.size(), 1u);
    // The cast compares only the App part of the item; its windows and state are left out.
    EXPECT_EQ(started_jobs[0].app, static_cast<const appearance::App&>(all[1]));
    EXPECT_FALSE(started_jobs[0].has_live_window);
    ASSERT_TRUE(started_jobs[0].launch_start);

    // The record as the click made it.
    const PendingLaunch& r = record("app");
    // Comparing the pointers shows that both hold the same cell, so the record sees the start as
    // soon as the job sets it.
    EXPECT_EQ(r.launch_start, started_jobs[0].launch_start);
    EXPECT_EQ(r.clicked, clock.now() - 50ms);
    // Handle and process id together name a window, since the system can give a handle to another
    // process once its window is gone. The windows of the other item are noted too, so that they
    // cannot pass for new ones later.
    EXPECT_EQ(r.known_windows, (std::set<KnownWindow>{{0x10, 7}, {0x11, 8}}));
    EXPECT_EQ(r.foreground, 0x10u);
    EXPECT_FALSE(r.bounce);
    EXPECT_TRUE(r.background);
    EXPECT_FALSE(r.reply);
    EXPECT_TRUE(r.pending());
    EXPECT_FALSE(r.started());

    // The job only brought an existing window forward: the record finishes, and the next
    // click gets a fresh job and record.
    EXPECT_FALSE(collect("app:app", ShellJobReply::success()));
    EXPECT_FALSE(record("app").pending());
    clock.advance(10ms);
    ASSERT_TRUE(click(all[1], true));
    ASSERT_EQ(started_jobs.size(), 2u);
    EXPECT_TRUE(started_jobs[1].new_window);
    // With a cell of its own, the new record cannot be started by whoever still holds the old one.
    EXPECT_NE(started_jobs[1].launch_start, started_jobs[0].launch_start);
    EXPECT_EQ(record("app").launch_start, started_jobs[1].launch_start);
    EXPECT_TRUE(record("app").pending());
}

// Tracking needs an item that is not running and has no live window. The request's has_live_window
// follows the item's state and not the desktop: the background row has no window and still says
// true, while the row with a live window but a state of not running says false.
TEST_F(LaunchTrackingTest, WhatAClickTracks) {
    struct Case {
        const char* name;
        DockItem clicked;
        bool window_live;  // the item's one window still belongs to its process
        bool trackable;
        bool has_live_window;
    };
    auto with_launch = [](DockItem i, std::string launch) {
        i.LaunchItem = std::move(launch);
        return i;
    };
    const Case cases[] = {
        {"not running", item("app"), false, true, false},
        {"running with a window", item("app", {window(0x20, 3)}, shell::kStateWindowOpen), true,
         false, true},
        {"running in the background", item("app", {}, shell::kStateRunningWithoutWindow), false,
         false, true},
        {"not running but a window lives", item("app", {window(0x20, 3)}), true, false, false},
        {"not running, its window gone", item("app", {window(0x20, 3)}), false, true, false},
        {"internet shortcut", with_launch(item("site"), "C:\\Links\\News.URL"), false, false,
         false},
        {"a dot file named url", with_launch(item("dot"), "C:\\Links\\.url"), false, true, false},
        {"no file name", with_launch(item("pkg"), "shell:AppsFolder\\Pkg!App"), false, true, false},
        {"recycle bin", item("vellora:recycle-bin"), false, false, false},
        {"settings", item("vellora:settings"), false, false, false},
        {"overflow", item("vellora:overflow"), false, false, false},
    };
    // The shortcut check ignores case, so News.URL counts as one. A file named just .url has no
    // extension, only a name, and is tracked like a program.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tracking = {};
        started_jobs.clear();
        all = {item("other", {window(0x30, 4)}, shell::kStateWindowOpen), c.clicked};
        // Only the clicked item's window 0x20 can be live here. The other item's 0x30 stays dead,
        // which has no bearing on the click.
        facts.live = c.window_live ? std::set<WindowHandle>{0x20} : std::set<WindowHandle>{};
        ASSERT_TRUE(click(c.clicked));
        ASSERT_EQ(started_jobs.size(), 1u);
        EXPECT_EQ(started_jobs[0].has_live_window, c.has_live_window);
        // Cell and record go together: a job launched without a record gets a null cell, as nobody
        // would read its start time.
        EXPECT_EQ(started_jobs[0].launch_start != nullptr, c.trackable);
        EXPECT_EQ(tracking.records.contains(c.clicked.Id), c.trackable);
    }
    // An item the dock does not list is launched untracked.
    tracking = {};
    started_jobs.clear();
    all.clear();
    ASSERT_TRUE(click(item("stranger")));
    ASSERT_EQ(started_jobs.size(), 1u);
    EXPECT_FALSE(started_jobs[0].launch_start);
    EXPECT_TRUE(tracking.records.empty());
}

TEST_F(LaunchTrackingTest, AClickOnAnItemThatGotAWindowFinishesItsPendingRecord) {
    all = {item("app")};
    ASSERT_TRUE(click(all[0]));
    job_starts("app", 100ms);
    // The scan has not seen the new window yet, but the item runs now.
    all[0].state = shell::kStateWindowOpen;
    ASSERT_TRUE(click(all[0]));
    // The pending record does not absorb this click, because the item now counts as running. The
    // second job gets no cell, since no start is left to track.
    EXPECT_EQ(started_jobs.size(), 2u);
    EXPECT_TRUE(started_jobs[1].has_live_window);
    EXPECT_FALSE(started_jobs[1].launch_start);
    // Finished without a settle hop; the hop under way still ends.
    EXPECT_EQ(record("app").finish, (LaunchFinish{clock.now() + 330ms, 0ms}));
    // The record is still the first job's: finished, but not replaced by the second click.
    EXPECT_EQ(record("app").launch_start, started_jobs[0].launch_start);
}

TEST_F(LaunchTrackingTest, AJobThatCannotStartLeavesNoRecord) {
    all = {item("app")};
    threads_available = false;
    EXPECT_FALSE(click(all[0]));
    // A pending record left behind after a refused start would absorb the next click, and the app
    // could not be launched.
    EXPECT_TRUE(tracking.records.empty());
    threads_available = true;
    EXPECT_TRUE(click(all[0]));
    EXPECT_TRUE(tracking.records.contains("app"));
}

// --- Finishing ------------------------------------------------------------------------------

TEST_F(LaunchTrackingTest, FinishingLetsTheHopEndAndSettles) {
    // The cases follow a cycle of 580 ms: a hop of 430 ms, then 150 ms of rest. With a start 1940
    // ms ago the phase is 1940 - 3 * 580 = 200 ms, so the hop ends in 230 ms. At phase 0, at 430
    // ms and during the rest there is no hop to wait for, and the anchor is now. The settle hop of
    // 270 ms is added only when a hop is under way and settle is asked for.
    struct Case {
        const char* name;
        bool bounce;
        std::optional<Duration> phase;  // none: the job has not started the app
        bool settle;
        Duration anchor_after_now;
        Duration settle_hop;
    };
    const Case cases[] = {
        {"mid-hop, window found", true, 100ms, true, 330ms, 270ms},
        {"mid-hop, no window", true, 100ms, false, 330ms, 0ms},
        {"hop exactly at its end", true, 430ms, true, 0ms, 0ms},
        {"cycle start", true, 0ms, true, 0ms, 0ms},
        {"a later cycle, mid-hop", true, 580ms * 3 + 200ms, true, 230ms, 270ms},
        {"resting", true, 500ms, true, 0ms, 0ms},
        {"bounce off", false, 100ms, true, 0ms, 0ms},
        {"not started", true, std::nullopt, true, 0ms, 0ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PendingLaunch launch;
        launch.bounce = c.bounce;
        // The cell exists but holds no time until set is called; the case without a phase leaves
        // it that way.
        launch.launch_start = std::make_shared<shell::LaunchStartCell>();
        if (c.phase) launch.launch_start->set(clock.now() - *c.phase);
        finish_pending_launch(launch, clock.now(), c.settle);
        EXPECT_EQ(launch.finish, (LaunchFinish{clock.now() + c.anchor_after_now, c.settle_hop}));
        // Set once: a later finish changes nothing.
        finish_pending_launch(launch, clock.now() + 1s, false);
        EXPECT_EQ(launch.finish->anchor, clock.now() + c.anchor_after_now);
    }
}

TEST_F(LaunchTrackingTest, TheIconHopsWhileStartedAndSettlesAfterItsWindow) {
    all = {item("app")};
    ASSERT_TRUE(click(all[0]));
    EXPECT_EQ(item_launch_hop(tracking, "app", clock.now() + 215ms), 0);  // not started yet
    job_starts("app");
    const Instant start = clock.now();
    // 215 ms is the middle of the 430 ms hop, where the offset peaks at -11. At 500 ms the icon
    // rests, and 580 + 215 ms is the same peak one cycle later.
    EXPECT_NEAR(item_launch_hop(tracking, "app", start + 215ms), -11, 1e-9);
    EXPECT_EQ(item_launch_hop(tracking, "app", start + 500ms), 0);
    EXPECT_NEAR(item_launch_hop(tracking, "app", start + 580ms + 215ms), -11, 1e-9);
    EXPECT_EQ(item_launch_hop(tracking, "nothing", start + 215ms), 0);

    // A window at 100 ms: the hop goes on to 430 ms, then the settle hop, then rest.
    clock.advance(100ms);
    finish_pending_launch(record("app"), clock.now(), true);
    EXPECT_NEAR(item_launch_hop(tracking, "app", start + 215ms), -11, 1e-9);
    // 90 ms into the settle hop the icon is off its place again, and at 270 ms it is back. The
    // cycle does not resume: 580 + 215 ms gave -11 before the finish and gives 0 now.
    EXPECT_LT(item_launch_hop(tracking, "app", start + 430ms + 90ms), -2);
    EXPECT_EQ(item_launch_hop(tracking, "app", start + 430ms + 270ms), 0);
    EXPECT_EQ(item_launch_hop(tracking, "app", start + 580ms + 215ms), 0);

    // Turning bounce off overrides the times in the record: at 215 ms, where it just gave -11, the
    // offset is 0.
    record("app").bounce = false;
    EXPECT_EQ(item_launch_hop(tracking, "app", start + 215ms), 0);
}

// --- Replies --------------------------------------------------------------------------------

TEST_F(LaunchTrackingTest, RepliesFinishOrFeedTheRecords) {
    all = {item("started"), item("activated"), item("failed"), item("late")};
    for (const DockItem& i : all) ASSERT_TRUE(click(i));
    // The activated item gets no start on purpose: its job ends in success without having started
    // a program.
    job_starts("started");
    job_starts("failed", 100ms);
    job_starts("late");

    std::vector<shell::ShellJobTable::Finished> drained;
    drained.push_back({"app:started", ShellJobReply::success("C:\\apps\\started.exe", 42u)});
    drained.push_back({"app:activated", ShellJobReply::success()});
    drained.push_back(
        {"app:failed", ShellJobReply::failed(Error(kEFail, "应用尚未显示窗口")), false});
    drained.push_back({"app:unknown", ShellJobReply::failed(Error(kEAbort)), false});
    EXPECT_TRUE(collect_launch_results(tracking, std::move(drained), clock.now()));
    EXPECT_EQ(tracking.failure_notice, "应用尚未显示窗口");  // the first failure's own text

    // Each record ends differently. The started success stays pending and only stores its reply,
    // since its window is still to come. The unstarted success finishes now, with no hop to wait
    // for. The failure 100 ms into a hop waits the remaining 330 ms and gets no settle hop.
    EXPECT_TRUE(record("started").pending());
    EXPECT_EQ(record("started").reply, (LaunchReply{"C:\\apps\\started.exe", 42u}));
    EXPECT_EQ(record("activated").finish, (LaunchFinish{clock.now(), 0ms}));
    EXPECT_EQ(record("failed").finish, (LaunchFinish{clock.now() + 330ms, 0ms}));
    EXPECT_FALSE(record("failed").reply);
    EXPECT_TRUE(record("late").pending());

    // A failure without a text for the user shows the usual notice; a job of another kind
    // counts too and leaves the records alone.
    tracking.failure_notice.reset();
    EXPECT_TRUE(collect("tray:late", ShellJobReply::failed(Error(kEAbort))));
    EXPECT_EQ(tracking.failure_notice, kLaunchFailedNotice);
    EXPECT_TRUE(record("late").pending());
    EXPECT_FALSE(collect("shell:open\nx\n", ShellJobReply::success()));

    // A later reply replaces the stored one.
    EXPECT_FALSE(collect("app:started", ShellJobReply::success(std::nullopt, 43u)));
    // The reply is replaced as a whole, not merged: the path from the first one is gone along with
    // process 42.
    EXPECT_EQ(record("started").reply, (LaunchReply{std::nullopt, 43u}));
}

// --- Matching windows -----------------------------------------------------------------------

TEST_F(LaunchTrackingTest, BeforeTheReplyOnlyTheOwnItemAnswers) {
    all = {item("app"), item("helper", {window(0x50, 9)}, shell::kStateWindowOpen)};
    facts.foreground = 0x50;
    ASSERT_TRUE(click(all[0]));
    job_starts("app");
    clock.advance(200ms);

    // The app's window shows under another item whose windows match the app by process.
    WindowEntry foreign = window(0x60, 77);
    facts.show(0x60);
    match_pending_launches(tracking, scan_of({item("app"), item("helper", {foreign})}), clock.now(),
                           facts);
    EXPECT_TRUE(record("app").pending());
    EXPECT_FALSE(collect("app:app", ShellJobReply::success(std::nullopt, 77u)));
    match_pending_launches(tracking, scan_of({item("app"), item("helper", {foreign})}), clock.now(),
                           facts);
    EXPECT_FALSE(record("app").pending());
    // 200 ms into the hop leaves 430 - 200 = 230 ms, and finding a window adds the settle hop.
    EXPECT_EQ(record("app").finish, (LaunchFinish{clock.now() + 230ms, 270ms}));
}

TEST_F(LaunchTrackingTest, TheOwnItemsNewVisibleWindowAnswersAtOnce) {
    all = {item("app", {window(0x70, 5)})};
    ASSERT_TRUE(click(all[0]));  // its window is dead: trackable, and known
    job_starts("app", 430ms);

    const auto scan_with = [&](std::vector<WindowEntry> windows) {
        return scan_of({item("other"), item("app", std::move(windows))});
    };
    // The known window, a new hidden one, a new dead one: nothing.
    facts.show(0x70);
    facts.live.insert(0x71);
    match_pending_launches(tracking, scan_with({window(0x70, 5), window(0x71, 6), window(0x72, 6)}),
                           clock.now(), facts);
    EXPECT_TRUE(record("app").pending());
    // A scan that began before the job started the app cannot show its window.
    facts.show(0x72);
    shell::ScanResult early = scan_with({window(0x72, 6)});
    // The job started the app 430 ms ago, so this scan began one millisecond too soon. The same
    // window is accepted from the next scan, which leaves the early start as the only reason to
    // refuse it here.
    early.started = clock.now() - 431ms;
    match_pending_launches(tracking, early, clock.now(), facts);
    EXPECT_TRUE(record("app").pending());
    // The new window, at the very end of a hop: no settle hop.
    match_pending_launches(tracking, scan_with({window(0x72, 6)}), clock.now(), facts);
    EXPECT_EQ(record("app").finish, (LaunchFinish{clock.now(), 0ms}));
}

TEST_F(LaunchTrackingTest, UnstartedRecordsAreNotMatched) {
    all = {item("app")};
    ASSERT_TRUE(click(all[0]));
    facts.show(0x80);
    // The window is new, live, visible and listed under the item itself, so only the missing start
    // time holds the match back.
    match_pending_launches(tracking, scan_of({item("app", {window(0x80, 1)})}), clock.now(), facts);
    EXPECT_TRUE(record("app").pending());
}

TEST_F(LaunchTrackingTest, AResidentAppAnswersByRunningWithoutAWindow) {
    all = {item("tray-app")};
    // Has to be set before the click, which copies it into the record. It lets running without a
    // window count as an answer; the first scan below shows the item as not running, which is not
    // enough.
    all[0].Background = true;
    ASSERT_TRUE(click(all[0]));
    job_starts("tray-app");
    match_pending_launches(tracking, scan_of({item("tray-app")}), clock.now(), facts);
    EXPECT_TRUE(record("tray-app").pending());
    match_pending_launches(tracking,
                           scan_of({item("tray-app", {}, shell::kStateRunningWithoutWindow)}),
                           clock.now(), facts);
    EXPECT_FALSE(record("tray-app").pending());
}

TEST_F(LaunchTrackingTest, KnownWindowsCountOnlyWhenTheyCameToTheFront) {
    // The app reuses a window the dock knew at the click: it counts once it is in front (and
    // was not in front at the click); for the own item only with a reply.
    all = {item("app", {window(0x90, 3)}),
           item("host", {window(0x91, 4), window(0x92, 4)}, shell::kStateWindowOpen)};
    // Later changes of the front window are measured against this value from the click.
    facts.foreground = 0x91;
    ASSERT_TRUE(click(all[0]));
    job_starts("app");
    facts.show(0x90);
    facts.show(0x91);
    facts.show(0x92);
    // Process 4 owns both 0x91 and 0x92, so by path both belong to the app. What tells them apart
    // is which one came to the front after the click.
    facts.images[4] = "C:\\Apps\\App.EXE";
    WindowEntry by_path = window(0x92, 4);  // the scan could not read its image path

    // The three windows were all in the list at the click, so none of them can count as new.
    const auto scan = [&] {
        return scan_of({item("app", {window(0x90, 3)}), item("host", {window(0x91, 4), by_path})});
    };
    // The own item's known window in front, but no reply yet.
    facts.foreground = 0x90;
    match_pending_launches(tracking, scan(), clock.now(), facts);
    EXPECT_TRUE(record("app").pending());
    // Another item's known window that was already in front at the click does not count, and
    // one not in front does not either, even though it belongs to the app by its path.
    record("app").reply = LaunchReply{"c:\\apps\\app.exe", std::nullopt};
    facts.foreground = 0x91;
    match_pending_launches(tracking, scan(), clock.now(), facts);
    EXPECT_TRUE(record("app").pending());
    // Now that window is in front: the program path (ASCII case aside) claims it.
    facts.foreground = 0x92;
    match_pending_launches(tracking, scan(), clock.now(), facts);
    EXPECT_FALSE(record("app").pending());
    // The scan entry has no path, so the match had to ask for the path of process 4.
    EXPECT_GE(facts.image_reads, 1);

    // With the reply, the own item's known window in front counts.
    tracking = {};
    facts.foreground = 0x91;
    // Without this the item would have a live window, the click would go untracked, and job_starts
    // would throw for want of a record.
    facts.live.clear();  // the window was gone at the click
    ASSERT_TRUE(click(all[0]));
    job_starts("app");
    // For the item's own window the presence of a reply is enough; this one names neither a
    // program nor a process.
    record("app").reply = LaunchReply{};
    facts.show(0x90);
    facts.foreground = 0x90;
    match_pending_launches(tracking, scan(), clock.now(), facts);
    EXPECT_FALSE(record("app").pending());
}

TEST_F(LaunchTrackingTest, AnotherItemsWindowMustBelongToTheApp) {
    all = {item("app")};
    all[0].ImagePath = "C:\\apps\\app.exe";
    ASSERT_TRUE(click(all[0]));
    job_starts("app");
    // The reply names a launcher and not the app's own program, so the cases can tell a match on
    // the item's ImagePath from one on the replied program or process.
    record("app").reply = LaunchReply{"C:\\apps\\launcher.exe", 11u};
    struct Case {
        const char* name;
        WindowEntry window;
        bool matches;
    };
    // The other cases copy this entry and change one field each, so a match can be put down to
    // that field. As it stands, it fits neither the item nor the reply.
    WindowEntry unrelated = window(0xA0, 12);
    unrelated.process_image_path = "C:\\other\\other.exe";
    WindowEntry by_app_id = unrelated;
    by_app_id.app_id = "APP";
    WindowEntry by_image = unrelated;
    by_image.process_image_path = "C:\\apps\\app.exe";
    WindowEntry by_host = unrelated;
    // process_id stays 12, so the host process alone is enough for a match.
    by_host.host_process_id = 11;
    WindowEntry by_program = unrelated;
    by_program.process_image_path = "C:\\APPS\\LAUNCHER.EXE";
    const Case cases[] = {
        {"unrelated", unrelated, false},           {"its app id", by_app_id, true},
        {"its image path", by_image, true},        {"the replied process", by_host, true},
        {"the replied program", by_program, true},
    };
    facts.show(0xA0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A finish is set only once, so it is cleared to make the record pending again for the
        // next case.
        record("app").finish.reset();
        match_pending_launches(tracking, scan_of({item("app"), item("x", {c.window})}), clock.now(),
                               facts);
        EXPECT_EQ(!record("app").pending(), c.matches);
    }
}

// --- Pruning --------------------------------------------------------------------------------

TEST_F(LaunchTrackingTest, BouncingKeepsTheDockRepaintingUntilTheIconRests) {
    all = {item("app"), item("quiet")};
    std::vector<DockItem> visible = all;
    ASSERT_TRUE(click(all[0]));
    // Switched off between the two clicks, so the first record bounces and the second does not.
    facts.animation = false;
    ASSERT_TRUE(click(all[1]));
    // Idle: nothing started, nothing to draw.
    EXPECT_FALSE(match_launches_to_windows(tracking, all, visible, clock.now()));
    // A record alone does not count as a pending launch here; its job must have started the app.
    EXPECT_FALSE(launch_pending(tracking));
    job_starts("app");
    job_starts("quiet");
    EXPECT_TRUE(launch_pending(tracking));
    EXPECT_TRUE(match_launches_to_windows(tracking, all, visible, clock.now()));
    // Not on the dock (in the overflow list): no bounce to draw.
    EXPECT_FALSE(launch_in_progress_on_dock(tracking, std::vector<DockItem>{visible[1]}));

    clock.advance(100ms);
    finish_pending_launch(record("app"), clock.now(), true);  // rests at 430 + 270 ms
    finish_pending_launch(record("quiet"), clock.now(), true);
    EXPECT_FALSE(launch_pending(tracking));
    // No launch is pending any more, but the icon of app still has hops to draw, so repainting
    // goes on.
    EXPECT_TRUE(match_launches_to_windows(tracking, all, visible, clock.now()));
    EXPECT_FALSE(tracking.records.contains("quiet"));  // no bounce: at rest at once
    // Now 100 + 599 = 699 ms after the start, one millisecond short of rest at 430 + 270 = 700 ms.
    clock.advance(599ms);
    EXPECT_TRUE(match_launches_to_windows(tracking, all, visible, clock.now()));
    EXPECT_TRUE(tracking.records.contains("app"));
    // The tick that removes it still repaints, so the icon is drawn at rest.
    clock.advance(1ms);
    EXPECT_TRUE(match_launches_to_windows(tracking, all, visible, clock.now()));
    EXPECT_TRUE(tracking.records.empty());
    EXPECT_FALSE(match_launches_to_windows(tracking, all, visible, clock.now()));
}

TEST_F(LaunchTrackingTest, ALaunchNoWindowAnswersExpiresAfterAMinute) {
    all = {item("app")};
    ASSERT_TRUE(click(all[0]));
    job_starts("app");
    // Exactly 60 s is still within the limit; the record expires only beyond it.
    clock.advance(60s);
    match_launches_to_windows(tracking, all, all, clock.now());
    EXPECT_TRUE(record("app").pending());
    // 60.1 s after the start is 360 ms into a cycle: the hop ends before the icon rests.
    clock.advance(100ms);
    match_launches_to_windows(tracking, all, all, clock.now());
    // 60100 ms is 103 * 580 + 360, so 430 - 360 = 70 ms of the hop remain. No window came, so no
    // settle hop follows.
    EXPECT_EQ(record("app").finish, (LaunchFinish{clock.now() + 70ms, 0ms}));
    EXPECT_FALSE(launch_pending(tracking));
    clock.advance(70ms);
    match_launches_to_windows(tracking, all, all, clock.now());
    EXPECT_TRUE(tracking.records.empty());
}

TEST_F(LaunchTrackingTest, ARecordGoesWithItsItem) {
    all = {item("app"), item("kept")};
    ASSERT_TRUE(click(all[0]));
    ASSERT_TRUE(click(all[1]));
    job_starts("app");
    // Stands for a dock from which app was removed. Its record goes at once although it is started
    // and pending, and no repaint is asked for, as its icon is no longer there. The unstarted
    // record of kept stays.
    std::vector<DockItem> left = {all[1]};
    EXPECT_FALSE(match_launches_to_windows(tracking, left, left, clock.now()));
    EXPECT_FALSE(tracking.records.contains("app"));
    EXPECT_TRUE(tracking.records.contains("kept"));
}

// --- App-exit replies -----------------------------------------------------------------------

TEST(CloseAppReplies, EachArrivedReplyIsTakenAndWaitingOnesStay) {
    // The test keeps the senders, so it decides which request is answered, dropped or left
    // waiting.
    std::map<std::string, Receiver<bool>> requests;
    auto [closed_tx, closed_rx] = make_channel<bool>(1);
    auto [refused_tx, refused_rx] = make_channel<bool>(1);
    auto [gone_tx, gone_rx] = make_channel<bool>(1);
    auto [waiting_tx, waiting_rx] = make_channel<bool>(1);
    requests.emplace("closed", std::move(closed_rx));
    requests.emplace("refused", std::move(refused_rx));
    requests.emplace("gone", std::move(gone_rx));
    requests.emplace("waiting", std::move(waiting_rx));

    bool failed = false;
    bool done = false;
    // With nothing sent, the drain returns at once and touches neither the flags nor the map; it
    // polls and does not wait.
    drain_close_app_replies(requests, failed, done);
    EXPECT_FALSE(failed);
    EXPECT_FALSE(done);
    EXPECT_EQ(requests.size(), 4u);

    ASSERT_TRUE(closed_tx.send(true));
    drain_close_app_replies(requests, failed, done);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(done);
    EXPECT_EQ(requests.size(), 3u);

    // The done flag means that an answer came, even a refusal. The failed flag covers both a
    // refusal and a sender that went away without answering.
    struct Case {
        const char* name;
        // Has to return void, because ASSERT_TRUE leaves the enclosing function with a plain
        // return.
        std::function<void()> reply;
        bool done;
    };
    const Case cases[] = {
        {"app did not exit", [&] { ASSERT_TRUE(refused_tx.send(false)); }, true},
        {"request ended without a reply", [&] { gone_tx.reset(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = requests.size();
        c.reply();
        // Both flags are cleared so that a true left by the last drain cannot pass for a new
        // result.
        failed = false;
        done = false;
        drain_close_app_replies(requests, failed, done);
        EXPECT_TRUE(failed);
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(requests.size(), before - 1);
    }
    EXPECT_TRUE(requests.contains("waiting"));
    // The receiver still lives in the map, so a later reply can reach it.
    EXPECT_TRUE(waiting_tx.receiver_alive());
}

}  // namespace
}  // namespace vellora::dock
