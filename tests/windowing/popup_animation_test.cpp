/*
 * Checks the popup's easing curves, its opening and closing timeline and its alpha conversion
 * without a window or a real clock. The timeline is driven by the instants passed in: motion()
 * tells where the popup is at a given time, while step() also moves the state on and says whether
 * to show or hide. The states run from Idle through Opening, Open and Closing to Closed, and
 * reset() leads back to Idle.
 */
#include "windowing/popup_animation.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace vellora::windowing {
namespace {

using namespace std::chrono_literals;

// A fixed base; the tests add offsets to it, so results don't depend on how fast they run.
const Instant t0 = Instant{} + 10s;

TEST(PopupEasing, ClampsAndCurves) {
    EXPECT_DOUBLE_EQ(ease_out_quad(0.5), 0.75);
    EXPECT_DOUBLE_EQ(ease_out_cubic(0.5), 0.875);
    EXPECT_DOUBLE_EQ(ease_out_quad(-1), 0);
    EXPECT_DOUBLE_EQ(ease_out_cubic(2), 1);
    // NaN counts as no progress, so it cannot spread into an offset or opacity.
    EXPECT_DOUBLE_EQ(ease_out_cubic(NAN), 0);
}

TEST(PopupTimeline, OpeningSlidesAndFades) {
    PopupTimeline p;
    EXPECT_EQ(p.motion(t0), (PopupMotion{12, 0}));
    p.begin_opening(t0);
    EXPECT_EQ(p.state(), PopupState::Opening);
    EXPECT_EQ(p.motion(t0), (PopupMotion{12, 0}));

    const PopupMotion at100 = p.motion(t0 + 100ms);
    const double t = 100.0 / 185;
    EXPECT_NEAR(at100.offset, 12 * std::pow(1 - t, 3), 1e-12);
    EXPECT_NEAR(at100.offset, 1.164, 1e-3);
    // The fade uses the same cubic curve over a shorter span, 72% of 185 ms = 133.2 ms: 1 - (1 -
    // 100/133.2)^3 = 0.9845.
    EXPECT_NEAR(at100.opacity, 0.9845, 1e-4);

    // Full opacity from 72% of the opening on, while the popup still slides.
    const PopupMotion at134 = p.motion(t0 + 134ms);
    EXPECT_DOUBLE_EQ(at134.opacity, 1);
    EXPECT_GT(at134.offset, 0);

    // Before 185 ms the step keeps it opening; from then on it is Open at rest.
    PopupStep s = p.step(t0 + 184ms);
    EXPECT_EQ(s.action, PopupStep::Action::Show);
    EXPECT_EQ(p.state(), PopupState::Opening);
    s = p.step(t0 + 185ms);
    EXPECT_EQ(p.state(), PopupState::Open);
    EXPECT_EQ(s.action, PopupStep::Action::Show);
    EXPECT_EQ(s.motion, (PopupMotion{0, 1}));

    // Opening again does not restart an open popup.
    p.begin_opening(t0 + 1s);
    EXPECT_EQ(p.state(), PopupState::Open);
}

TEST(PopupTimeline, ClosingFromOpenDropsAndFades) {
    PopupTimeline p;
    p.set_open();
    ASSERT_TRUE(p.begin_closing(t0));
    EXPECT_EQ(p.state(), PopupState::Closing);
    EXPECT_EQ(p.motion(t0), (PopupMotion{0, 1}));
    const PopupMotion mid = p.motion(t0 + 65ms);  // f = 0.5
    // Closing takes 130 ms on the quadratic curve, so halfway through it is 75% done: 6.75 of the
    // 9 units down, with a quarter of the opacity left.
    EXPECT_NEAR(mid.offset, 9 * 0.75, 1e-12);
    EXPECT_NEAR(mid.opacity, 0.25, 1e-12);
    EXPECT_EQ(p.motion(t0 + 130ms), (PopupMotion{9, 0}));

    // Closing again keeps the first start.
    EXPECT_FALSE(p.begin_closing(t0 + 60ms));
    EXPECT_NEAR(p.motion(t0 + 65ms).opacity, 0.25, 1e-12);

    EXPECT_EQ(p.step(t0 + 129ms).action, PopupStep::Action::Show);
    EXPECT_EQ(p.step(t0 + 130ms).action, PopupStep::Action::Hide);
    EXPECT_EQ(p.state(), PopupState::Closed);
    // Hide is reported once, by the step that ends the fade; later steps have nothing to do.
    EXPECT_EQ(p.step(t0 + 200ms).action, PopupStep::Action::Nothing);
    EXPECT_FALSE(p.begin_closing(t0 + 300ms));
    EXPECT_EQ(p.state(), PopupState::Closed);
}

TEST(PopupTimeline, ClosingDuringOpeningStartsWhereItIs) {
    PopupTimeline p;
    p.begin_opening(t0);
    const PopupMotion at = p.motion(t0 + 50ms);
    ASSERT_TRUE(p.begin_closing(t0 + 50ms));
    EXPECT_EQ(p.motion(t0 + 50ms), at);
    const PopupMotion later = p.motion(t0 + 50ms + 65ms);
    // Both values ease from where the opening had got to: at 50 ms the offset is about 4.66, so
    // halfway through the close it is 4.66 + 4.34 * 0.75 = 7.91.
    EXPECT_NEAR(later.offset, at.offset + (9 - at.offset) * 0.75, 1e-12);
    EXPECT_NEAR(later.opacity, at.opacity * 0.25, 1e-12);
}

TEST(PopupTimeline, ResetOpensAfresh) {
    PopupTimeline p;
    p.begin_opening(t0);
    p.step(t0 + 1s);
    // Without the reset the popup would still be Open, and begin_opening would leave it at rest.
    p.reset();
    EXPECT_EQ(p.state(), PopupState::Idle);
    p.begin_opening(t0 + 2s);
    EXPECT_EQ(p.motion(t0 + 2s), (PopupMotion{12, 0}));
}

TEST(PopupAlpha, NeverZero) {
    EXPECT_EQ(popup_alpha(0), 1);
    EXPECT_EQ(popup_alpha(-3), 1);
    EXPECT_EQ(popup_alpha(0.5), 128);  // 127.5 rounds away from zero
    EXPECT_EQ(popup_alpha(1), 255);
    EXPECT_EQ(popup_alpha(7), 255);
}

}  // namespace
}  // namespace vellora::windowing
