/*
 * Checks how dock icons grow around an anchor, either the cursor or the item of an open menu, and
 * go flat again. The anchor gives each slot a target zoom, springs move toward the targets by one
 * time step per tick, and the item frames are laid out from the springs when something changed.
 * Springs and frames belong to the caller and are updated in place, so tests pass the same vectors
 * from tick to tick. A separate gate decides whether a tick hovers, relaxes or does nothing.
 */
#include "dock/magnification.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

#include "dock/item_layout.hpp"

namespace vellora::dock {
namespace {

using std::chrono::milliseconds;

// Zoom is the growth beyond the resting size: a hover scale of 1.5 gives a max_zoom of 0.5, and
// 1.0 gives no growth.
DockMetrics bar(double hover_scale = 1.5, std::size_t frames = 10) {
    Appearance a;
    a.iconSize = 40;
    a.hoverScale = hover_scale;
    return compute_dock_metrics(a, frames, 1920, 237);
}

double pitch(const DockMetrics& m) {
    return m.spacing + m.icon_size;
}

// Worked out here apart from the layout code, so that menu_anchor can be checked against it. Slots
// count from 0, and slot 0 begins after the side padding.
double rest_centre(const DockMetrics& m, std::size_t slot) {
    return m.side_padding + static_cast<double>(slot) * pitch(m) + m.icon_size / 2;
}

TEST(MagnificationTargets, CosineFallOffAroundTheAnchor) {
    const DockMetrics m = bar();
    ASSERT_DOUBLE_EQ(m.max_zoom, 0.5);
    const double x = rest_centre(m, 4);
    EXPECT_DOUBLE_EQ(magnification_target(m, x, 4), 0.5);
    // The fall-off is (cos(pi * d / 1.85) + 1) / 2, with d in pitches. One pitch away that is
    // about 0.436, and times 0.5 the zoom is about 0.218.
    const double one_pitch = (std::cos(std::numbers::pi / 1.85) + 1) / 2;
    EXPECT_NEAR(one_pitch, 0.44, 0.01);
    EXPECT_NEAR(magnification_target(m, x, 3), 0.5 * one_pitch, 1e-12);
    EXPECT_NEAR(magnification_target(m, x, 5), 0.5 * one_pitch, 1e-12);
    // 0.925 is half of 1.85, where the cosine is 0 and the target is half of the largest zoom.
    EXPECT_NEAR(magnification_target(m, x + 0.925 * pitch(m), 4), 0.25, 1e-12);
    // Two pitches lie beyond 1.85, where the target is cut to exactly 0. Without the cut the
    // cosine would rise again further out and enlarge distant icons.
    EXPECT_EQ(magnification_target(m, x, 2), 0);
    EXPECT_EQ(magnification_target(m, x, 6), 0);
    EXPECT_EQ(magnification_target(m, x, 0), 0);
    for (std::size_t slot = 0; slot < 10; ++slot) {
        EXPECT_EQ(magnification_target(m, kNoAnchor, slot), 0);
        EXPECT_EQ(magnification_target(bar(1.0), rest_centre(m, slot), slot), 0);
    }
}

TEST(MagnificationTargets, SettledSpringsForARangeOfSlots) {
    const DockMetrics m = bar();
    const double x = rest_centre(m, 3) + 5;
    // The range is half open: slots 2 to 5, with slot i + 2 at index i.
    const std::vector<ZoomSpring> springs = magnification_targets(m, x, 2, 6);
    ASSERT_EQ(springs.size(), 4u);
    for (std::size_t i = 0; i < springs.size(); ++i) {
        EXPECT_EQ(springs[i], (ZoomSpring{magnification_target(m, x, i + 2), 0}));
    }
    // The entry put in beforehand shows that the fold appends and does not clear the vector.
    std::vector<ZoomSpring> out{{9, 9}};
    magnification_target_fold(m, x, 2, 6, out);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0], (ZoomSpring{9, 9}));
    EXPECT_EQ(std::vector<ZoomSpring>(out.begin() + 1, out.end()), springs);
}

TEST(SpringTimeStep, HeldBetweenAMillisecondAndFiftyMilliseconds) {
    ManualClock clock;
    const Instant t = clock.now();
    // Equal times, or a clock that went back, give the floor of 1 ms. A stall of 2 s gives the
    // ceiling of 50 ms, so the springs do not leap after it.
    EXPECT_DOUBLE_EQ(spring_time_step(t, t), 0.001);
    EXPECT_DOUBLE_EQ(spring_time_step(t, t + milliseconds(16)), 0.016);
    EXPECT_DOUBLE_EQ(spring_time_step(t, t + milliseconds(2000)), 0.05);
    EXPECT_DOUBLE_EQ(spring_time_step(t + milliseconds(5), t), 0.001);
}

TEST(SpringStep, SnapsOnlyWhenCloseAndSlow) {
    const DockMetrics m = bar();
    const double x = rest_centre(m, 0);
    const double w = magnification_target(m, x, 0);
    // A snap needs both conditions: 0.0015 away at speed 0.001 snaps, but 0.01 away at rest does
    // not, and neither does 0.001 away at speed 0.05. Snapping on distance alone would stop a
    // spring that is still passing its target.
    struct Row {
        const char* name;
        ZoomSpring before;
        bool snapped;
    };
    const Row rows[] = {
        {"close and slow", {w + 0.001, 0}, true},
        {"close, slow, from below", {w - 0.0015, 0.001}, true},
        {"too far", {w + 0.01, 0}, false},
        {"too fast", {w + 0.001, 0.05}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<ZoomSpring> springs{r.before};
        EXPECT_TRUE(step_springs(m, x, 0.001, springs));
        if (r.snapped) {
            EXPECT_EQ(springs[0], (ZoomSpring{w, 0}));
        } else {
            EXPECT_NE(springs[0].zoom, w);
            EXPECT_NE(springs[0].velocity, 0);
        }
    }
    // A spring resting on its target is no change.
    std::vector<ZoomSpring> resting{{w, 0}};
    // This false result is what ends the stepping loops in the tests below.
    EXPECT_FALSE(step_springs(m, x, 0.016, resting));
    EXPECT_EQ(resting[0], (ZoomSpring{w, 0}));
}

TEST(SpringStep, NoOvershootFromRestWhateverTheTimeStep) {
    const DockMetrics m = bar(1.75);
    const double x = rest_centre(m, 2);
    for (double dt : {0.001, 0.007, 0.016, 0.033, 0.05}) {
        SCOPED_TRACE(dt);
        // Growing toward the anchor's targets, then shrinking back to rest.
        std::vector<ZoomSpring> springs(5);
        const std::vector<ZoomSpring> targets = magnification_targets(m, x, 0, 5);
        std::vector<ZoomSpring> previous = springs;
        int steps = 0;
        while (step_springs(m, x, dt, springs)) {
            ASSERT_LT(++steps, 10000);
            for (std::size_t i = 0; i < springs.size(); ++i) {
                // On the way up, zoom must not pass its target or fall back between two steps. The
                // check against the previous step would also catch a spring that swings.
                EXPECT_LE(springs[i].zoom, targets[i].zoom);
                EXPECT_GE(springs[i].zoom, previous[i].zoom);
            }
            previous = springs;
        }
        // Exact equality holds thanks to the snap; a spring that only approached its target would
        // stay a little short.
        EXPECT_EQ(springs, targets);
        while (step_springs(m, kNoAnchor, dt, springs)) {
            // The count runs on from the first loop, so this limit covers both phases.
            ASSERT_LT(++steps, 20000);
            for (std::size_t i = 0; i < springs.size(); ++i) {
                EXPECT_GE(springs[i].zoom, 0);
                EXPECT_LE(springs[i].zoom, previous[i].zoom);
            }
            previous = springs;
        }
        EXPECT_EQ(springs, std::vector<ZoomSpring>(5));
    }
}

TEST(SpringStep, PathDoesNotDependOnHowTimeIsCut) {
    const DockMetrics m = bar(1.75);
    const double x = rest_centre(m, 1);
    std::vector<ZoomSpring> one(3);
    std::vector<ZoomSpring> three(3);
    std::vector<ZoomSpring> six(3);
    // One step of 48 ms, three of 16 and six of 8 cover the same time. Agreement to 1e-12 needs a
    // step that solves the motion exactly; adding up small increments would give results that vary
    // with the step size.
    step_springs(m, x, 0.048, one);
    for (int i = 0; i < 3; ++i) {
        step_springs(m, x, 0.016, three);
    }
    for (int i = 0; i < 6; ++i) {
        step_springs(m, x, 0.008, six);
    }
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(three[i].zoom, one[i].zoom, 1e-12);
        EXPECT_NEAR(three[i].velocity, one[i].velocity, 1e-10);
        EXPECT_NEAR(six[i].zoom, one[i].zoom, 1e-12);
        EXPECT_NEAR(six[i].velocity, one[i].velocity, 1e-10);
    }
    // Springs that did not move at all would agree too, so this shows that there was motion to
    // compare.
    EXPECT_GT(one[1].zoom, 0);
}

TEST(SpringStep, ZeroTimeStepMovesNothing) {
    const DockMetrics m = bar();
    const double x = rest_centre(m, 1);
    std::vector<ZoomSpring> springs{{0.1, 2}, {0.3, -1}, {0, 0}};
    const std::vector<ZoomSpring> before = springs;
    // None of the springs is near enough to its target to snap: 0.1 and 0 are compared with about
    // 0.218, and 0.3 with 0.5.
    step_springs(m, x, 0, springs);
    EXPECT_EQ(springs, before);
}

// Ticks the hover step on a manual clock with the tick's own time step.
struct Ticker {
    // Has to stay above last, whose initialiser reads it, because members are initialised in the
    // order of their declaration.
    ManualClock clock;
    Instant last = clock.now();
    double next_dt(milliseconds interval) {
        clock.advance(interval);
        // The limits of a real tick apply here too, so an interval of 900 ms yields 0.05.
        const double dt = spring_time_step(last, clock.now());
        last = clock.now();
        return dt;
    }
};

TEST(Magnification, SettlesOnAManualClockAndThenLeavesTheFramesAlone) {
    const DockMetrics m = bar(1.5, 12);
    std::vector<ZoomSpring> springs(12);
    std::vector<ItemFrame> frames;
    layout_item_frames(m, springs, frames);
    const double x = rest_centre(m, 5);

    Ticker ticker;
    int ticks = 0;
    while (step_magnification(m, x, ticker.next_dt(milliseconds(16)), false, springs, frames)) {
        ASSERT_LT(++ticks, 1000);
    }
    // Critically damped at 22 per second: settled within half a second of 16 ms ticks.
    EXPECT_LT(ticks * 16, 500);
    EXPECT_EQ(springs, magnification_targets(m, x, 0, 12));
    std::vector<ItemFrame> settled;
    layout_item_frames(m, springs, settled);
    EXPECT_EQ(frames, settled);

    // Settled: no change and no layout work, even across a stalled tick.
    frames.assign(12, ItemFrame{-1, -1, -1, -1});
    EXPECT_FALSE(
        step_magnification(m, x, ticker.next_dt(milliseconds(900)), false, springs, frames));
    EXPECT_EQ(frames, std::vector<ItemFrame>(12, ItemFrame{-1, -1, -1, -1}));
    // A hover record change alone lays the frames out again.
    EXPECT_TRUE(step_magnification(m, x, ticker.next_dt(milliseconds(16)), true, springs, frames));
    EXPECT_EQ(frames, settled);
}

TEST(Magnification, HoverScaleOneReportsNoChangeOnceAtRest) {
    const DockMetrics m = bar(1.0);
    std::vector<ZoomSpring> springs(10);
    std::vector<ItemFrame> frames;
    EXPECT_FALSE(step_magnification(m, rest_centre(m, 3), 0.016, false, springs, frames));
    // At scale 1.0 the targets are 0, where the springs already rest, so the layout was not run
    // and the vector stays empty.
    EXPECT_TRUE(frames.empty());
}

TEST(RelaxMagnification, MenuItemKeepsTheBarAroundItThenItFlattens) {
    const DockMetrics m = bar(1.5, 8);
    std::vector<ItemFrame> rest;
    layout_rest_frames(m, 8, rest);
    std::vector<ZoomSpring> springs(8);
    std::vector<ItemFrame> frames;
    Ticker ticker;

    // The cursor is elsewhere; the menu of slot 6 anchors the bar.
    for (int i = 0; i < 100; ++i) {
        const RelaxOutcome r = relax_magnification(
            m, rest, 6, true, ticker.next_dt(milliseconds(16)), springs, frames);
        EXPECT_FALSE(r.clear_hovered_frame);
    }
    EXPECT_EQ(springs, magnification_targets(m, rest_centre(m, 6), 0, 8));
    EXPECT_DOUBLE_EQ(menu_anchor(rest, 6), rest_centre(m, 6));

    // The menu closed (the Start/background menu too): flat again, the hovered slot forgotten.
    RelaxOutcome r = relax_magnification(m, rest, std::nullopt, true,
                                         ticker.next_dt(milliseconds(16)), springs, frames);
    EXPECT_TRUE(r.changed);
    EXPECT_TRUE(r.clear_hovered_frame);
    for (int i = 0; i < 100; ++i) {
        r = relax_magnification(m, rest, std::nullopt, false, ticker.next_dt(milliseconds(16)),
                                springs, frames);
    }
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(springs, std::vector<ZoomSpring>(8));
    EXPECT_EQ(frames, rest);

    // Clearing a hovered slot is a change even when the bar is flat; a slot past the rest frames
    // anchors nothing.
    r = relax_magnification(m, rest, 8, true, 0.016, springs, frames);
    EXPECT_TRUE(r.changed);
    EXPECT_TRUE(r.clear_hovered_frame);
    EXPECT_EQ(menu_anchor(rest, 8), kNoAnchor);
}

TEST(Magnification, DragStartFlattensAtOnce) {
    const DockMetrics m = bar(1.5, 6);
    std::vector<ZoomSpring> springs = magnification_targets(m, rest_centre(m, 2), 0, 6);
    // A velocity left over would set the flat bar moving again at the next step, so it has to be
    // cleared along with the zoom.
    springs[2].velocity = 3;
    std::vector<ItemFrame> frames;
    flatten_magnification(m, springs, frames);
    EXPECT_EQ(springs, std::vector<ZoomSpring>(6));
    std::vector<ItemFrame> rest;
    layout_rest_frames(m, 6, rest);
    EXPECT_EQ(frames, rest);
}

TEST(HoverAnchor, CursorUnlessOffTheStripOrCovered) {
    // The flags go by position. In the rows with a cursor, the anchor is lost only when the first
    // flag is true and the other two are false.
    struct Row {
        HoverAnchorFacts facts;
        double anchor;
    };
    const Row rows[] = {
        {{42.0, true, false, true}, 42},
        {{42.0, true, false, false}, kNoAnchor},  // another window covers the live dock
        {{42.0, true, true, false}, 42},
        {{42.0, false, false, false}, 42},  // a comparison dock is not checked
        {{std::nullopt, true, true, true}, kNoAnchor},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(hover_anchor(r.facts), r.anchor);
    }
    EXPECT_TRUE(hover_springs_may_step(false, false));
    EXPECT_FALSE(hover_springs_may_step(true, false));
    EXPECT_TRUE(hover_springs_may_step(true, true));
}

TEST(MagnificationStep, WhichStepTheTickTakes) {
    const MagnificationGate idle{};
    EXPECT_EQ(magnification_step(idle), MagnificationStep::Hover);
    struct Row {
        const char* name;
        // A plain function pointer, so the rows can use only lambdas without captures.
        void (*set)(MagnificationGate&);
        MagnificationStep step;
    };
    const Row rows[] = {
        {"timed run", [](MagnificationGate& g) { g.timed_run = true; }, MagnificationStep::None},
        {"full-screen app",
         [](MagnificationGate& g) {
             // Two flags at once show which one wins: the menu alone would give Relax, but full
             // screen comes first.
             g.hidden_for_full_screen = true;
             g.context_menu_open = true;
         },
         MagnificationStep::None},
        {"slide-in", [](MagnificationGate& g) { g.slide_in_running = true; },
         MagnificationStep::None},
        {"drag", [](MagnificationGate& g) { g.dragging = true; }, MagnificationStep::None},
        {"context menu", [](MagnificationGate& g) { g.context_menu_open = true; },
         MagnificationStep::Relax},
        {"quick controls", [](MagnificationGate& g) { g.quick_controls_open = true; },
         MagnificationStep::Relax},
        {"status panel", [](MagnificationGate& g) { g.status_panel_open = true; },
         MagnificationStep::Relax},
        {"tray overflow", [](MagnificationGate& g) { g.tray_overflow_open = true; },
         MagnificationStep::Relax},
        {"Start menu open", [](MagnificationGate& g) { g.start_menu_open = true; },
         MagnificationStep::Relax},
        {"Start menu expected", [](MagnificationGate& g) { g.start_menu_expected = true; },
         MagnificationStep::None},
        {"right press", [](MagnificationGate& g) { g.right_press_pending = true; },
         MagnificationStep::None},
        {"hidden by auto-hide",
         [](MagnificationGate& g) {
             // At scale 1.5 an offset of 3 already stops the hover step, while 2.9 in the next row
             // still allows it.
             g.scale = 1.5;
             g.hide_offset = 3;
         },
         MagnificationStep::None},
        {"nearly revealed",
         [](MagnificationGate& g) {
             g.scale = 1.5;
             g.hide_offset = 2.9;
         },
         MagnificationStep::Hover},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A fresh gate keeps the flags of one row out of the next.
        MagnificationGate g;
        r.set(g);
        EXPECT_EQ(magnification_step(g), r.step);
    }
}

}  // namespace
}  // namespace vellora::dock
