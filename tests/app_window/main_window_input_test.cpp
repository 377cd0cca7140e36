/*
 * Drives the main window's input handlers with keys, clicks, pointer moves, wheel notches and
 * search text, and checks the resulting state and actions. A typical test seeds a MainWindowState
 * with target rectangles or layout geometry, calls a handler with a recording host, then compares
 * the state, the returned action and the host's repaints or capture. Drags span several calls on
 * one state: a press starts them and takes capture, moves update them, and a release, a capture
 * loss or a tick without capture ends them. The case tables sit on boundaries to pin ranges,
 * rounding and clamping.
 */
#include "app_window/main_window_input.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "window_fixture.hpp"

namespace vellora::app_window {
namespace {

using testing::app;
using testing::Dock;
using testing::entry;
using testing::pins_section;
using testing::RecordingHost;
using T = MainWindowTarget;

// The result points into the caller's optional, so it is valid only while that action lives. Null
// covers both no action and an action of another kind, which lets one ASSERT_NE check both.
const appearance::ClockConfig* clock_of(const std::optional<MainWindowAction>& a) {
    if (!a) {
        return nullptr;
    }
    const auto* c = std::get_if<main_window_action::DesktopClock>(&a->value);
    return c ? &c->clock : nullptr;
}

// Returns the whole alternative, because callers need its commit flag as well as the control
// values. The pointer has the same lifetime limit as the one from clock_of.
const main_window_action::LiveControls* controls_of(const std::optional<MainWindowAction>& a) {
    return a ? std::get_if<main_window_action::LiveControls>(&a->value) : nullptr;
}

// --- Keyboard ---

// The frameless window's edges resize, its top strip drags, except where the window buttons are
// and while the window is maximised (then only the caption rule holds).
TEST(FrameHitTest, EdgesResizeAndTheTopStripDrags) {
    struct Case {
        float x, y;
        bool maximised;
        FrameHit expected;
    };
    const float w = 960;
    const float h = 720;
    // The cases fix a resize band of six DIPs: x 954 is Right but 953.9 is Client, and y 5 is Top
    // but y 6 is Caption. The caption ends by y 48, and from x 820 the strip is left to the window
    // buttons. Corners win over that button area, so (955, 2) is TopRight.
    const std::vector<Case> cases{
        {2, 2, false, FrameHit::TopLeft},         {2, 719, false, FrameHit::BottomLeft},
        {2, 300, false, FrameHit::Left},          {955, 2, false, FrameHit::TopRight},
        {954, 300, false, FrameHit::Right},       {953.9F, 300, false, FrameHit::Client},
        {959, 719, false, FrameHit::BottomRight}, {400, 5, false, FrameHit::Top},
        {400, 714, false, FrameHit::Bottom},      {400, 6, false, FrameHit::Caption},
        {400, 48, false, FrameHit::Client},       {819, 20, false, FrameHit::Caption},
        {820, 20, false, FrameHit::Client},       {2, 2, true, FrameHit::Caption},
        {959, 719, true, FrameHit::Client},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(main_window_frame_hit(c.x, c.y, w, h, c.maximised), c.expected)
            << c.x << "," << c.y << (c.maximised ? " maximised" : "");
    }
}

// The ring here is a, c, d. Tab from d wraps to a and Shift+Tab from a wraps to d; with no focus,
// Tab enters at a and Shift+Tab at d. The two c entries must count as one stop, or Tab from c
// would land on c again.
TEST(FocusRing, TabWalksEnabledTargetsOnceEachAndWraps) {
    const T a = T::of(TargetOp::ToggleDock);
    const T b = T::of(TargetOp::ToggleBell);
    const T c = T::with_byte(TargetOp::ChooseTheme, 1);
    const T d = T::with_byte(TargetOp::ChooseTheme, 2);
    const T e = T::of(TargetOp::QuitApp);
    // b is disabled; c is recorded twice in a row (one control drawn in two parts); nothing
    // after an entry without a target belongs to the ring.
    const std::vector<TargetEntry> targets{
        entry(a, 0, 0, 10, 10),   entry(b, 0, 10, 10, 20, false), entry(c, 0, 20, 10, 30),
        entry(c, 10, 20, 20, 30), entry(d, 0, 30, 10, 40),        entry(T{}, 0, 40, 10, 50),
        entry(e, 0, 50, 10, 60),
    };
    struct Case {
        T focused;
        bool shift;
        T expected;
    };
    const std::vector<Case> cases{
        {T{}, false, a},
        {T{}, true, d},
        {a, false, c},
        {c, false, d},
        {d, false, a},
        {a, true, d},
        {d, true, c},
        {c, true, a},
        {b, false, a},  // a focus that is not in
                        // the ring restarts it
        {b, true, d},
        {e, false, a},
    };
    // State and host are new for each case, so a repaint count of 1 belongs to that single key
    // press. Tab moves the focus in the state and returns no action.
    for (const Case& k : cases) {
        MainWindowState state;
        state.targets = targets;
        state.focused = k.focused;
        RecordingHost host;
        host.shift = k.shift;
        Dock dock;
        EXPECT_FALSE(on_main_window_key(state, kVkTab, dock.facts, host));
        EXPECT_TRUE(targets_equal(state.focused, k.expected))
            << "from op " << static_cast<int>(k.focused.op) << " shift " << k.shift << " got op "
            << static_cast<int>(state.focused.op) << "/" << int{state.focused.byte};
        EXPECT_EQ(host.repaints, 1);
    }
}

// The sole entry is disabled, so the ring is empty. Tab must cope with that without falling back
// to the disabled control.
TEST(FocusRing, TabWithNothingFocusableLeavesTheFocus) {
    MainWindowState state;
    state.targets = {entry(T::of(TargetOp::ToggleDock), 0, 0, 10, 10, false)};
    RecordingHost host;
    Dock dock;
    on_main_window_key(state, kVkTab, dock.facts, host);
    EXPECT_TRUE(state.focused.none());
}

// Enter and Space return the action of the focused target, code 6 for the bell, the same code a
// click on it gives. Without a focus they return nothing, while Escape returns its action, code 2,
// with no focus at all.
TEST(Keys, EnterSpaceAndEscape) {
    Dock dock;
    RecordingHost host;
    MainWindowState state;
    state.page = SettingsFeature::Dock;
    for (const std::uint32_t vk : {kVkReturn, kVkSpace}) {
        state.focused = T::of(TargetOp::ToggleBell);
        const auto action = on_main_window_key(state, vk, dock.facts, host);
        ASSERT_TRUE(action);
        EXPECT_EQ(action->code(), 6U);
        state.focused = {};
        EXPECT_FALSE(on_main_window_key(state, vk, dock.facts, host));
    }
    const auto close = on_main_window_key(state, kVkEscape, dock.facts, host);
    ASSERT_TRUE(close);
    EXPECT_EQ(close->code(), 2U);
    EXPECT_FALSE(on_main_window_key(state, 'A', dock.facts, host));
    // Two keys pressed twice, then Escape and 'A', make six; the presses that gave no action count
    // too.
    EXPECT_EQ(host.repaints, 6);  // every key-down repaints
}

// An arrow changes one axis by 10 and clamps it to 0..1000, so x 995 goes to 1000 and y 4 goes to
// 0. Positions are unsigned 16-bit values, so the clamp must come before the store, or 5 − 10
// would turn into 65531. A press against the edge still returns an action, with the position
// unchanged.
TEST(Keys, ArrowsMoveTheFocusedClockPreviewTenUnitsWithinTheMonitor) {
    struct Case {
        std::uint16_t x;
        std::uint16_t y;
        std::uint32_t vk;
        std::uint16_t x_after;
        std::uint16_t y_after;
    };
    const std::vector<Case> cases{
        {500, 500, kVkRight, 510, 500}, {500, 500, kVkDown, 500, 510},
        {5, 500, kVkLeft, 0, 500},      {0, 500, kVkLeft, 0, 500},
        {995, 40, kVkRight, 1000, 40},  {1000, 40, kVkRight, 1000, 40},
        {300, 4, kVkUp, 300, 0},        {300, 1000, kVkDown, 300, 1000},
    };
    for (const Case& c : cases) {
        Dock dock;
        // The first two values, false and 2, are not part of the position and must come back
        // unchanged in the action.
        dock.facts.clock = {false, 2, c.x, c.y};
        MainWindowState state;
        state.focused = T::of(TargetOp::ClockPreview);
        RecordingHost host;
        const auto action = on_main_window_key(state, c.vk, dock.facts, host);
        const appearance::ClockConfig* clock = clock_of(action);
        ASSERT_NE(clock, nullptr);
        // The extra parentheses keep the macro from splitting the braced value at its commas,
        // which braces alone do not prevent.
        EXPECT_EQ(*clock, (appearance::ClockConfig{false, 2, c.x_after, c.y_after}))
            << c.x << "," << c.y << " key " << c.vk;
    }
}

// Slider 0 is the icon size, 16 to 48 in steps of 1; slider 1 the hover scale, 1.0 to 1.75 in
// steps of 0.01; slider 2 the bottom gap, 0 to 48 in steps of 1. A step starts from the live
// controls and carries the other two values along. At an end of the range the action is still
// sent, with the same value.
TEST(Keys, LeftAndRightStepTheFocusedSliderWithinItsRange) {
    struct Case {
        std::uint64_t slider;
        std::uint32_t vk;
        appearance::Controls live;
        appearance::Controls sent;
    };
    const std::vector<Case> cases{
        {0, kVkRight, {40, 1.3, 8}, {41, 1.3, 8}},   {0, kVkLeft, {16, 1.3, 8}, {16, 1.3, 8}},
        {0, kVkRight, {48, 1.3, 8}, {48, 1.3, 8}},   {1, kVkLeft, {40, 1.5, 8}, {40, 1.49, 8}},
        {1, kVkRight, {40, 1.75, 8}, {40, 1.75, 8}}, {1, kVkLeft, {40, 1.0, 8}, {40, 1.0, 8}},
        {2, kVkRight, {40, 1.3, 47}, {40, 1.3, 48}}, {2, kVkLeft, {40, 1.3, 0}, {40, 1.3, 0}},
    };
    for (const Case& c : cases) {
        Dock dock;
        dock.facts.controls = c.live;
        MainWindowState state;
        state.focused = T::with_number(TargetOp::DockSlider, c.slider);
        RecordingHost host;
        const auto action = on_main_window_key(state, c.vk, dock.facts, host);
        const auto* sent = controls_of(action);
        ASSERT_NE(sent, nullptr);
        // A key press has no later release to save on, so its action commits at once, unlike the
        // live updates during a drag.
        EXPECT_TRUE(sent->commit);
        EXPECT_EQ(sent->controls.iconSize, c.sent.iconSize);
        // Steps of 0.01 have no exact binary form, so the hover scale is compared with a
        // tolerance; the other two are whole numbers and compare equal.
        EXPECT_NEAR(sent->controls.hoverScale, c.sent.hoverScale, 1e-9);
        EXPECT_EQ(sent->controls.bottomGap, c.sent.bottomGap);
    }
    // Up and Down do not move a slider.
    Dock dock;
    MainWindowState state;
    state.focused = T::with_number(TargetOp::DockSlider, 0);
    RecordingHost host;
    EXPECT_FALSE(on_main_window_key(state, kVkUp, dock.facts, host));
}

// --- Clicks ---

TEST(Clicks, OnlyAPressAndReleaseOnTheSameTargetOrFromEmptySpaceActivate) {
    const T bell = T::of(TargetOp::ToggleBell);
    const T dock_toggle = T::of(TargetOp::ToggleDock);
    struct Case {
        float press_x;
        float release_x;
        std::optional<std::size_t> code;
    };
    // The bell spans x 0 to 10, the dock toggle 10 to 20 and the disabled entry 20 to 30, while x
    // 50 hits nothing. A press on empty space records no target that the release could disagree
    // with, so releasing on the bell activates it; a press on another control blocks it.
    const std::vector<Case> cases{
        {5, 5, 6},               // bell to bell
        {5, 15, std::nullopt},   // bell to dock toggle
        {15, 5, std::nullopt},   // dock toggle to bell
        {50, 5, 6},              // empty space to bell
        {5, 50, std::nullopt},   // bell to empty space
        {25, 25, std::nullopt},  // a disabled entry never activates
        {50, 25, std::nullopt},
    };
    for (const Case& c : cases) {
        MainWindowState state;
        state.targets = {entry(bell, 0, 0, 10, 10), entry(dock_toggle, 10, 0, 20, 10),
                         entry(T::of(TargetOp::QuitApp), 20, 0, 30, 30, false)};
        // The focus starts on the bell so that losing it can be seen: a click that activates
        // clears the focus, one that does not leaves it alone. The pressed target is cleared
        // either way, so it cannot influence the next release.
        state.focused = bell;
        Dock dock;
        RecordingHost host;
        // Buttons act on release, not on press, which lets the user slide off a control to cancel.
        EXPECT_FALSE(on_main_window_button_down(state, c.press_x, 5, dock.facts, host));
        const auto action = on_main_window_button_up(state, c.release_x, 5, dock.facts, host);
        EXPECT_EQ(action ? std::optional<std::size_t>(action->code()) : std::nullopt, c.code)
            << c.press_x << " -> " << c.release_x;
        EXPECT_TRUE(state.pressed.none());
        EXPECT_EQ(state.focused.none(), c.code.has_value());
        EXPECT_GE(host.repaints, 1);
    }
}

// A press on empty space overwrites the recorded target with none, so the earlier press on the
// bell leaves no trace. Neither press begins a drag, so no capture is taken.
TEST(Clicks, PressRecordsThePressedTarget) {
    MainWindowState state;
    state.targets = {entry(T::of(TargetOp::ToggleBell), 0, 0, 10, 10)};
    Dock dock;
    RecordingHost host;
    on_main_window_button_down(state, 5, 5, dock.facts, host);
    EXPECT_EQ(state.pressed.op, TargetOp::ToggleBell);
    on_main_window_button_down(state, 50, 5, dock.facts, host);
    EXPECT_TRUE(state.pressed.none());
    EXPECT_FALSE(host.capture);
}

// --- Pointer hover ---

TEST(Hover, TracksTheTargetAndThePreviewStripAndRepaintsOnlyOnChange) {
    MainWindowState state;
    // The target covers y 0 to 40 and the strip y 20 to 60, so (30, 30) lies in both, (150, 50) in
    // the strip alone and (150, 90) in neither. The two are tracked independently, yet a move that
    // changes both repaints once.
    state.targets = {entry(T::with_byte(TargetOp::ChooseSeason, 2), 0, 0, 100, 40)};
    state.layout.preview_strip = RectDip{0, 20, 200, 60};
    RecordingHost host;
    on_main_window_mouse_move(state, 30, 30, host);
    EXPECT_TRUE(targets_equal(state.hovered, T::with_byte(TargetOp::ChooseSeason, 2)));
    EXPECT_EQ(state.preview_hover_x, 30);
    EXPECT_EQ(host.repaints, 1);
    on_main_window_mouse_move(state, 30, 30, host);
    EXPECT_EQ(host.repaints, 1);
    on_main_window_mouse_move(state, 150, 50, host);  // strip only
    EXPECT_TRUE(state.hovered.none());
    EXPECT_EQ(state.preview_hover_x, 150);
    on_main_window_mouse_move(state, 150, 90, host);  // neither
    EXPECT_EQ(state.preview_hover_x, kNoPreviewHover);
    EXPECT_EQ(host.repaints, 3);

    // Both values are set by hand so that leaving the window has something to clear; clearing the
    // two together costs one repaint.
    state.hovered = T::of(TargetOp::QuitApp);
    state.preview_hover_x = 4;
    on_main_window_mouse_leave(state, host);
    EXPECT_TRUE(state.hovered.none());
    EXPECT_EQ(state.preview_hover_x, kNoPreviewHover);
    EXPECT_EQ(host.repaints, 4);
}

// --- Clock preview ---

// A monitor 400 × 200 DIPs at (100, 50), two DIPs per clock unit.
ClockPreviewGeometry monitor() {
    // The values are the scale, then the left, centre and right x, then the top, middle and bottom
    // y. The centre is given separately, so each half of an axis can have its own slope; here the
    // halves are equal, 200 DIPs across and 100 down.
    return {2, 100, 300, 500, 50, 150, 250};
}

// Units 0 to 500 run from the near edge to the centre and 500 to 1000 from there to the far edge:
// x 250 gives 100 + 200 × 250 / 500 = 200. Values above 1000 count as 1000, so 4000 and 65535 land
// on the far corner and not off the monitor.
TEST(ClockMapping, PositionsMapPiecewiseOntoTheMonitor) {
    const ClockPreviewGeometry g = monitor();
    struct Case {
        std::uint16_t x;
        std::uint16_t y;
        float px;
        float py;
    };
    const std::vector<Case> cases{
        {0, 0, 100, 50},      {500, 500, 300, 150}, {1000, 1000, 500, 250},
        {250, 750, 200, 200}, {750, 250, 400, 100}, {4000, 65535, 500, 250},
    };
    for (const Case& c : cases) {
        const graphics::PointF p = clock_position_point(g, c.x, c.y);
        EXPECT_FLOAT_EQ(p.x, c.px) << c.x;
        EXPECT_FLOAT_EQ(p.y, c.py) << c.y;
    }
    // The clock's box is centred on its position, reaching 29 DIPs to each side of x 300 and 16
    // above and below y 150.
    EXPECT_EQ(clock_position_rect(g, 500, 500), (RectDip{271, 134, 329, 166}));
}

// An anchor catches a point within 12 DIPs, and once it is the current position it holds the point
// up to 16. The gap between the two keeps the clock from flickering at the edge of the circle. At
// x 114, 14 DIPs from the corner, the result therefore depends on the current position: 14 × 500 /
// 200 = 35 when coming from elsewhere, 0 when held.
TEST(ClockMapping, SnapsWithinTwelveAndHoldsWithinSixteen) {
    const ClockPreviewGeometry g = monitor();
    using P = std::pair<std::uint16_t, std::uint16_t>;
    struct Case {
        float x;
        float y;
        P current;
        P expected;
    };
    // Comparisons with NaN are false and converting it to an integer is undefined, so such a point
    // needs a defined result of its own; the first anchor is expected.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The distance is taken in a straight line, not per axis: (310, 160) is 10 away on both axes
    // but 14.1 in all, so it stays free and maps to 500 + 10 × 500 / 200 = 525 and 500 + 10 × 500
    // / 100 = 550. At (308, 156) the distance is 10, which snaps to the centre.
    const std::vector<Case> cases{
        {108, 50, {500, 500}, {0, 0}},
        {112, 50, {500, 500}, {0, 0}},   // the edge of the circle snaps
        {114, 50, {500, 500}, {35, 0}},  // outside it: free
        {114, 50, {0, 0}, {0, 0}},       // but the held anchor keeps it
        {116, 50, {0, 0}, {0, 0}},
        {118, 50, {0, 0}, {45, 0}},
        {-1000, 1000, {500, 500}, {0, 1000}},  // clamped onto the monitor first
        {400, 150, {500, 500}, {750, 500}},
        {400, 200, {500, 500}, {750, 750}},
        {308, 156, {0, 0}, {500, 500}},
        {310, 160, {0, 0}, {525, 550}},  // 14.1 DIPs from the centre
        {nan, nan, {500, 500}, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(snap_clock_position(g, c.x, c.y, c.current.first, c.current.second), c.expected)
            << c.x << "," << c.y;
    }
    // A monitor with no extent puts every point on the first anchor.
    EXPECT_EQ(snap_clock_position(ClockPreviewGeometry{}, 40, 40, 500, 500), P(0, 0));
}

// The whole monitor is one ClockPreview target and the clock starts at its centre, so the box
// covers x 271 to 329 and y 134 to 166. The drag tests choose their press points relative to that
// box.
struct ClockFixture {
    Dock dock;
    MainWindowState state;
    RecordingHost host;
    ClockFixture() {
        state.page = SettingsFeature::Widgets;
        state.layout.clock_preview = monitor();
        state.targets = {entry(T::of(TargetOp::ClockPreview), 100, 50, 500, 250)};
        dock.facts.clock = {true, 2, 500, 500};
    }
};

// The press is 20 DIPs right of the box's centre and 10 below it, and this offset is subtracted
// from later pointer positions. Moving to (420, 160) puts the centre at (400, 150), which is
// position (750, 500). Without the offset the box would shift by that amount on the first move.
TEST(ClockDrag, PressInsideTheBoxKeepsTheGrabOffsetAndReleaseSaves) {
    ClockFixture f;
    EXPECT_FALSE(on_main_window_button_down(f.state, 320, 160, f.dock.facts, f.host));
    ASSERT_TRUE(f.state.clock_drag.active);
    EXPECT_TRUE(f.host.capture);
    EXPECT_FLOAT_EQ(f.state.clock_drag.dx, 20);
    EXPECT_FLOAT_EQ(f.state.clock_drag.dy, 10);
    EXPECT_EQ(f.state.clock_drag.x, 500);  // the box did not jump under the pointer

    EXPECT_FALSE(on_main_window_mouse_move(f.state, 420, 160, f.host));
    EXPECT_EQ(f.state.clock_drag.x, 750);
    EXPECT_EQ(f.state.clock_drag.y, 500);

    // The release is 50 DIPs lower than the last move, so a saved y of 750 shows that the release
    // point is applied before the action is built; the last move alone would have given 500.
    const auto action = on_main_window_button_up(f.state, 420, 210, f.dock.facts, f.host);
    EXPECT_EQ(*clock_of(action), (appearance::ClockConfig{true, 2, 750, 750}));
    EXPECT_FALSE(f.state.clock_drag.active);
    EXPECT_FALSE(f.host.capture);
}

// The point (400, 200) is outside the box, so there is no grab offset to keep. The position
// changes on the press itself, to (750, 750), before any move arrives.
TEST(ClockDrag, PressOutsideTheBoxBringsItsCentreToThePointer) {
    ClockFixture f;
    on_main_window_button_down(f.state, 400, 200, f.dock.facts, f.host);
    EXPECT_EQ(f.state.clock_drag.dx, 0);
    EXPECT_EQ(f.state.clock_drag.dy, 0);
    EXPECT_EQ(f.state.clock_drag.x, 750);
    EXPECT_EQ(f.state.clock_drag.y, 750);
}

// Unlike a slider, a clock drag that loses capture returns no action, so the position it reached
// is not saved. The tick looks at the host's capture flag and must leave the drag alone while the
// flag is set.
TEST(ClockDrag, CaptureLossDiscardsAndTheTickEndsADragWithoutCapture) {
    {
        ClockFixture f;
        on_main_window_button_down(f.state, 400, 200, f.dock.facts, f.host);
        EXPECT_FALSE(on_main_window_capture_lost(f.state, f.host));
        EXPECT_FALSE(f.state.clock_drag.active);
        EXPECT_TRUE(f.state.pressed.none());
    }
    {
        ClockFixture f;
        on_main_window_button_down(f.state, 400, 200, f.dock.facts, f.host);
        end_drags_without_capture(f.state, f.host);
        EXPECT_TRUE(f.state.clock_drag.active);  // still captured
        f.host.capture = false;
        end_drags_without_capture(f.state, f.host);
        EXPECT_FALSE(f.state.clock_drag.active);
    }
}

// The press hits the target, but without geometry a pointer position cannot be turned into a clock
// position, so neither a drag nor a capture may begin.
TEST(ClockDrag, WithoutGeometryAPressStartsNothing) {
    ClockFixture f;
    f.state.layout.clock_preview.reset();
    on_main_window_button_down(f.state, 400, 200, f.dock.facts, f.host);
    EXPECT_FALSE(f.state.clock_drag.active);
    EXPECT_FALSE(f.host.capture);
}

// --- Sliders ---

TEST(SliderValues, FractionsMapOntoEachSlidersRangeRoundingHalvesAway) {
    struct Case {
        std::uint64_t slider;
        float x;  // the slider spans 100..200
        double icon_size;
        double hover_scale;
        double bottom_gap;
    };
    // The pointer becomes a fraction of the track, limited to 0..1, then a value in the slider's
    // range. The case at 14.5 / 32 decides the rounding: 16 + 14.5 = 30.5 must give 31, where
    // rounding halves to even would give 30. Points beyond the track, 40 and 900, give the two
    // ends.
    const std::vector<Case> cases{
        {0, 150, 32, 1.3, 8},
        {0, 100 + 100 * (15.5F / 32), 32, 1.3, 8},  // 15.5 rounds up
        {0, 100 + 100 * (14.5F / 32), 31, 1.3, 8},
        {0, 40, 16, 1.3, 8},
        {0, 900, 48, 1.3, 8},
        {1, 200, 40, 1.75, 8},
        {1, 100, 40, 1.0, 8},
        {2, 151, 40, 1.3, 24},  // 24.48
        {2, 200, 40, 1.3, 48},
    };
    for (const Case& c : cases) {
        Dock dock;
        MainWindowState state;
        state.targets = {entry(T::with_number(TargetOp::DockSlider, c.slider), 100, 0, 200, 20)};
        // The drag holds all three control values, so an action for one slider can still send the
        // other two, here 1.3 and 8 when the icon size moves.
        state.slider_drag = SliderDrag{c.slider, 40, 1.3, 8};
        RecordingHost host;
        const auto action = drag_dock_slider(state, c.x, true, host);
        const auto* sent = controls_of(action);
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(sent->controls.iconSize, c.icon_size) << c.slider << " at " << c.x;
        EXPECT_NEAR(sent->controls.hoverScale, c.hover_scale, 1e-12) << c.slider << " at " << c.x;
        EXPECT_EQ(sent->controls.bottomGap, c.bottom_gap) << c.slider << " at " << c.x;
    }
}

// Dividing by the width would give 0 / 0 at x 100. The low end is expected at or left of the track
// and the high end to its right. The entry is disabled, yet a drag that is already running still
// finds its track.
TEST(SliderValues, AZeroWidthSliderGivesAnEndValueNotNaN) {
    for (const float x : {100.0F, 99.0F, 120.0F}) {
        MainWindowState state;
        state.targets = {entry(T::with_number(TargetOp::DockSlider, 2), 100, 0, 100, 20, false)};
        state.slider_drag = SliderDrag{2, 40, 1.3, 8};
        RecordingHost host;
        const auto action = drag_dock_slider(state, x, true, host);
        const auto* sent = controls_of(action);
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(sent->controls.bottomGap, x > 100 ? 48 : 0);
    }
}

// On a track from 100 to 200 the live size is at x 175, since (40 − 16) / 32 = 0.75. The sliders
// lie in separate rows, y 0 to 20 and y 30 to 50, so a test can cross from one to the other in
// mid-drag.
struct SliderFixture {
    Dock dock;
    MainWindowState state;
    RecordingHost host;
    SliderFixture() {
        state.page = SettingsFeature::Dock;
        state.section = SettingsSection::Appearance;
        // The live icon size 40 sits at three quarters of the track.
        state.targets = {entry(T::with_number(TargetOp::DockSlider, 0), 100, 0, 200, 20),
                         entry(T::with_number(TargetOp::DockSlider, 2), 100, 30, 200, 50)};
    }
};

// Change is judged after rounding: x 175.5 gives 16 + 0.755 × 32 = 40.16, still 40, so that move
// sends nothing.
TEST(SliderDrag, SendsLiveValuesOnlyOnChangeAndCommitsOnRelease) {
    SliderFixture f;
    EXPECT_FALSE(on_main_window_button_down(f.state, 175, 10, f.dock.facts, f.host));
    EXPECT_TRUE(f.host.capture);
    EXPECT_FALSE(on_main_window_mouse_move(f.state, 175.5F, 10, f.host));

    // The pointer is now at the height of the bottom gap slider, but the drag stays with the
    // slider it began on: 16 + 0.8 × 32 = 41.6 rounds to icon size 42, and the gap remains 8.
    const auto live = on_main_window_mouse_move(f.state, 180, 40, f.host);
    ASSERT_NE(controls_of(live), nullptr);
    EXPECT_FALSE(controls_of(live)->commit);
    EXPECT_EQ(controls_of(live)->controls, (appearance::Controls{42, 1.3, 8}));
    EXPECT_FALSE(on_main_window_mouse_move(f.state, 180, 40, f.host));

    const auto saved = on_main_window_button_up(f.state, 180, 40, f.dock.facts, f.host);
    ASSERT_NE(controls_of(saved), nullptr);
    EXPECT_TRUE(controls_of(saved)->commit);
    EXPECT_EQ(controls_of(saved)->controls, (appearance::Controls{42, 1.3, 8}));
    EXPECT_FALSE(f.state.slider_drag);
    EXPECT_FALSE(f.host.capture);
}

// Moves stay silent while the value is the same, but a release does not: it commits 40 even though
// nothing changed.
TEST(SliderDrag, AnUnmovedSliderStillCommitsOnRelease) {
    SliderFixture f;
    on_main_window_button_down(f.state, 175, 10, f.dock.facts, f.host);
    const auto saved = on_main_window_button_up(f.state, 175, 10, f.dock.facts, f.host);
    ASSERT_NE(controls_of(saved), nullptr);
    EXPECT_TRUE(controls_of(saved)->commit);
    EXPECT_EQ(controls_of(saved)->controls, (appearance::Controls{40, 1.3, 8}));
}

// Capture loss saves the last live value instead of going back to the old one; x 125 is a quarter
// of the track, so the gap is 0.25 × 48 = 12. The drag must be cleared with it, or a second notice
// of the loss would commit again.
TEST(SliderDrag, CaptureLossCommitsTheLastValue) {
    SliderFixture f;
    on_main_window_button_down(f.state, 100, 40, f.dock.facts, f.host);  // bottom gap to 0
    on_main_window_mouse_move(f.state, 125, 40, f.host);                 // then 12
    const auto saved = on_main_window_capture_lost(f.state, f.host);
    ASSERT_NE(controls_of(saved), nullptr);
    EXPECT_TRUE(controls_of(saved)->commit);
    EXPECT_EQ(controls_of(saved)->controls, (appearance::Controls{40, 1.3, 12}));
    EXPECT_FALSE(f.state.slider_drag);
    // Nothing is left to end afterwards.
    EXPECT_FALSE(on_main_window_capture_lost(f.state, f.host));
}

// The flag is cleared by hand to imitate a capture that vanished without notice. The tick ends the
// drag but hands back no action, so nothing is committed on this path.
TEST(SliderDrag, TheTickEndsADragWhoseCaptureIsGoneWithoutAnAction) {
    SliderFixture f;
    on_main_window_button_down(f.state, 150, 10, f.dock.facts, f.host);
    f.host.capture = false;
    end_drags_without_capture(f.state, f.host);
    EXPECT_FALSE(f.state.slider_drag);
}

// --- The catalogue's scroll thumb ---

struct ListFixture {
    Dock dock;
    // No catalogue entries are added here; the scroll bar's last row, 4, sets the limit. With
    // three entries to a row, the scroll runs from 0 to 12.
    MainWindowState state = pins_section();
    RecordingHost host;
    ListFixture() {
        // The thumb sits at the top of a track 100 DIPs long and may travel 80; five rows.
        state.layout.scroll_bar = CatalogScrollBar{100, 100, 20, 80, 4};
        state.targets = {entry(T::of(TargetOp::ListScrollBar), 0, 100, 10, 200)};
    }
};

TEST(ListScrollDrag, TheThumbFollowsThePointerInWholeRows) {
    struct Case {
        float press_y;
        std::vector<float> moves;
        std::vector<std::uint64_t> scrolls;
    };
    // With a grab offset of 10, y 150 puts the thumb 40 into its travel of 80, which is row 2 and
    // entry 6; y 160 gives 2.5 rows, rounded to row 3 and entry 9. Positions past either end stop
    // at the first or last row. From 111 the offset is 11, so y 136 gives 1.25 rows and stays on
    // row 1.
    const std::vector<Case> cases{
        // Grabbed 10 DIPs below the thumb's top.
        {110, {150, 160, 1000, 0}, {6, 9, 12, 0}},
        {111, {135, 136}, {3, 3}},
        // Off the thumb it is held by its middle: the press itself moves it.
        {170, {170}, {9}},
    };
    for (const Case& c : cases) {
        ListFixture f;
        on_main_window_button_down(f.state, 5, c.press_y, f.dock.facts, f.host);
        ASSERT_TRUE(f.state.list_drag.active);
        EXPECT_TRUE(f.host.capture);
        for (std::size_t i = 0; i < c.moves.size(); ++i) {
            on_main_window_mouse_move(f.state, 5, c.moves[i], f.host);
            EXPECT_EQ(f.state.catalog_scroll, c.scrolls[i]) << c.press_y << " move " << i;
        }
        // The release point counts as a last move: y 1000 takes the list to entry 12, even where
        // the move before it had returned to 0. Scrolling changes window state alone, so no action
        // comes back.
        EXPECT_FALSE(on_main_window_button_up(f.state, 5, 1000, f.dock.facts, f.host));
        EXPECT_EQ(f.state.catalog_scroll, 12U);
        EXPECT_FALSE(f.state.list_drag.active);
        EXPECT_FALSE(f.host.capture);
    }
}

// With no travel, the grab point gives 0 / 0 and any point below it a positive number over zero.
// The first must mean the first row and the second the last row, entry 12, with no NaN reaching
// the row number.
TEST(ListScrollDrag, ATrackWithoutTravelStaysAtAnEnd) {
    ListFixture f;
    f.state.layout.scroll_bar->track_span = 0;
    on_main_window_button_down(f.state, 5, 110, f.dock.facts, f.host);
    EXPECT_EQ(f.state.catalog_scroll, 0U);
    on_main_window_mouse_move(f.state, 5, 150, f.host);
    EXPECT_EQ(f.state.catalog_scroll, 12U);
}

// The later move must be ignored; were the drag still active, y 190 would be 80 of 80 DIPs along
// and take the list to its last row.
TEST(ListScrollDrag, CaptureLossEndsIt) {
    ListFixture f;
    on_main_window_button_down(f.state, 5, 110, f.dock.facts, f.host);
    EXPECT_FALSE(on_main_window_capture_lost(f.state, f.host));
    EXPECT_FALSE(f.state.list_drag.active);
    on_main_window_mouse_move(f.state, 5, 190, f.host);
    EXPECT_EQ(f.state.catalog_scroll, 0U);
}

// --- Wheel ---

TEST(Wheel, PagesScrollThirtySixDipsANotchWithinTheirExtent) {
    struct Case {
        float scroll;
        float max;
        std::int32_t notches;
        float after;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Positive notches scroll up, so one gives 50 − 36 = 14 and −1 gives 86. The result is clamped
    // even with zero notches, which brings 500 back to 100. A maximum that is zero, negative or
    // NaN means the page has nothing to scroll, and the result is 0.
    const std::vector<Case> cases{
        {50, 100, 1, 14}, {50, 100, -1, 86},  {50, 100, -2, 100},
        {50, 100, 3, 0},  {500, 100, 0, 100},  // a stale scroll beyond a shrunk page
        {50, 0, -1, 0},   {50, -20, -1, 0},   {50, nan, -1, 0},
    };
    for (const Case& c : cases) {
        MainWindowState state;
        state.page = SettingsFeature::Widgets;
        state.page_scroll = c.scroll;
        state.layout.page_max_scroll = c.max;
        RecordingHost host;
        on_main_window_wheel(state, 0, 0, c.notches, host);
        EXPECT_FLOAT_EQ(state.page_scroll, c.after) << c.scroll << " " << c.max << " " << c.notches;
        EXPECT_EQ(host.repaints, 1);
    }
}

// The scroll is an entry index with three entries to a row, and one notch moves one row. Eight
// entries fill three rows, so the last row starts at 6; nine also stop at 6 and ten at 9. A scroll
// bar's last row takes precedence over the entry count, so 30 entries with last row 1 stop at 3.
TEST(Wheel, TheCatalogueMovesByWholeRowsBetweenTheFirstAndLastRow) {
    struct Case {
        std::size_t entries;
        std::optional<std::uint64_t> bar_max_row;
        std::uint64_t scroll;
        std::int32_t notches;
        std::uint64_t after;
    };
    // The extreme cases guard the arithmetic. Negating the smallest 32-bit notch count overflows
    // in 32 bits, and the largest row number times three overflows in 64. The row must therefore
    // be limited before it is multiplied, giving 2147483648 × 3 in the final case.
    const std::vector<Case> cases{
        {8, std::nullopt, 0, -1, 3},
        {8, std::nullopt, 0, -5, 6},  // rows 0..2
        {8, std::nullopt, 6, 1, 3},
        {8, std::nullopt, 3, 10, 0},
        {9, std::nullopt, 0, -9, 6},
        {10, std::nullopt, 0, -9, 9},
        {0, std::nullopt, 0, -1, 0},
        {30, 1, 0, -4, 3},  // the scroll bar's own last row
        {30, std::nullopt, 0, std::numeric_limits<std::int32_t>::min(), 27},
        {30, std::nullopt, 27, std::numeric_limits<std::int32_t>::max(), 0},
        {30, std::numeric_limits<std::uint64_t>::max(), 0, std::numeric_limits<std::int32_t>::min(),
         3ULL * 2147483648ULL},
    };
    for (const Case& c : cases) {
        MainWindowState state = pins_section();
        for (std::size_t i = 0; i < c.entries; ++i) {
            state.visible_catalog.push_back(i);
        }
        if (c.bar_max_row) {
            state.layout.scroll_bar = CatalogScrollBar{0, 0, 10, 100, *c.bar_max_row};
        }
        state.catalog_scroll = c.scroll;
        RecordingHost host;
        on_main_window_wheel(state, 0, 500, c.notches, host);
        EXPECT_EQ(state.catalog_scroll, c.after)
            << c.entries << " " << c.scroll << " " << c.notches;
        // An index that is not a multiple of three would make the grid start in the middle of a
        // row.
        EXPECT_EQ(state.catalog_scroll % 3, 0U);
    }
}

TEST(Wheel, ThePinnedListScrollsByRowsAboveTheBoundaryWhenItHasMoreThanTwoRows) {
    struct Case {
        std::size_t pins;
        float y;
        std::uint64_t pinned;
        std::int32_t notches;
        std::uint64_t pinned_after;
        std::uint64_t catalog_after;
    };
    // Four pins per row; the pinned list lies above y 200.
    const std::vector<Case> cases{
        {10, 100, 0, -1, 2, 0},  // at most n − 2k = 2
        {14, 100, 0, -1, 4, 0},  //
        {14, 100, 4, 2, 0, 0},   //
        {8, 100, 0, -1, 0, 3},   // two rows fit: the catalogue scrolls
        {14, 250, 0, -1, 0, 3},  // below the boundary
        {14, 100, 6, 0, 6, 0},
    };
    for (const Case& c : cases) {
        MainWindowState state = pins_section();
        for (std::size_t i = 0; i < c.pins; ++i) {
            state.visible_pins.push_back(i);
        }
        state.visible_catalog = {0, 1, 2, 3, 4, 5, 6, 7};
        state.layout.pins_boundary = PinsBoundary{200, 4};
        state.pinned_scroll = c.pinned;
        RecordingHost host;
        on_main_window_wheel(state, 0, c.y, c.notches, host);
        EXPECT_EQ(state.pinned_scroll, c.pinned_after) << c.pins << " at " << c.y;
        EXPECT_EQ(state.catalog_scroll, c.catalog_after) << c.pins << " at " << c.y;
    }
}

// --- Search box ---

TEST(Search, ANewTextRefiltersFromTheTop) {
    Dock dock;
    MainWindowState state = pins_section();
    state.catalog.apps = {app("a", "Alpha"), app("b", "Beta"), app("c", "Gamma"),
                          app("d", "Delta")};
    // The old scroll lies beyond the two matches and would hide them if it were kept. The text is
    // found inside Beta and Delta, not at their start, and the visible list holds indices into the
    // catalogue, 1 and 3.
    state.catalog_scroll = 3;
    RecordingHost host;
    on_search_text(state, "ta", dock.pins, host);
    EXPECT_EQ(state.search_text, "ta");
    EXPECT_EQ(state.catalog_scroll, 0U);
    EXPECT_EQ(state.visible_catalog, (std::vector<std::size_t>{1, 3}));
    EXPECT_EQ(host.repaints, 1);
}

}  // namespace
}  // namespace vellora::app_window
