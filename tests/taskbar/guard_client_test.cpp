/*
 * Checks the dock's side of the guard: creating the Restore event, waiting for readiness,
 * stopping, and polling a running guard. The functions under test get a FakePort and a
 * ManualClock, so no process is started and no real time passes. The fake derives the process
 * state from the clock and moves the clock itself when a readiness wait runs out, which lets the
 * tests demand exact durations. Its call log shows whether the old guard was released, Restore was
 * set and the taskbar was forced back.
 */
#include "taskbar/guard_client.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "taskbar/guard_protocol.hpp"

namespace vellora::taskbar {
namespace {

using namespace std::chrono_literals;
using State = GuardProcessFacts::State;

// Relies on default-constructed facts describing a process that still runs.
GuardProcessFacts running() {
    return {};
}
// The last field is the Win32 error. It stays 0 here because the exit code was read successfully;
// the unreadable states in the tables below fill it.
GuardProcessFacts ended(std::uint32_t code) {
    return {State::ended, code, 0};
}

// A guard whose process ends (or is found unreadable) at a given instant of a manual clock, and
// whose ready event fires after a number of waits; every call is logged.
class FakePort final : public GuardClientPort {
  public:
    explicit FakePort(ManualClock& clock) : clock_(clock) {}

    // Scripted answers for create_restore_event, used from the front. Once they run out, creation
    // succeeds, so three "existed" entries mean success at the fourth attempt.
    std::deque<RestoreCreation> creations;
    // The process state from this instant on; running before it.
    std::optional<Instant> ends_at;
    // Has no effect until ends_at is set; without that the process runs for ever.
    GuardProcessFacts end_facts = ended(0);
    // Counts from one: 1 makes the first wait succeed, and no value means the event never fires.
    std::optional<int> ready_after_waits;
    bool visible = false;
    std::vector<std::string> log;
    int process_looks = 0;

    RestoreCreation create_restore_event() override {
        log.push_back("create");
        if (creations.empty()) {
            return {};
        }
        const RestoreCreation next = creations.front();
        creations.pop_front();
        return next;
    }
    void release_existing_restore() override { log.push_back("release old"); }
    void set_restore() override { log.push_back("set restore"); }
    GuardProcessFacts guard_process() override {
        ++process_looks;
        // The comparison includes the instant itself, so an end at the current time is seen by the
        // very first look.
        return ends_at && clock_.now() >= *ends_at ? end_facts : running();
    }
    bool wait_ready(Duration limit) override {
        ++waits_;
        if (ready_after_waits && waits_ >= *ready_after_waits) {
            // A wait that succeeds costs no time on the clock.
            return true;
        }
        // A wait that fails uses up its whole limit. This is what moves time on to ends_at while
        // the code under test waits.
        clock_.advance(limit);
        return false;
    }
    bool taskbar_visible() override { return visible; }
    void force_show_taskbar() override {
        log.push_back("force show");
        // Later visibility checks see the effect of the forced show, as they would with a real
        // taskbar.
        visible = true;
    }

    int waits() const { return waits_; }

  private:
    ManualClock& clock_;
    int waits_ = 0;
};

TEST(GuardStart, TheCommandLineQuotesTheProgramPath) {
    const std::string name = ready_event_name(0xabcULL, 0x1ULL);
    EXPECT_EQ(guard_command_line("C:\\Program Files\\Vellora Dock\\vellora.exe", 4242, name),
              "\"C:\\Program Files\\Vellora Dock\\vellora.exe\" --taskbar-guard 4242 " + name);
    // The largest 32-bit process id must be printed unsigned and not as -1.
    EXPECT_EQ(guard_command_line("C:\\v.exe", 4294967295u, name),
              "\"C:\\v.exe\" --taskbar-guard 4294967295 " + name);
}

TEST(GuardStart, AnOldGuardsRestoreEventIsWaitedOutForTenAttempts) {
    const RestoreCreation existed{RestoreCreation::Outcome::existed, 0};
    const RestoreCreation failed{RestoreCreation::Outcome::failed, 5};
    struct Case {
        const char* name;
        std::deque<RestoreCreation> creations;
        std::optional<std::string> error_text;  // nothing: the start goes on
        int creates;
        Duration waited;
    };
    // Every event found costs one 60 ms wait, so three retries take 180 ms. The wait also follows
    // the tenth find, which is why giving up takes 600 ms and not 540. A refused creation ends the
    // attempts at once: one find and one refusal take 60 ms.
    const std::vector<Case> cases{
        {"no earlier guard", {}, std::nullopt, 1, 0ms},
        {"the old guard ends after three retries",
         {existed, existed, existed},
         std::nullopt,
         4,
         180ms},
        {"nine retries are still enough", std::deque<RestoreCreation>(9, existed), std::nullopt, 10,
         540ms},
        {"the tenth still finds it", std::deque<RestoreCreation>(10, existed),
         std::string(kOldGuardExitingText), 10, 600ms},
        {"creation refused",
         {existed, failed},
         std::string("creating the taskbar Restore event"),
         2,
         60ms},
    };
    for (const Case& c : cases) {
        ManualClock clock;
        const Instant start = clock.now();
        FakePort port(clock);
        port.creations = c.creations;
        const Result<void> r = create_restore_event_with_retries(port, clock);
        EXPECT_EQ(r.ok(), !c.error_text) << c.name;
        // The second condition keeps error() from being called on a success that the check above
        // has already reported.
        if (c.error_text && !r.ok()) {
            EXPECT_EQ(r.error().message(), *c.error_text) << c.name;
        }
        int creates = 0;
        int releases = 0;
        for (const std::string& call : port.log) {
            creates += call == "create";
            releases += call == "release old";
        }
        // The deque reaches its success answer one call after the last "existed", so the number of
        // creations shows exactly where the retries stopped.
        EXPECT_EQ(creates, c.creates) << c.name;
        // Every existing event found is set so its guard ends, the last one too.
        EXPECT_EQ(releases, static_cast<int>(c.waited / kRestoreRetryWait)) << c.name;
        EXPECT_EQ(clock.now() - start, c.waited) << c.name;
    }
    ManualClock clock;
    FakePort port(clock);
    port.creations = {{RestoreCreation::Outcome::failed, 5}};
    const Result<void> refused = create_restore_event_with_retries(port, clock);
    ASSERT_FALSE(refused.ok());
    // The Win32 code of the refusal must survive into the error, since the message alone does not
    // tell the cause.
    EXPECT_EQ(refused.error().hresult(), hresult_from_win32(5));
}

TEST(GuardStart, TheReadinessWaitReportsHowTheGuardEnded) {
    struct Case {
        const char* name;
        std::optional<Duration> ends_after;
        GuardProcessFacts end_facts;
        std::optional<int> ready_after_waits;
        std::optional<std::string> text;  // nothing: ready
        HResult hresult;
    };
    // Readiness at wait 30 still counts and at wait 31 does not, which fixes the limit at thirty
    // waits. A guard that ends early is reported by its exit code with the general failure result;
    // codes 8 and 16 have their own texts, others appear as a signed number, so 0xFFFFFFFF reads
    // -1. When the state itself cannot be read, the error carries the Win32 code instead, here 6.
    const std::vector<Case> cases{
        {"ready at the first wait", std::nullopt, {}, 1, std::nullopt, 0},
        {"ready at the thirtieth wait", std::nullopt, {}, 30, std::nullopt, 0},
        {"hot key not available", 0ms, ended(8), std::nullopt,
         std::string("Windows 任务栏恢复快捷键不可用"), kEFail},
        {"access denied", 120ms, ended(16), std::nullopt,
         std::string("Windows 拒绝修改任务栏窗口（访问被拒绝）"), kEFail},
        {"no taskbar window", 60ms, ended(14), std::nullopt,
         std::string("Windows 任务栏恢复进程未就绪（14）"), kEFail},
        {"restored at once by the hot key", 0ms, ended(0), std::nullopt,
         std::string("Windows 任务栏恢复进程未就绪（0）"), kEFail},
        {"killed from outside", 0ms, ended(0xFFFFFFFFu), std::nullopt,
         std::string("Windows 任务栏恢复进程未就绪（-1）"), kEFail},
        {"silent past the thirtieth wait",
         std::nullopt,
         {},
         31,
         std::string(kGuardNotReadyText),
         kEFail},
        {"never ready", std::nullopt, {}, std::nullopt, std::string(kGuardNotReadyText), kEFail},
        {"exit code unreadable",
         0ms,
         {State::code_unreadable, 0, 6},
         std::nullopt,
         std::string("waiting for the taskbar guard"),
         hresult_from_win32(6)},
        {"wait failed",
         180ms,
         {State::wait_failed, 0, 6},
         std::nullopt,
         std::string("waiting for the taskbar guard"),
         hresult_from_win32(6)},
    };
    for (const Case& c : cases) {
        ManualClock clock;
        FakePort port(clock);
        if (c.ends_after) {
            port.ends_at = clock.now() + *c.ends_after;
        }
        port.end_facts = c.end_facts;
        port.ready_after_waits = c.ready_after_waits;
        const Result<void> r = await_guard_ready(port);
        // Fatal, because the error is read below whenever a text is expected.
        ASSERT_EQ(r.ok(), !c.text) << c.name;
        EXPECT_LE(port.waits(), kReadyWaits) << c.name;
        if (c.text) {
            EXPECT_EQ(r.error().message(), *c.text) << c.name;
            EXPECT_EQ(r.error().hresult(), c.hresult) << c.name;
        }
    }
}

TEST(GuardStop, PollsEveryThirtyMillisecondsForHalfASecond) {
    struct Case {
        const char* name;
        std::optional<Duration> ends_after;
        std::uint32_t exit_code;
        bool active;
        bool taskbar_visible;
        bool force_show;
        Duration blocked;
    };
    // The looks fall at 0, 30, 60 and so on up to 480 ms, seventeen in all, with a 30 ms wait
    // after each one that finds the guard running. An end at 100 ms is therefore noticed at 120,
    // and one at 500 ms is missed, because the last wait finishes at 510 without another look. The
    // taskbar is forced back when an active guard is seen to end with a nonzero code while the
    // taskbar is hidden.
    const std::vector<Case> cases{
        {"restored at once", 0ms, 0, true, false, false, 0ms},
        {"restored after 100 ms", 100ms, 0, true, false, false, 120ms},
        {"failed while active, taskbar hidden", 40ms, 11, true, false, true, 60ms},
        {"failed while active, taskbar shown", 40ms, 11, true, true, false, 60ms},
        {"failed before it was ever active", 0ms, 14, false, false, false, 0ms},
        {"ends at the last look", 480ms, 11, true, false, true, 480ms},
        {"still running after 500 ms", std::nullopt, 0, true, false, false, 510ms},
        {"ends just after the limit", 500ms, 11, true, false, false, 510ms},
    };
    for (const Case& c : cases) {
        ManualClock clock;
        const Instant start = clock.now();
        FakePort port(clock);
        if (c.ends_after) {
            port.ends_at = start + *c.ends_after;
        }
        port.end_facts = ended(c.exit_code);
        port.visible = c.taskbar_visible;
        stop_guard(port, clock, c.active);
        // Fatal, since front and back below must not be called on an empty log.
        ASSERT_FALSE(port.log.empty()) << c.name;
        // Restore has to be set before anything else, because it is what tells the guard to end.
        EXPECT_EQ(port.log.front(), "set restore") << c.name;
        const bool forced = port.log.back() == "force show";
        EXPECT_EQ(forced, c.force_show) << c.name;
        EXPECT_EQ(clock.now() - start, c.blocked) << c.name;
    }
}

TEST(GuardStop, AGuardThatCannotBeReadIsWaitedForUntilTheLimit) {
    for (const State state : {State::code_unreadable, State::wait_failed}) {
        ManualClock clock;
        const Instant start = clock.now();
        FakePort port(clock);
        // The end lies at the start, so every look returns the unreadable state.
        port.ends_at = start;
        port.end_facts = {state, 0, 5};
        stop_guard(port, clock, true);
        EXPECT_EQ(clock.now() - start, 510ms);
        // 510 ms at 30 ms a step makes 17 looks: an unreadable state counts as "not ended yet" and
        // does not stop the polling.
        EXPECT_EQ(port.process_looks, 17);
        // The taskbar is hidden and the guard was active, yet nothing is forced, because no exit
        // was ever seen.
        EXPECT_EQ(port.log, std::vector<std::string>{"set restore"});
    }
}

TEST(GuardPoll, AnEndedGuardIsForgottenAndNeverLeavesTheTaskbarHidden) {
    struct Case {
        const char* name;
        GuardProcessFacts facts;
        bool active;
        bool taskbar_visible;
        bool still_running;
        bool force_show;
    };
    // States that cannot be read count as still running, so the guard is kept. A forced show needs
    // all three: a nonzero exit code, an active guard and a hidden taskbar.
    const std::vector<Case> cases{
        {"running", running(), true, false, true, false},
        {"state unreadable", {State::wait_failed, 0, 6}, true, false, true, false},
        {"exit code unreadable", {State::code_unreadable, 0, 6}, true, false, true, false},
        {"restored by the hot key", ended(0), true, false, false, false},
        {"killed while the taskbar is hidden", ended(1), true, false, false, true},
        {"killed while the taskbar shows", ended(1), true, true, false, false},
        {"ended before it was active", ended(14), false, false, false, false},
    };
    for (const Case& c : cases) {
        ManualClock clock;
        FakePort port(clock);
        // With the end set to now, the first look returns the facts of the case, even those that
        // say "running".
        port.ends_at = clock.now();
        port.end_facts = c.facts;
        port.visible = c.taskbar_visible;
        bool active = c.active;
        EXPECT_EQ(poll_guard(port, active), c.still_running) << c.name;
        // The flag is passed by reference and is cleared once the guard has ended, so a later poll
        // does not treat it as active.
        EXPECT_EQ(active, c.still_running && c.active) << c.name;
        EXPECT_EQ(!port.log.empty() && port.log.back() == "force show", c.force_show) << c.name;
    }
}

}  // namespace
}  // namespace vellora::taskbar
