/*
 * Checks how the dock judges the window in front, decides whether to stay revealed, and moves
 * between its shown and hidden places. Facts about the foreground window become a mode and an
 * overlap flag, and a cached probe answers where those facts settle nothing. The revealed decision
 * combines the settings, that overlap, the pointer and a set of holds. Offsets then ease between
 * 0, where the dock is shown, and the hidden offset, while entering or leaving full screen skips
 * the easing. Where time matters it comes from a manual clock or a literal step, so the tests
 * never wait. Most cases are rows of a table whose trace names the failing row.
 */
#include "dock/hiding.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace vellora::dock {
namespace {

using namespace std::chrono_literals;

constexpr PixelRect kMonitor{0, 0, 1920, 1080};
// A bar 920 pixels wide and 72 high that ends 8 pixels above the monitor's bottom. The overlap
// rows below are built around its edges: top 1000 and right 1420.
constexpr PixelRect kBar{500, 1000, 1420, 1072};

// Starts from an ordinary resizable window with a caption on the dock's monitor. Fields not set
// here keep their defaults, so a row states only what makes its window special.
ForegroundWindowFacts window_at(PixelRect rect) {
    ForegroundWindowFacts f;
    f.present = true;
    f.rect = rect;
    f.on_dock_monitor = true;
    f.full_caption = true;
    f.thick_frame = true;
    return f;
}

// --- What is in front ---------------------------------------------------------------------

TEST(JudgeForeground, FullScreenAndMaximisedWindowsOverATableOfFacts) {
    struct Row {
        std::string name;
        ForegroundWindowFacts facts;
        std::optional<ForegroundMode> mode;  // nothing: the probe decides
        // Expected separately from the mode: an ordinary window can lie over the bar while the
        // mode is still undecided, and a maximised one can leave the bar free.
        bool overlap;
    };
    // Equal to the monitor on all four sides, which is already enough for full screen; the window
    // need not reach past the edges.
    const PixelRect screen = kMonitor;
    const PixelRect maximised_in_work{-8, -8, 1928, 1048};  // over the bar's top part
    const PixelRect other_monitor{1920, 0, 3840, 1080};
    // Takes the facts by value and returns the changed copy, so no row can affect another.
    const auto with = [](ForegroundWindowFacts f, auto change) {
        change(f);
        return f;
    };
    // Edges that merely touch do not overlap. A window whose bottom is 1000 stops where the bar
    // begins, and one whose left is 1420 starts where the bar ends, so both rows expect false; a
    // bottom of 1010 reaches ten pixels into the bar and expects true.
    const std::vector<Row> rows{
        {"no window", ForegroundWindowFacts{}, std::nullopt, false},
        {"minimised", with(window_at(screen), [](auto& f) { f.present = false; }), std::nullopt,
         false},
        {"ignored window covering the monitor",
         with(window_at(screen), [](auto& f) { f.ignored = true; }), std::nullopt, false},
        {"rectangle unreadable", with(window_at(screen), [](auto& f) { f.rect.reset(); }),
         std::nullopt, false},
        {"borderless full-screen video", window_at(screen), ForegroundMode::full_screen, true},
        {"larger than the monitor", window_at({-10, -10, 1930, 1090}), ForegroundMode::full_screen,
         true},
        {"maximised with a caption on the dock's monitor",
         with(window_at({-8, -8, 1928, 1088}), [](auto& f) { f.maximized = true; }),
         ForegroundMode::maximized, true},
        {"maximised with a caption on another monitor yet covering the dock's",
         with(window_at({-8, -8, 1928, 1088}),
              [](auto& f) {
                  // The maximised flag counts as such only on the dock's own monitor. Here the
                  // rectangle still covers that monitor, so the answer is full screen, not
                  // maximized.
                  f.maximized = true;
                  f.on_dock_monitor = false;
              }),
         ForegroundMode::full_screen, true},
        {"maximised without a caption, resizable",
         with(window_at(screen),
              [](auto& f) {
                  // With the caption gone, the thick frame alone keeps this window maximized. The
                  // next row clears that too and becomes full screen with the same rectangle.
                  f.maximized = true;
                  f.full_caption = false;
              }),
         ForegroundMode::maximized, true},
        {"maximised without a caption, fixed frame (a game)",
         with(window_at(screen),
              [](auto& f) {
                  f.maximized = true;
                  f.full_caption = false;
                  f.thick_frame = false;
              }),
         ForegroundMode::full_screen, true},
        {"maximised in the work area above the taskbar",
         with(window_at({-8, -8, 1928, 1000}), [](auto& f) { f.maximized = true; }),
         ForegroundMode::maximized, false},
        {"maximised in the work area reaching into the bar",
         with(window_at(maximised_in_work), [](auto& f) { f.maximized = true; }),
         ForegroundMode::maximized, true},
        {"maximised on another monitor",
         with(window_at(other_monitor),
              [](auto& f) {
                  // This rectangle begins at x 1920, where the dock's monitor ends, so it covers
                  // neither the monitor nor the bar. The mode stays empty and not none, because
                  // some other window may still be maximised on the dock's monitor.
                  f.maximized = true;
                  f.on_dock_monitor = false;
              }),
         std::nullopt, false},
        {"full screen on another monitor",
         with(window_at(other_monitor), [](auto& f) { f.on_dock_monitor = false; }), std::nullopt,
         false},
        {"ordinary window over the bar", window_at({400, 600, 900, 1010}), std::nullopt, true},
        {"ordinary window touching the bar's top edge", window_at({400, 600, 900, 1000}),
         std::nullopt, false},
        {"ordinary window beside the bar", window_at({1420, 900, 1800, 1080}), std::nullopt, false},
        {"tool or top-most window over the bar",
         with(window_at({400, 600, 900, 1010}), [](auto& f) { f.tool_or_topmost = true; }),
         std::nullopt, false},
        {"top-most full-screen window still hides the dock",
         with(window_at(screen), [](auto& f) { f.tool_or_topmost = true; }),
         ForegroundMode::full_screen, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const ForegroundVerdict v = judge_foreground(r.facts, kMonitor, kBar);
        // Compares optionals, so an undecided answer differs from a decided ForegroundMode::none.
        EXPECT_EQ(v.mode, r.mode);
        EXPECT_EQ(v.overlap, r.overlap);
    }
}

// Works in two steps: DIP lengths are scaled and rounded, then added to the window's pixel origin.
// At scale 1 the left is 100 + 20 = 120, the top 900 + 58 = 958 and the right 120 + 600 = 720.
TEST(BarOnScreen, ContentWidthFromTheBarTopToTheBarLine) {
    DockRectangle rect;
    rect.origin = {100, 900};
    rect.content_x_dip = 20;
    rect.bar_top_dip = 58;
    DockMetrics metrics;
    // Only the content width is set. The expected height of 72, from 958 to 1030, depends on
    // nothing this test assigns.
    metrics.content_width = 600;
    EXPECT_EQ(bar_on_screen(rect, metrics, 1), (PixelRect{120, 958, 720, 1030}));
    // At 1.25 each length rounds on its own: 25, 72.5 -> 73, 750, 162.5 -> 163.
    EXPECT_EQ(bar_on_screen(rect, metrics, 1.25), (PixelRect{125, 973, 875, 1063}));
}

// Follows one cache through a first probe, a cached answer, expiry and clearing. The order of the
// calls matters, since each starts from the cache the previous one left behind.
TEST(ForegroundCoversMonitor, ProbeRunsAtMostEvery250msAndADecidedAnswerClearsIt) {
    ManualClock clock;
    ProbeCache cache;
    int probes = 0;
    bool maximised_somewhere = true;
    // Captures by reference, so the test can change the desktop between calls and count how often
    // it was really looked at.
    const auto probe = [&] {
        ++probes;
        return maximised_somewhere;
    };
    // Neither covers the monitor nor touches the bar, so its facts leave the mode open and the
    // probe or the cache has to answer.
    const ForegroundWindowFacts ordinary = window_at({100, 100, 400, 400});

    auto out = foreground_covers_monitor(ordinary, kMonitor, kBar, cache, clock.now(), probe);
    EXPECT_EQ(out.mode, ForegroundMode::maximized);
    // The probe supplies only the mode. Overlap still describes the foreground window, which is
    // far above the bar.
    EXPECT_FALSE(out.overlap);
    EXPECT_EQ(probes, 1);

    // Within 250 ms the cached answer stands, even though the desktop changed.
    maximised_somewhere = false;
    // One millisecond short of expiry; the next advance makes it exactly 250 ms, at which point
    // the cached answer no longer holds.
    clock.advance(249ms);
    out = foreground_covers_monitor(ordinary, kMonitor, kBar, cache, clock.now(), probe);
    EXPECT_EQ(out.mode, ForegroundMode::maximized);
    EXPECT_EQ(probes, 1);

    clock.advance(1ms);
    out = foreground_covers_monitor(ordinary, kMonitor, kBar, cache, clock.now(), probe);
    EXPECT_EQ(out.mode, ForegroundMode::none);
    EXPECT_EQ(probes, 2);

    // A full-screen window decides without the probe and forgets the cached answer.
    out = foreground_covers_monitor(window_at(kMonitor), kMonitor, kBar, cache, clock.now(), probe);
    EXPECT_EQ(out.mode, ForegroundMode::full_screen);
    EXPECT_EQ(probes, 2);
    EXPECT_FALSE(cache.valid_until);
    // The clock has not moved since the second probe, so a third one can only come from the
    // cleared cache, not from expiry.
    out = foreground_covers_monitor(ordinary, kMonitor, kBar, cache, clock.now(), probe);
    EXPECT_EQ(probes, 3);
}

// The property is set on entering full screen and removed on leaving it, whichever mode is on the
// other side. Overlays pause on a change to maximized or full screen, and an unchanged mode asks
// for nothing, so repeated ticks do not repeat the work.
TEST(ForegroundChange, PropertyFollowsFullScreenAndOverlaysPauseWhileCovered) {
    using M = ForegroundMode;
    struct Row {
        M stored, mode;
        bool changed, pause, set, remove;
    };
    const Row rows[] = {
        {M::none, M::none, false, false, false, false},
        {M::full_screen, M::full_screen, false, false, false, false},
        {M::none, M::maximized, true, true, false, false},
        {M::none, M::full_screen, true, true, true, false},
        {M::maximized, M::full_screen, true, true, true, false},
        {M::full_screen, M::maximized, true, true, false, true},
        {M::full_screen, M::none, true, false, false, true},
        {M::maximized, M::none, true, false, false, false},
    };
    for (const Row& r : rows) {
        // Packs both modes into one number for the trace: the tens digit is the stored mode, the
        // units digit the new one.
        SCOPED_TRACE(static_cast<int>(r.stored) * 10 + static_cast<int>(r.mode));
        const ForegroundChange c = foreground_change(r.stored, r.mode);
        EXPECT_EQ(c.changed, r.changed);
        EXPECT_EQ(c.pause_overlays, r.pause);
        EXPECT_EQ(c.set_property, r.set);
        EXPECT_EQ(c.remove_property, r.remove);
    }
}

// --- Revealed or hidden ---------------------------------------------------------------------

// A dock at scale 1 on a 1920 x 1080 monitor: window at (600, 942), content from x 610 for 700
// DIPs, bar from y 1000 for 72 DIPs, gap 8 below it.
PointerFacts pointer_at(PixelPoint cursor, double scale = 1) {
    // At scale 1 the content ends at x 600 + 10 + 700 = 1310 and the bar spans y 942 + 58 = 1000
    // to 1072. The side and top distances in the tables below are counted from these edges.
    PointerFacts p;
    p.cursor = cursor;
    p.monitor = kMonitor;
    p.dock = {600, 942};
    p.scale = scale;
    p.content_x = 10;
    p.content_width = 700;
    p.bar_top = 58;
    p.bar_height = 72;
    p.bottom_gap = 8;
    return p;
}

// The band starts at 1080 - 4 = 1076. Its sides are the monitor's, with the left column included
// and the right edge excluded, so 1919 counts and 1920 does not.
TEST(CursorAtEdge, BottomFourRowsWithinTheMonitor) {
    EXPECT_TRUE(cursor_at_edge({0, 1076}, kMonitor));
    EXPECT_TRUE(cursor_at_edge({1919, 1079}, kMonitor));
    EXPECT_TRUE(cursor_at_edge({50, 1200}, kMonitor));  // below the edge still counts
    EXPECT_FALSE(cursor_at_edge({0, 1075}, kMonitor));
    EXPECT_FALSE(cursor_at_edge({1920, 1079}, kMonitor));  // on the next monitor
    EXPECT_FALSE(cursor_at_edge({-1, 1079}, kMonitor));
}

TEST(DecideRevealed, SettingsPointerAndHoldsOverATable) {
    struct Row {
        std::string name;
        // The same pointer position can give different answers depending on was_revealed, so each
        // row states where the dock stood before.
        bool auto_hide, smart_hide, overlap, was_revealed;
        PixelPoint cursor;
        bool revealed;
    };
    const PixelPoint away{100, 300};
    const PixelPoint over_bar{900, 1030};
    const PixelPoint edge{100, 1078};
    const PixelPoint above_bar_margin{900, 983};  // 17 DIPs above the bar's top
    // 19 DIPs above the bar's top. Together with the point at 983 this pins the upper margin
    // between 17 and 19 DIPs.
    const PixelPoint too_high{900, 981};
    const PixelPoint beside_bar{1330, 1030};       // 20 DIPs right of the content
    const PixelPoint within_x_margin{1325, 1030};  // 15 DIPs right of the content
    // Being over the bar keeps a revealed dock in place but does not bring a hidden one back; only
    // the screen edge does that. Without the difference, an auto-hidden dock would pop up whenever
    // the pointer crossed the area it had left.
    const std::vector<Row> rows{
        {"no hiding chosen", false, false, false, true, away, true},
        {"no hiding chosen, once hidden", false, false, false, false, away, true},
        {"smart hide without a window over the bar", false, true, false, true, away, true},
        {"smart hide with a window over the bar", false, true, true, true, away, false},
        {"smart hide, window over the bar, pointer on the bar", false, true, true, true, over_bar,
         true},
        {"auto-hide, pointer away", true, false, false, true, away, false},
        {"auto-hide, revealed, pointer on the bar", true, false, false, true, over_bar, true},
        {"auto-hide, revealed, pointer just above the bar", true, false, false, true,
         above_bar_margin, true},
        {"auto-hide, revealed, pointer too high", true, false, false, true, too_high, false},
        {"auto-hide, revealed, pointer within the side margin", true, false, false, true,
         within_x_margin, true},
        {"auto-hide, revealed, pointer beside the bar", true, false, false, true, beside_bar,
         false},
        {"auto-hide, hidden, pointer where the bar would be", true, false, false, false, over_bar,
         false},
        {"auto-hide, hidden, pointer at the edge", true, false, false, false, edge, true},
        {"auto-hide, revealed, pointer at the edge far from the bar", true, false, false, true,
         edge, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The holds stay at their defaults, under which nothing holds, so settings, overlap and
        // pointer alone decide these rows.
        RevealInput in;
        in.auto_hide = r.auto_hide;
        in.smart_hide = r.smart_hide;
        in.overlap = r.overlap;
        in.was_revealed = r.was_revealed;
        in.pointer = pointer_at(r.cursor);
        EXPECT_EQ(decide_revealed(in), r.revealed);
    }
}

TEST(DecideRevealed, PointerBandIsMeasuredInDips) {
    // At 1.5 the content's right edge is 1.5 x 710 = 1065 pixels from the window's left.
    PointerFacts p = pointer_at({600 + 1065 + 23, 942 + 87 + 30}, 1.5);
    // At scale 1, 20 pixels beside the content was already too far. Here 23 pixels pass, since 23
    // / 1.5 = 15.3, which shows the distance is divided by the scale before it is compared.
    EXPECT_TRUE(pointer_keeps_revealed(true, p));  // 15.3 DIPs out: inside the margin
    p.cursor.x = 600 + 1065 + 25;                  // 16.7 DIPs out
    EXPECT_FALSE(pointer_keeps_revealed(true, p));
}

// Every hold keeps an auto-hidden dock revealed with the pointer away, whichever step of the tick
// asks; none is needed when nothing holds.
TEST(RevealHeld, EveryHoldRevealsAndTheTickAndHidingAgree) {
    // Pointers to members let one loop switch on each hold by itself. A hold missing from this
    // list is not tested, so a new one needs its own entry.
    bool RevealHolds::*const holds[] = {
        &RevealHolds::start_menu_request_pending,
        &RevealHolds::start_menu_shown,
        &RevealHolds::context_menu_open,
        &RevealHolds::quick_controls_open,
        &RevealHolds::status_panel_open,
        &RevealHolds::tray_overflow_open,
        &RevealHolds::message_preview_open,
        &RevealHolds::media_card_open,
        &RevealHolds::hover_intent_pending,
        &RevealHolds::window_preview_shown,
        &RevealHolds::press_or_drag,
        &RevealHolds::launch_in_progress,
    };
    // The least favourable start for staying visible: auto-hide on, dock already hidden, pointer
    // far from bar and edge. The two checks before the loop prove that it stays hidden unless
    // something holds it.
    RevealInput in;
    in.auto_hide = true;
    in.was_revealed = false;
    in.pointer = pointer_at({100, 300});
    EXPECT_FALSE(reveal_held(in.holds));
    EXPECT_FALSE(decide_revealed(in));
    for (std::size_t i = 0; i < std::size(holds); ++i) {
        SCOPED_TRACE(i);
        // A fresh copy per round keeps the previous hold from leaking into this one.
        RevealInput held = in;
        held.holds.*holds[i] = true;
        EXPECT_TRUE(reveal_held(held.holds));
        EXPECT_TRUE(decide_revealed(held));
        // The same answer for a dock that was revealed a tick ago: nothing hides it again.
        held.was_revealed = true;
        EXPECT_TRUE(decide_revealed(held));
    }
}

// --- Easing ---------------------------------------------------------------------------------

TEST(HiddenOffset, BarGapAndSixDipsBelow) {
    // 72 + 8 + 6 = 86, and at 1.25 the sum becomes 107.5. The result is not rounded, so easing can
    // work on fractions of a pixel.
    EXPECT_DOUBLE_EQ(hidden_offset(72, 8, 1), 86);
    EXPECT_DOUBLE_EQ(hidden_offset(72, 8, 1.25), 107.5);
}

TEST(EaseHideOffset, RatesSnapAndNoMotionAtTheTarget) {
    // Hiding at -12 per second, revealing at -18 per second.
    EXPECT_NEAR(ease_hide_offset(0, 100, 0.016), 100 * (1 - std::exp(-12 * 0.016)), 1e-9);
    // The direction picks the rate: a target below the current offset means revealing. In 16 ms
    // that leaves about 75 of 100 pixels, while hiding covers only about 17.5 in the same time.
    EXPECT_NEAR(ease_hide_offset(100, 0, 0.016), 100 * std::exp(-18 * 0.016), 1e-9);
    // Easing alone would give about 99.67. Snapping closes the gap, because an exponential
    // approach gets ever closer without landing exactly on its target.
    EXPECT_DOUBLE_EQ(ease_hide_offset(99.6, 100, 0.016), 100);
    EXPECT_DOUBLE_EQ(ease_hide_offset(0.4, 0, 0.016), 0);
    EXPECT_DOUBLE_EQ(ease_hide_offset(42, 42, 0.016), 42);
}

TEST(EaseHideOffset, OnAManualClockHidesThenRevealsMonotonically) {
    ManualClock clock;
    Instant last = clock.now();
    double offset = 0;
    const double target = hidden_offset(72, 8, 1);
    int ticks = 0;
    // Comparing doubles with != works because the final snap yields the target itself. The limit
    // of 200 ticks keeps a missing snap from looping forever.
    for (; offset != target && ticks < 200; ++ticks) {
        clock.advance(16ms);
        const double step = animation_step_seconds(frame_delta(last, clock.now()));
        // Has to follow the delta above and happen on every tick; otherwise the next delta would
        // also include time already spent.
        last = clock.now();
        const double next = ease_hide_offset(offset, target, step);
        ASSERT_GE(next, offset);
        ASSERT_LE(next, target);
        offset = next;
    }
    // Tells a real arrival from a loop that merely ran out of ticks.
    EXPECT_EQ(offset, target);
    const int hide_ticks = ticks;

    ticks = 0;
    for (; offset != 0 && ticks < 200; ++ticks) {
        clock.advance(16ms);
        const double step = animation_step_seconds(frame_delta(last, clock.now()));
        last = clock.now();
        const double next = ease_hide_offset(offset, 0, step);
        ASSERT_LE(next, offset);
        ASSERT_GE(next, 0);
        offset = next;
    }
    EXPECT_EQ(offset, 0);
    // By the rates alone, 86 pixels shrink to half a pixel after ln(172) / 0.192, about 27 ticks
    // of 16 ms, when hiding, and ln(172) / 0.288, about 18, when revealing.
    EXPECT_LT(ticks, hide_ticks);  // revealing is the quicker of the two

    // A stalled frame moves no further than 50 ms would.
    clock.advance(2s);
    const double step = animation_step_seconds(frame_delta(last, clock.now()));
    // 86 x (1 - e^-0.6) is about 38.8 pixels. With the full two seconds the dock would jump
    // straight to its target.
    EXPECT_NEAR(ease_hide_offset(0, target, step), target * (1 - std::exp(-12 * 0.05)), 1e-9);
}

// Mode changes are looked at before easing. Entering full screen hides the dock and leaves the
// offset as it was; leaving it puts the offset at the target in one go. Otherwise the offset
// eases, and an action is asked for only if it changed.
TEST(PlanHiding, ModeChangesAndEasing) {
    using M = ForegroundMode;
    using A = HidingAction;
    struct Row {
        std::string name;
        M previous, mode;
        double offset, target;
        double next;
        A action;
        // Also true when only the mode changed: the row with a maximised window appearing expects
        // no action and an unchanged offset, yet still moved.
        bool moved;
    };
    // One 16 ms hiding step from 0, about 15 pixels.
    const double eased = 86 * (1 - std::exp(-12 * 0.016));
    const std::vector<Row> rows{
        {"into full screen", M::none, M::full_screen, 10, 86, 10, A::hide_dock, true},
        {"from maximised into full screen", M::maximized, M::full_screen, 0, 0, 0, A::hide_dock,
         true},
        {"full screen kept", M::full_screen, M::full_screen, 10, 86, 10, A::none, false},
        {"back from full screen: at the target at once", M::full_screen, M::none, 0, 86, 86,
         A::place_windows, true},
        {"easing toward hidden", M::none, M::none, 0, 86, eased, A::apply_offset, true},
        {"at rest", M::none, M::none, 86, 86, 86, A::none, false},
        {"at rest while a maximised window appears", M::none, M::maximized, 0, 0, 0, A::none, true},
        {"snapping the last half pixel", M::maximized, M::maximized, 85.7, 86, 86, A::apply_offset,
         true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const HidingPlan plan = plan_hiding(r.previous, r.mode, r.offset, r.target, 0.016);
        EXPECT_NEAR(plan.offset, r.next, 1e-9);
        EXPECT_EQ(plan.action, r.action);
        EXPECT_EQ(plan.moved, r.moved);
    }
}

// --- Slide-in -------------------------------------------------------------------------------

TEST(SlideIn, StartsAtTheBarHeightAndEasesOutOver280ms) {
    // Icon 48: bar 72 DIPs; the slide starts 74 DIPs down.
    EXPECT_EQ(slide_in_start_offset(48, 1), 74);
    // The start is the bar's height plus 2 DIPs, scaled as a whole: (72 + 2) x 1.25 = 92.5.
    EXPECT_EQ(slide_in_start_offset(48, 1.25), 93);  // 92.5 rounds away from zero
    EXPECT_EQ(slide_in_start_offset(10, 1), 52);     // the bar is never below 48 + 2

    ManualClock clock;
    const Instant start = clock.now();
    const double bar = bar_height_for_icon_size(48);
    struct Row {
        Duration elapsed;
        std::int32_t offset;
        bool ended;
    };
    // The offset is 74 times the cube of the time left as a share of 280 ms. At 279 ms it already
    // rounds to 0 while ended is still false, so the end must be read from the flag and not from
    // the offset.
    const Row rows[] = {
        {0ms, 74, false},  {140ms, 9, false},  // 74 x 0.5^3 = 9.25
        {70ms, 31, false},                     // 74 x 0.75^3 = 31.2
        {279ms, 0, false}, {280ms, 0, true},
        {1s, 0, true},     {-50ms, 74, false},  // the clock went back: not started yet
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::chrono::duration_cast<std::chrono::milliseconds>(r.elapsed).count());
        const SlideInFrame f = slide_in_frame(start, start + r.elapsed, bar, 1);
        EXPECT_EQ(f.offset, r.offset);
        EXPECT_EQ(f.ended, r.ended);
    }
}

TEST(SlideIn, OnlyWithClientAreaAnimation) {
    ManualClock clock;
    EXPECT_FALSE(start_show_animation(false, clock.now(), 48, 1));
    // An unknown setting counts like a disabled one: no animation starts.
    EXPECT_FALSE(start_show_animation(std::nullopt, clock.now(), 48, 1));
    const auto started = start_show_animation(true, clock.now(), 48, 1.5);
    // Must be an ASSERT, since the lines after it dereference the optional.
    ASSERT_TRUE(started);
    EXPECT_EQ(started->start, clock.now());
    // (72 + 2) x 1.5 = 111.
    EXPECT_EQ(started->offset, 111);
    // The first frame stands where the animation started.
    EXPECT_EQ(slide_in_frame(started->start, clock.now(), bar_height_for_icon_size(48), 1.5).offset,
              started->offset);
}

}  // namespace
}  // namespace vellora::dock
