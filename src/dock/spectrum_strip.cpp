/*
 * Eases sixteen band levels into a displayed state and paints that state as a small strip in one
 * of several styles. step_wave advances the state and says whether a redraw is due;
 * paint_wave_layer later draws from the levels, peaks and phase it is handed, so stepping and
 * painting share no hidden data. Painting first derives one Strip of geometry, curves, group means
 * and colour, then passes it read-only to the painter of the chosen style inside a clip. Placement
 * is separate: wave_strip_dip yields the strip in DIPs, and wave_dirty_rect turns that into
 * surface pixels.
 */
#include "dock/spectrum_strip.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "base/units.hpp"

namespace vellora::dock {
namespace {

using graphics::Brush;
using graphics::Canvas;
using graphics::ColorF;
using graphics::GradientStop;
using graphics::PathData;
using graphics::PathTransform;
using graphics::PointF;
using graphics::RectF;
using graphics::Rgb8;

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

// Levels at or below this draw as nothing.
constexpr float kWaveFloor = 0.015f;
// Share of the remaining distance covered in one step, so attacks are fast and decays slow. Toward
// 1 from 0 a band goes 0.58, 0.82; toward 0 from 1 it goes 0.82, 0.67.
constexpr float kRiseRate = 0.58f;
constexpr float kFallRate = 0.18f;
// Easing by a share of the distance only creeps toward its target; within this distance the value
// takes the target exactly and comes to rest.
constexpr float kSnap = 0.004f;
// Levels are rounded to this many steps per unit, so movements too small to see do not count as a
// change and cause no redraw.
constexpr float kQuantum = 96.0f;
// Fall per step, linear unlike the easing of the levels: a peak at 1 is gone after about 66 steps
// of silence.
constexpr float kPeakFall = 0.015f;
// Must stay below kPeakFall, or a falling peak would no longer ask for redraws.
constexpr float kPeakChange = 0.001f;
// Radians per step; a full turn takes about 114 steps.
constexpr float kPhaseStep = 0.055f;

float f(double v) {
    return static_cast<float>(v);
}

// Clamps before the cast, because converting an out-of-range double to a byte is undefined.
std::uint8_t alpha_byte(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0));
}

// The fractional part, in [0, 1) also for negative values.
double fraction(double v) {
    // For a tiny negative v the subtraction can round up to exactly 1, which the next line folds
    // back to 0 to keep the range half open.
    const double t = v - std::floor(v);
    return t >= 1 ? 0 : t;
}

// The caller keeps count above 0 and first + count within the bands; neither is checked here.
double mean(const WaveBands& bands, std::size_t first, std::size_t count) {
    double sum = 0;
    for (std::size_t i = first; i < first + count; ++i) {
        sum += bands[i];
    }
    return sum / static_cast<double>(count);
}

// Everything a style draws from.
struct Strip {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    double b = 0;  // bottom edge
    double k = 0;  // pixel scale of a 24-pixel strip
    double m = 0;  // column margin
    double q = 0;  // column slot width
    // Both pointers borrow the arrays of the WaveLayerInput being painted, so a Strip must not
    // outlive that paint_wave_layer call.
    const WaveBands* levels = nullptr;
    const WaveBands* peaks = nullptr;
    WaveCurve a{};     // level curve
    WaveCurve peak{};  // peak curve
    double phase = 0;
    bool light = false;
    Rgb8 colour;
    double g[4]{};  // means of the four groups of four bands
    double m1 = 0;  // mean of bands 4..9
    double m2 = 0;  // mean of bands 10..15

    // Left edge of the column's slot, not of the shape in it; painters add their own centring
    // within q.
    double column_left(std::size_t j) const { return x + m + static_cast<double>(j) * q; }

    ColorF solid(double alpha) const {
        return graphics::rgba(colour.r, colour.g, colour.b, alpha_byte(alpha));
    }
    GradientStop stop(float position, std::uint8_t alpha) const {
        return GradientStop{position, colour.r, colour.g, colour.b, alpha};
    }
    // The gradient spans the whole strip and not the shape being filled. Position 0 is the strip's
    // top, so a low shape shows just the faint lower part of the stops.
    Brush vertical(std::vector<GradientStop> stops) const {
        return graphics::vertical_gradient(f(y), f(b), std::move(stops));
    }
    Brush horizontal(double from, double to, std::vector<GradientStop> stops) const {
        return graphics::linear_gradient(PointF{f(from), 0}, PointF{f(to), 0}, std::move(stops));
    }
    // Alpha 0 at both ends and `a` between `edge` and 1 - `edge`.
    Brush faded_ends(double from, double to, float edge, std::uint8_t alpha) const {
        // The edge must stay below 0.5, or the two middle stops would change order.
        return horizontal(from, to,
                          {stop(0, 0), stop(edge, alpha), stop(1 - edge, alpha), stop(1, 0)});
    }
    // Callers pass the same centre and radii as the ellipse they fill, so a last stop of alpha 0
    // falls on its outline and leaves no visible rim.
    Brush radial(double cx, double cy, double rx, double ry,
                 std::vector<GradientStop> stops) const {
        return graphics::radial_gradient(PointF{f(cx), f(cy)}, f(rx), f(ry), std::move(stops));
    }
};

Result<void> paint_bars(Canvas& c, const Strip& s) {
    // The bar takes what the gap leaves of the slot, within limits that follow the strip's scale.
    // With k = 1, a slot of 5 has a gap of 2.2 and a bar of 2.8; a slot of 10 would give 5.6 and
    // is held to 5.2.
    const double bw = std::clamp(s.q - std::max(2 * s.k, 0.44 * s.q), 2.2 * s.k, 5.2 * s.k);
    const double r = bw / 2;
    const double full = std::max(s.h - 2 * s.k, 2.0);
    const Brush brush =
        s.light ? s.vertical({s.stop(0, 168), s.stop(0.55f, 96), s.stop(0.88f, 22), s.stop(1, 0)})
                : s.vertical({s.stop(0, 205), s.stop(0.55f, 118), s.stop(0.88f, 26), s.stop(1, 0)});
    for (std::size_t j = 0; j < kWaveColumnCount; ++j) {
        if (!(s.a[j] > 0.01f)) {
            continue;
        }
        // A quiet column that passes the test above still gets a stub of 2k, so it does not shrink
        // to a sliver.
        const double bh = std::max(s.a[j] * full, 2 * s.k);
        const double left = s.column_left(j) + (s.q - bw) / 2;
        // Reaching below the clipped bottom edge leaves only the top corners rounded.
        c.fill_rounded_rect(RectF{f(left), f(s.b - bh), f(left + bw), f(s.b + r)}, f(r), brush);
        VELLORA_TRY(c.status());
    }
    return {};
}

WaveCurve smoothed(const WaveCurve& v) {
    WaveCurve out{};
    for (std::size_t j = 0; j < kWaveColumnCount; ++j) {
        // A 1-2-1 average in which the end columns stand in for their absent neighbour. A lone 1
        // becomes 0.25, 0.5, 0.25; column 0 becomes 0.75 of itself plus 0.25 of column 1.
        const float before = v[j == 0 ? 0 : j - 1];
        const float after = v[std::min(j + 1, kWaveColumnCount - 1)];
        out[j] = std::clamp(0.25f * before + 0.5f * v[j] + 0.25f * after, 0.0f, 1.0f);
    }
    return out;
}

Result<void> paint_double_wave(Canvas& c, const Strip& s) {
    const double amplitude = std::max(s.h - 2.5 * s.k, 2.0);
    // The peaks are smoothed twice and the levels once, which makes the back wave broader and
    // softer. It is painted first so that the front wave lies over it.
    const WaveGeometry back =
        build_wave_geometry(smoothed(smoothed(s.peak)), f(s.x), f(s.b), f(s.w), f(amplitude));
    const WaveGeometry front =
        build_wave_geometry(smoothed(s.a), f(s.x), f(s.b), f(s.w), f(amplitude));
    const PathTransform identity{};
    c.fill_path(back.fill, identity,
                s.vertical({s.stop(0, 84), s.stop(0.55f, 36), s.stop(0.85f, 10), s.stop(1, 0)}));
    VELLORA_TRY(c.status());
    c.stroke_path(back.line, identity, 1, s.faded_ends(s.x, s.x + s.w, 0.24f, 42));
    VELLORA_TRY(c.status());
    c.fill_path(front.fill, identity,
                s.vertical({s.stop(0, 152), s.stop(0.5f, 72), s.stop(0.84f, 18), s.stop(1, 0)}));
    VELLORA_TRY(c.status());
    c.stroke_path(front.line, identity, 1, s.faded_ends(s.x, s.x + s.w, 0.24f, 76));
    VELLORA_TRY(c.status());
    return {};
}

Result<void> paint_aurora(Canvas& c, const Strip& s) {
    const double phi = s.phase;
    const double* g = s.g;
    struct Glow {
        double cx;
        double e;
        double width;
    };
    // Centre, energy and width of each glow, the first and last as fractions of the strip's width.
    // The low bands weigh most in the middle glow and the high bands in the outer two, matching
    // the mirrored layout of the curves. The different sine rates and offsets keep the glows from
    // drifting in step.
    const Glow glows[] = {
        {0.18 + 0.03 * std::sin(0.7 * phi), 0.35 * g[2] + 0.85 * g[3], 0.2},
        {0.35 + 0.035 * std::cos(0.9 * phi + 1.2), 0.3 * g[0] + 0.8 * g[1], 0.24},
        {0.5 + 0.025 * std::sin(0.6 * phi + 2.4), 0.95 * g[0] + 0.2 * g[1], 0.28},
        {0.66 + 0.035 * std::cos(0.85 * phi + 3.6), 0.3 * g[0] + 0.8 * g[2], 0.24},
        {0.82 + 0.03 * std::sin(0.75 * phi + 4.8), 0.35 * g[2] + 0.85 * g[3], 0.2},
    };
    for (const Glow& glow : glows) {
        // The weights of a glow add up to more than 1 (0.35 + 0.85 = 1.2), so loud music would
        // otherwise overshoot.
        const double e = std::clamp(glow.e, 0.0, 1.0);
        if (e <= 0.015) {
            continue;
        }
        const double a = std::min(std::round(152 * e), 255.0);
        const double a2 = std::round(0.42 * a);
        const double cx = s.x + glow.cx * s.w;
        // Energy widens and raises a glow as well as brightening it: from 0 to 1 the horizontal
        // factor grows from 0.78 to 1.16 and the vertical one from 0.42 to 1.1. The centre lies on
        // the bottom edge, so the clip leaves the upper half.
        const double rx = (0.78 + 0.38 * e) * glow.width * s.w;
        const double ry = (0.42 + 0.68 * e) * s.h;
        c.fill_ellipse(
            PointF{f(cx), f(s.b)}, f(rx), f(ry),
            s.radial(cx, s.b, rx, ry,
                     {s.stop(0, alpha_byte(a)), s.stop(0.52f, alpha_byte(a2)), s.stop(1, 0)}));
        VELLORA_TRY(c.status());
    }
    return {};
}

Result<void> paint_dot_matrix(Canvas& c, const Strip& s) {
    // Indexed from the bottom row up, so the dots get brighter with height.
    constexpr double kRowGain[5] = {0.56, 0.67, 0.78, 0.89, 1};
    const double dr = std::clamp(0.24 * s.q, 1.2 * s.k, 2 * s.k);
    // Five rows share the height less 3k. At 24 pixels the pitch is 4.2 and the row centres lie
    // from 2.31 to 19.11 above the bottom.
    const double pitch = (s.h - 3 * s.k) / 5;
    // A square rounded by half its side, which is a circle.
    const auto dot = [&](double cx, double cy, double radius, double alpha) -> Result<void> {
        c.fill_rounded_rect(RectF{f(cx - radius), f(cy - radius), f(cx + radius), f(cy + radius)},
                            f(radius), s.solid(alpha));
        VELLORA_TRY(c.status());
        return {};
    };
    for (std::size_t j = 0; j < kWaveColumnCount; ++j) {
        const double cx = s.column_left(j) + 0.5 * s.q;
        const double v = 5.0 * s.a[j];
        for (int i = 0; i < 5; ++i) {
            // The row at the top of the level is lit in part: at a level of 0.52, v is 2.6, rows 0
            // and 1 are full, row 2 has 0.6 and the rest stay dark.
            const double lit = std::clamp(v - i, 0.0, 1.0);
            if (lit > 0.04) {
                VELLORA_TRY(dot(cx, s.b - (i + 0.55) * pitch, dr, 215 * lit * kRowGain[i]));
            }
        }
        if (s.peak[j] > 0.08f) {
            // The cap keeps a peak of 1 in the top row instead of a sixth one.
            const double n = std::min(std::floor(5.0 * s.peak[j]), 4.0);
            // Holds just when the level lights nothing in row n, so the peak dot is not painted
            // over a lit one. With v = 2.5, a peak of 0.9 gives n = 4 and is drawn; a peak of 0.5
            // gives n = 2 and is not.
            if (n >= v) {
                VELLORA_TRY(dot(cx, s.b - (n + 0.55) * pitch, 0.82 * dr, 155));
            }
        }
    }
    return {};
}

Result<void> paint_light_threads(Canvas& c, const Strip& s) {
    struct Thread {
        double level;
        double cycles;
        double offset;
        std::uint8_t alpha;
        double width;
    };
    // Low, middle and high bands in that order: higher bands ripple more often and are drawn
    // thinner and fainter, on top of the lower ones.
    const Thread threads[] = {
        {s.g[0], 2.2, 0, 205, 1.45},
        {s.m1, 3.6, 1.9, 158, 1.15},
        {s.m2, 5.2, 3.8, 120, 0.95},
    };
    const double amplitude = std::max(s.h - 3 * s.k, 2.0);
    for (const Thread& thread : threads) {
        if (!(thread.level > 0.01)) {
            continue;
        }
        PathData path;
        PointF previous{};
        for (int n = 0; n <= 40; ++n) {
            const double t = n / 40.0;
            // Used squared below, so a thread rises from the bottom edge at one end and returns to
            // it at the other, whatever the sway.
            const double taper = std::sin(kPi * t);
            // Stays between 0.35 and 1, so the ripple lowers a thread in places but never flattens
            // it on its own.
            const double sway =
                0.35 + 0.65 * (0.5 + 0.5 * std::sin(thread.offset + kTwoPi * thread.cycles * t +
                                                    1.4 * s.phase));
            const PointF p{f(s.x + t * s.w),
                           f(s.b - 0.5 - amplitude * thread.level * taper * taper * sway)};
            if (n == 0) {
                path.move_to(p);
            } else {
                // Control points take the height of their own end point, which makes the curve
                // level at each sample and keeps it from overshooting between two.
                const float dx = p.x - previous.x;
                path.cubic_to(PointF{previous.x + 0.45f * dx, previous.y},
                              PointF{p.x - 0.45f * dx, p.y}, p);
            }
            previous = p;
        }
        c.stroke_path(path, PathTransform{}, f(thread.width * s.k),
                      s.faded_ends(s.x, s.x + s.w, 0.18f, thread.alpha));
        VELLORA_TRY(c.status());
    }
    return {};
}

Result<void> paint_capsules(Canvas& c, const Strip& s) {
    const double cw = std::clamp(s.q - std::max(2 * s.k, 0.46 * s.q), 2 * s.k, 4.6 * s.k);
    // The height left for floating once the capsule's width and margins are taken off; at least 2
    // so that a tiny strip does not turn the movement round.
    const double travel = std::max(s.h - 2.5 * s.k - cw - 2 * s.k, 2.0);
    for (std::size_t j = 0; j < kWaveColumnCount; ++j) {
        const double a = s.a[j];
        if (!(a > 0.015)) {
            continue;
        }
        // A louder capsule is both longer and higher. With k = 1, h = 24 and cw = 4, travel is
        // 15.5; a level of 0.5 gives a length of 7.25 and a top about 14.6 above the bottom edge,
        // so the capsule hangs some 7.3 above it.
        const double ch = std::min(cw + 6.5 * s.k * a, s.h - 3.5 * s.k);
        const double top = std::max(s.b - 2.5 * s.k - ch - 0.62 * a * travel, s.y + s.k);
        const double bottom = std::min(top + ch, s.b - 1.5 * s.k);
        // On a very low strip the two margins can meet, leaving no capsule to draw.
        if (!(top < bottom)) {
            continue;
        }
        const double left = s.column_left(j) + (s.q - cw) / 2;
        c.fill_rounded_rect(RectF{f(left), f(top), f(left + cw), f(bottom)}, f(cw / 2),
                            s.solid((0.65 * a + 0.35) * 210));
        VELLORA_TRY(c.status());
    }
    return {};
}

Result<void> paint_fireflies(Canvas& c, const Strip& s) {
    const double phi = s.phase;
    for (int n = 0; n < 14; ++n) {
        // Four speeds in rotation, while the next line sends even numbers right and odd ones left,
        // so the flies do not move as one block.
        const double speed = 0.08 + 0.025 * (n % 4);
        const double p = n % 2 == 0 ? phi : -phi;
        // Flies start evenly spaced, and one leaving at an end re-enters at the other. The glow is
        // 0 at both ends, which hides that jump.
        const double t = fraction(n / 14.0 + p * speed / kTwoPi);
        const double glow = std::sin(kPi * t);
        // 3 and 16 share no factor, so the fourteen flies get fourteen different bands: 0, 3, 6,
        // 9, 12, 15, 2 and so on.
        const std::size_t band = static_cast<std::size_t>(3 * n) % kWaveBandCount;
        // The share of the peak lets a fly fade out after its band has gone quiet.
        const double e = std::clamp(0.7 * (*s.levels)[band] + 0.3 * (*s.peaks)[band], 0.0, 1.0);
        if (e <= 0.02 || glow <= 0.05) {
            continue;
        }
        const double gr = (4.4 * e + 3.4) * s.k;
        const double dr = (1.1 * e + 1.1) * s.k;
        const double top = s.y + gr + s.k;
        // Raised to top at least, because std::clamp below needs its lower bound not to exceed its
        // upper one; on a low strip the halo would otherwise reverse them.
        const double low = std::max(s.b - dr - 1.5 * s.k, top);
        const double lift =
            std::min(0.65 * e + 0.15 +
                         0.35 * e * (0.5 + 0.5 * std::sin(phi * (1.2 + 0.35 * (n % 3)) + 1.7 * n)),
                     0.95);
        const double cx = s.x + t * s.w;
        const double cy = std::clamp(low - lift * (low - top), top, low);
        // Kept as an int so that the middle stop is a whole third of the centre's alpha.
        const int a = static_cast<int>(std::clamp(std::round(125 * e * glow), 0.0, 255.0));
        c.fill_ellipse(PointF{f(cx), f(cy)}, f(1.35 * gr), f(gr),
                       s.radial(cx, cy, 1.35 * gr, gr,
                                {s.stop(0, static_cast<std::uint8_t>(a)),
                                 s.stop(0.5f, static_cast<std::uint8_t>(a / 3)), s.stop(1, 0)}));
        VELLORA_TRY(c.status());
        c.fill_ellipse(PointF{f(cx), f(cy)}, f(dr), f(dr), s.solid(235 * glow * (0.35 + 0.65 * e)));
        VELLORA_TRY(c.status());
    }
    return {};
}

Result<void> paint_ring_pulse(Canvas& c, const Strip& s) {
    // The weights add up to 1, with the bass counting most.
    const double energy = std::clamp(0.5 * s.g[0] + 0.35 * s.m1 + 0.15 * s.m2, 0.0, 1.0);
    const double cx = s.x + 0.5 * s.w;
    if (energy > 0.02) {
        const double rx = (0.14 * s.g[0] + 0.12) * s.w;
        const double ry = std::min((0.48 * energy + 0.42) * s.h, s.h - 2 * s.k);
        const int a = static_cast<int>(std::clamp(std::round(135 * energy), 0.0, 255.0));
        c.fill_ellipse(PointF{f(cx), f(s.b)}, f(rx), f(ry),
                       s.radial(cx, s.b, rx, ry,
                                {s.stop(0, static_cast<std::uint8_t>(a)),
                                 s.stop(0.55f, static_cast<std::uint8_t>(a / 3)), s.stop(1, 0)}));
        VELLORA_TRY(c.status());
    }
    // One source per ring; the fourth ring follows the overall energy.
    const double sources[4] = {s.g[0], s.m1, s.m2, energy};
    for (int i = 0; i < 4; ++i) {
        // Age of the ring from 0 to 1. The rings are a quarter apart, so they are spread over
        // different stages of growth.
        const double t = fraction(0.25 * i + 1.15 * s.phase / kTwoPi);
        const double z = std::clamp(0.35 * energy + 0.65 * sources[i], 0.0, 1.0);
        if (z <= 0.02) {
            continue;
        }
        // A ring fades in over the first fifth of its age and out over the rest, which hides its
        // restart at the centre. At t = 0.1 and z = 1 the factors are about 0.91 and 0.5, giving
        // an alpha of about 96.
        const double alpha = std::clamp(
            std::round(std::pow(1 - t, 0.85) * std::min(5 * t, 1.0) * 210 * (0.65 * z + 0.35)), 0.0,
            255.0);
        if (alpha < 4) {
            continue;
        }
        const double rx = (0.42 * t + 0.08) * s.w;
        const double ry = std::min(s.h * (0.72 * t + 0.28) * (0.55 * z + 0.55), s.h - 2 * s.k);
        // The upper half of an ellipse in 32 chords, from the left end on the bottom edge over the
        // top to the right end.
        PathData ring;
        ring.move_to(PointF{f(cx - rx), f(s.b)});
        for (int j = 1; j <= 32; ++j) {
            const double angle = kPi * j / 32;
            ring.line_to(PointF{f(cx - rx * std::cos(angle)), f(s.b - ry * std::sin(angle))});
        }
        c.stroke_path(ring, PathTransform{}, f(std::max(1.6 - 0.7 * t, 0.8) * s.k),
                      s.faded_ends(cx - rx, cx + rx, 0.2f, alpha_byte(alpha)));
        VELLORA_TRY(c.status());
    }
    return {};
}

Result<void> paint_style(Canvas& c, const Strip& s, WaveStyle style) {
    switch (style) {
        case WaveStyle::bars:
            return paint_bars(c, s);
        case WaveStyle::double_wave:
            return paint_double_wave(c, s);
        case WaveStyle::aurora:
            return paint_aurora(c, s);
        case WaveStyle::dot_matrix:
            return paint_dot_matrix(c, s);
        case WaveStyle::light_threads:
            return paint_light_threads(c, s);
        case WaveStyle::capsules:
            return paint_capsules(c, s);
        case WaveStyle::fireflies:
            return paint_fireflies(c, s);
        case WaveStyle::ring_pulse:
            return paint_ring_pulse(c, s);
    }
    // Reached just for a value outside the enumeration, which wave_style does not produce.
    return {};
}

bool any_above_zero(const WaveBands& bands) {
    return std::any_of(bands.begin(), bands.end(), [](float v) { return v > 0; });
}

}  // namespace

WaveStyle wave_style(std::uint8_t preference) noexcept {
    // The cast relies on the styles being numbered 0 to 7 without gaps; a further style needs this
    // limit raised as well.
    return static_cast<WaveStyle>(std::min<std::uint8_t>(preference, 7));
}

bool wave_style_animated(WaveStyle style) noexcept {
    return style == WaveStyle::aurora || style == WaveStyle::light_threads ||
           style == WaveStyle::fireflies || style == WaveStyle::ring_pulse;
}

bool step_wave(WaveState& state, const WaveBands& input, WaveStyle style) noexcept {
    bool changed = false;
    for (std::size_t i = 0; i < kWaveBandCount; ++i) {
        const float v = input[i];
        float& smoothed = state.smoothed_bands[i];
        float next = smoothed + (v - smoothed) * (smoothed < v ? kRiseRate : kFallRate);
        if (std::fabs(next - v) < kSnap) {
            next = v;
        }
        smoothed = next;

        // The floor is tested before rounding, so faint noise becomes an exact 0 and the strip can
        // turn invisible. An eased value of 0.3 is 28.8 steps and shows as 29/96.
        const float level = next > kWaveFloor ? std::round(next * kQuantum) / kQuantum : 0.0f;
        const float old_peak = state.wave_peaks[i];
        // A level at or above the old peak takes the peak with it; otherwise the peak drops by one
        // fall but not below the level. From 0.5 over a level of 0.3 it goes to 0.485.
        float peak = old_peak > level ? std::max(old_peak - kPeakFall, level) : level;
        if (!(peak > kWaveFloor)) {
            peak = 0;
        }
        // Compares with the values of the previous step, so it has to come before the two
        // assignments.
        if (level != state.wave_levels[i] || std::fabs(peak - old_peak) > kPeakChange) {
            changed = true;
        }
        state.wave_levels[i] = level;
        state.wave_peaks[i] = peak;
    }
    // The phase stands still while nothing shows. Returning changed, not false, lets the step on
    // which the last level or peak vanishes still ask for the redraw that wipes it.
    if (!wave_visible(state)) {
        return changed;
    }
    state.wave_phase =
        static_cast<float>(std::fmod(static_cast<double>(state.wave_phase) + kPhaseStep, kTwoPi));
    // A moving style needs a redraw even when the levels hold still, because its phase has just
    // advanced.
    return changed || wave_style_animated(style);
}

bool wave_visible(const WaveState& state) noexcept {
    return any_above_zero(state.wave_levels) || any_above_zero(state.wave_peaks);
}

bool clear_wave(WaveState& state) noexcept {
    // Read before the arrays are cleared, since afterwards the answer would be false.
    const bool shown = wave_visible(state);
    state.smoothed_bands.fill(0);
    state.wave_levels.fill(0);
    state.wave_peaks.fill(0);
    return shown;
}

Rgb8 wave_colour(std::optional<Rgb8> cover, bool light_theme) noexcept {
    if (!cover) {
        return light_theme ? Rgb8{248, 251, 255} : Rgb8{255, 255, 255};
    }
    // The 1 keeps a black cover from dividing by zero.
    const int brightest = std::max({int{cover->r}, int{cover->g}, int{cover->b}, 1});
    // Scales the strongest channel up to 232 and never darkens; the common factor keeps the hue.
    // On the dark theme (116, 58, 0) is doubled to (232, 116, 0), and mixing in 35 percent white
    // gives (240, 164, 89).
    const double lift = std::max(232.0 / brightest, 1.0);
    const double d = light_theme ? 0.25 : 0.35;
    const auto channel = [&](std::uint8_t c) {
        const double v = 255 * d + (1 - d) * std::min(c * lift, 255.0);
        return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
    };
    return Rgb8{channel(cover->r), channel(cover->g), channel(cover->b)};
}

WaveCurve wave_curve(const WaveBands& bands) noexcept {
    WaveCurve curve{};
    for (std::size_t j = 0; j < kWaveColumnCount; ++j) {
        const double t = (static_cast<double>(j) + 0.5) / kWaveColumnCount;
        // Distance from the strip's middle, measured in bands. Columns 15 and 16 both give 0.47, a
        // blend of bands 0 and 1; columns 0 and 31 give 14.53, a blend of bands 14 and 15.
        const double u = std::min(15.0, 15.0 * std::fabs(2 * t - 1));
        const auto i = static_cast<std::size_t>(std::floor(u));
        // Capped so that the upper neighbour stays inside the sixteen bands.
        const std::size_t i2 = std::min<std::size_t>(i, 14) + 1;
        const double frac = u - static_cast<double>(i);
        const double taper = std::sin(kPi * t);
        const double v = ((1 - frac) * bands[i] + frac * bands[i2]) * taper * taper;
        curve[j] = static_cast<float>(std::clamp(v, 0.0, 1.0));
    }
    return curve;
}

WaveGeometry build_wave_geometry(const WaveCurve& values, float x, float b, float w,
                                 float amplitude) {
    // The 32 column centres plus a point on the bottom edge at each end, so the outline starts and
    // finishes at height 0. The centres are spread over the full width w, without the margin that
    // the column styles use.
    std::vector<PointF> points;
    points.reserve(kWaveColumnCount + 2);
    points.push_back(PointF{x, b});
    for (std::size_t j = 0; j < kWaveColumnCount; ++j) {
        points.push_back(PointF{x + (static_cast<float>(j) + 0.5f) * w / kWaveColumnCount,
                                b - values[j] * amplitude});
    }
    points.push_back(PointF{x + w, b});

    WaveGeometry geometry;
    geometry.fill.move_to(points.front());
    geometry.line.move_to(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) {
        const PointF p = points[i - 1];
        const PointF q = points[i];
        const float dx = q.x - p.x;
        // Control points level with their end points make the curve flat at each column value, so
        // it does not swing above a peak or below the bottom edge.
        const PointF c1{p.x + 0.48f * dx, p.y};
        const PointF c2{q.x - 0.48f * dx, q.y};
        geometry.fill.cubic_to(c1, c2, q);
        geometry.line.cubic_to(c1, c2, q);
    }
    // Closes the area alone; the line stays open so that stroking it draws nothing along the
    // bottom.
    geometry.fill.close();
    return geometry;
}

Result<void> paint_wave_layer(Canvas& canvas, const WaveLayerInput& in) {
    // Leaves before touching the canvas, so a silent strip costs no clip or gradient.
    if (!any_above_zero(in.levels) && !any_above_zero(in.peaks)) {
        return {};
    }
    Strip s;
    s.x = in.rect.left;
    s.y = in.rect.top;
    s.w = in.rect.width();
    s.h = in.rect.height();
    s.b = s.y + s.h;
    // Sizes are designed for 24 pixels and scaled from there; the lower limit keeps details from
    // vanishing on a strip under 12 pixels high.
    s.k = std::max(s.h / 24, 0.5);
    s.m = 6 * s.k;
    // The width less a margin of 6k on both sides, split into 32 slots of at least one pixel. A
    // strip of 332 by 24 has k = 1, m = 6 and q = 10.
    s.q = std::max(s.w - 12 * s.k, 32.0) / 32;
    s.levels = &in.levels;
    s.peaks = &in.peaks;
    s.a = wave_curve(in.levels);
    s.peak = wave_curve(in.peaks);
    s.phase = in.phase;
    s.light = in.light_theme;
    s.colour = wave_colour(in.cover, in.light_theme);
    for (std::size_t i = 0; i < 4; ++i) {
        s.g[i] = mean(in.levels, 4 * i, 4);
    }
    s.m1 = mean(in.levels, 4, 6);
    s.m2 = mean(in.levels, 10, 6);

    canvas.push_clip(RectF{f(s.x), f(s.y), f(s.x + s.w), f(s.b)});
    // The result is held and not returned at once, so that the clip is popped after a failed
    // drawing too.
    const Result<void> drawn = paint_style(canvas, s, wave_style(in.style));
    canvas.pop_clip();
    VELLORA_TRY(drawn);
    return canvas.status();
}

WaveStripDip wave_strip_dip(const DockMetrics& metrics, double content_x, double horizontal_padding,
                            double corner_radius) noexcept {
    WaveStripDip strip;
    // Starts 4 to 8 DIP past the items: a padding of 10 counts as 4 and adds 4, a padding of 2
    // adds 6.
    strip.left = content_x + metrics.items_width - std::min(horizontal_padding, 4.0) + 8;
    // Ends before the rounded corner, counted as 12 at least. With content_x 0, content width 600,
    // corner 16 and left 404 the width is 180. The minimum of 120 wins when room is short, even if
    // the strip then runs past that end.
    strip.width = std::max(
        content_x + metrics.content_width - std::max(corner_radius, 12.0) - strip.left, 120.0);
    strip.bottom = kDockBarLineDip - metrics.bar_height;
    return strip;
}

std::optional<WaveDirtyRect> wave_dirty_rect(const WaveStripDip& strip, double scale,
                                             PixelSize surface) noexcept {
    // The edges are held in 64 bits because the sums and differences below could overflow 32 bits
    // once a rounded value has saturated.
    const std::int64_t left = round_saturate_i32(strip.left * scale);
    const std::int64_t bottom = round_saturate_i32(strip.bottom * scale);
    // A strip of no size cannot be drawn or presented: one pixel at least each way.
    const std::int64_t width = std::max(round_saturate_i32(strip.width * scale), 1);
    const std::int64_t height = std::max(round_saturate_i32(kWaveStripHeightDip * scale), 1);
    const std::int64_t top = bottom - height;
    const std::int64_t right = left + width;

    const std::int64_t cut_left = std::max<std::int64_t>(left, 0);
    const std::int64_t cut_top = std::max<std::int64_t>(top, 0);
    const std::int64_t cut_right = std::min<std::int64_t>(right, surface.width);
    const std::int64_t cut_bottom = std::min<std::int64_t>(bottom, surface.height);
    // Also covers a strip that merely touches the surface's border, where the cut has no area.
    if (cut_left >= cut_right || cut_top >= cut_bottom) {
        return std::nullopt;
    }
    WaveDirtyRect out;
    out.dirty =
        PixelRect{static_cast<std::int32_t>(cut_left), static_cast<std::int32_t>(cut_top),
                  static_cast<std::int32_t>(cut_right), static_cast<std::int32_t>(cut_bottom)};
    // Keeps the full size and moves the origin by what was cut off, so a clipped strip is drawn at
    // its true shape and not squeezed. With top at -4 the dirty rectangle starts at row 0 and the
    // strip lies at y = -4 within it.
    out.strip =
        graphics::rect_xywh(static_cast<float>(left - cut_left), static_cast<float>(top - cut_top),
                            static_cast<float>(width), static_cast<float>(height));
    return out;
}

}  // namespace vellora::dock
