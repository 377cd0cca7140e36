/*
 * Feeds the Start-menu decisions with a hand-advanced clock, so seconds of waiting pass at once. A
 * test restarts a RevealTiming, advances the clock and passes the new instant to
 * check_start_menu_closed. What one check saw reaches the next through that same timing, so the
 * order of wakes is part of each case. The request decisions in the last test take plain flags and
 * use neither clock nor timing.
 */
#include "taskbar/start_reveal.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vellora::taskbar {
namespace {

using namespace std::chrono_literals;

// One wake of the guard while Start is revealed: how long after the previous one it comes,
// whether Start is in the foreground then, and whether the menu counts as closed.
struct Observation {
    Duration after;
    bool start_foreground;
    bool closed;
};

// Runs all wakes against one timing. Each `after` counts from the previous wake, so the delays add
// up. The two false arguments say that no quick-link menu is involved, which is why
// drop_quick_link must stay false throughout.
void replay(const char* name, bool foreground_at_request, const std::vector<Observation>& seen) {
    ManualClock clock;
    RevealTiming timing;
    restart_reveal_timing(timing, clock.now(), foreground_at_request);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        clock.advance(seen[i].after);
        const ClosedCheck check =
            check_start_menu_closed(timing, false, false, seen[i].start_foreground, clock.now());
        EXPECT_EQ(check.closed, seen[i].closed) << name << ", wake " << i;
        EXPECT_FALSE(check.drop_quick_link) << name;
    }
}

TEST(StartMenuClosed, FollowsStartInAndOutOfTheForeground) {
    // In front at 80 ms, first seen away at 160 ms. At 300 ms it has been away for 140 ms and
    // still counts as open; at 380 ms the 220 ms are reached.
    replay("closed by the user: 220 ms after it left the front", false,
           {{80ms, true, false}, {80ms, false, false}, {140ms, false, false}, {80ms, false, true}});
    // Away from 160 ms, back in front at 360 ms, away again from 440 ms. Had the first absence
    // still counted, the wake at 440 ms would already report closed; counted anew, 640 ms is too
    // early and 660 ms closes it.
    replay("back to the front before the grace ran out starts it again", false,
           {{80ms, true, false},
            {80ms, false, false},
            {200ms, true, false},
            {80ms, false, false},
            {200ms, false, false},
            {20ms, false, true}});
    replay("never came to the front: 1.8 s after the request", false,
           {{80ms, false, false}, {1640ms, false, false}, {80ms, false, true}});
    // The grace runs from the first wake that finds Start away, at 80 ms, and is used up at 300
    // ms. Without the flag this would be a menu still awaited until 1.8 s.
    replay("in front at the request already counts as having been there", true,
           {{80ms, false, false}, {220ms, false, true}});
}

TEST(StartMenuClosed, AQuickLinkMenuCountsOnlyWhileItsPopupIsUp) {
    const struct {
        bool popup_open;
        bool start_foreground;
        bool closed;
        bool drop;
    } cases[] = {
        {true, false, false, false},
        {true, true, false, false},
        {false, false, true, true},
        {false, true, false, true},  // the user went on to Start: that reveal carries on
    };
    for (const auto& c : cases) {
        ManualClock clock;
        RevealTiming timing;
        restart_reveal_timing(timing, clock.now(), false);
        // Ten seconds is beyond both the grace and the 1.8 s limit, so a row that stays open shows
        // that the popup alone decides.
        clock.advance(10s);  // no Start timing applies to a quick-link menu
        const ClosedCheck check =
            check_start_menu_closed(timing, true, c.popup_open, c.start_foreground, clock.now());
        EXPECT_EQ(check.closed, c.closed) << c.popup_open << c.start_foreground;
        EXPECT_EQ(check.drop_quick_link, c.drop) << c.popup_open << c.start_foreground;
    }
}

TEST(StartMenuClosed, ANewRequestRestartsTheTiming) {
    ManualClock clock;
    RevealTiming timing;
    restart_reveal_timing(timing, clock.now(), false);
    clock.advance(80ms);
    EXPECT_FALSE(check_start_menu_closed(timing, false, false, true, clock.now()).closed);
    clock.advance(80ms);
    EXPECT_FALSE(check_start_menu_closed(timing, false, false, false, clock.now()).closed);
    clock.advance(200ms);
    // A second request: Start closed by its Windows key, so it is not in front any more.
    restart_reveal_timing(timing, clock.now(), false);
    // This is 300 ms after Start was first seen away, but 100 ms into the new request. A timing
    // that kept the old visit would report closed here.
    clock.advance(100ms);
    EXPECT_FALSE(check_start_menu_closed(timing, false, false, false, clock.now()).closed)
        << "the earlier visit to the front no longer counts";
    // Brings the new request to exactly 1.8 s, the limit for a Start that did not come to the
    // front.
    clock.advance(1700ms);
    EXPECT_TRUE(check_start_menu_closed(timing, false, false, false, clock.now()).closed);
}

TEST(StartRequests, PlaceBesideTheDockOnlyWhatCanBePlaced) {
    EXPECT_EQ(decide_start_request(true, false), StartRequestAction::PlaceBesideDock);
    EXPECT_EQ(decide_start_request(true, true), StartRequestAction::PressWindowsKey);
    EXPECT_EQ(decide_start_request(false, false), StartRequestAction::PressWindowsKey);
    EXPECT_EQ(decide_start_request(false, true), StartRequestAction::PressWindowsKey);

    // The dock matters just for a revealed request without an open popup: if it is missing there,
    // nothing opens. An open popup or no reveal leads to the key press whether or not there is a
    // dock.
    const struct {
        bool revealed;
        bool popup_open;
        bool dock_found;
        QuickLinkRequestAction action;
    } cases[] = {
        {true, false, true, QuickLinkRequestAction::PlaceBesideDock},
        {true, false, false, QuickLinkRequestAction::OpenNothing},
        {true, true, true, QuickLinkRequestAction::PressWindowsX},
        {false, false, true, QuickLinkRequestAction::PressWindowsX},
        {false, false, false, QuickLinkRequestAction::PressWindowsX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decide_quick_link_request(c.revealed, c.popup_open, c.dock_found), c.action)
            << c.revealed << c.popup_open << c.dock_found;
    }
}

}  // namespace
}  // namespace vellora::taskbar
