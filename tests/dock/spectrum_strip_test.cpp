/*
 * Tests a dock strip that shows 16 bands of music levels, from the stepping of its state to the
 * pixels it needs repainted. Stepping eases the input bands into smoothed values, rounds those
 * into the drawn levels, lets the peaks fall and advances the phase, and its result says whether a
 * redraw is due. The levels, peaks and phase then go to the painter, which picks one of eight
 * styles and records its shapes on a canvas that the checks read back. The expected geometry is
 * worked out again here from the same constants as the painter, so a change to a style's look has
 * to be made in both places. The last tests cover where the strip sits beside the dock's items and
 * how that place becomes a pixel rectangle.
 */
#include "dock/spectrum_strip.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <variant>
#include <vector>

#include "graphics/recording_canvas.hpp"

namespace vellora::dock {
namespace {

using graphics::EllipseOp;
using graphics::GradientStop;
using graphics::LinearGradient;
using graphics::PathOp;
using graphics::PathVerb;
using graphics::PointF;
using graphics::RadialGradient;
using graphics::RecordingCanvas;
using graphics::RectF;
using graphics::RectOp;
using graphics::Rgb8;

constexpr double kPi = std::numbers::pi;

// The same value in all bands makes the curve across the columns flat before tapering, so a test
// can predict column j as v times taper(j).
WaveBands all(float v) {
    WaveBands b;
    b.fill(v);
    return b;
}

// sin^2 of the taper at column j.
double taper(std::size_t j) {
    // The half puts the sample at the column's centre, which makes columns j and 31 - j equal. The
    // ends are small but not zero: taper(0) is about 0.0024, taper(1) 0.0215, taper(2) 0.059 and
    // taper(15) 0.998. The shape counts further down depend on these values.
    const double s = std::sin(kPi * (static_cast<double>(j) + 0.5) / 32);
    return s * s;
}

// --- Stepping --------------------------------------------------------------------------------

TEST(WaveStep, RisingLevelsEaseQuantiseAndMoveThePhase) {
    WaveState s;
    EXPECT_TRUE(step_wave(s, all(0.5f), WaveStyle::bars));
    // 0.5 x 0.58 = 0.29, drawn as round(27.84) / 96.
    EXPECT_FLOAT_EQ(s.smoothed_bands[3], 0.29f);
    EXPECT_FLOAT_EQ(s.wave_levels[3], 28.0f / 96);
    EXPECT_FLOAT_EQ(s.wave_peaks[3], 28.0f / 96);
    EXPECT_FLOAT_EQ(s.wave_phase, 0.055f);

    // Within 0.004 of the input the level snaps onto it.
    WaveState near;
    // The gap is 0.003. Easing alone would give 0.497 + 0.58 x 0.003 = 0.49874 and would only
    // creep closer on later steps, so the exact comparison below holds only because of the snap.
    near.smoothed_bands.fill(0.497f);
    (void)step_wave(near, all(0.5f), WaveStyle::bars);
    EXPECT_EQ(near.smoothed_bands[0], 0.5f);
}

TEST(WaveStep, SilenceAfterMusicFallsToRestAndStopsThePhase) {
    WaveState s;
    // Each rising step leaves 42 % of the gap: 0.42^7 is about 0.0023, under the 0.004 snap
    // distance. The level is therefore exactly 1 after about seven steps, and 60 leaves plenty of
    // margin.
    for (int i = 0; i < 60; ++i) {
        (void)step_wave(s, all(1), WaveStyle::bars);
    }
    ASSERT_EQ(s.smoothed_bands[0], 1.0f);
    ASSERT_EQ(s.wave_peaks[0], 1.0f);

    // First silent step: 18 % of the gap, the peak falls by 0.015.
    EXPECT_TRUE(step_wave(s, all(0), WaveStyle::bars));
    EXPECT_FLOAT_EQ(s.smoothed_bands[0], 0.82f);
    EXPECT_FLOAT_EQ(s.wave_levels[0], 79.0f / 96);
    EXPECT_FLOAT_EQ(s.wave_peaks[0], 0.985f);

    // Counts the silent step already taken above. A peak losing 0.015 a step from 1 needs about 67
    // steps, so the limit of 400 is there to end a loop that would otherwise never stop.
    int steps = 1;
    bool saw_small_level_drawn_as_zero = false;
    while (step_wave(s, all(0), WaveStyle::bars)) {
        ASSERT_LT(++steps, 400) << "the strip never came to rest";
        // In this range the smoothed value is still above zero while the drawn level is expected
        // to be zero already. The flag is set again on each such step, so it ends up describing
        // the last one.
        if (s.smoothed_bands[0] > 0 && s.smoothed_bands[0] <= 0.015f) {
            saw_small_level_drawn_as_zero = s.wave_levels[0] == 0;
        }
        // A peak must not linger as a sliver: falling by 0.015 from 0.025 would leave 0.010, which
        // has to become zero instead.
        for (float p : s.wave_peaks) {
            EXPECT_TRUE(p == 0 || p > 0.015f);
        }
    }
    EXPECT_TRUE(saw_small_level_drawn_as_zero);
    // Exact equality with an empty set of bands matters here, since a tiny remainder would keep
    // the strip visible and the redraws going.
    EXPECT_EQ(s.wave_levels, WaveBands{});
    EXPECT_EQ(s.wave_peaks, WaveBands{});
    EXPECT_FALSE(wave_visible(s));

    // At rest the phase stands still and nothing asks for a redraw, whatever the style.
    const float phase = s.wave_phase;
    for (std::uint8_t style = 0; style < 8; ++style) {
        EXPECT_FALSE(step_wave(s, all(0), wave_style(style)));
    }
    EXPECT_EQ(s.wave_phase, phase);
}

TEST(WaveStep, SteadyMusicRedrawsOnlyThePhaseAnimatedStyles) {
    // The loop brings the levels to a standstill first, so that only the phase can still cause a
    // redraw. The phase advances in every style, but a redraw is asked for only where the picture
    // depends on it: styles 2, 4, 6 and 7.
    for (std::uint8_t style = 0; style < 8; ++style) {
        WaveState s;
        for (int i = 0; i < 60; ++i) {
            (void)step_wave(s, all(0.6f), wave_style(style));
        }
        const float phase = s.wave_phase;
        const bool redraw = step_wave(s, all(0.6f), wave_style(style));
        EXPECT_EQ(redraw, style == 2 || style == 4 || style == 6 || style == 7)
            << "style " << int{style};
        EXPECT_NE(s.wave_phase, phase);
    }
}

TEST(WaveStep, ChangesBelowTheQuantumDoNotRedraw) {
    WaveState s;
    for (int i = 0; i < 60; ++i) {
        (void)step_wave(s, all(0.5f), WaveStyle::bars);
    }
    // 0.5 and 0.503 both draw as 48/96.
    EXPECT_FALSE(step_wave(s, all(0.503f), WaveStyle::bars));
    // The smoothed value has snapped to 0.503, so this step gives 0.503 + 0.58 x 0.017 = 0.51286,
    // and 0.51286 x 96 = 49.2 is drawn as 49/96. That is one quantum above 48/96, enough for a
    // redraw.
    EXPECT_TRUE(step_wave(s, all(0.52f), WaveStyle::bars));
}

TEST(WaveStep, ThePhaseStaysWithinOneTurn) {
    WaveState s;
    s.wave_phase = 6.28f;
    (void)step_wave(s, all(0.5f), WaveStyle::bars);
    EXPECT_GE(s.wave_phase, 0);
    EXPECT_LT(s.wave_phase, 2 * kPi);
    // One turn is subtracted rather than the phase set back to zero: 6.28 + 0.055 = 6.335 becomes
    // about 0.0518. Keeping the remainder avoids a jump in the animated styles.
    EXPECT_NEAR(s.wave_phase, 6.28 + 0.055 - 2 * kPi, 1e-5);
}

TEST(WaveStep, ClearingPutsTheStripAtRest) {
    WaveState s;
    // The result says whether there was anything to clear, so a caller can skip the repaint for a
    // strip already at rest.
    EXPECT_FALSE(clear_wave(s));
    (void)step_wave(s, all(0.5f), WaveStyle::bars);
    EXPECT_TRUE(clear_wave(s));
    EXPECT_FALSE(wave_visible(s));
    // The old music does not fade in again on the next silent step.
    EXPECT_FALSE(step_wave(s, all(0), WaveStyle::bars));
    EXPECT_FALSE(wave_visible(s));
}

TEST(WaveStyles, LargerPreferencesSelectTheLastStyle) {
    // The number is a stored preference, so values past the last style have to be accepted as
    // well; they are held at 7.
    for (std::uint8_t p = 0; p < 8; ++p) {
        EXPECT_EQ(static_cast<std::uint8_t>(wave_style(p)), p);
    }
    EXPECT_EQ(wave_style(9), WaveStyle::ring_pulse);
    EXPECT_EQ(wave_style(255), WaveStyle::ring_pulse);
}

// --- Colour ------------------------------------------------------------------------------------

TEST(WaveColour, CoverColoursAreBrightenedPerTheme) {
    struct Case {
        std::optional<Rgb8> cover;
        bool light;
        Rgb8 expected;
    };
    // The expected values follow from scaling the cover so that its largest channel reaches 232,
    // then moving towards white by 35 % in the dark theme or 25 % in the light one and dropping
    // the fraction. For (10, 20, 40) the factor is 232 / 40 = 5.8, giving (58, 116, 232); 35 % of
    // the way to white is (126.95, 164.65, 240.05), hence (126, 164, 240).
    const Case cases[] = {
        {std::nullopt, false, {255, 255, 255}},
        {std::nullopt, true, {248, 251, 255}},
        {Rgb8{10, 20, 40}, false, {126, 164, 240}},
        {Rgb8{10, 20, 40}, true, {107, 150, 237}},
        // Black is lifted by nothing (the divisor is held at 1): only the theme's share shows.
        {Rgb8{0, 0, 0}, false, {89, 89, 89}},
        // A colour already brighter than 232 is not darkened.
        {Rgb8{255, 250, 0}, true, {255, 251, 63}},
    };
    for (const Case& c : cases) {
        // The channel is widened to int for the message because an 8-bit value would print as a
        // character; -1 stands for a case without a cover.
        EXPECT_EQ(wave_colour(c.cover, c.light), c.expected)
            << (c.cover ? int{c.cover->r} : -1) << " light " << c.light;
    }
}

// --- Curves ------------------------------------------------------------------------------------

TEST(WaveCurve, TheLowestBandPeaksInTheMiddleAndTheEndsAreZero) {
    // Bands are laid out from the middle outwards and mirrored: column j reads position 15 x |2j -
    // 31| / 32, blended linearly between its two nearest bands. Column 15 sits at 15/32, so band 0
    // has weight 1 - 15/32 = 0.53 there.
    WaveBands bass{};
    bass[0] = 1;
    const WaveCurve a = wave_curve(bass);
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a[31], 0);
    EXPECT_FLOAT_EQ(a[15], a[16]);
    for (std::size_t j = 0; j < 32; ++j) {
        EXPECT_LE(a[j], a[15]) << j;
        EXPECT_FLOAT_EQ(a[j], a[31 - j]) << j;
    }
    EXPECT_NEAR(a[15], (1 - 15.0 / 32) * taper(15), 1e-6);

    // The highest band shows at both ends, tapered.
    WaveBands treble{};
    // Column 0 sits at 15 x 31 / 32 = 14.53 and takes 0.53 of band 15. Column 1 is already at
    // 13.59, between bands 13 and 14, so it gets nothing. After the taper the end value is only
    // about 0.0013.
    treble[15] = 1;
    const WaveCurve t = wave_curve(treble);
    EXPECT_EQ(t[15], 0);
    EXPECT_EQ(t[1], 0);
    EXPECT_NEAR(t[0], (15.0 * 31 / 32 - 14) * taper(0), 1e-6);
    EXPECT_FLOAT_EQ(t[31], t[0]);
}

TEST(WaveGeometry, OneSmoothOutlineFilledClosedAndStrokedOpen) {
    // A single raised column keeps the expected numbers simple: the baseline is y = 30, the width
    // of 64 makes each column 2 wide, and the amplitude is 20. The 34 points are the 32 column
    // centres and one point on the baseline at each edge.
    WaveCurve values{};
    values[10] = 0.5f;
    const WaveGeometry g = build_wave_geometry(values, 10, 30, 64, 20);
    // 34 points: a move and 33 curves, the fill closed after them.
    EXPECT_EQ(g.line.verbs().size(), 34u);
    EXPECT_EQ(g.fill.verbs().size(), 35u);
    for (const graphics::PathData* p : {&g.fill, &g.line}) {
        EXPECT_EQ(p->verbs().front(), PathVerb::MoveTo);
        EXPECT_EQ(p->points().front(), (PointF{10, 30}));
        EXPECT_EQ(p->figure_count(), 1u);
    }
    EXPECT_EQ(g.fill.verbs().back(), PathVerb::Close);
    EXPECT_EQ(g.line.verbs().back(), PathVerb::CubicTo);
    EXPECT_EQ(g.line.points().back(), (PointF{74, 30}));
    // Column 10 sits at x + 10.5 w / 32, raised by value x amplitude; the curve into it keeps
    // its control points level with each end, 48 % of the way along.
    const auto& pts = g.line.points();
    // After the initial move, each curve adds two control points and an end point, so curve n
    // starts at index 1 + 3n. The curve into column 10 is indices 31 to 33, and index 30 is the
    // end of the one before it.
    const PointF prev = pts[1 + 3 * 9 + 2];
    const PointF c1 = pts[1 + 3 * 10];
    const PointF c2 = pts[1 + 3 * 10 + 1];
    const PointF col = pts[1 + 3 * 10 + 2];
    EXPECT_FLOAT_EQ(col.x, 10 + 10.5f * 2);
    EXPECT_FLOAT_EQ(col.y, 20);
    EXPECT_FLOAT_EQ(c1.x, prev.x + 0.48f * 2);
    EXPECT_FLOAT_EQ(c1.y, prev.y);
    EXPECT_FLOAT_EQ(c2.x, col.x - 0.48f * 2);
    EXPECT_FLOAT_EQ(c2.y, col.y);
}

// --- Drawing -----------------------------------------------------------------------------------

// A strip of 240 x 24 pixels at the origin: k = 1, margins 6, slots of 7.125.
constexpr RectF kStrip{0, 0, 240, 24};
// The width without both margins, shared by 32 columns: (240 - 12) / 32.
constexpr double kSlot = 7.125;

WaveLayerInput strip_input(std::uint8_t style, WaveBands levels, WaveBands peaks) {
    WaveLayerInput in;
    in.rect = kStrip;
    in.levels = levels;
    in.peaks = peaks;
    in.style = style;
    return in;
}

RecordingCanvas draw(const WaveLayerInput& in) {
    RecordingCanvas c({240, 24});
    // These are EXPECT checks because the fatal ASSERT macros can only be used in functions
    // returning void. A layer still open would mean that the painter pushed a clip without popping
    // it.
    EXPECT_TRUE(paint_wave_layer(c, in).ok());
    EXPECT_EQ(c.open_layers(), 0u);
    return c;
}

GradientStop white(float position, std::uint8_t alpha) {
    return GradientStop{position, 255, 255, 255, alpha};
}

// Covers linear and radial gradients alike. A solid brush gives an empty list, so comparing it
// with expected stops fails instead of throwing.
std::vector<GradientStop> stops_of(const graphics::Brush& b) {
    if (const auto* g = std::get_if<LinearGradient>(&b.paint)) {
        return g->stops;
    }
    if (const auto* g = std::get_if<RadialGradient>(&b.paint)) {
        return g->stops;
    }
    return {};
}

// A brush that is not solid gives -1, which no real alpha can equal, so the comparison in the
// caller fails.
float solid_alpha(const graphics::Brush& b) {
    const graphics::ColorF* c = b.solid_color();
    return c ? c->a : -1;
}

// What every style's draw list is checked for, over levels 0.5 and peaks 0.75 in the dark theme
// at phase 0.
struct StyleCase {
    std::uint8_t style;
    // Returns void so that the checks can use ASSERT. A failed ASSERT leaves only this function,
    // and the loop over the styles goes on.
    std::function<void(const RecordingCanvas&)> check;
};

const StyleCase kStyleCases[] = {
    {0,
     [](const RecordingCanvas& c) {
         const auto bars = c.ops<RectOp>();
         // The taper keeps the end columns under 0.01.
         ASSERT_EQ(bars.size(), 30u);
         // The gap takes 44 % of a slot, leaving 3.99 pixels. Column 1 has the value 0.5 x 0.0215
         // = 0.0108, just over the 0.01 limit, and its height of 0.24 pixels is raised to 2. The
         // bottom reaches half a width below the strip so that the clip cuts off the lower
         // rounding and the bar stands flat on the edge.
         const double bw = kSlot - 0.44 * kSlot;
         const RectOp& first = bars.front();  // column 1: the 2-pixel minimum
         EXPECT_NEAR(first.rect.left, 6 + kSlot + (kSlot - bw) / 2, 1e-4);
         EXPECT_NEAR(first.rect.top, 22, 1e-4);
         EXPECT_NEAR(first.rect.bottom, 24 + bw / 2, 1e-4);
         EXPECT_NEAR(first.radius, bw / 2, 1e-4);
         const RectOp& middle = bars[14];  // column 15
         EXPECT_NEAR(middle.rect.top, 24 - 0.5 * taper(15) * 22, 1e-3);
         // The gradient runs over the whole strip, not over the bar. A pixel's alpha therefore
         // depends on its height in the strip, and short bars show only the faint lower part.
         const auto& g = std::get<LinearGradient>(middle.brush.paint);
         EXPECT_EQ(g.start, (PointF{0, 0}));
         EXPECT_EQ(g.end, (PointF{0, 24}));
         EXPECT_EQ(g.stops, (std::vector<GradientStop>{white(0, 205), white(0.55f, 118),
                                                       white(0.88f, 26), white(1, 0)}));
     }},
    {1,
     [](const RecordingCanvas& c) {
         const auto paths = c.ops<PathOp>();
         ASSERT_EQ(paths.size(), 4u);
         // Drawing order is part of the check: the back wave's fill and line come first, then the
         // front wave's, so that the stronger front covers the back.
         EXPECT_FALSE(paths[0].stroke);
         EXPECT_TRUE(paths[1].stroke);
         EXPECT_FALSE(paths[2].stroke);
         EXPECT_TRUE(paths[3].stroke);
         EXPECT_EQ(paths[1].width, 1);
         EXPECT_EQ(stops_of(paths[0].brush),
                   (std::vector<GradientStop>{white(0, 84), white(0.55f, 36), white(0.85f, 10),
                                              white(1, 0)}));
         EXPECT_EQ(stops_of(paths[1].brush),
                   (std::vector<GradientStop>{white(0, 0), white(0.24f, 42), white(0.76f, 42),
                                              white(1, 0)}));
         EXPECT_EQ(stops_of(paths[2].brush),
                   (std::vector<GradientStop>{white(0, 152), white(0.5f, 72), white(0.84f, 18),
                                              white(1, 0)}));
         EXPECT_EQ(stops_of(paths[3].brush),
                   (std::vector<GradientStop>{white(0, 0), white(0.24f, 76), white(0.76f, 76),
                                              white(1, 0)}));
         // The back wave follows the higher peaks: its top lies above the front wave's.
         const auto back = graphics::path_bounds(paths[0].path);
         const auto front = graphics::path_bounds(paths[2].path);
         ASSERT_TRUE(back && front);
         EXPECT_LT(back->top, front->top);
         EXPECT_FLOAT_EQ(back->bottom, 24);
     }},
    {2,
     [](const RecordingCanvas& c) {
         const auto glows = c.ops<EllipseOp>();
         ASSERT_EQ(glows.size(), 5u);
         // Glow 3: e = 0.95 x 0.5 + 0.2 x 0.5, alpha round(152 e) = 87 and round(0.42 x 87).
         const double e = 0.575;
         // The centre lies on the strip's bottom edge, so the clip leaves only the upper half
         // visible. With e = 0.575 the radii come to about 67.1 and 19.5 pixels.
         const EllipseOp& mid = glows[2];
         EXPECT_NEAR(mid.center.x, 240 * (0.5 + 0.025 * std::sin(2.4)), 1e-3);
         EXPECT_EQ(mid.center.y, 24);
         EXPECT_NEAR(mid.radius_x, (0.78 + 0.38 * e) * 0.28 * 240, 1e-3);
         EXPECT_NEAR(mid.radius_y, (0.42 + 0.68 * e) * 24, 1e-3);
         EXPECT_EQ(stops_of(mid.brush),
                   (std::vector<GradientStop>{white(0, 87), white(0.52f, 37), white(1, 0)}));
         for (const EllipseOp& g : glows) {
             EXPECT_EQ(g.center.y, 24);
             EXPECT_TRUE(std::holds_alternative<RadialGradient>(g.brush.paint));
         }
     }},
    {3,
     [](const RecordingCanvas& c) {
         const auto dots = c.ops<RectOp>();
         ASSERT_FALSE(dots.empty());
         for (const RectOp& d : dots) {
             EXPECT_NEAR(d.radius, d.rect.width() / 2, 1e-4);
             EXPECT_NEAR(d.rect.width(), d.rect.height(), 1e-4);
         }
         // The middle column (v = 2.49) lights rows 0 and 1 fully, row 2 at about half; its peak
         // (B = 0.75: row 3) stands above them.
         const double cx = 6 + 15.5 * kSlot;
         // Columns are told apart by their centre. The list keeps drawing order: lit rows from the
         // bottom upwards, then the peak dot.
         std::vector<RectOp> column;
         for (const RectOp& d : dots) {
             if (std::fabs(d.rect.center().x - cx) < 1e-3) {
                 column.push_back(d);
             }
         }
         ASSERT_EQ(column.size(), 4u);
         const double pitch = (24 - 3) / 5.0;
         const double dr = 0.24 * kSlot;
         EXPECT_NEAR(column[0].rect.center().y, 24 - 0.55 * pitch, 1e-3);
         EXPECT_NEAR(column[0].radius, dr, 1e-4);
         EXPECT_FLOAT_EQ(solid_alpha(column[0].brush), std::round(215 * 0.56) / 255);
         EXPECT_FLOAT_EQ(solid_alpha(column[1].brush), std::round(215 * 0.67) / 255);
         // The lit part of row 2: 5 rows x 0.5 x 0.998 = 2.494, less the two full rows, leaves
         // 0.494. Its alpha is round(215 x 0.494 x 0.78) = 83. The row factor grows by 0.11 a row,
         // from 0.56 to 0.67 and 0.78.
         const double lit = 5 * 0.5 * taper(15) - 2;
         EXPECT_FLOAT_EQ(solid_alpha(column[2].brush), std::round(215 * lit * 0.78) / 255);
         EXPECT_NEAR(column[3].rect.center().y, 24 - 3.55 * pitch, 1e-3);
         EXPECT_NEAR(column[3].radius, 0.82 * dr, 1e-4);
         EXPECT_FLOAT_EQ(solid_alpha(column[3].brush), 155.0f / 255);
     }},
    {4,
     [](const RecordingCanvas& c) {
         const auto threads = c.ops<PathOp>();
         ASSERT_EQ(threads.size(), 3u);
         const float widths[] = {1.45f, 1.15f, 0.95f};
         const std::uint8_t alphas[] = {205, 158, 120};
         for (std::size_t i = 0; i < 3; ++i) {
             const PathOp& t = threads[i];
             EXPECT_TRUE(t.stroke);
             EXPECT_FLOAT_EQ(t.width, widths[i]);
             EXPECT_EQ(t.path.verbs().size(), 41u);
             EXPECT_EQ(t.path.points().front(), (PointF{0, 23.5f}));
             EXPECT_EQ(t.path.points().back(), (PointF{240, 23.5f}));
             EXPECT_EQ(stops_of(t.brush),
                       (std::vector<GradientStop>{white(0, 0), white(0.18f, alphas[i]),
                                                  white(0.82f, alphas[i]), white(1, 0)}));
         }
         // Thread 1 at its middle point: H e (0.35 + 0.65 (0.5 + 0.5 sin(2 pi 2.2 / 2))).
         const PointF mid = threads[0].path.points()[1 + 3 * 19 + 2];
         EXPECT_NEAR(mid.x, 120, 1e-3);
         EXPECT_NEAR(mid.y, 24 - 0.5 - 21 * 0.5 * (0.35 + 0.65 * (0.5 + 0.5 * std::sin(kPi * 2.2))),
                     1e-3);
     }},
    {5,
     [](const RecordingCanvas& c) {
         const auto capsules = c.ops<RectOp>();
         ASSERT_EQ(capsules.size(), 28u);  // columns 2..29 are above 0.015
         const double cw = kSlot - 0.46 * kSlot;
         const double a = 0.5 * taper(15);
         // The way left to a capsule of the smallest height, after 2.5 pixels below and 2 above. A
         // capsule both stretches and rises with its level: for column 15, a = 0.499 gives a
         // height of 7.09 and a top of 9.57.
         const double travel = 24 - 2.5 - cw - 2;
         const double ch = cw + 6.5 * a;
         const double top = 24 - 2.5 - ch - 0.62 * a * travel;
         const RectOp& mid = capsules[13];  // column 15
         EXPECT_NEAR(mid.rect.left, 6 + 15 * kSlot + (kSlot - cw) / 2, 1e-3);
         EXPECT_NEAR(mid.rect.top, top, 1e-3);
         EXPECT_NEAR(mid.rect.bottom, top + ch, 1e-3);
         EXPECT_NEAR(mid.radius, cw / 2, 1e-4);
         EXPECT_FLOAT_EQ(solid_alpha(mid.brush), std::round((0.65 * a + 0.35) * 210) / 255);
     }},
    {6,
     [](const RecordingCanvas& c) {
         const auto shapes = c.ops<EllipseOp>();
         // At phase 0 firefly n sits at n / 14 of the width; firefly 0, at the left edge, has no
         // brightness and is left out. Each is a glow and a dot.
         ASSERT_EQ(shapes.size(), 26u);
         const double e = 0.7 * 0.5 + 0.3 * 0.75;
         for (std::size_t i = 0; i < 13; ++i) {
             const int n = static_cast<int>(i) + 1;
             const EllipseOp& glow = shapes[2 * i];
             const EllipseOp& dot = shapes[2 * i + 1];
             EXPECT_NEAR(glow.center.x, 240.0 * n / 14, 1e-3) << n;
             EXPECT_EQ(glow.center, dot.center);
             EXPECT_NEAR(glow.radius_y, 4.4 * e + 3.4, 1e-4);
             EXPECT_NEAR(glow.radius_x, 1.35 * (4.4 * e + 3.4), 1e-4);
             EXPECT_NEAR(dot.radius_x, 1.1 * e + 1.1, 1e-4);
             const double g = std::sin(kPi * n / 14);
             const int a = static_cast<int>(std::round(125 * e * g));
             // The middle stop is an integer division of the already rounded alpha, so the
             // fraction is dropped: firefly 4 has a = 56 and a middle stop of 18, where rounding
             // would give 19.
             EXPECT_EQ(stops_of(glow.brush),
                       (std::vector<GradientStop>{white(0, static_cast<std::uint8_t>(a)),
                                                  white(0.5f, static_cast<std::uint8_t>(a / 3)),
                                                  white(1, 0)}))
                 << n;
             EXPECT_FLOAT_EQ(solid_alpha(dot.brush), std::round(235 * g * (0.35 + 0.65 * e)) / 255);
         }
     }},
    {7,
     [](const RecordingCanvas& c) {
         const auto glows = c.ops<EllipseOp>();
         ASSERT_EQ(glows.size(), 1u);
         EXPECT_EQ(glows[0].center, (PointF{120, 24}));
         EXPECT_NEAR(glows[0].radius_x, (0.14 * 0.5 + 0.12) * 240, 1e-3);
         EXPECT_NEAR(glows[0].radius_y, 0.66 * 24, 1e-3);
         EXPECT_EQ(stops_of(glows[0].brush),
                   (std::vector<GradientStop>{white(0, 68), white(0.55f, 22), white(1, 0)}));
         // Ring 0 is at its start (t = 0) and invisible; rings 1..3 at t = 0.25, 0.5, 0.75.
         const auto rings = c.ops<PathOp>();
         ASSERT_EQ(rings.size(), 3u);
         const PathOp& r = rings[0];
         // The ring grows with t: at 0.25 the radii are 44.4 and 9.108 pixels, the height also
         // depending on the level. The 33 points run from the left end over the top to the right
         // end, which is why index 16 is the highest.
         const double rx = (0.42 * 0.25 + 0.08) * 240;
         const double ry = 24 * (0.72 * 0.25 + 0.28) * (0.55 * 0.5 + 0.55);
         ASSERT_EQ(r.path.verbs().size(), 33u);
         EXPECT_NEAR(r.path.points().front().x, 120 - rx, 1e-3);
         EXPECT_NEAR(r.path.points()[16].y, 24 - ry, 1e-3);  // the top of the half ellipse
         EXPECT_NEAR(r.path.points().back().x, 120 + rx, 1e-3);
         EXPECT_NEAR(r.width, 1.6 - 0.7 * 0.25, 1e-5);
         const auto alpha = static_cast<std::uint8_t>(
             std::round(std::pow(0.75, 0.85) * 210 * (0.65 * 0.5 + 0.35)));
         // The gradient follows the ring's own width, not the strip's, so both ends of the arc
         // fade out whatever its size.
         const auto& g = std::get<LinearGradient>(r.brush.paint);
         EXPECT_NEAR(g.start.x, 120 - rx, 1e-3);
         EXPECT_NEAR(g.end.x, 120 + rx, 1e-3);
         EXPECT_EQ(g.stops, (std::vector<GradientStop>{white(0, 0), white(0.2f, alpha),
                                                       white(0.8f, alpha), white(1, 0)}));
     }},
};

TEST(WaveLayer, EachStyleDrawsItsShapesInsideTheStripClip) {
    for (const StyleCase& c : kStyleCases) {
        SCOPED_TRACE("style " + std::to_string(c.style));
        const RecordingCanvas canvas = draw(strip_input(c.style, all(0.5f), all(0.75f)));
        const auto& commands = canvas.commands();
        // At least a clip push, one shape and the clip pop. Everything between the first and last
        // command must carry the strip as its clip, because several styles place shapes partly
        // outside it.
        ASSERT_GE(commands.size(), 3u);
        ASSERT_TRUE(std::holds_alternative<graphics::PushClipOp>(commands.front().op));
        EXPECT_EQ(std::get<graphics::PushClipOp>(commands.front().op).rect, kStrip);
        EXPECT_TRUE(std::holds_alternative<graphics::PopClipOp>(commands.back().op));
        for (std::size_t i = 1; i + 1 < commands.size(); ++i) {
            EXPECT_EQ(commands[i].clip, kStrip);
        }
        c.check(canvas);
    }
}

TEST(WaveLayer, DotMatrixLeavesOutAPeakBelowTheLitRows) {
    // Peaks equal to the levels: the peak row (2) lies under the lit height (2.49).
    const RecordingCanvas canvas = draw(strip_input(3, all(0.5f), all(0.5f)));
    const double cx = 6 + 15.5 * kSlot;
    std::size_t in_column = 0;
    for (const RectOp& d : canvas.ops<RectOp>()) {
        in_column += std::fabs(d.rect.center().x - cx) < 1e-3 ? 1 : 0;
    }
    // The peak would fall on row 2, which is already drawn partly lit. A fourth dot in this column
    // would mean that the row was painted twice.
    EXPECT_EQ(in_column, 3u);
}

TEST(WaveLayer, NothingIsDrawnAtRest) {
    for (std::uint8_t style = 0; style < 8; ++style) {
        const RecordingCanvas canvas = draw(strip_input(style, {}, {}));
        // Not even the clip is pushed, so a strip at rest costs the canvas nothing.
        EXPECT_TRUE(canvas.commands().empty()) << int{style};
    }
    // Peaks alone still draw.
    EXPECT_FALSE(draw(strip_input(1, {}, all(0.5f))).commands().empty());
}

TEST(WaveLayer, SmallLevelsStillDrawTwoPixelBars) {
    const RecordingCanvas canvas = draw(strip_input(0, all(0.03f), {}));
    const auto bars = canvas.ops<RectOp>();
    // Columns whose tapered value passes 0.01: 0.03 sin^2 > 0.01 leaves out the outer ones.
    std::size_t expected = 0;
    // The limit means sin^2 above 1/3, which holds for columns 6 to 25, so 20 bars are expected.
    // Even the tallest would be only 0.03 x 22 = 0.66 pixels high, which is why all of them show
    // the 2-pixel minimum.
    for (std::size_t j = 0; j < 32; ++j) {
        expected += 0.03 * taper(j) > 0.01 ? 1 : 0;
    }
    ASSERT_EQ(bars.size(), expected);
    ASSERT_LT(expected, 32u);
    for (const RectOp& b : bars) {
        EXPECT_NEAR(24 - b.rect.top, 2, 1e-4);
    }
}

TEST(WaveLayer, LargeStylePreferencesDrawTheRingPulse) {
    const auto ops = [](const RecordingCanvas& c) {
        return std::make_pair(c.ops<EllipseOp>().size(), c.ops<PathOp>().size());
    };
    const RecordingCanvas seven = draw(strip_input(7, all(0.5f), all(0.75f)));
    const RecordingCanvas nine = draw(strip_input(9, all(0.5f), all(0.75f)));
    EXPECT_EQ(ops(nine), ops(seven));
    EXPECT_EQ(nine.ops<PathOp>().front().path, seven.ops<PathOp>().front().path);
}

TEST(WaveLayer, TheThemeAndTheCoverChooseTheColours) {
    WaveLayerInput light = strip_input(0, all(0.5f), {});
    light.light_theme = true;
    const auto bars = draw(light).ops<RectOp>();
    ASSERT_FALSE(bars.empty());
    // The light theme has its own alphas: the top stop is 168 here against 205 in the dark theme.
    // The transparent last stop keeps the tint's channels, so only the alpha changes down the bar.
    const GradientStop tint{0, 248, 251, 255, 168};
    EXPECT_EQ(stops_of(bars.front().brush).front(), tint);
    EXPECT_EQ(stops_of(bars.front().brush).back(), (GradientStop{1, 248, 251, 255, 0}));

    WaveLayerInput covered = strip_input(5, all(0.5f), {});
    covered.cover = Rgb8{10, 20, 40};
    const auto capsules = draw(covered).ops<RectOp>();
    ASSERT_FALSE(capsules.empty());
    const graphics::ColorF* colour = capsules.front().brush.solid_color();
    ASSERT_NE(colour, nullptr);
    EXPECT_FLOAT_EQ(colour->r, 126.0f / 255);
    EXPECT_FLOAT_EQ(colour->g, 164.0f / 255);
    EXPECT_FLOAT_EQ(colour->b, 240.0f / 255);
}

TEST(WaveLayer, ACanvasFailureEndsTheDrawingWithTheClipPopped) {
    for (std::uint8_t style = 0; style < 8; ++style) {
        RecordingCanvas c({240, 24});
        const auto no_brush = static_cast<HResult>(0x88990001u);
        // The failure is set before painting begins, so the first shape already meets it. The same
        // error has to reach the caller, and the clip pop must still run on the way out.
        c.fail(Error(no_brush, "no brush"));
        const Result<void> r = paint_wave_layer(c, strip_input(style, all(0.5f), all(0.75f)));
        ASSERT_FALSE(r.ok()) << int{style};
        EXPECT_EQ(r.error().hresult(), no_brush);
        EXPECT_EQ(c.open_layers(), 0u);
        // The style stopped at its first shape.
        EXPECT_EQ(c.commands().size(), 3u) << int{style};
    }
}

TEST(WaveLayer, AStripOffsetOnTheCanvasMovesEveryShape) {
    WaveLayerInput moved = strip_input(5, all(0.5f), {});
    // The new place lies below the 24-pixel canvas, yet the same number of shapes is expected:
    // painting depends on the strip's rectangle, not on the canvas size.
    moved.rect = kStrip.offset(100, 50);
    const auto here = draw(strip_input(5, all(0.5f), {})).ops<RectOp>();
    const auto there = draw(moved).ops<RectOp>();
    ASSERT_EQ(here.size(), there.size());
    for (std::size_t i = 0; i < here.size(); ++i) {
        EXPECT_NEAR(there[i].rect.left, here[i].rect.left + 100, 1e-3);
        EXPECT_NEAR(there[i].rect.top, here[i].rect.top + 50, 1e-3);
    }
}

// --- The strip's place -------------------------------------------------------------------------

DockMetrics metrics(double items_width, double content_width, double bar_height = 54) {
    DockMetrics m;
    m.items_width = items_width;
    m.content_width = content_width;
    m.bar_height = bar_height;
    return m;
}

TEST(WaveDirtyRect, TheStripInPixelsAboveTheBar) {
    // Rectangles are left, top, right, bottom. The dirty one is in surface pixels and cut to the
    // surface; strip_px is measured from the dirty rectangle's corner and keeps the full size. Cut
    // at the left edge, the strip starts at -50 and still ends at 70, so the picture is cropped
    // rather than squeezed.
    struct Case {
        std::string name;
        WaveStripDip strip;
        double scale;
        PixelSize surface;
        std::optional<PixelRect> dirty;
        RectF strip_px;
    };
    // x0 = 20, Wi = 306, W = 500, P = 12, R = 17: L = 330, width 173, bottom 76.
    const WaveStripDip usual = wave_strip_dip(metrics(306, 500), 20, 12, 17);
    // At scale 1.5 the width is 173 x 1.5 = 259.5, giving 260 pixels, and the right edge is 495 +
    // 260 = 755. At scale 0.01 the left edge 3.3 becomes 3 and the width 1.73 becomes 2, while the
    // height of 0.24 is held at 1. A strip wholly outside the surface, or too far away for a pixel
    // coordinate, gives no rectangle.
    const Case cases[] = {
        {"scale 1.5", usual, 1.5, {1000, 200}, PixelRect{495, 78, 755, 114}, {0, 0, 260, 36}},
        {"scale 1", usual, 1, {1000, 200}, PixelRect{330, 52, 503, 76}, {0, 0, 173, 24}},
        {"cut at the surface's right edge",
         usual,
         1,
         {400, 200},
         PixelRect{330, 52, 400, 76},
         {0, 0, 173, 24}},
        {"cut at the left edge",
         WaveStripDip{-50, 120, 76},
         1,
         {400, 200},
         PixelRect{0, 52, 70, 76},
         {-50, 0, 70, 24}},
        {"a tiny scale keeps one pixel",
         usual,
         0.01,
         {400, 200},
         PixelRect{3, 0, 5, 1},
         {0, 0, 2, 1}},
        {"outside the surface", usual, 1, {300, 200}, std::nullopt, {}},
        {"beyond the pixel range", WaveStripDip{1e12, 120, 76}, 1, {400, 200}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = wave_dirty_rect(c.strip, c.scale, c.surface);
        ASSERT_EQ(r.has_value(), c.dirty.has_value());
        if (!r) {
            continue;
        }
        EXPECT_EQ(r->dirty, *c.dirty);
        EXPECT_EQ(r->strip, c.strip_px);
        EXPECT_GE(r->dirty.width(), 1);
        EXPECT_GE(r->dirty.height(), 1);
    }
}

TEST(WaveDirtyRect, TheStripKeepsItsMinimumWidthAndSitsOnTheBar) {
    // The left edge is 20 + 306 - 4 + 8 = 330, the padding of 12 counting as 4. The right edge is
    // 20 + 500 - 17 = 503, which leaves a width of 173.
    const WaveStripDip usual = wave_strip_dip(metrics(306, 500, 54), 20, 12, 17);
    EXPECT_EQ(usual.left, 330);
    EXPECT_EQ(usual.width, 173);
    EXPECT_EQ(usual.bottom, 76);
    // A narrow system area: 120 DIP at least; the padding counts up to 4 DIP, the radius from 12.
    const WaveStripDip narrow = wave_strip_dip(metrics(306, 330, 62), 20, 2, 4);
    EXPECT_EQ(narrow.left, 20 + 306 - 2 + 8);
    EXPECT_EQ(narrow.width, 120);
    EXPECT_EQ(narrow.bottom, 68);
}

}  // namespace
}  // namespace vellora::dock
