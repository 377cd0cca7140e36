/*
 * Checks the hide and show passes against a shell kept in a map, then the small predicates on
 * window facts and events. The passes share the `hidden` list: the hide pass adds what it hid, and
 * the show passes work through it and empty it on success. Tests set up the windows, run a pass
 * and compare window states, that list and the port's counters. Waits go to a ManualClock, so the
 * time it has moved is exactly the time waited.
 */
#include "taskbar/taskbar_passes.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vellora::taskbar {
namespace {

using namespace std::chrono_literals;

// The defaults describe a visible, uncloaked window of process 100 that can be hidden, so each
// test names just what differs.
struct FakeWindow {
    std::uint32_t process_id = 100;
    bool visible = true;
    bool cloaked = false;
    HideOutcome hide_outcome = HideOutcome::Hidden;
    int shows_ignored = 0;  // shows that do not take before one does
    // A false value drops the window from the listing while its entry stays in the map, like a
    // remembered handle whose window has gone.
    bool exists = true;
};

// A shell whose taskbar windows answer as each test sets them up, listed in id order.
class FakeTaskbars final : public TaskbarPort {
  public:
    std::map<WindowId, FakeWindow> windows;
    int hides = 0;
    int shows = 0;

    std::vector<ListedTaskbar> list_taskbars() override {
        std::vector<ListedTaskbar> listed;
        for (const auto& [id, w] : windows) {
            if (w.exists) {
                listed.push_back({{id, w.process_id}, w.visible, w.cloaked});
            }
        }
        return listed;
    }
    // A failing outcome leaves the window visible. An id that is not in the map makes at() throw,
    // so a pass that touches an unknown window fails its test.
    HideOutcome hide(WindowId window) override {
        ++hides;
        FakeWindow& w = windows.at(window);
        if (w.hide_outcome == HideOutcome::Hidden) {
            w.visible = false;
        }
        return w.hide_outcome;
    }
    // Each ignored show uses up one count: with 3 set, the fourth call is the first to take
    // effect.
    void show(WindowId window) override {
        ++shows;
        FakeWindow& w = windows.at(window);
        if (w.shows_ignored > 0) {
            --w.shows_ignored;
        } else {
            w.visible = true;
        }
    }
};

TEST(HideTaskbarPass, HidesAndRemembersOnlyWhatItHid) {
    FakeTaskbars port;
    port.windows[1] = {};
    port.windows[2] = {.visible = false};  // already hidden: not the guard's to show later
    port.windows[3] = {.cloaked = true};   // a reveal in progress owns it
    port.windows[4] = {};
    std::vector<TaskbarEntry> hidden;
    EXPECT_EQ(hide_taskbar_pass(port, hidden), std::nullopt);
    // The process id is remembered with the window id, so that a later show can tell whether the
    // handle still means the same window.
    EXPECT_EQ(hidden, (std::vector<TaskbarEntry>{{1, 100}, {4, 100}}));
    EXPECT_FALSE(port.windows[1].visible);
    EXPECT_TRUE(port.windows[3].visible);

    // The shell shows one again; a second pass hides it without remembering it twice.
    port.windows[4].visible = true;
    EXPECT_EQ(hide_taskbar_pass(port, hidden), std::nullopt);
    EXPECT_EQ(hidden, (std::vector<TaskbarEntry>{{1, 100}, {4, 100}}));
    EXPECT_FALSE(port.windows[4].visible);
}

TEST(HideTaskbarPass, FirstFailureEndsThePassAndKeepsWhatWasHidden) {
    const struct {
        HideOutcome outcome;
        GuardExit exit;
    } cases[] = {
        {HideOutcome::Failed, GuardExit::HideFailed},
        {HideOutcome::AccessDenied, GuardExit::HideAccessDenied},
    };
    // The windows are listed as 1, 2, 3 and the second one fails. Window 1 must remain in the set
    // so that it can still be given back, and window 3 must not be reached.
    for (const auto& c : cases) {
        FakeTaskbars port;
        port.windows[1] = {};
        port.windows[2] = {.hide_outcome = c.outcome};
        port.windows[3] = {};
        std::vector<TaskbarEntry> hidden;
        EXPECT_EQ(hide_taskbar_pass(port, hidden), c.exit);
        EXPECT_EQ(hidden, (std::vector<TaskbarEntry>{{1, 100}}));
        EXPECT_TRUE(port.windows[3].visible) << "the pass went on after a failure";
    }
}

TEST(HideTaskbarPass, NoTaskbarWindowIsItsOwnRefusal) {
    FakeTaskbars port;
    std::vector<TaskbarEntry> hidden;
    // An empty listing must not read as success, which would leave a guard running with nothing to
    // guard.
    EXPECT_EQ(hide_taskbar_pass(port, hidden), GuardExit::NoTaskbarWindow);
}

TEST(ShowTaskbarPasses, ShowsWhatWasHiddenAndEmptiesTheSet) {
    FakeTaskbars port;
    port.windows[1] = {.visible = false};
    port.windows[2] = {.visible = false};  // hidden by someone else: stays hidden
    port.windows[3] = {.visible = false, .exists = false};
    // Window 3 is remembered but no longer listed. It counts as done, so the pass succeeds and
    // drops it with window 1.
    std::vector<TaskbarEntry> hidden = {{1, 100}, {3, 100}};
    ManualClock clock;
    const Instant start = clock.now();
    EXPECT_TRUE(show_taskbar_passes(port, hidden, clock));
    EXPECT_TRUE(port.windows[1].visible);
    EXPECT_FALSE(port.windows[2].visible);
    EXPECT_TRUE(hidden.empty());
    EXPECT_EQ(clock.now(), start) << "a vanished window is not waited for";
}

TEST(ShowTaskbarPasses, RetriesWithAWaitAfterEachFailedPass) {
    // There are at most four passes, with 50 ms after each failed one, the last included. Three
    // ignored shows give 3 waits, 150 ms, and success on the fourth show. Four give 4 waits, 200
    // ms, and failure. 99 ends the same way, which shows the limit.
    const struct {
        int shows_ignored;
        bool shown;
        Duration waited;
        int shows;
    } cases[] = {
        {0, true, 0ms, 1},    {1, true, 50ms, 2},    {3, true, 150ms, 4},
        {4, false, 200ms, 4}, {99, false, 200ms, 4},
    };
    for (const auto& c : cases) {
        FakeTaskbars port;
        port.windows[7] = {.visible = false, .shows_ignored = c.shows_ignored};
        std::vector<TaskbarEntry> hidden = {{7, 100}};
        ManualClock clock;
        const Instant start = clock.now();
        EXPECT_EQ(show_taskbar_passes(port, hidden, clock), c.shown) << c.shows_ignored;
        EXPECT_EQ(clock.now() - start, c.waited) << c.shows_ignored;
        EXPECT_EQ(port.shows, c.shows) << c.shows_ignored;
        EXPECT_EQ(hidden.empty(), c.shown) << "a failed give-back keeps the set for another try";
    }
}

TEST(ShowTaskbarPasses, AReusedHandleOfAnotherProcessIsNotTouched) {
    FakeTaskbars port;
    port.windows[5] = {.process_id = 200, .visible = false};
    std::vector<TaskbarEntry> hidden = {{5, 100}};
    ManualClock clock;
    // Window 5 now belongs to process 200, so the remembered window of process 100 counts as gone.
    // The result is true although nothing was shown.
    EXPECT_TRUE(show_taskbar_passes(port, hidden, clock));
    EXPECT_EQ(port.shows, 0);
    EXPECT_FALSE(port.windows[5].visible);
}

TEST(WaitUntilTaskbarHidden, GivesTheShellTwelveShortWaits) {
    // Each wait is 15 ms and follows a poll that still sees the taskbar. With 12 visible polls,
    // the 13th, after 180 ms, finds it hidden. With 13, that last poll still sees it and the
    // answer is false with no further wait.
    const struct {
        int visible_polls;
        bool hidden;
        Duration waited;
    } cases[] = {
        {0, true, 0ms},
        {1, true, 15ms},
        {12, true, 180ms},
        {13, false, 180ms},
    };
    for (const auto& c : cases) {
        ManualClock clock;
        const Instant start = clock.now();
        int polls = 0;
        const bool hidden =
            wait_until_taskbar_hidden([&] { return polls++ < c.visible_polls; }, clock);
        EXPECT_EQ(hidden, c.hidden) << c.visible_polls;
        EXPECT_EQ(clock.now() - start, c.waited) << c.visible_polls;
    }
}

TEST(LayeredFacts, OnlyAProvenAlphaZeroHidesAWindow) {
    // The third and fourth facts must hold and the alpha must be exactly 0 for alpha zero; 1 is
    // already too much. A cloak needs the first two facts as well. With a record, the step is
    // RecoverRecord in every row, whatever the facts say.
    const struct {
        LayeredFacts facts;
        bool alpha_zero;
        bool cloaked;
        UncloakStep without_record;
    } cases[] = {
        {{true, true, true, true, 0}, true, true, UncloakStep::MakeOpaque},
        {{true, false, true, true, 0}, true, false, UncloakStep::Nothing},
        {{false, true, true, true, 0}, true, false, UncloakStep::Nothing},
        {{true, true, false, true, 0}, false, false, UncloakStep::Nothing},
        {{true, true, true, false, 0}, false, false, UncloakStep::Nothing},
        {{true, true, true, true, 1}, false, false, UncloakStep::Nothing},
        {{true, true, true, true, 255}, false, false, UncloakStep::Nothing},
    };
    for (const auto& c : cases) {
        // The row number is the distance from the start of the array, which works because c is a
        // reference into it and not a copy.
        const std::string row = std::to_string(&c - cases);
        EXPECT_EQ(at_alpha_zero(c.facts), c.alpha_zero) << row;
        EXPECT_EQ(looks_cloaked(c.facts), c.cloaked) << row;
        EXPECT_EQ(uncloak_step(false, c.facts), c.without_record) << row;
        EXPECT_EQ(uncloak_step(true, c.facts), UncloakStep::RecoverRecord) << row;
    }
}

TEST(TaskbarShowEvent, OnlyTheTaskbarWindowsThemselvesCount) {
    // The class name must match whole and in the same case; a longer name with the same beginning
    // does not count.
    EXPECT_TRUE(is_taskbar_class(u"Shell_TrayWnd"));
    EXPECT_TRUE(is_taskbar_class(u"Shell_SecondaryTrayWnd"));
    EXPECT_FALSE(is_taskbar_class(u"shell_traywnd"));
    EXPECT_FALSE(is_taskbar_class(u"Shell_TrayWnd2"));
    EXPECT_FALSE(is_taskbar_class(u""));

    // In these events, object id 0 with child id 0 means the window itself. The first flag must be
    // set too.
    EXPECT_TRUE(is_window_show_event(true, 0, 0));
    EXPECT_FALSE(is_window_show_event(false, 0, 0));
    EXPECT_FALSE(is_window_show_event(true, -4, 0));  // the client area
    EXPECT_FALSE(is_window_show_event(true, 0, 3));   // a child element
}

}  // namespace
}  // namespace vellora::taskbar
