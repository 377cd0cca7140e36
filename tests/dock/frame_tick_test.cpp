/*
 * Drives the frame loop tick by tick on a clock that moves only when a test moves it. The host
 * answers from plain fields and logs the steps called on it, so a test sets its facts, advances
 * the clock, runs run_frame_tick and then reads the log or counts a step in it. FrameLoop carries
 * the last tick, the periodic checks and the repaint counters from one tick to the next, which is
 * why independent cases start with a fresh loop, clock and host. The tests cover step order,
 * periods, clock jumps, repaint decisions, hover rules and errors.
 */
#include "dock/frame_tick.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace vellora::dock {
namespace {

using namespace std::chrono_literals;

// Records every step the tick takes, in order, and answers with the facts a test sets.
class RecordingHost final : public TickHost {
  public:
    // Facts.
    bool quit = false;
    // The defaults describe an enabled, idle dock in which no step reports a change, so a test
    // sets only the facts that differ.
    bool enabled = true;
    bool slider_drag = false;
    SlideInStep slide{};
    bool sliding = false;
    HidingStep hiding{};
    bool monitor_moves = false;
    bool backdrop_changes = false;
    bool launch_failed = false;
    bool left_released = false;
    bool drag = false;
    // With the hide offset small and nothing open, choose_hover answers update. A
    // default-constructed HoverFacts would answer none, and the hover steps would be missing from
    // most logs.
    HoverFacts hover{.hide_offset_small = true};
    bool hover_changes = false;
    bool refresh_requested = false;
    bool tray_open = false;
    bool popup_open = false;
    std::optional<Instant> pause;
    bool caption = false;
    bool title_changes = false;
    bool media_changes = false;
    bool pins_change = false;
    bool scan_changes = false;
    bool launches_matched = false;
    ScanFacts scan{};
    bool media_area = false;
    bool wave_redraw = false;
    // The step whose call fails.
    std::string failing;

    std::vector<std::string> log;
    std::vector<bool> title_flags;  // what track_media was told
    std::vector<double> steps;      // the animation steps the hover was given

    // The comma operator notes the step first and then yields the fact. The same form is used by
    // the other logged steps that return a plain bool.
    bool quit_requested() override { return note("quit_requested"), quit; }
    void set_frame_time(Instant) override { note("set_frame_time"); }
    void update_desktop_clock(Instant) override { note("update_desktop_clock"); }
    void watch_start_menu(Instant) override { note("watch_start_menu"); }
    void retry_tray_icon(Instant) override { note("retry_tray_icon"); }
    Result<void> tick_main_window(Instant) override { return fallible("tick_main_window"); }
    Result<void> track_appearance_editing() override {
        return fallible("track_appearance_editing");
    }
    // Pure questions like this one are not logged, so the expected lists do not fix when or how
    // often the tick asks them.
    bool slider_drag_active() override { return slider_drag; }
    Result<void> save_appearance_if_dirty() override {
        return fallible("save_appearance_if_dirty");
    }
    bool dock_enabled() override { return enabled; }
    void forget_media_session() override { note("forget_media_session"); }
    Result<SlideInStep> step_slide_in(Instant) override {
        return fallible_value("step_slide_in", slide);
    }
    Result<HidingStep> step_hiding(Instant, double) override {
        return fallible_value("step_hiding", hiding);
    }
    Result<bool> follow_cursor_monitor() override {
        return fallible_value("follow_cursor_monitor", monitor_moves);
    }
    bool sample_backdrop_colors() override {
        return note("sample_backdrop_colors"), backdrop_changes;
    }
    bool collect_launch_results() override { return note("collect_launch_results"), launch_failed; }
    void show_launch_failed_notice() override { note("show_launch_failed_notice"); }
    bool left_press_released() override { return left_released; }
    void clear_left_press() override { note("clear_left_press"); }
    bool slide_in_running() override { return sliding; }
    bool drag_started() override { return drag; }
    HoverFacts hover_facts() override { return hover; }
    bool update_hover(Instant, double step) override {
        // Kept only for update_hover; relax_magnification drops its step. A test that checks steps
        // therefore needs facts that lead to an update.
        steps.push_back(step);
        return note("update_hover"), hover_changes;
    }
    bool relax_magnification(double) override { return note("relax_magnification"), hover_changes; }
    Result<bool> poll_dock_drag(Instant) override {
        // The two drag polls and the overlay step always report no change, so a repaint seen in
        // these tests comes from some other fact.
        return fallible_value("poll_dock_drag", false);
    }
    Result<bool> poll_tray_drag() override { return fallible_value("poll_tray_drag", false); }
    Result<bool> tick_overlays(Instant, bool) override {
        return fallible_value("tick_overlays", false);
    }
    // Reading the request also clears it, as the name take suggests. StepsRunInTheirOrder relies
    // on this when it checks that a request made without an open popup is used up.
    bool take_refresh_request() override { return std::exchange(refresh_requested, false); }
    bool tray_overflow_open() override { return tray_open; }
    Result<void> refresh_tray_overflow() override { return fallible("refresh_tray_overflow"); }
    bool any_popup_open() override { return popup_open; }
    std::optional<Instant> hover_pause() override { return pause; }
    void clear_hover_pause() override {
        note("clear_hover_pause");
        // Besides being logged, the pause is really dropped, so later ticks find none and a test
        // can tell a kept pause from a cleared one.
        pause.reset();
    }
    bool caption_shown() override { return caption; }
    void hide_caption() override { note("hide_caption"); }
    bool check_media_title() override { return note("check_media_title"), title_changes; }
    Result<bool> track_media(Instant, bool title_changed) override {
        // Stored before the step can fail, giving one entry per call. The vector's length is
        // therefore the number of times the media step ran.
        title_flags.push_back(title_changed);
        return fallible_value("track_media", media_changes);
    }
    Result<bool> poll_pin_resolver() override {
        return fallible_value("poll_pin_resolver", pins_change);
    }
    Result<bool> apply_window_scan() override {
        return fallible_value("apply_window_scan", scan_changes);
    }
    void sync_main_window() override { note("sync_main_window"); }
    bool match_launches_to_windows(Instant) override {
        return note("match_launches_to_windows"), launches_matched;
    }
    ScanFacts scan_facts() override { return scan; }
    void spawn_window_scan() override { note("spawn_window_scan"); }
    bool media_area_shown() override { return media_area; }
    bool step_wave() override { return note("step_wave"), wave_redraw; }
    void update_seasonal_overlay(Instant) override { note("update_seasonal_overlay"); }
    Result<void> present_wave_layer() override { return fallible("present_wave_layer"); }
    Result<void> paint_dock() override { return fallible("paint_dock"); }

    std::size_t count(const std::string& step) const {
        return static_cast<std::size_t>(std::count(log.begin(), log.end(), step));
    }

  private:
    void note(const char* step) { log.emplace_back(step); }
    Result<void> fallible(const char* step) {
        // Noted before the failure is decided, so a failing step is still the last entry in the
        // log. StepErrorsEndTheTick depends on that order.
        note(step);
        if (failing == step) {
            return Error::message_only(step);
        }
        return ok_result();
    }
    // The host's field is copied into value at the call. On failure that copy is dropped and the
    // error, whose message is the step's own name, is returned instead.
    template <typename T>
    Result<T> fallible_value(const char* step, T value) {
        note(step);
        if (failing == step) {
            return Error::message_only(step);
        }
        return value;
    }
};

// Ticks every `period` from the clock's current instant until `end`, stopping at the end of the
// loop; returns how many ticks ran.
int tick_until(FrameLoop& loop, const TickOptions& options, RecordingHost& host, ManualClock& clock,
               Instant end, Duration period) {
    int ticks = 0;
    // The end is tested before the clock moves, so the first tick falls one period after the start
    // and the last may land past end. One second at 16 ms gives 63 ticks: at 992 ms the loop goes
    // round once more and ticks at 1008 ms.
    while (clock.now() < end) {
        clock.advance(period);
        auto result = run_frame_tick(loop, options, host, clock.now());
        EXPECT_TRUE(result.ok());
        ++ticks;
        // The error test has to come first, because a failed result holds no TickEnd to read. The
        // tick that ends the loop is already counted by then.
        if (!result.ok() || *result == TickEnd::end_loop) {
            break;
        }
    }
    return ticks;
}

TEST(FrameTick, StepsRunInTheirOrder) {
    ManualClock clock;
    FrameLoop loop(clock.now());
    RecordingHost host;
    host.monitor_moves = true;
    host.launch_failed = true;
    host.left_released = true;
    host.refresh_requested = true;
    host.tray_open = false;  // a refresh request without the popup only clears the request
    host.pause = clock.now();
    host.scan_changes = true;
    // A pending launch shortens the wait for a scan to 200 ms. Without it the idle period of one
    // second would not have passed at this tick, and spawn_window_scan would be missing from the
    // list.
    host.scan.launch_pending = true;
    host.media_area = true;

    // Long enough for the cursor-monitor check (500 ms), and so also for the title check (250 ms)
    // and the wave (16 ms). The slow step runs on the first tick in any case.
    clock.advance(kMonitorCheckPeriod);
    ASSERT_TRUE(run_frame_tick(loop, {}, host, clock.now()).ok());
    const std::vector<std::string> expected = {
        "quit_requested", "set_frame_time",
        // the slow step
        "update_desktop_clock", "watch_start_menu", "retry_tray_icon", "tick_main_window",
        "track_appearance_editing", "save_appearance_if_dirty",
        // animations and polls
        "step_slide_in", "step_hiding", "follow_cursor_monitor", "sample_backdrop_colors",
        "collect_launch_results", "show_launch_failed_notice", "clear_left_press", "update_hover",
        "poll_dock_drag", "poll_tray_drag", "tick_overlays", "clear_hover_pause",
        "check_media_title", "track_media", "poll_pin_resolver", "apply_window_scan",
        "sync_main_window", "match_launches_to_windows", "spawn_window_scan", "step_wave",
        "paint_dock"};
    // The whole log is compared, so an extra step fails the test as surely as a missing one. With
    // a full paint at the end, update_seasonal_overlay does not appear.
    EXPECT_EQ(host.log, expected);
    EXPECT_FALSE(host.refresh_requested);
    EXPECT_EQ(loop.last_tick, clock.now());
}

TEST(FrameTick, LaterStepsInTheirOrder) {
    ManualClock clock;
    FrameLoop loop(clock.now());
    RecordingHost host;
    // An open context menu turns the hover step into relax_magnification, where the test above
    // gets update_hover.
    host.hover.context_menu_open = true;
    host.refresh_requested = true;
    host.tray_open = true;
    host.popup_open = true;
    host.caption = true;
    host.pause = clock.now();
    // A slider drag holds back save_appearance_if_dirty, although track_appearance_editing still
    // runs just before its place in the order.
    host.slider_drag = true;
    // Only 16 ms in, the monitor, title and scan periods have not passed, so those steps are
    // absent. The slow step and the backdrop sample still run because this is the first tick.
    clock.advance(16ms);
    ASSERT_TRUE(run_frame_tick(loop, TickOptions{.timed_run = std::nullopt, .desktop_clock = false},
                               host, clock.now())
                    .ok());
    const std::vector<std::string> expected = {"quit_requested",
                                               "set_frame_time",
                                               "watch_start_menu",
                                               "retry_tray_icon",
                                               "tick_main_window",
                                               "track_appearance_editing",
                                               "step_slide_in",
                                               "step_hiding",
                                               "sample_backdrop_colors",
                                               "collect_launch_results",
                                               "relax_magnification",
                                               "poll_dock_drag",
                                               "poll_tray_drag",
                                               "tick_overlays",
                                               "refresh_tray_overflow",
                                               "hide_caption",
                                               "track_media",
                                               "poll_pin_resolver",
                                               "apply_window_scan",
                                               "match_launches_to_windows",
                                               "paint_dock"};
    EXPECT_EQ(host.log, expected);
    EXPECT_TRUE(host.pause.has_value()) << "the pause stays while a popup is open";
}

TEST(FrameTick, QuitAndDisabledDockCutTheTickShort) {
    ManualClock clock;
    FrameLoop loop(clock.now());
    RecordingHost host;
    host.quit = true;
    clock.advance(16ms);
    auto result = run_frame_tick(loop, {}, host, clock.now());
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(*result, TickEnd::end_loop);
    // Quitting is asked before anything else: not even the frame time is set on that tick.
    EXPECT_EQ(host.log, std::vector<std::string>{"quit_requested"});

    host.quit = false;
    host.enabled = false;
    host.log.clear();
    // The tick that quit did not use up the slow step, so it still runs here, at 116 ms. After it
    // a disabled dock only forgets its media session: no animation, poll or paint follows.
    clock.advance(100ms);
    result = run_frame_tick(loop, {}, host, clock.now());
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(*result, TickEnd::go_on);
    EXPECT_EQ(host.log,
              (std::vector<std::string>{"quit_requested", "set_frame_time", "update_desktop_clock",
                                        "watch_start_menu", "retry_tray_icon", "tick_main_window",
                                        "track_appearance_editing", "save_appearance_if_dirty",
                                        "forget_media_session"}));
    // The last tick moves on even when the dock is disabled and the rest of the tick is skipped.
    EXPECT_EQ(loop.last_tick, clock.now());

    // Within the slow step's 120 ms only the media session is looked at.
    host.log.clear();
    // This tick is 100 ms after the slow step ran, short of its 120 ms, so the slow group is
    // absent while forget_media_session is called again.
    clock.advance(100ms);
    ASSERT_TRUE(run_frame_tick(loop, {}, host, clock.now()).ok());
    EXPECT_EQ(host.log, (std::vector<std::string>{"quit_requested", "set_frame_time",
                                                  "forget_media_session"}));
}

TEST(FrameTick, TimedRunEndsOnTheFirstTickAtOrPastItsLength) {
    ManualClock clock;
    const Instant start = clock.now();
    FrameLoop loop(start);
    RecordingHost host;
    const TickOptions options{.timed_run = 1s};
    // The end passed here is far beyond the timed length, so it is the loop's own end_loop that
    // stops the ticks and not the helper's limit.
    const int ticks = tick_until(loop, options, host, clock, start + 5s, 16ms);
    // 62 ticks reach 992 ms; the 63rd, at 1008 ms, is the first past the second.
    EXPECT_EQ(ticks, 63);
    EXPECT_EQ(clock.now() - start, 1008ms);
    EXPECT_EQ(host.count("update_hover"), 0u) << "timed runs never follow the cursor";

    // The boundary itself counts: a tick at exactly 1000 ms already ends the run. Ticks of 16 ms
    // never land there, so this case needs its own clock and loop.
    ManualClock exact;
    FrameLoop exact_loop(exact.now());
    exact.advance(1s);
    auto result = run_frame_tick(exact_loop, options, host, exact.now());
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(*result, TickEnd::end_loop);
}

// The two places that fill this do so by position, so their order of counts has to match the order
// of these fields.
struct CadenceCounts {
    std::size_t slow, titles, monitors, backdrops, scans, waves;
};

CadenceCounts cadences_over(Duration tick, Duration span) {
    ManualClock clock;
    FrameLoop loop(clock.now());
    RecordingHost host;
    // Without a media area step_wave would not be called, and the waves count would stay at zero.
    host.media_area = true;
    tick_until(loop, {}, host, clock, clock.now() + span, tick);
    return {host.count("watch_start_menu"),      host.count("check_media_title"),
            host.count("follow_cursor_monitor"), host.count("sample_backdrop_colors"),
            host.count("spawn_window_scan"),     host.count("step_wave")};
}

// Each periodic check runs once per period however fast the timer ticks, and at most once per
// tick when the timer is slower than its period.
TEST(FrameTick, CadencesOverFastAndSlowTicks) {
    // 6 s of 1 ms ticks: every check runs exactly at its period.
    const CadenceCounts fast = cadences_over(1ms, 6s);
    EXPECT_EQ(fast.slow, 50u);      // on the first tick, then every 120 ms
    EXPECT_EQ(fast.titles, 24u);    // every 250 ms from the start
    EXPECT_EQ(fast.monitors, 12u);  // every 500 ms
    EXPECT_EQ(fast.backdrops, 5u);  // at once, then every 1.2 s
    EXPECT_EQ(fast.scans, 6u);      // every second
    EXPECT_EQ(fast.waves, 375u);    // every 16 ms

    // The usual 16 ms timer over 6 s: a check waits for the first tick past its period.
    const CadenceCounts usual = cadences_over(16ms, 6s);
    EXPECT_EQ(usual.slow, 47u);      // 128 ms apart
    EXPECT_EQ(usual.titles, 23u);    // 256 ms apart
    EXPECT_EQ(usual.monitors, 11u);  // 512 ms apart
    EXPECT_EQ(usual.scans, 5u);      // 1008 ms apart
    EXPECT_EQ(usual.waves, 375u);

    // A 700 ms timer runs every check on every tick, once.
    const CadenceCounts slow = cadences_over(700ms, 7s);
    // Scans and backdrops are left out because their periods, 1 s and 1.2 s, are longer than this
    // tick. The four counted here are all shorter than 700 ms, and missed periods are not made up
    // by extra runs.
    for (const std::size_t n : {slow.slow, slow.titles, slow.monitors, slow.waves}) {
        EXPECT_EQ(n, 10u);
    }
}

// Follow-the-cursor is checked once 500 ms have passed since the last check, however the
// ticks fall: a tick period that never lands in a fixed window of the clock must not starve it.
TEST(FrameTick, MonitorCheckFollowsTheLastCheckNotAWindowOfTheClock) {
    // None of these divides 500 ms evenly, so each check lands a little late: at 512 ms for 16 ms
    // ticks, 528 ms for 33 ms and 550 ms for 110 ms.
    for (const auto tick : {16ms, 33ms, 45ms, 70ms, 110ms}) {
        SCOPED_TRACE(tick.count());
        ManualClock clock;
        const Instant start = clock.now();
        FrameLoop loop(start);
        RecordingHost host;
        std::vector<Instant> checks;
        while (clock.now() - start < 10s) {
            clock.advance(tick);
            // The host logs names without times, so a rise in the count across one tick is what
            // shows that the check ran at this instant.
            const std::size_t before = host.count("follow_cursor_monitor");
            ASSERT_TRUE(run_frame_tick(loop, {}, host, clock.now()).ok());
            if (host.count("follow_cursor_monitor") > before) {
                checks.push_back(clock.now());
            }
        }
        // Stops here if no check ran at all, since front() on an empty vector is undefined.
        ASSERT_FALSE(checks.empty());
        EXPECT_LT(checks.front() - start, kMonitorCheckPeriod + tick);
        EXPECT_GE(checks.front() - start, kMonitorCheckPeriod);
        for (std::size_t i = 1; i < checks.size(); ++i) {
            const Duration gap = checks[i] - checks[i - 1];
            EXPECT_GE(gap, kMonitorCheckPeriod);
            // Strictly less: a check late by a whole tick or more would mean that an earlier tick
            // was already due and was passed over.
            EXPECT_LT(gap, kMonitorCheckPeriod + tick);
        }
    }
}

// A clock set back must neither give the animations a negative step nor hold the periodic
// checks back until it has caught up again.
TEST(FrameTick, ClockSetBack) {
    ManualClock clock;
    const Instant start = clock.now();
    FrameLoop loop(start);
    RecordingHost host;
    host.media_area = true;
    tick_until(loop, {}, host, clock, start + 3s, 16ms);
    // Taken after 188 ticks, at 3008 ms, so that what the jump causes can be read as a difference
    // from these counts.
    const CadenceCounts before{
        host.count("watch_start_menu"),      host.count("check_media_title"),
        host.count("follow_cursor_monitor"), host.count("sample_backdrop_colors"),
        host.count("spawn_window_scan"),     host.count("step_wave")};
    host.steps.clear();

    clock.advance(-10min);
    ASSERT_TRUE(run_frame_tick(loop, {}, host, clock.now()).ok());
    // One tick ran, so there is one step, and the negative elapsed time has become the smallest
    // allowed step.
    EXPECT_EQ(host.steps, std::vector<double>{kMinAnimationStepSeconds});
    // On the tick that sees the earlier time each periodic check runs exactly once, whether or not
    // its period had passed before the jump.
    EXPECT_EQ(host.count("watch_start_menu"), before.slow + 1);
    EXPECT_EQ(host.count("check_media_title"), before.titles + 1);
    EXPECT_EQ(host.count("follow_cursor_monitor"), before.monitors + 1);
    EXPECT_EQ(host.count("sample_backdrop_colors"), before.backdrops + 1);
    EXPECT_EQ(host.count("spawn_window_scan"), before.scans + 1);
    EXPECT_EQ(host.count("step_wave"), before.waves + 1);

    // From there on the periods count from the new time.
    host.steps.clear();
    const Instant jumped = clock.now();
    // The 63 ticks end 1008 ms after the jump. The monitor check falls at 512 ms and would next
    // fall at 1024 ms, and the scan falls at 1008 ms, so each gains one on top of the run at the
    // jump itself.
    tick_until(loop, {}, host, clock, jumped + 1s, 16ms);
    EXPECT_EQ(host.count("follow_cursor_monitor"), before.monitors + 2);
    EXPECT_EQ(host.count("spawn_window_scan"), before.scans + 2);
    for (const double step : host.steps) {
        EXPECT_DOUBLE_EQ(step, 0.016);
    }

    // A timed run is not ended by the clock going back, and is by its own length after it.
    ManualClock timed_clock;
    FrameLoop timed(timed_clock.now());
    RecordingHost timed_host;
    // Puts the clock before the loop's start, so the time run so far is negative and cannot reach
    // the one-second length.
    timed_clock.advance(-1h);
    auto result =
        run_frame_tick(timed, TickOptions{.timed_run = 1s}, timed_host, timed_clock.now());
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(*result, TickEnd::go_on);
}

TEST(FrameTick, AnimationStepIsHeldToItsRange) {
    // Too short a time is raised to the minimum and too long a time is cut to the maximum; 16 ms
    // lies between them and passes through as 0.016 s.
    EXPECT_DOUBLE_EQ(animation_step_seconds(0ms), kMinAnimationStepSeconds);
    EXPECT_DOUBLE_EQ(animation_step_seconds(16ms), 0.016);
    EXPECT_DOUBLE_EQ(animation_step_seconds(2s), kMaxAnimationStepSeconds);
    ManualClock clock;
    // The earlier instant is the first argument. When the second lies before it, the difference is
    // held at zero instead of going negative.
    EXPECT_EQ(frame_delta(clock.now(), clock.now() - 1s), Duration::zero());
    EXPECT_EQ(frame_delta(clock.now(), clock.now() + 40ms), 40ms);
}

// since_last is counted from the instant at which the shared cadence was made, not from the case
// before.
struct ScanCase {
    std::string name;
    ScanFacts facts;
    Duration since_last;
    bool due;
};

TEST(FrameTick, ScanCadence) {
    // A press or an open context menu holds an idle scan back even after five seconds, but a
    // pending launch outweighs both and needs only its 200 ms.
    const std::vector<ScanCase> cases = {
        {"idle, just under a second", {}, 999ms, false},
        {"idle, a second", {}, 1s, true},
        {"launch pending, 200 ms", {.launch_pending = true}, 200ms, true},
        {"launch pending, 199 ms", {.launch_pending = true}, 199ms, false},
        {"press held", {.press_or_drag = true}, 5s, false},
        {"context menu open", {.context_menu_open = true}, 5s, false},
        {"a pending launch scans through a press", {true, true, true}, 200ms, true},
    };
    ManualClock clock;
    // Built with the idle period, although the pending cases come due at 200 ms, so the shorter
    // period is chosen from the facts. The cadence is const and never marked as run, which lets
    // all cases share it.
    const Cadence scan(kIdleScanPeriod, clock.now());
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cadence_scan_due(scan, c.facts, clock.now() + c.since_last), c.due);
    }
}

// An idle dock does not draw: over ten seconds of 16 ms ticks the only full paint is the
// start-up one, and each tick only keeps the overlay in step.
TEST(FrameTick, IdleTicksDoNotRepaint) {
    ManualClock clock;
    FrameLoop loop(clock.now());
    RecordingHost host;
    const int ticks = tick_until(loop, {}, host, clock, clock.now() + 10s, 16ms);
    // The count already includes the start-up paint, which does not go through this host: the loop
    // says 1 while paint_dock was never called.
    EXPECT_EQ(loop.full_repaints, 1u);
    EXPECT_EQ(loop.wave_presents, 0u);
    EXPECT_EQ(host.count("paint_dock"), 0u);
    // Ten seconds are 625 ticks, and as none of them paints, the overlay is updated on each.
    EXPECT_EQ(host.count("update_seasonal_overlay"), static_cast<std::size_t>(ticks));
}

struct PaintCase {
    std::string name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*arrange)(RecordingHost&);
    std::size_t paints;
    std::size_t presents;
};

// Any one step that reports a change costs exactly one full repaint; the spectrum alone
// presents only its strip.
TEST(FrameTick, RepaintFollowsReportedChanges) {
    const std::vector<PaintCase> cases = {
        {"nothing", [](RecordingHost&) {}, 0, 0},
        {"slide-in moved", [](RecordingHost& h) { h.slide.moved = true; }, 1, 0},
        {"hiding moved", [](RecordingHost& h) { h.hiding.moved = true; }, 1, 0},
        {"backdrop changed", [](RecordingHost& h) { h.backdrop_changes = true; }, 1, 0},
        {"launch failed", [](RecordingHost& h) { h.launch_failed = true; }, 1, 0},
        {"press released", [](RecordingHost& h) { h.left_released = true; }, 1, 0},
        {"hover", [](RecordingHost& h) { h.hover_changes = true; }, 1, 0},
        {"media", [](RecordingHost& h) { h.media_changes = true; }, 1, 0},
        {"pins", [](RecordingHost& h) { h.pins_change = true; }, 1, 0},
        {"scan applied", [](RecordingHost& h) { h.scan_changes = true; }, 1, 0},
        {"launch matched", [](RecordingHost& h) { h.launches_matched = true; }, 1, 0},
        {"wave only",
         [](RecordingHost& h) {
             h.media_area = true;
             // Both facts are needed: the area makes the tick step the wave, and the redraw is
             // what that step reports.
             h.wave_redraw = true;
         },
         0, 1},
        {"wave and a change",
         [](RecordingHost& h) {
             h.media_area = true;
             h.wave_redraw = true;
             // A full repaint takes the place of the strip, so the same wave redraw no longer
             // leads to a separate present.
             h.hover_changes = true;
         },
         1, 0},
        {"wave behind a maximised window",
         [](RecordingHost& h) {
             h.media_area = true;
             h.wave_redraw = true;
             // Behind a maximised window the redraw costs nothing at all, neither a strip nor a
             // full paint.
             h.hiding.mode = ForegroundMode::maximized;
         },
         0, 0},
    };
    for (const PaintCase& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        FrameLoop loop(clock.now());
        RecordingHost host;
        c.arrange(host);
        // At 16 ms the wave is due while the monitor, title and scan periods are not, so only the
        // arranged fact can cause a repaint.
        clock.advance(16ms);
        ASSERT_TRUE(run_frame_tick(loop, {}, host, clock.now()).ok());
        EXPECT_EQ(host.count("paint_dock"), c.paints);
        // The added one is the start-up paint that a new loop counts from the beginning.
        EXPECT_EQ(loop.full_repaints, 1 + c.paints);
        EXPECT_EQ(host.count("present_wave_layer"), c.presents);
        EXPECT_EQ(loop.wave_presents, c.presents);
        // The overlay is updated on ticks without a full paint, including those that present only
        // the strip.
        EXPECT_EQ(host.count("update_seasonal_overlay"), c.paints == 0 ? 1u : 0u);
    }
}

TEST(FrameTick, FullScreenAppStopsSamplingHoverAndSpectrum) {
    ManualClock clock;
    FrameLoop loop(clock.now());
    RecordingHost host;
    host.hiding.mode = ForegroundMode::full_screen;
    host.media_area = true;
    tick_until(loop, {}, host, clock, clock.now() + 3s, 16ms);
    EXPECT_EQ(host.count("sample_backdrop_colors"), 0u);
    EXPECT_EQ(host.count("update_hover"), 0u);
    EXPECT_EQ(host.count("relax_magnification"), 0u);
    EXPECT_EQ(host.count("step_wave"), 0u);
    // The monitor check is not stopped by full screen; three seconds give it time to run several
    // times.
    EXPECT_GT(host.count("follow_cursor_monitor"), 0u);

    // Back from full screen the backdrop is sampled on the first tick.
    host.hiding.mode = ForegroundMode::none;
    clock.advance(16ms);
    ASSERT_TRUE(run_frame_tick(loop, {}, host, clock.now()).ok());
    // The count covers the whole run and was zero above, so the one sample belongs to this tick.
    EXPECT_EQ(host.count("sample_backdrop_colors"), 1u);
}

TEST(FrameTick, EndOfSlideInSamplesTheBackdropAtOnce) {
    ManualClock clock;
    FrameLoop loop(clock.now());
    RecordingHost host;
    clock.advance(16ms);
    ASSERT_TRUE(run_frame_tick(loop, {}, host, clock.now()).ok());
    ASSERT_EQ(host.count("sample_backdrop_colors"), 1u);
    clock.advance(16ms);
    ASSERT_TRUE(run_frame_tick(loop, {}, host, clock.now()).ok());
    // Sixteen milliseconds after the first sample the 1.2 s period is far from over, which shows
    // that the next sample is caused by the slide-in ending and not by the clock.
    EXPECT_EQ(host.count("sample_backdrop_colors"), 1u);
    host.slide.ended = true;
    clock.advance(16ms);
    ASSERT_TRUE(run_frame_tick(loop, {}, host, clock.now()).ok());
    EXPECT_EQ(host.count("sample_backdrop_colors"), 2u);
}

TEST(FrameTick, HoverChoice) {
    struct Case {
        std::string name;
        HoverFacts facts;
        HoverChoice expected;
    };
    // Open panels and menus lead to relax, even where the hide offset is not small, as in the
    // quick controls case. A held right press, a dock still coming out of hiding or a Start menu
    // that is only requested leads to none, so the hover is left as it is.
    const std::vector<Case> cases = {
        {"revealed and free", {.hide_offset_small = true}, HoverChoice::update},
        {"still sliding out of hiding", {}, HoverChoice::none},
        {"right press held",
         {.right_press_target = true, .hide_offset_small = true},
         HoverChoice::none},
        {"context menu",
         {.hide_offset_small = true, .context_menu_open = true},
         HoverChoice::relax},
        {"quick controls", {.quick_controls_open = true}, HoverChoice::relax},
        {"status panel", {.status_panel_open = true}, HoverChoice::relax},
        {"tray overflow",
         {.hide_offset_small = true, .tray_overflow_open = true},
         HoverChoice::relax},
        {"start shown", {.hide_offset_small = true, .start_menu_shown = true}, HoverChoice::relax},
        {"start requested, not shown yet",
         {.hide_offset_small = true, .start_menu_request_pending = true},
         HoverChoice::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(choose_hover(c.facts), c.expected);
    }
}

TEST(FrameTick, HoverWaitsForSlideInAndDrag) {
    // The first round sets a running slide-in and the second a started drag, each alone on a fresh
    // host, so each fact must be enough to stop the hover update.
    for (int which = 0; which < 2; ++which) {
        ManualClock clock;
        FrameLoop loop(clock.now());
        RecordingHost host;
        (which == 0 ? host.sliding : host.drag) = true;
        clock.advance(16ms);
        ASSERT_TRUE(run_frame_tick(loop, {}, host, clock.now()).ok());
        EXPECT_EQ(host.count("update_hover"), 0u);
    }
}

// The media step hears of a title change only on ticks that read the title.
TEST(FrameTick, TitleChangeReachesTheMediaStep) {
    ManualClock clock;
    FrameLoop loop(clock.now());
    RecordingHost host;
    host.title_changes = true;
    // Makes exactly 32 ticks, the last at 512 ms. The title is read every 256 ms, on the 16th and
    // 32nd ticks, which are indexes 15 and 31.
    tick_until(loop, {}, host, clock, clock.now() + 512ms, 16ms);
    std::vector<bool> expected(32, false);
    expected[15] = true;  // 256 ms
    expected[31] = true;  // 512 ms
    EXPECT_EQ(host.title_flags, expected);
    // The start-up paint plus one for each title change. The media step itself reports no change
    // here, so the new title alone is enough for a repaint.
    EXPECT_EQ(loop.full_repaints, 3u);
}

// A failing step ends the run with its own error, and nothing after it runs.
TEST(FrameTick, StepErrorsEndTheTick) {
    // These are all the steps of the host that can return an error.
    for (const std::string step :
         {"tick_main_window", "track_appearance_editing", "save_appearance_if_dirty",
          "step_slide_in", "step_hiding", "follow_cursor_monitor", "poll_dock_drag",
          "poll_tray_drag", "tick_overlays", "refresh_tray_overflow", "track_media",
          "poll_pin_resolver", "apply_window_scan", "present_wave_layer", "paint_dock"}) {
        SCOPED_TRACE(step);
        ManualClock clock;
        FrameLoop loop(clock.now());
        RecordingHost host;
        host.failing = step;
        // The tray overflow is refreshed only when a request meets an open popup, so the request
        // is made just for the case that has to reach that step.
        host.refresh_requested = step == "refresh_tray_overflow";
        host.tray_open = true;
        host.media_area = true;
        host.wave_redraw = true;
        // A reported change makes the tick paint fully and skip the strip. Setting it for other
        // cases would keep present_wave_layer from being reached.
        host.hover_changes = step == "paint_dock";
        // The monitor check needs its full period before it is called, and a step that is not
        // called cannot fail.
        clock.advance(kMonitorCheckPeriod);
        const auto result = run_frame_tick(loop, {}, host, clock.now());
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().message(), step);
        EXPECT_EQ(host.log.back(), step);
        // A failed tick is not recorded as the last one; the loop keeps its earlier time.
        EXPECT_NE(loop.last_tick, clock.now());
    }
}

}  // namespace
}  // namespace vellora::dock
