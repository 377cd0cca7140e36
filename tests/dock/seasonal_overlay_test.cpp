/*
 * Checks the calculations behind the season's particle strip: where it lies, how big its surface
 * is, when it is wanted, what opening it leaves over the music strip and how its animation time
 * runs. Most tests start from one standing dock and change a fact or the scale, so the expected
 * pixels can be worked out by hand. The animation origin is the exception: it is state kept
 * between calls, fixed by the first one.
 */
#include "dock/seasonal_overlay.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace vellora::dock {
namespace {

using appearance::SeasonKind;

// The window's position is in physical pixels and is not scaled; the content's offset, the bar's
// top and the content's width are multiplied by scale. The slide and hide offsets keep their
// defaults, which count as standing still.
SeasonalStepFacts standing_dock(double scale) {
    SeasonalStepFacts f;
    f.season = SeasonKind::Winter;
    f.renderer = true;
    f.scale = scale;
    f.window = {100, 900};
    f.content_x_dip = 20;
    f.bar_top_dip = 60;
    f.content_width = 500;
    return f;
}

TEST(SeasonalOverlay, StripLiesOnTheBarsTopEdgeAsWideAsTheContent) {
    // Scale 1: left 100 + 20, bottom 900 + 60, 38 high.
    EXPECT_EQ(seasonal_overlay_rect(standing_dock(1)), (PixelRect{120, 922, 620, 960}));
    // Scale 1.5: left 100 + 30, bottom 900 + 90, width 750, height 57.
    EXPECT_EQ(seasonal_overlay_rect(standing_dock(1.5)), (PixelRect{130, 933, 880, 990}));
    // A dock sliding in carries the strip down with it.
    SeasonalStepFacts sliding = standing_dock(1);
    sliding.slide_in_offset = 1;
    EXPECT_EQ(seasonal_overlay_rect(sliding), (PixelRect{120, 923, 620, 961}));
}

TEST(SeasonalOverlay, StripIsAtLeastOnePixelEachWay) {
    // Both sides would round to nothing here: the width is 0 and the height 38 * 0.001 = 0.038.
    SeasonalStepFacts f = standing_dock(0.001);
    f.content_width = 0;
    const PixelRect r = seasonal_overlay_rect(f);
    EXPECT_EQ(r.width(), 1);
    EXPECT_EQ(r.height(), 1);
    // An empty rectangle and an inverted one, -3 by -2, both become one pixel; a real size passes
    // unchanged.
    EXPECT_EQ(seasonal_surface_size(PixelRect{5, 5, 5, 5}), (PixelSize{1, 1}));
    EXPECT_EQ(seasonal_surface_size(PixelRect{5, 5, 2, 3}), (PixelSize{1, 1}));
    EXPECT_EQ(seasonal_surface_size(PixelRect{0, 0, 750, 57}), (PixelSize{750, 57}));
}

TEST(SeasonalOverlay, WantedOnlyForASeasonOnADockThatStandsStill) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*change)(SeasonalStepFacts&);
        bool wanted;
    };
    // Each row changes at most one fact of a dock that is wanted as it stands. The last two rows
    // bracket the slide's limit: 2.9 still passes, 3 does not.
    const Case cases[] = {
        {"standing", [](SeasonalStepFacts&) {}, true},
        {"auto_season", [](SeasonalStepFacts& f) { f.season = SeasonKind::Auto; }, true},
        {"season_off", [](SeasonalStepFacts& f) { f.season = SeasonKind::Off; }, false},
        {"no_renderer", [](SeasonalStepFacts& f) { f.renderer = false; }, false},
        {"auto_hidden", [](SeasonalStepFacts& f) { f.hide_offset = 0.5; }, false},
        {"sliding_a_little", [](SeasonalStepFacts& f) { f.slide_in_offset = 2.9; }, true},
        {"sliding_far", [](SeasonalStepFacts& f) { f.slide_in_offset = 3; }, false},
    };
    for (const Case& c : cases) {
        SeasonalStepFacts f = standing_dock(1.5);
        c.change(f);
        EXPECT_EQ(seasonal_overlay_wanted(f), c.wanted) << c.name;
    }
}

TEST(SeasonalOverlay, TheOpeningCoversTheMusicStripWithAPixelToSpare) {
    struct Case {
        double scale;
        double strip_left, strip_width;
        std::int32_t height;
        SeasonalOpening opening;
    };
    // The 1.25 row: 301.3 * 1.25 = 376.625 floors to 376 and 451.4 * 1.25 = 564.25 ceils to 565;
    // less 25 and widened by one they give 350 and 541.
    const Case cases[] = {
        // Content at 30 px: the strip's 450..675 px less 30, widened by one; 57 - 36 - 1 down.
        {1.5, 300, 150, 57, {419, 20, 646}},
        // Content at round(25) px; the strip's ends floored and ceiled outward.
        {1.25, 301.3, 150.1, 48, {350, 17, 541}},
        {1, 300, 120, 38, {279, 13, 401}},
    };
    for (const Case& c : cases) {
        const SeasonalOpening o =
            seasonal_opening(standing_dock(c.scale), c.strip_left, c.strip_width, c.height);
        EXPECT_EQ(o, c.opening) << c.scale;
        // Whatever way the strip's own pixels round, they lie inside the opening.
        const double origin = std::round(20 * c.scale);
        // The left side must keep a whole pixel clear of the rounded edge, the right side need
        // only reach it. At 1.25 that is 350 against 351, and 541 against 539.
        EXPECT_LE(o.left, std::round(c.strip_left * c.scale) - origin - 1) << c.scale;
        EXPECT_GE(o.right, std::round((c.strip_left + c.strip_width) * c.scale) - origin)
            << c.scale;
    }
}

TEST(SeasonalOverlay, AnimationOriginIsTheFirstInstantAskedFor) {
    // The checks use the returned origin, not this instant, because an earlier caller in the same
    // process may already have fixed it.
    const Instant first = Instant{} + std::chrono::hours(5);
    const Instant origin = seasonal_animation_origin(first);
    // Later calls keep the origin whatever they pass.
    EXPECT_EQ(seasonal_animation_origin(first + std::chrono::hours(1)), origin);
    EXPECT_DOUBLE_EQ(seasonal_animation_seconds(origin + std::chrono::milliseconds(2500)), 2.5);
    // An instant before the origin gives zero, not a negative time.
    EXPECT_EQ(seasonal_animation_seconds(origin - std::chrono::seconds(1)), 0.0);
}

}  // namespace
}  // namespace vellora::dock
