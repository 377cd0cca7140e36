/*
 * Runs the guard's whole life, from its start-up checks through the wait loop to the final
 * restore, against a scripted port. FakeGuard writes each call into steps, and the tests compare
 * that list, or the part after a chosen step, with the order they require. Every wait takes the
 * next Wake from the script and fills the message queue and the reappeared flag from it. A script
 * therefore has to end with something that makes the guard leave. Time comes from a ManualClock,
 * so the verification delay can be measured exactly.
 */
#include "taskbar/guard_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vellora::taskbar {
namespace {

using namespace std::chrono_literals;

// A well-formed name, so the check at the very start passes and the runs get as far as the port.
const std::string kReadyName = ready_event_name(0x1234, 0x5678);

// Records every step the guard takes, in order; any named step can be made to fail, and the
// wait loop is fed a script of wakes and queued messages.
class FakeGuard final : public GuardPort {
  public:
    std::vector<std::string> steps;
    // Holds step names exactly as pass records them; a name that matches no step has no effect.
    std::set<std::string> failing;
    // Without a value, hiding succeeds.
    std::optional<GuardExit> hide_failure;
    int visible_polls = 0;  // how many visibility checks still find the taskbar
    bool restore_set = false;
    bool dock_gone = false;
    bool show_fails = false;
    // The dock's state as the wait loop finds it, after the start-up checks passed.
    bool restore_set_when_ready = false;
    bool dock_gone_when_ready = false;

    // What one wait delivers: the reason it returned, the messages that have arrived by then, and
    // whether a taskbar has shown itself meanwhile.
    struct Wake {
        GuardWake wake;
        std::vector<QueuedMessage> messages = {};
        bool reappeared = false;
    };
    std::deque<Wake> wakes;
    std::deque<QueuedMessage> queue;
    bool reappeared = false;
    bool reveal = false;
    // Answers for reveal_closed, one for each check. When none are left the menu counts as still
    // open.
    std::deque<bool> reveal_closes;
    // The limit passed to each wait, which shows whether the loop was idling or watching a
    // revealed taskbar.
    std::vector<Duration> timeouts;

    bool dock_is_same_executable() override { return pass("same_executable"); }
    bool dock_in_same_session() override { return pass("same_session"); }
    bool open_dock() override { return pass("open_dock"); }
    bool open_ready_event() override { return pass("open_ready"); }
    bool open_restore_event() override { return pass("open_restore"); }
    bool open_request_events() override { return pass("open_requests"); }
    bool register_hot_key() override { return pass("register_hot_key"); }
    void unregister_hot_key() override { steps.push_back("unregister_hot_key"); }
    void watch_taskbar_shows() override { steps.push_back("watch_shows"); }
    bool restore_requested() override {
        steps.push_back("restore_requested?");
        return restore_set;
    }
    bool dock_ended() override {
        steps.push_back("dock_ended?");
        return dock_gone;
    }
    void uncloak_taskbars() override { steps.push_back("uncloak"); }
    std::optional<GuardExit> hide_taskbars() override {
        steps.push_back("hide");
        return hide_failure;
    }
    bool show_taskbars() override {
        steps.push_back("show");
        return !show_fails;
    }
    bool taskbar_visible() override {
        steps.push_back("visible?");
        // A value of 12 answers yes twelve times and no from the thirteenth check on.
        return visible_polls-- > 0;
    }
    void signal_ready() override {
        steps.push_back("ready");
        // The change comes at the ready signal, because a flag set earlier would already end the
        // run in the start-up checks with code 12 or 13.
        restore_set = restore_set || restore_set_when_ready;
        dock_gone = dock_gone || dock_gone_when_ready;
    }
    GuardWake wait(Duration timeout) override {
        timeouts.push_back(timeout);
        steps.push_back("wait");
        // A run that outlasts its script is reported and given a failed wait, which makes the
        // guard leave instead of looping for ever.
        if (wakes.empty()) {
            ADD_FAILURE() << "the guard waited past the end of the script";
            return GuardWake::Failed;
        }
        const Wake next = wakes.front();
        wakes.pop_front();
        // New messages go behind those not yet read, so the order of arrival is kept.
        queue.insert(queue.end(), next.messages.begin(), next.messages.end());
        // The flag stays up across waits until it is taken.
        reappeared = reappeared || next.reappeared;
        return next.wake;
    }
    std::optional<QueuedMessage> next_message() override {
        // An empty queue leaves no entry in steps, so "message" stands for a message really handed
        // over.
        if (queue.empty()) {
            return std::nullopt;
        }
        const QueuedMessage m = queue.front();
        queue.pop_front();
        steps.push_back("message");
        return m;
    }
    // Reads and clears in one step, so one appearance is reported once.
    bool take_taskbar_reappeared() override { return std::exchange(reappeared, false); }
    void serve_start_request() override {
        steps.push_back("serve_start");
        // From here until end_reveal the port reports a revealed taskbar, as it does after a quick
        // link request.
        reveal = true;
    }
    void serve_quick_link_request() override {
        steps.push_back("serve_quick_link");
        reveal = true;
    }
    bool revealing() override { return reveal; }
    bool reveal_closed() override {
        steps.push_back("reveal_closed?");
        const bool closed = !reveal_closes.empty() && reveal_closes.front();
        if (!reveal_closes.empty()) {
            reveal_closes.pop_front();
        }
        return closed;
    }
    void end_reveal() override {
        steps.push_back("end_reveal");
        reveal = false;
    }

    // The steps after `from` (exclusive), for asserting on the tail of a run.
    std::vector<std::string> after(const std::string& from) const {
        // Searches from the back, so the result follows the last occurrence of a step that was
        // recorded more than once. The decrement inside the condition lets the unsigned index stop
        // after 0 without wrapping into the loop body. A step that is not found gives an empty
        // list.
        for (std::size_t i = steps.size(); i-- > 0;) {
            if (steps[i] == from) {
                return {steps.begin() + static_cast<std::ptrdiff_t>(i) + 1, steps.end()};
            }
        }
        return {};
    }

  private:
    // Records the step before deciding, so a refused step still appears in the list, as its last
    // entry when the guard stops there.
    bool pass(const std::string& step) {
        steps.push_back(step);
        return failing.count(step) == 0;
    }
};

using Steps = std::vector<std::string>;

TEST(GuardStart, RunsItsChecksInOrderThenHidesVerifiesAndReports) {
    FakeGuard port;
    port.wakes = {{GuardWake::Restore}};
    ManualClock clock;
    EXPECT_EQ(run_guard(kReadyName, port, clock), 0);
    // Any cloak is removed before hiding, and readiness is signalled after the visibility check.
    // On the way out the hot key is released first, then the taskbar is shown and uncloaked.
    EXPECT_EQ(port.steps, (Steps{"same_executable", "same_session", "open_dock", "open_ready",
                                 "open_restore", "open_requests", "register_hot_key", "watch_shows",
                                 "restore_requested?", "dock_ended?", "uncloak", "hide", "visible?",
                                 "ready", "wait", "unregister_hot_key", "show", "uncloak"}));
}

TEST(GuardStart, EachRefusalEndsWithItsCodeAndTouchesNothingOnScreen) {
    const struct {
        const char* failing;
        GuardExit exit;
    } cases[] = {
        {"same_executable", GuardExit::NotSameExecutable},
        {"same_session", GuardExit::OtherSession},
        {"open_dock", GuardExit::DockNotOpenable},
        {"open_ready", GuardExit::ReadyEventMissing},
        {"open_restore", GuardExit::RestoreEventMissing},
        {"open_requests", GuardExit::RequestEventMissing},
    };
    for (const auto& c : cases) {
        FakeGuard port;
        port.failing.insert(c.failing);
        ManualClock clock;
        EXPECT_EQ(run_guard(kReadyName, port, clock), static_cast<std::uint8_t>(c.exit))
            << c.failing;
        // These checks run before the hot key and the hiding, so there is nothing to undo and no
        // restore step may follow.
        EXPECT_EQ(port.steps.back(), c.failing) << "a refusal goes no further";
    }

    FakeGuard port;
    ManualClock clock;
    // Dropping the first character breaks the prefix, which gives code 2.
    EXPECT_EQ(run_guard(kReadyName.substr(1), port, clock), 2);
    EXPECT_TRUE(port.steps.empty()) << "a bad name is refused before the dock is looked at";
}

// Once the show hook is in place, every refusal takes the full restore path, even when hiding
// itself failed. A Restore event that is already set is found first, so the dock is not asked
// about in that case.
TEST(GuardStart, LateRefusalsGiveBackWhatWasHiddenAndAnyCloak) {
    const struct {
        const char* name;
        void (*setup)(FakeGuard&);
        std::uint8_t code;
        Steps tail;  // after the show hook is in place
    } cases[] = {
        {"restore already set",
         [](FakeGuard& p) { p.restore_set = true; },
         12,
         {"restore_requested?", "unregister_hot_key", "show", "uncloak"}},
        {"dock already ended",
         [](FakeGuard& p) { p.dock_gone = true; },
         13,
         {"restore_requested?", "dock_ended?", "unregister_hot_key", "show", "uncloak"}},
        {"no taskbar",
         [](FakeGuard& p) { p.hide_failure = GuardExit::NoTaskbarWindow; },
         14,
         {"restore_requested?", "dock_ended?", "uncloak", "hide", "unregister_hot_key", "show",
          "uncloak"}},
        {"hide failed",
         [](FakeGuard& p) { p.hide_failure = GuardExit::HideFailed; },
         15,
         {"restore_requested?", "dock_ended?", "uncloak", "hide", "unregister_hot_key", "show",
          "uncloak"}},
        {"access denied",
         [](FakeGuard& p) { p.hide_failure = GuardExit::HideAccessDenied; },
         16,
         {"restore_requested?", "dock_ended?", "uncloak", "hide", "unregister_hot_key", "show",
          "uncloak"}},
    };
    for (const auto& c : cases) {
        FakeGuard port;
        c.setup(port);
        ManualClock clock;
        EXPECT_EQ(run_guard(kReadyName, port, clock), c.code) << c.name;
        EXPECT_EQ(port.after("watch_shows"), c.tail) << c.name;
    }
}

TEST(GuardStart, ATaskbarThatKeepsShowingFailsTheVerification) {
    const struct {
        int visible_polls;
        std::uint8_t code;
        Duration waited;
    } cases[] = {
        {12, 0, 180ms},
        {13, 10, 180ms},
    };
    // The check runs up to thirteen times with a 15 ms pause between, twelve pauses making 180 ms.
    // Twelve visible answers still leave the thirteenth check to find the taskbar hidden; with
    // thirteen the last check fails and the guard ends with code 10, without a further pause.
    for (const auto& c : cases) {
        FakeGuard port;
        port.visible_polls = c.visible_polls;
        port.wakes = {{GuardWake::Restore}};
        ManualClock clock;
        const Instant start = clock.now();
        EXPECT_EQ(run_guard(kReadyName, port, clock), c.code);
        EXPECT_EQ(clock.now() - start, c.waited);
        const bool reported = std::count(port.steps.begin(), port.steps.end(), "ready") == 1;
        EXPECT_EQ(reported, c.code == 0) << "readiness is reported only for a hidden taskbar";
        EXPECT_EQ(port.steps.back(), "uncloak");
    }
}

// The hot key is the one start-up step whose failure does not stop the guard. It runs on without
// the key, and the way out must then leave out the unregistering.
TEST(GuardStart, AHotKeyThatCannotBeRegisteredIsNotUnregistered) {
    FakeGuard port;
    port.failing.insert("register_hot_key");
    port.wakes = {{GuardWake::DockEnded}};
    ManualClock clock;
    EXPECT_EQ(run_guard(kReadyName, port, clock), 0);
    EXPECT_EQ(port.after("ready"), (Steps{"wait", "show", "uncloak"}));
}

TEST(GuardWaitLoop, EveryWayOutRestoresWithItsCode) {
    const struct {
        const char* name;
        std::deque<FakeGuard::Wake> wakes;
        bool show_fails;
        std::uint8_t code;
    } cases[] = {
        {"restore", {{GuardWake::Restore}}, false, 0},
        {"dock ended", {{GuardWake::DockEnded}}, false, 0},
        {"quit message", {{GuardWake::Input, {{kQuitMessage, 0}}}}, false, 0},
        {"hot key", {{GuardWake::Input, {{kHotKeyMessage, kRestoreHotKeyId}}}}, false, 0},
        {"quit found on a timeout", {{GuardWake::Timeout, {{kQuitMessage, 0}}}}, false, 0},
        {"failed wait", {{GuardWake::Failed}}, false, 11},
        {"taskbar does not come back", {{GuardWake::Restore}}, true, 11},
        {"other messages are dropped",
         {{GuardWake::Input, {{0x0100, 0}, {kHotKeyMessage, 2}, {0x0400, 1}}},
          {GuardWake::Restore}},
         false,
         0},
    };
    // Messages are read after a timeout as well as after an input wake, so a quit is not missed. A
    // hot key message counts only with the guard's own id; id 2 is dropped. Code 11 stands for a
    // failed wait and also for a taskbar that would not show again.
    for (const auto& c : cases) {
        FakeGuard port;
        port.wakes = c.wakes;
        port.show_fails = c.show_fails;
        ManualClock clock;
        EXPECT_EQ(run_guard(kReadyName, port, clock), c.code) << c.name;
        // An empty script proves that the guard did not leave early; in the last case it must pass
        // over the stray messages and wait once more.
        EXPECT_TRUE(port.wakes.empty()) << c.name;
        EXPECT_EQ(port.steps.back(), "uncloak") << c.name;
        // The restore runs exactly once on every way out, including after a failed wait.
        EXPECT_EQ(std::count(port.steps.begin(), port.steps.end(), "show"), 1) << c.name;
    }
}

TEST(GuardWaitLoop, HidesAgainOnTheTimeoutOrAShowEventWhileTheDockLives) {
    const struct {
        const char* name;
        FakeGuard::Wake wake;
        bool restore_set;
        bool dock_gone;
        bool hides;
    } cases[] = {
        {"timeout", {GuardWake::Timeout}, false, false, true},
        {"show event", {GuardWake::Input, {}, true}, false, false, true},
        {"input without a show event", {GuardWake::Input, {{0x0200, 0}}}, false, false, false},
        {"timeout with Restore set", {GuardWake::Timeout}, true, false, false},
        {"show event after the dock ended", {GuardWake::Input, {}, true}, false, true, false},
    };
    for (const auto& c : cases) {
        FakeGuard port;
        // The closing Restore wake ends the run when the wake under test does not, so all cases
        // finish with code 0.
        port.wakes = {c.wake, {GuardWake::Restore}};
        // Both flags take effect after readiness. The loop must look at them before hiding again,
        // or it would hide a taskbar that is about to be given back.
        port.restore_set_when_ready = c.restore_set;
        port.dock_gone_when_ready = c.dock_gone;
        ManualClock clock;
        EXPECT_EQ(run_guard(kReadyName, port, clock), 0) << c.name;
        const Steps tail = port.after("ready");
        // The tail starts after the ready signal, so the hide from the start-up is not counted.
        EXPECT_EQ(std::count(tail.begin(), tail.end(), "hide"), c.hides ? 1 : 0) << c.name;
        // Two waits with the idle limit show that the wake under test did not end the loop.
        EXPECT_EQ(port.timeouts, (std::vector<Duration>{kIdleWait, kIdleWait})) << c.name;
    }
}

TEST(GuardWaitLoop, ARequestKeepsTheTaskbarRevealedUntilItsMenuCloses) {
    FakeGuard port;
    port.wakes = {{GuardWake::StartRequest}, {GuardWake::Timeout}, {GuardWake::Input, {}, true},
                  {GuardWake::Timeout},      {GuardWake::Timeout}, {GuardWake::Restore}};
    // Used up by the second, third and fourth wakes. The taskbar showing itself in the third wake
    // must not cause a hide, because the menu is still open.
    port.reveal_closes = {false, false, true};
    ManualClock clock;
    EXPECT_EQ(run_guard(kReadyName, port, clock), 0);
    // On the fourth wake the menu is closed, so the reveal ends and the taskbar is hidden in that
    // same turn. The fifth wake is then an ordinary idle timeout, which hides once more, and the
    // sixth leaves.
    EXPECT_EQ(port.after("ready"),
              (Steps{"wait",       "serve_start",        "wait",        "reveal_closed?",
                     "wait",       "reveal_closed?",     "wait",        "reveal_closed?",
                     "end_reveal", "restore_requested?", "dock_ended?", "hide",
                     "wait",       "restore_requested?", "dock_ended?", "hide",
                     "wait",       "unregister_hot_key", "show",        "uncloak"}));
    // The short watch limit applies to the three waits made during the reveal; the one before it
    // and the two after it use the idle limit.
    EXPECT_EQ(port.timeouts, (std::vector<Duration>{kIdleWait, kRevealWait, kRevealWait,
                                                    kRevealWait, kIdleWait, kIdleWait}));
}

TEST(GuardWaitLoop, LeavingWhileARequestIsServedEndsTheRevealFirst) {
    const struct {
        const char* name;
        FakeGuard::Wake leave;
    } cases[] = {
        {"hot key", {GuardWake::Input, {{kHotKeyMessage, kRestoreHotKeyId}}}},
        {"restore", {GuardWake::Restore}},
        {"dock ended", {GuardWake::DockEnded}},
    };
    for (const auto& c : cases) {
        FakeGuard port;
        // The request wake starts the reveal, and the next wake asks the guard to leave while the
        // menu is still open.
        port.wakes = {{GuardWake::QuickLinkRequest}, c.leave};
        ManualClock clock;
        EXPECT_EQ(run_guard(kReadyName, port, clock), 0) << c.name;
        const Steps tail = port.after("serve_quick_link");
        const auto end = std::find(tail.begin(), tail.end(), "end_reveal");
        const auto show = std::find(tail.begin(), tail.end(), "show");
        ASSERT_NE(end, tail.end()) << c.name;
        // Both iterators point into the same list, so the smaller one is the earlier step: the
        // reveal is ended before the taskbar is shown for good.
        EXPECT_LT(end, show) << c.name;
        // Leaving does not wait for the menu, so whether it has closed is not even asked.
        EXPECT_EQ(std::count(tail.begin(), tail.end(), "reveal_closed?"), 0) << c.name;
    }
}

}  // namespace
}  // namespace vellora::taskbar
