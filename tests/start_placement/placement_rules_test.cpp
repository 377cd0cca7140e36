/*
 * Checks the placement arithmetic with fixed numbers and no real windows. Rectangles are left,
 * top, right, bottom in pixels. Together the tests cover which frames count, when a frame has
 * stopped changing, where the menu goes relative to the dock, and how it slides and fades in. Time
 * comes in as plain durations or from a ManualClock that the test advances, so no result depends
 * on real waiting.
 */
#include "start_placement/placement_rules.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace vellora::start_placement {
namespace {

using std::chrono::milliseconds;

// y is the dock's top less the margin, the overhang and the frame height. x is the dock's left,
// kept inside the work area by one margin. In the third row 1500 would push the 640 px frame past
// the edge, so x becomes 1920 - 8 - 640 = 1272.
TEST(StartAnchor, LeftEndOfTheDockAboveItsStartIcon) {
    const PixelRect work{0, 0, 1920, 1080};
    const PixelRect frame{500, 300, 1140, 1000};  // 640 x 700
    struct Row {
        const char* name;
        PixelRect dock;
        std::uint32_t dpi;
        std::int32_t overhang;
        PixelPoint expected;
    };
    const Row rows[] = {
        // Dock at the left edge of the work area: the margin keeps the menu in.
        {"dock at the left", {0, 1000, 800, 1070}, 96, 7, {8, 1000 - 8 - 7 - 700}},
        {"dock in the middle", {600, 1000, 1300, 1070}, 96, 0, {600, 292}},
        {"dock near the right: kept inside",
         {1500, 1000, 1900, 1070},
         96,
         0,
         {1920 - 8 - 640, 292}},
        {"short dock near the top: not above the margin", {100, 200, 500, 260}, 96, 0, {100, 8}},
        {"144 DPI: margin 12", {0, 1000, 800, 1070}, 144, 0, {12, 1000 - 12 - 700}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(start_anchor(r.dock, r.dpi, r.overhang, work, frame), r.expected);
    }
    // A work area narrower than the frame pins the left edge to the margin.
    EXPECT_EQ(start_anchor({300, 1000, 400, 1070}, 96, 0, {0, 0, 500, 1080}, frame).x, 8);
}

TEST(StartAnchor, MarginSlideAndOverhangProperty) {
    EXPECT_EQ(placement_margin(96), 8);
    EXPECT_EQ(placement_margin(120), 10);
    EXPECT_EQ(placement_margin(144), 12);
    EXPECT_EQ(placement_margin(168), 14);
    EXPECT_EQ(slide_distance(96), 12);
    EXPECT_EQ(slide_distance(144), 18);
    EXPECT_EQ(slide_distance(120), 15);

    EXPECT_EQ(overhang_from_property(0), 0);  // not set
    // The property holds the overhang plus one, because GetPropW gives 0 for a property that is
    // not set. An overhang of 0 is stored as 1 and so stays distinct. Values read back are capped
    // at 256.
    EXPECT_EQ(overhang_from_property(overhang_property_value(0)), 0);
    EXPECT_EQ(overhang_from_property(overhang_property_value(7)), 7);
    EXPECT_EQ(overhang_property_value(7), 8u);
    EXPECT_EQ(overhang_from_property(overhang_property_value(1000)), 256);
    EXPECT_EQ(overhang_from_property(~std::uintptr_t{0}), 256);
}

TEST(StartFade, SlideAndAlphaCurves) {
    EXPECT_DOUBLE_EQ(fade_progress(milliseconds(0)), 0.0);
    // The fade lasts 185 ms, and 37 / 185 = 0.2. Later times stay at 1.0.
    EXPECT_NEAR(fade_progress(milliseconds(37)), 0.2, 1e-9);
    EXPECT_DOUBLE_EQ(fade_progress(milliseconds(185)), 1.0);
    EXPECT_DOUBLE_EQ(fade_progress(milliseconds(400)), 1.0);

    // y0 includes the slide distance: the window starts 12 px low and ends at y0 - 12.
    EXPECT_EQ(fade_slide_y(512, 12, 0.0), 512);
    EXPECT_EQ(fade_slide_y(512, 12, 0.5), 500 + 2);  // 12 x 0.125 = 1.5 -> 2
    EXPECT_EQ(fade_slide_y(512, 12, 1.0), 500);

    EXPECT_EQ(fade_alpha(0.0), 1);     // never fully transparent while fading
    EXPECT_EQ(fade_alpha(0.36), 223);  // e = 0.5: 255 x 0.875 = 223.1
    // Opacity is complete at 0.72 of the fade, while the slide runs on to 1.0.
    EXPECT_EQ(fade_alpha(0.72), 255);
    EXPECT_EQ(fade_alpha(1.0), 255);
    std::uint8_t last = 0;
    for (int i = 0; i <= 20; ++i) {
        const std::uint8_t a = fade_alpha(i / 20.0);
        EXPECT_GE(a, last);
        last = a;
    }
}

TEST(StartFrame, CountingRules) {
    const PixelRect host{0, 0, 800, 1000};
    // The bottom may lie one pixel below the host: 1001 passes against 1000, 1002 does not.
    EXPECT_TRUE(start_frame_counts({10, 10, 600, 1001}, host, true));
    EXPECT_FALSE(start_frame_counts({10, 10, 600, 1002}, host, true));  // below the window
    EXPECT_FALSE(start_frame_counts({10, 10, 10, 500}, host, true));    // empty
    EXPECT_FALSE(start_frame_counts({10, 10, 600, 900}, host, false));  // another app in front

    const PixelRect popup{100, 100, 400, 500};
    // The right and bottom edges have one pixel of slack here, the left edge has none.
    EXPECT_TRUE(quick_link_frame_counts({100, 100, 401, 501}, popup));
    EXPECT_FALSE(quick_link_frame_counts({99, 100, 300, 400}, popup));
    EXPECT_FALSE(quick_link_frame_counts({100, 100, 402, 400}, popup));
    EXPECT_FALSE(quick_link_frame_counts({200, 200, 200, 400}, popup));
}

TEST(StartFrame, SettlesOnlyAfterStayingStill) {
    ManualClock clock;
    FrameSettler settler(milliseconds(24));
    const PixelRect a{0, 0, 640, 700};
    const PixelRect b{0, 0, 640, 710};
    EXPECT_FALSE(settler.offer(a, clock.now()));
    clock.advance(milliseconds(16));
    EXPECT_FALSE(settler.offer(a, clock.now()));  // same, but only 16 ms
    clock.advance(milliseconds(8));
    // 24 ms have passed since the first offer, but the new size restarts the count, so b settles
    // 24 ms later.
    EXPECT_FALSE(settler.offer(b, clock.now()));  // changed size: the wait starts again
    clock.advance(milliseconds(16));
    EXPECT_FALSE(settler.offer(b, clock.now()));
    clock.advance(milliseconds(8));
    EXPECT_TRUE(settler.offer(b, clock.now()));
}

TEST(QuickLink, MovesBridgeAndPopupByTheFrameOffset) {
    const PixelRect frame{300, 400, 600, 900};
    const PixelRect popup{280, 380, 620, 920};
    const QuickLinkMoves m = quick_link_moves({8, 100}, frame, {-50, -20}, popup);
    // The frame must travel (8 - 300, 100 - 400) = (-292, -300), and the bridge moves by the same
    // amount from (-50, -20) to (-342, -320).
    EXPECT_EQ(m.bridge_client, (PixelPoint{8 - 300 - 50, 100 - 400 - 20}));
    EXPECT_EQ(m.popup_window, (PixelPoint{8 - 20, 100 - 20}));
}

}  // namespace
}  // namespace vellora::start_placement
