/*
 * Checks the seasonal particles in two layers: seasonal_particles, which computes count, position,
 * colour and alpha from size, scale, season and time, and render_seasonal_particles, which draws
 * them into a pixel span. Both are treated as functions of their arguments, so a case can pick a
 * moment directly instead of running an animation up to it. Drawing goes through Picture, whose
 * pixels start out dirty and whose guard words reveal writes outside the span.
 */
#include "seasonal/particles.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "guarded_pixels.hpp"

namespace vellora::seasonal {
namespace {

// The seasons that have particles of their own; Auto and Off are covered separately.
constexpr SeasonKind kSeasons[] = {SeasonKind::Spring, SeasonKind::Summer, SeasonKind::Autumn,
                                   SeasonKind::Winter};
constexpr std::uint32_t kGuard = 0x5A5A5A5Au;

std::string name_of(SeasonKind season) {
    switch (season) {
        case SeasonKind::Auto:
            return "auto";
        case SeasonKind::Spring:
            return "spring";
        case SeasonKind::Summer:
            return "summer";
        case SeasonKind::Autumn:
            return "autumn";
        case SeasonKind::Winter:
            return "winter";
        case SeasonKind::Off:
            return "off";
    }
    return "other";
}

// One picture with guard words around it.
struct Picture : GuardedPixels {
    // The inside starts with the guard value too, not with zero. A pixel that the renderer forgets
    // to clear therefore counts as painted and breaks the checks for empty areas.
    Picture(std::int32_t w, std::int32_t h) : GuardedPixels(w, h, kGuard, kGuard) {}

    // Passes the picture's own sizes, so the span and the sizes agree. The case of a short span
    // calls the renderer directly.
    void render(float scale, SeasonKind season, double seconds,
                const std::optional<SeasonalOpening>& opening = std::nullopt) {
        render_seasonal_particles(pixels(), width, height, scale, season, opening, seconds);
    }
};

TEST(ParticleRandom, IsTheFixedHashScaledToTheUnitInterval) {
    // Values of the finaliser worked out independently, as multiples of 2^-24.
    struct Case {
        std::uint32_t n;
        std::uint32_t numerator;
    };
    const Case cases[] = {
        {0, 9620015},
        {1, 9871609},
        {173, 6800110},
        {0xFFFFFFFFu, 3595957},
        // The seed that wraps to 0 before the mixing.
        {0x61C88647u, 0},
    };
    for (const Case& c : cases) {
        // Multiplying by 2^24 is exact in a double, so the values can be compared without a
        // tolerance. Seed 0 gives 9620015 / 16777216, about 0.5734.
        EXPECT_EQ(particle_random(c.n) * 16777216.0, c.numerator) << c.n;
    }
    for (std::uint32_t n = 0; n < 5000; ++n) {
        // Multiplying by an odd constant modulo 2^32 gives 5000 different seeds spread over the
        // whole range, where the plain counter would try small ones alone.
        const double r = particle_random(n * 2654435761u);
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
}

TEST(SeasonalParticles, CountFollowsTheWidthWithinItsBounds) {
    struct Case {
        SeasonKind season;
        std::int32_t width;
        float scale;
        std::size_t count;
    };
    // The width divided by scale and spacing is rounded to columns, and the count follows from
    // these within fixed limits. For winter, 144 / 32 = 4.5 becomes 5 columns and 8 flakes. In the
    // last row the quotient is about 1e31, far beyond an integer, so it has to be limited before
    // it is converted.
    const Case cases[] = {
        // round(200 / 57) = 4 columns, 5 petals; round(200 / 32) = 6 columns, 10 flakes.
        {SeasonKind::Spring, 200, 1, 5},
        {SeasonKind::Winter, 200, 1, 10},
        // A sliver still gets the fewest.
        {SeasonKind::Spring, 3, 1, 4},
        {SeasonKind::Summer, 1, 1, 4},
        {SeasonKind::Winter, 3, 1, 7},
        // A wide dock gets the most.
        {SeasonKind::Autumn, 100000, 1, 38},
        {SeasonKind::Winter, 100000, 1, 87},
        // Halves round away from zero: 6 x 1.25 = 7.5 and 144 / 32 = 4.5.
        {SeasonKind::Spring, 342, 1, 8},
        {SeasonKind::Winter, 144, 1, 8},
        // Spacing is in DIP: at scale 2 the 640 pixels hold 5 columns.
        {SeasonKind::Autumn, 640, 2, 6},
        {SeasonKind::Summer, 640, 2, 6},
        // A scale next to nothing puts the most columns in any width.
        {SeasonKind::Winter, 10, 1e-30f, 87},
    };
    for (const Case& c : cases) {
        const ParticleField field = seasonal_particles(c.width, 38, c.scale, c.season, {}, 3.25);
        EXPECT_EQ(field.count, c.count) << name_of(c.season) << " " << c.width << " at " << c.scale;
    }
}

TEST(SeasonalParticles, NoneWithoutASeasonPixelsOrScale) {
    struct Case {
        const char* name;
        std::int32_t width, height;
        float scale;
        SeasonKind season;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Auto counts as no season here because resolving it is left to the renderer. The row with two
    // negative sizes has a positive product, so checking the area would not be enough. Comparisons
    // with NaN are false, so a test for scale <= 0 alone would let it through.
    const Case cases[] = {
        {"off", 300, 38, 1, SeasonKind::Off},
        {"auto unresolved", 300, 38, 1, SeasonKind::Auto},
        {"no width", 0, 38, 1, SeasonKind::Winter},
        {"no height", 300, 0, 1, SeasonKind::Spring},
        {"negative sizes", -300, -38, 1, SeasonKind::Summer},
        {"zero scale", 300, 38, 0, SeasonKind::Autumn},
        {"negative scale", 300, 38, -1.5f, SeasonKind::Winter},
        {"scale not a number", 300, 38, nan, SeasonKind::Spring},
        {"infinite scale", 300, 38, inf, SeasonKind::Winter},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(seasonal_particles(c.width, c.height, c.scale, c.season, {}, 2).count, 0u)
            << c.name;
    }
}

TEST(SeasonalParticles, StayInsideTheStrip) {
    for (const SeasonKind season : kSeasons) {
        for (const float scale : {1.0f, 1.25f, 2.0f}) {
            // Pixel sizes are rounded as whole numbers: at scale 1.25 the strip is 800 x 48, from
            // 47.5. The limits below use the rounded sizes.
            const std::int32_t w = static_cast<std::int32_t>(std::lround(640 * scale));
            const std::int32_t h = static_cast<std::int32_t>(std::lround(38 * scale));
            for (double t = 0; t < 60; t += 0.37) {
                const ParticleField field = seasonal_particles(w, h, scale, season, {}, t);
                for (const SeasonalParticle& p : field.view()) {
                    // At scale 1 a 38-pixel strip keeps flakes between y = 2 and y = 34. The small
                    // tolerance allows for float rounding at the limits.
                    if (season == SeasonKind::Winter) {
                        // Flakes sway freely across the columns but fall within the strip.
                        ASSERT_GE(p.y, 2 * scale - 1e-3) << t;
                        ASSERT_LE(p.y, h - 4 * scale + 1e-3) << t;
                        ASSERT_GT(p.x, -5 * scale) << t;
                        ASSERT_LT(p.x, w + 5 * scale) << t;
                    } else {
                        // The others keep a margin of 6 scale units from every edge.
                        const float m = 6 * scale;
                        ASSERT_GE(p.x, m - 1e-3) << name_of(season) << " " << t;
                        ASSERT_LE(p.x, w - m + 1e-3) << name_of(season) << " " << t;
                        ASSERT_GE(p.y, m - 1e-3) << name_of(season) << " " << t;
                        ASSERT_LE(p.y, h - m + 1e-3) << name_of(season) << " " << t;
                    }
                }
            }
        }
    }
}

TEST(SeasonalParticles, PetalsLeavesAndFlakesFallFirefliesRise) {
    for (const SeasonKind season : kSeasons) {
        // The y axis points down, so rising means that y gets smaller.
        const bool rises = season == SeasonKind::Summer;
        for (double t = 0.5; t < 40; t += 1.3) {
            const ParticleField now = seasonal_particles(600, 57, 1.5f, season, {}, t);
            const ParticleField soon = seasonal_particles(600, 57, 1.5f, season, {}, t + 0.05);
            // The particles are compared by index, which makes sense only while both moments have
            // equally many.
            ASSERT_EQ(now.count, soon.count);
            for (std::size_t i = 0; i < now.count; ++i) {
                const float dy = soon.particles[i].y - now.particles[i].y;
                // Either a small step the season's way, or a jump back to the start of a new
                // pass.
                const bool step = rises ? (dy < 0 && dy > -3) : (dy > 0 && dy < 3);
                const bool restart = rises ? dy > 20 : dy < -20;
                EXPECT_TRUE(step || restart)
                    << name_of(season) << " particle " << i << " at " << t << ": " << dy;
            }
        }
    }
}

TEST(SeasonalParticles, InvisibleAtTheEndsOfAPassFullyVisibleHalfway) {
    // The first petal: seed 173, its start and speed from the next seeds.
    const double r1 = particle_random(173);
    const double start = particle_random(174);
    // With r1 about 0.405 the speed is about 0.1456 passes a second, so one pass takes nearly 7
    // seconds. These formulas repeat the particle code's own and must change together with it.
    const double speed = (r1 * 0.64 + 0.68) * 0.155;
    // Solves phase = start + seconds x speed for the time. Whole phases are the ends of a pass.
    // Since start is below 1, the phases from 2 upwards used here give positive times.
    const auto first_petal_at = [&](double phase) {
        return seasonal_particles(300, 38, 1, SeasonKind::Spring, {}, (phase - start) / speed)
            .particles[0];
    };
    EXPECT_EQ(first_petal_at(2.0).alpha, 0);
    EXPECT_EQ(first_petal_at(3.0).alpha, 0);
    // Halfway the fade is complete, and the petal's own peak remains: 0.405 x 92 + 150 is about
    // 187.3, cut to 187.
    EXPECT_EQ(first_petal_at(2.5).alpha, static_cast<std::uint8_t>(r1 * 92 + 150));
    // Still fading in, and already fading out.
    EXPECT_LT(first_petal_at(2.1).alpha, first_petal_at(2.5).alpha);
    EXPECT_LT(first_petal_at(2.9).alpha, first_petal_at(2.5).alpha);
}

TEST(SeasonalParticles, LeavesTakeOneOfTwoColours) {
    bool light = false;
    bool dark = false;
    // A wide strip holds well above the minimum number of leaves, which gives both colours the
    // chance to appear.
    const ParticleField field = seasonal_particles(2000, 38, 1, SeasonKind::Autumn, {}, 4);
    for (const SeasonalParticle& p : field.view()) {
        EXPECT_TRUE(p.colour == 0x3FAAF9u || p.colour == 0x3167E0u) << std::hex << p.colour;
        light = light || p.colour == 0x3FAAF9u;
        dark = dark || p.colour == 0x3167E0u;
    }
    EXPECT_TRUE(light);
    EXPECT_TRUE(dark);
}

TEST(RenderSeasonalParticles, ThePictureFollowsFromTheTimeAlone) {
    for (const SeasonKind season : kSeasons) {
        Picture first(500, 57);
        Picture again(500, 57);
        Picture later(500, 57);
        first.render(1.5f, season, 12.75);
        // Another picture in between keeps nothing over.
        later.render(1.5f, season, 99);
        again.render(1.5f, season, 12.75);
        later.render(1.5f, season, 13.25);
        EXPECT_GT(first.painted(), 0u) << name_of(season);
        // The stores include the guard words, so this compares the surroundings as well as the
        // picture.
        EXPECT_EQ(first.store, again.store) << name_of(season);
        EXPECT_NE(first.store, later.store) << name_of(season);
    }
}

TEST(RenderSeasonalParticles, PixelsArePremultipliedInTheSeasonsHues) {
    // Red against blue in the BGRA pixels: petals, fireflies and leaves are warm, snow is cold.
    for (const SeasonKind season : kSeasons) {
        // The colour test allows equality because clear pixels have zero in both channels. The
        // strict flag then demands at least one pixel with a real difference, or a blank picture
        // would pass.
        const bool warm = season != SeasonKind::Winter;
        Picture p(400, 38);
        p.render(1, season, 7.5);
        bool strict = false;
        for (std::size_t i = Picture::kPad; i < p.store.size() - Picture::kPad; ++i) {
            const std::uint32_t px = p.store[i];
            // Alpha is in the top byte, followed by red, green and blue. In premultiplied pixels a
            // colour channel cannot exceed alpha, and a larger value would spoil the blending.
            const std::uint32_t a = px >> 24;
            const std::uint32_t r = (px >> 16) & 0xFF;
            const std::uint32_t g = (px >> 8) & 0xFF;
            const std::uint32_t b = px & 0xFF;
            ASSERT_LE(r, a) << name_of(season);
            ASSERT_LE(g, a) << name_of(season);
            ASSERT_LE(b, a) << name_of(season);
            if (warm) {
                ASSERT_GE(r, b) << name_of(season);
                strict = strict || r > b;
            } else {
                ASSERT_GE(b, r) << name_of(season);
                strict = strict || b > r;
            }
        }
        EXPECT_TRUE(strict) << name_of(season);
    }
}

TEST(RenderSeasonalParticles, TheOpeningStaysClear) {
    // The area runs from x = 200 to 330, both included, and from y = 12 down to the bottom edge.
    // The values are pixels: the same ones hold at both scales.
    const SeasonalOpening opening{200, 12, 330};
    for (const SeasonKind season : kSeasons) {
        for (const float scale : {1.0f, 1.5f}) {
            const std::int32_t h = static_cast<std::int32_t>(std::lround(38 * scale));
            // Summed over the whole run, since without this count a renderer that drew nothing
            // would pass the check of the opening.
            std::size_t beside = 0;
            for (double t = 0; t < 30; t += 0.45) {
                Picture p(600, h);
                p.render(scale, season, t, opening);
                for (std::int32_t y = 12; y < h; ++y) {
                    for (std::int32_t x = 200; x <= 330; ++x) {
                        ASSERT_EQ(p.at(x, y), 0u)
                            << name_of(season) << " at " << t << ": " << x << "," << y;
                    }
                }
                beside += p.painted();
            }
            // The particles elsewhere still show.
            EXPECT_GT(beside, 0u) << name_of(season);
        }
    }
}

TEST(RenderSeasonalParticles, OffClearsAndAutoDrawsTheMonthsSeason) {
    Picture off(300, 38);
    // Opaque white inside makes sure that Off really clears the pixels instead of leaving them as
    // they were.
    std::fill(off.pixels().begin(), off.pixels().end(), 0xFFFFFFFFu);
    off.render(1, SeasonKind::Off, 5);
    EXPECT_EQ(off.painted(), 0u);
    EXPECT_TRUE(off.guards_intact());

    Picture chosen(300, 38);
    Picture automatic(300, 38);
    // Resolving the month's season by hand must give the same picture as leaving it to the
    // renderer.
    chosen.render(1, resolve_season(SeasonKind::Auto, local_month()), 5);
    automatic.render(1, SeasonKind::Auto, 5);
    EXPECT_GT(automatic.painted(), 0u);
    EXPECT_EQ(automatic.store, chosen.store);
}

TEST(RenderSeasonalParticles, OddBuffersScalesAndTimesStayInBounds) {
    struct Case {
        const char* name;
        std::int32_t width, height;
        float scale;
        double seconds;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // These rows ask for no particular picture, just for intact guards. In the 4-pixel strip the
    // flakes' lower limit, 4 - 4 = 0, lies above their upper one at 2, so the travel is negative.
    // The huge scale makes shapes larger than the picture, which puts the clipping to work, and
    // the odd times must not turn into wild positions.
    const Case cases[] = {
        {"empty", 0, 0, 1, 3},
        {"one pixel", 1, 1, 1, 3},
        {"two by three", 2, 3, 1.5f, 3},
        {"one row", 500, 1, 1, 3},
        {"one column", 1, 200, 1, 3},
        {"flatter than the flakes' travel", 300, 4, 1, 3},
        {"tiny scale", 300, 38, 1e-6f, 3},
        {"huge scale", 64, 16, 1e6f, 3},
        {"scale not a number", 300, 38, nan, 3},
        {"negative time", 300, 38, 1, -17.5},
        {"time not a number", 300, 38, 1, std::nan("")},
        {"infinite time", 300, 38, 1, inf},
        {"far future", 300, 38, 1, 1e300},
        {"a century of running", 300, 38, 1.5f, 3.2e9},
    };
    for (const Case& c : cases) {
        for (const SeasonKind season : kSeasons) {
            Picture p(c.width, c.height);
            p.render(c.scale, season, c.seconds);
            // Checked after each render, so the message names the case and the season that wrote
            // outside.
            EXPECT_TRUE(p.guards_intact()) << c.name << " " << name_of(season);
        }
    }
}

TEST(RenderSeasonalParticles, ASpanShorterThanItsSizesIsOnlyCleared) {
    std::vector<std::uint32_t> pixels(100, 0xFFFFFFFFu);
    // The sizes ask for 300 x 38 = 11400 pixels but the span has 100. Drawing by the sizes would
    // run past its end, so the renderer must go by the span's length and clear just that.
    render_seasonal_particles(pixels, 300, 38, 1, SeasonKind::Winter, {}, 4);
    EXPECT_EQ(pixels, std::vector<std::uint32_t>(100, 0));
}

}  // namespace
}  // namespace vellora::seasonal
