/*
 * Checks the arithmetic that turns colours read from the screen behind the dock into a
 * light-or-dark flag. Geometry gives five columns and two rows to read, or nothing while the dock
 * moves or hides. The two reads of a column merge into one stored colour, and the luma
 * interpolated between the stored colours at the system area's position drives the flag. The tests
 * pass plain values and touch no window or screen, so the expected numbers can be worked out by
 * hand.
 */
#include "dock/backdrop_sampling.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace vellora::dock {
namespace {

// Lumas 0, 60, 120, 180, 240 from grey samples, so interpolation is easy to read.
BackdropSamples greys() {
    BackdropSamples s{};
    for (std::size_t k = 0; k < s.size(); ++k) {
        const auto v = static_cast<std::uint8_t>(60 * k);
        s[k] = Rgb8{v, v, v};
    }
    return s;
}

TEST(BackdropLuma, InterpolatesBetweenTheColumnsAndHoldsBeyondTheEnds) {
    BackdropSamples s = greys();
    // An uneven colour in the middle shows the channel weights, which equal greys would hide.
    s[2] = Rgb8{200, 100, 50};  // 0.299*200 + 0.587*100 + 0.114*50 = 124.2
    EXPECT_DOUBLE_EQ(color_luma(s[2]), 124.2);
    struct Case {
        double f;
        double luma;
    };
    // The samples sit at 0.08, 0.29, 0.5, 0.71 and 0.92 of the width. 0.605 is midway between the
    // third and fourth, so it gives (124.2 + 180) / 2 = 152.1.
    const Case cases[] = {
        {0.0, 0},       {0.08, 0},    {-3, 0},          {1.0, 240},        {0.92, 240},
        {0.5, 124.2},   {7, 240},     {0.185, 30},      {0.29, 60},        {0.605, 152.1},
        {0.81, 180 + 60 * (0.81 - 0.71) / 0.21},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(backdrop_luma_at(s, c.f), c.luma, 1e-9) << "f = " << c.f;
    }
    // A NaN position must still give an ordinary number, since NaN would make every threshold
    // comparison false.
    EXPECT_DOUBLE_EQ(backdrop_luma_at(s, std::nan("")), 0);
}

// A dark flag turns light at 142 and a light one turns dark only below 126. Values between keep
// the previous state, so small changes behind the dock don't make it flicker.
TEST(BackdropLuma, TheSystemAreaFlagHasHysteresis) {
    EXPECT_FALSE(next_light_backdrop(false, 141.9));
    EXPECT_TRUE(next_light_backdrop(false, 142));
    EXPECT_TRUE(next_light_backdrop(true, 126));
    EXPECT_FALSE(next_light_backdrop(true, 125.9));
    EXPECT_TRUE(next_light_backdrop(true, 141));
    EXPECT_FALSE(next_light_backdrop(false, 130));
}

TEST(BackdropLuma, TheSystemAreaIsReadHalfwayToTheContentEnd) {
    // Items 400 of 500 DIP, padding 12 counts as 4: (396 / 500 + 1) / 2.
    EXPECT_DOUBLE_EQ(system_area_fraction(400, 12, 500), (396.0 / 500 + 1) / 2);
    EXPECT_DOUBLE_EQ(system_area_fraction(400, 2, 500), (398.0 / 500 + 1) / 2);
}

BackdropSampleGeometry dock_at_125() {
    BackdropSampleGeometry g;
    g.window = PixelPoint{100, 900};
    g.content_x_dip = 20;
    g.content_width = 600;
    g.scale = 1.25;
    g.monitor_left = 0;
    g.monitor_right = 1920;
    return g;
}

TEST(BackdropSamplePoints, ColumnsAndRowsLieJustAboveTheBarsBottomLine) {
    const auto points = backdrop_sample_points(dock_at_125());
    ASSERT_TRUE(points);
    // left = 100 + 25, width = 750; bottom line = 900 + round(162.5) = 1063.
    const std::array<std::int32_t, 5> expected = {125 + 60, 125 + 217, 125 + 375, 125 + 532,
                                                  125 + 690};
    // 0.29 x 750 = 217.5 and 0.71 x 750 = 532.5 are cut to 217 and 532, while the bottom line's
    // 162.5 rounds up to 163.
    EXPECT_EQ(points->columns, expected);
    EXPECT_EQ(points->row_upper, 1063 - 4);  // round(4.375)
    EXPECT_EQ(points->row_lower, 1063 - 3);  // round(3.4375)

    BackdropSampleGeometry hidden = dock_at_125();
    hidden.hide_offset = 40;
    hidden.slide_in_offset = 2.4;  // below 2 x 1.25
    const auto lowered = backdrop_sample_points(hidden);
    ASSERT_TRUE(lowered);
    // Both offsets are added in pixels without the scale: 40 as it is, and 2.4 as 2.
    EXPECT_EQ(lowered->row_upper, 1063 + 40 + 2 - 4);
}

TEST(BackdropSamplePoints, NothingIsSampledWhileTheDockMovesOrHides) {
    BackdropSampleGeometry g = dock_at_125();
    g.slide_in_running = true;
    EXPECT_FALSE(backdrop_sample_points(g));
    g = dock_at_125();
    // Exactly 2 x 1.25, so the limit itself already counts as moving.
    g.slide_in_offset = 2.5;
    EXPECT_FALSE(backdrop_sample_points(g));
    g = dock_at_125();
    g.window_visible = false;
    EXPECT_FALSE(backdrop_sample_points(g));
}

TEST(BackdropSamplePoints, ColumnsStayOnTheMonitorAndAZeroWidthCountsAsOnePixel) {
    BackdropSampleGeometry g = dock_at_125();
    // The content starts at 1725, so the second column would fall at 1942; it and those after it
    // are held at 1919, as the right edge is exclusive.
    g.window = PixelPoint{1700, 900};
    const auto edge = backdrop_sample_points(g);
    ASSERT_TRUE(edge);
    for (std::int32_t x : edge->columns) {
        EXPECT_LE(x, 1919);
    }
    EXPECT_EQ(edge->columns[4], 1919);
    EXPECT_EQ(edge->columns[0], 1700 + 25 + 60);

    g = dock_at_125();
    g.content_width = 0.1;  // rounds to 0 pixels
    const auto narrow = backdrop_sample_points(g);
    ASSERT_TRUE(narrow);
    for (std::int32_t x : narrow->columns) {
        EXPECT_EQ(x, 125);  // trunc(p x 1)
    }

    g = dock_at_125();
    g.monitor_left = 500;
    // The last column, 499, lies below the first, 500. The left edge has to win, and std::clamp is
    // undefined for such reversed bounds.
    g.monitor_right = 500;  // a monitor with no columns still clamps to its left edge
    const auto empty = backdrop_sample_points(g);
    ASSERT_TRUE(empty);
    for (std::int32_t x : empty->columns) {
        EXPECT_EQ(x, 500);
    }
}

TEST(BackdropReads, ColumnsAverageTheirRowsAndKeepTheirColourWithoutAReadOrScreen) {
    const Rgb8 previous{1, 2, 3};
    // Each channel is averaged on its own and the half dropped: 10.5 gives 10 and 127.5 gives 127.
    EXPECT_EQ(merge_column({Rgb8{10, 21, 255}, Rgb8{11, 20, 0}}, previous), (Rgb8{10, 20, 127}));
    EXPECT_EQ(merge_column({std::nullopt, Rgb8{9, 9, 9}}, previous), (Rgb8{9, 9, 9}));
    EXPECT_EQ(merge_column({Rgb8{7, 7, 7}, std::nullopt}, previous), (Rgb8{7, 7, 7}));
    EXPECT_EQ(merge_column({}, previous), previous);

    BackdropState state;
    state.samples = greys();
    state.light_backdrop = true;  // the system area reads 0.896 of the width: luma 234
    const std::array<ColumnReads, 5> covered{};  // another window over every column
    EXPECT_FALSE(apply_backdrop_reads(state, covered, 400, 12, 500));
    EXPECT_EQ(state.samples, greys());

    // White everywhere: the samples change and the flag turns light.
    std::array<ColumnReads, 5> white;
    white.fill(ColumnReads{Rgb8{255, 255, 255}, Rgb8{255, 255, 255}});
    // The result reports a change of samples or flag. Here the samples alone cause it, so
    // repeating the same reads below returns false.
    EXPECT_TRUE(apply_backdrop_reads(state, white, 400, 12, 500));
    EXPECT_TRUE(state.light_backdrop);
    EXPECT_FALSE(apply_backdrop_reads(state, white, 400, 12, 500));

    // No screen at all: the samples stay, the flag is derived again from them.
    BackdropState stale;
    stale.samples.fill(Rgb8{255, 255, 255});
    stale.light_backdrop = false;
    // The samples stay equal, so true comes from the flag alone: white has luma 255, above 142.
    EXPECT_TRUE(apply_backdrop_reads(stale, std::nullopt, 400, 12, 500));
    EXPECT_TRUE(stale.light_backdrop);
    EXPECT_EQ(stale.samples[0], (Rgb8{255, 255, 255}));
}

}  // namespace
}  // namespace vellora::dock
