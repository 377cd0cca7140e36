/*
 * Checks the software sprite painter from outline to pixel. An outline of points in the -1 to 1
 * square is rasterised into a coverage mask, and a mask or a plain disc is then blended in a given
 * colour into a borrowed pixel buffer. Exact pixel values fix the sampling, rotation, scaling and
 * blending arithmetic. Canvas surrounds its pixels with guard words, so the clipping tests can
 * feed extreme numbers and detect a write outside the buffer.
 */
#include "seasonal/sprites.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "guarded_pixels.hpp"

namespace vellora::seasonal {
namespace {

constexpr std::uint32_t kGuard = 0xA5A5A5A5u;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Canvas : GuardedPixels {
    Canvas(std::int32_t w, std::int32_t h) : GuardedPixels(w, h, kGuard, 0u) {}

    // The span starts kPad words into store and covers just width * height pixels, which leaves
    // the guard words outside what the painter is given. It borrows store, so the Canvas must
    // outlive it. Width is cast first so that the product is computed in size_t.
    PixelBuffer buffer() {
        return {std::span(store).subspan(kPad, static_cast<std::size_t>(width) * height), width,
                height};
    }
};

// Corners run round the outline in order; listing them row by row instead would make the edges
// cross. The last point needs no repeat of the first to close the shape.
std::vector<UnitPoint> rectangle(float left, float top, float right, float bottom) {
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

SpriteMask filled_mask() {
    SpriteMask m;
    m.fill(255);
    return m;
}

// Only the mask's left half covered.
SpriteMask left_half_mask() {
    return rasterize_mask(rectangle(-1, -1, 0, 1));
}

TEST(RasterizeMask, CoverageCountsTheFourSamplesOfEachTexel) {
    const SpriteMask whole = rasterize_mask(rectangle(-1, -1, 1, 1));
    EXPECT_EQ(whole, filled_mask());

    const SpriteMask left = left_half_mask();
    for (std::int32_t row = 0; row < kMaskSide; ++row) {
        for (std::int32_t column = 0; column < kMaskSide; ++column) {
            // The range -1 to 1 spans the whole mask, so x = 0 falls exactly on the border between
            // columns 15 and 16 and no texel is partly covered.
            ASSERT_EQ(left[row * kMaskSide + column], column < 16 ? 255 : 0)
                << row << "," << column;
        }
    }

    // An edge between a texel's two sample columns covers half of it; one between its two
    // sample rows as well, so a corner texel holds a quarter.
    const float mid = (16 + 0.5f) / 16 - 1;
    // mid is 16.5 / 16 - 1 = 0.03125, the middle of texel 16, so the edge runs between that
    // texel's samples on both axes.
    const SpriteMask corner = rasterize_mask(rectangle(-1, -1, mid, mid));
    // Two of four samples give 2 * 255 / 4 = 127 after truncation, and the single sample in the
    // corner texel gives 255 / 4 = 63.
    EXPECT_EQ(corner[5 * kMaskSide + 16], 127);
    EXPECT_EQ(corner[16 * kMaskSide + 5], 127);
    EXPECT_EQ(corner[16 * kMaskSide + 16], 63);
    EXPECT_EQ(corner[15 * kMaskSide + 15], 255);
    EXPECT_EQ(corner[17 * kMaskSide + 17], 0);

    // The even-odd rule: a square drawn twice over itself cancels out.
    std::vector<UnitPoint> twice = rectangle(-0.5f, -0.5f, 0.5f, 0.5f);
    // A separate copy is needed because inserting a vector's own range into itself is not allowed:
    // growing it may invalidate the source iterators.
    const std::vector<UnitPoint> again = twice;
    twice.insert(twice.end(), again.begin(), again.end());
    // The eight points walk the square twice, so a line from the centre to the outside crosses two
    // edges, an even count, which means outside.
    EXPECT_EQ(rasterize_mask(twice)[16 * kMaskSide + 16], 0);
}

TEST(RasterizeMask, DegenerateOutlinesCoverNothing) {
    // Value-initialised, so every texel is zero. None, one or two points enclose no area and must
    // give this same mask.
    const SpriteMask empty{};
    EXPECT_EQ(rasterize_mask({}), empty);
    const UnitPoint point[] = {{0, 0}};
    EXPECT_EQ(rasterize_mask(point), empty);
    const UnitPoint line[] = {{-1, 0}, {1, 0}};
    EXPECT_EQ(rasterize_mask(line), empty);
}

TEST(SpriteMasks, PetalIsMirroredLeafIsNotAndBothFitTheSquare) {
    const SpriteMask& petal = petal_mask();
    const SpriteMask& leaf = leaf_mask();
    // Built once and kept.
    EXPECT_EQ(&petal, &petal_mask());
    EXPECT_EQ(&leaf, &leaf_mask());
    bool leaf_mirrored = true;
    for (std::int32_t row = 0; row < kMaskSide; ++row) {
        for (std::int32_t column = 0; column < kMaskSide; ++column) {
            // Column 0 pairs with column 31 and column 15 with column 16, so each pair is visited
            // from both sides.
            const auto mirror = static_cast<std::size_t>(row * kMaskSide + kMaskSide - 1 - column);
            const auto here = static_cast<std::size_t>(row * kMaskSide + column);
            EXPECT_EQ(petal[here], petal[mirror]) << row << "," << column;
            // One differing pair anywhere clears the flag for good. The leaf may still match
            // itself in many places; it only must not match in all of them.
            leaf_mirrored = leaf_mirrored && leaf[here] == leaf[mirror];
        }
    }
    EXPECT_FALSE(leaf_mirrored);
    // The petal's body is solid below the notch at its top; the corners stay clear.
    EXPECT_EQ(petal[20 * kMaskSide + 16], 255);
    EXPECT_EQ(petal[0], 0);
    EXPECT_EQ(leaf[16 * kMaskSide + 16], 255);
    EXPECT_EQ(leaf[31 * kMaskSide + 31], 0);
}

TEST(SoftDisc, PaintsPremultipliedBgraWithASoftEdge) {
    Canvas c(21, 21);
    draw_soft_disc(c.buffer(), 10.5f, 10.5f, 4, pack_colour(255, 0, 0, 255));
    // Red lands in the third byte; blue and green stay empty.
    EXPECT_EQ(c.at(10, 10), 0xFFFF0000u);
    // Distances are taken from pixel centres: pixel 13 has its centre at 13.5, 3 away from 10.5,
    // and clamp(4.5 - 3, 0, 1) gives full coverage.
    EXPECT_EQ(c.at(13, 10), 0xFFFF0000u);
    // 4.5 from the centre: coverage clamp(4.5 - 4.0, 0, 1) = half.
    EXPECT_EQ(c.at(14, 10), 0x80800000u);
    // The centre of pixel 15 is 5 away, and clamp(4.5 - 5, 0, 1) is zero, so the fade is one pixel
    // wide.
    EXPECT_EQ(c.at(15, 10), 0u);
    EXPECT_EQ(c.at(0, 0), 0u);
    EXPECT_TRUE(c.guards_intact());

    // Half-transparent red over opaque blue, source-over with rounding.
    Canvas over(3, 3);
    // Only the words between the two pads are filled, so the guards keep their value.
    std::fill(over.store.begin() + Canvas::kPad, over.store.end() - Canvas::kPad, 0xFF0000FFu);
    draw_soft_disc(over.buffer(), 1.5f, 1.5f, 1, pack_colour(255, 0, 0, 128));
    // Red contributes 128 (0x80), and the blue below keeps 255 * (255 - 128) / 255 = 127 (0x7F).
    // The alphas add up as 128 + 127 = 255, so the result stays opaque.
    EXPECT_EQ(over.at(1, 1), 0xFF80007Fu);

    // Fully transparent colour touches nothing.
    Canvas clear(5, 5);
    draw_soft_disc(clear.buffer(), 2.5f, 2.5f, 2, pack_colour(255, 255, 255, 0));
    EXPECT_EQ(clear.painted(), 0u);
}

TEST(MaskSprite, TheMaskTurnsWithTheAngle) {
    const SpriteMask left = left_half_mask();
    struct Case {
        const char* name;
        float angle;
        std::int32_t x, y;  // a pixel well inside the covered half
        std::int32_t clear_x, clear_y;
    };
    const float quarter = std::numbers::pi_v<float> / 2;
    // Rows grow downwards, so a positive angle turns the mask clockwise on screen: the left half
    // moves to the top after a quarter turn. Both probes lie 4 pixels from the centre at (10, 10),
    // far from the edge between the halves.
    const Case cases[] = {
        {"unturned: the left half", 0, 6, 10, 14, 10},
        {"half a turn: the right half", 2 * quarter, 14, 10, 6, 10},
        {"a quarter turn: the upper half", quarter, 10, 6, 10, 14},
        {"three quarters: the lower half", 3 * quarter, 10, 14, 10, 6},
    };
    for (const Case& k : cases) {
        Canvas c(20, 20);
        draw_mask_sprite(c.buffer(), 10, 10, 8, k.angle, left, pack_colour(0, 0, 255, 255));
        EXPECT_EQ(c.at(k.x, k.y), 0xFF0000FFu) << k.name;
        EXPECT_EQ(c.at(k.clear_x, k.clear_y), 0u) << k.name;
        EXPECT_TRUE(c.guards_intact()) << k.name;
    }
}

TEST(MaskSprite, StretchesTheMaskOverTwiceTheHalfSize) {
    Canvas c(24, 24);
    draw_mask_sprite(c.buffer(), 12, 12, 4, 0, filled_mask(), pack_colour(0, 255, 0, 255));
    // The square 8..16 is covered; a pixel beyond it by more than a texel's blur is not.
    EXPECT_EQ(c.at(8, 8), 0xFF00FF00u);
    EXPECT_EQ(c.at(15, 15), 0xFF00FF00u);
    EXPECT_EQ(c.at(6, 12), 0u);
    EXPECT_EQ(c.at(18, 12), 0u);
    // Alpha scales the coverage.
    Canvas faint(24, 24);
    draw_mask_sprite(faint.buffer(), 12, 12, 4, 0, filled_mask(), pack_colour(0, 255, 0, 100));
    // 100 is 0x64. Green is premultiplied to 255 * 100 / 255 = 100, so the green and alpha bytes
    // are equal.
    EXPECT_EQ(faint.at(12, 12), 0x64006400u);
}

TEST(Sprites, ClipToTheBufferWhateverTheirNumbers) {
    struct Case {
        const char* name;
        std::int32_t width, height;
        float x, y, size, angle;
    };
    // The extreme rows target the step from float to integer bounds. 3e38 + 3e38 exceeds the float
    // range and becomes infinite, and converting an infinite, NaN or oversized float to an integer
    // is undefined in C++, so bounds have to be limited while they are still floats.
    const Case cases[] = {
        {"straddling the top-left corner", 16, 8, 0, 0, 6, 0.7f},
        {"straddling the bottom-right corner", 16, 8, 16, 8, 6, 0.7f},
        {"far outside", 16, 8, -1e9f, 1e9f, 6, 0},
        {"larger than the buffer", 16, 8, 8, 4, 1e6f, 1},
        {"huge everything", 16, 8, 3e38f, -3e38f, 3e38f, 3e38f},
        {"not a number", 16, 8, kNaN, kNaN, kNaN, kNaN},
        {"infinite size", 16, 8, 8, 4, kInf, 0},
        {"infinite place", 16, 8, kInf, -kInf, 4, 0},
        {"negative size", 16, 8, 8, 4, -5, 0},
        {"tiny size", 16, 8, 8, 4, 1e-30f, 0},
        {"one pixel", 1, 1, 0.5f, 0.5f, 3, 0.3f},
        {"one row", 40, 1, 20, 0, 5, 0.3f},
        {"one column", 1, 40, 0, 20, 5, 0.3f},
    };
    for (const Case& k : cases) {
        Canvas disc(k.width, k.height);
        // The same size serves as the disc's radius and as the sprite's half size. What gets
        // painted is left open here; only the guards are checked.
        draw_soft_disc(disc.buffer(), k.x, k.y, k.size, pack_colour(255, 255, 255, 255));
        EXPECT_TRUE(disc.guards_intact()) << k.name;
        Canvas sprite(k.width, k.height);
        draw_mask_sprite(sprite.buffer(), k.x, k.y, k.size, k.angle, filled_mask(),
                         pack_colour(255, 255, 255, 255));
        EXPECT_TRUE(sprite.guards_intact()) << k.name;
    }
}

TEST(Sprites, ABufferWithoutRoomForItsSizesIsLeftAlone) {
    std::vector<std::uint32_t> pixels(10, 0);
    // Each row defeats a simpler size check. 4 x 4 needs 16 pixels but has 10; -2 * -5 is 10 and
    // would seem to fit; the square of the largest int32 has the low 32 bits 1, so a product cut
    // to 32 bits would pass as one pixel.
    const PixelBuffer buffers[] = {
        {pixels, 4, 4},
        {pixels, 0, 10},
        {pixels, 10, 0},
        {pixels, -2, -5},
        {{}, 1, 1},
        {pixels, std::numeric_limits<std::int32_t>::max(),
         std::numeric_limits<std::int32_t>::max()},
    };
    for (const PixelBuffer& b : buffers) {
        EXPECT_FALSE(b.drawable()) << b.width << "x" << b.height;
        // A radius of 50 around (1, 1) would reach all ten pixels, so an unchanged vector shows
        // that nothing was drawn.
        draw_soft_disc(b, 1, 1, 50, pack_colour(255, 255, 255, 255));
        draw_mask_sprite(b, 1, 1, 50, 0, filled_mask(), pack_colour(255, 255, 255, 255));
    }
    EXPECT_EQ(pixels, std::vector<std::uint32_t>(10, 0));
    // 5 x 2 needs exactly the ten pixels available: a span that just fits is drawable.
    EXPECT_TRUE((PixelBuffer{pixels, 5, 2}.drawable()));
}

}  // namespace
}  // namespace vellora::seasonal
