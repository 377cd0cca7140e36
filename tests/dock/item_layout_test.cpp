/*
 * Checks where the dock's icon frames sit at rest and while magnified. The rule behind the numbers
 * is that the strip keeps a fixed width: growing icons first use up side padding and spacing
 * beyond a minimum, and once that slack is gone the growth itself is scaled down. Worked examples
 * with exact values come first, then a table crosses several bars with several zoom patterns,
 * including broken ones. The last test covers the reuse of the frame list and the number of
 * springs.
 */
#include "dock/item_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "dock/magnification.hpp"

namespace vellora::dock {
namespace {

Appearance style(double icon_size, double hover_scale) {
    Appearance a;
    a.iconSize = icon_size;
    a.hoverScale = hover_scale;
    return a;
}

// The right edge of the last frame plus the padding after it, which equals the padding before
// the first: the width of the bar's item strip.
double strip_width(const std::vector<ItemFrame>& frames) {
    // Reads the first and last frame, so the list must not be empty.
    return frames.back().x + frames.back().width + frames.front().x;
}

TEST(ItemLayout, RestFramesOfTheWorkedExample) {
    const DockMetrics m = compute_dock_metrics(style(32, 1.1), 10, 1920, 237);
    std::vector<ItemFrame> frames;
    layout_rest_frames(m, 10, frames);
    ASSERT_EQ(frames.size(), 10u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        // Exact comparison works because all these values are whole numbers that doubles hold
        // exactly. The step of 46 is the 32 wide icon plus a spacing of 14.
        EXPECT_EQ(frames[i], (ItemFrame{12 + 46.0 * static_cast<double>(i), 11, 32, 2}));
    }
    EXPECT_DOUBLE_EQ(strip_width(frames), m.items_width);

    std::vector<ItemFrame> from_springs;
    // Default springs have no zoom, so the animated path must give the very frames of the rest
    // path; otherwise icons would jump when magnification starts or ends.
    layout_item_frames(m, std::vector<ZoomSpring>(10), from_springs);
    EXPECT_EQ(from_springs, frames);
}

TEST(ItemLayout, MagnificationTakesPaddingAndSpacingBeforeRefusingGrowth) {
    const DockMetrics m = compute_dock_metrics(style(32, 1.75), 10, 1920, 237);
    // Stops the test if this is off, since the growth figures below are built on 0.75 times 32,
    // which is 24 per icon.
    ASSERT_DOUBLE_EQ(m.max_zoom, 0.75);
    std::vector<ZoomSpring> springs(10);
    std::vector<ItemFrame> frames;

    // One item at 0.1 zoom: 3.2 DIP of growth against 93 DIP of slack, all of it granted.
    springs[4].zoom = 0.1;
    layout_item_frames(m, springs, frames);
    // The slack of 93 is 6 from each side padding (12 down to 6) plus 9 from each of the nine gaps
    // (14 down to 5). The part left over scales padding and gaps alike.
    const double left = (93 - 3.2) / 93;
    EXPECT_NEAR(frames[0].x, 6 + 6 * left, 1e-12);
    EXPECT_NEAR(frames[1].x - frames[0].x - 32, 5 + 9 * left, 1e-12);
    EXPECT_NEAR(frames[4].width, 35.2, 1e-12);
    EXPECT_NEAR(frames[4].y, 11 - 3.2 - 1.6, 1e-12);
    // The inner pad grows with the icon: 2 times 1.1.
    EXPECT_NEAR(frames[4].pad, 2.2, 1e-12);
    EXPECT_NEAR(strip_width(frames), m.items_width, 1e-9);

    // Every item at full zoom wants 240 DIP: padding 6, spacing 5, growth scaled to 93 / 240.
    for (ZoomSpring& s : springs) {
        s.zoom = 0.75;
    }
    layout_item_frames(m, springs, frames);
    EXPECT_DOUBLE_EQ(frames[0].x, 6);
    // Each icon gets 24 times 0.3875, or 9.3, and is 41.3 wide. Ten of them with two paddings of 6
    // and nine gaps of 5 make 470, the width at rest.
    EXPECT_NEAR(frames[0].width, 32 + 24 * 93.0 / 240.0, 1e-12);
    EXPECT_NEAR(frames[1].x - (frames[0].x + frames[0].width), 5, 1e-12);
    EXPECT_NEAR(strip_width(frames), m.items_width, 1e-9);
    // A frame rises by its growth and half as much again.
    const double extra = 24 * 93.0 / 240.0;
    EXPECT_NEAR(frames[0].y, 11 - extra - extra / 2, 1e-12);

    // Beyond 12 DIP of growth the extra rise stops at 6 DIP.
    const DockMetrics big = compute_dock_metrics(style(48, 1.75), 10, 1920, 237);
    std::vector<ZoomSpring> one(10);
    one[3].zoom = 0.75;
    layout_item_frames(big, one, frames);
    EXPECT_DOUBLE_EQ(frames[3].width, 84);
    // Half of the 36 growth would be 18, so the limit of 6 applies and the top lands at -31.
    EXPECT_DOUBLE_EQ(frames[3].y, 11 - 36 - 6);
}

TEST(ItemLayout, InvariantsOverATableOfBarsAndZooms) {
    struct Bar {
        const char* name;
        DockMetrics metrics;
        std::size_t frames;
    };
    const Bar bars[] = {
        {"ten items", compute_dock_metrics(style(32, 1.1), 10, 1920, 237), 10},
        {"thirty items, big zoom", compute_dock_metrics(style(48, 1.75), 31, 1920, 271), 31},
        {"shrunk icons on a tiny monitor", compute_dock_metrics(style(32, 1.5), 12, 400, 237), 12},
        {"only Start", compute_dock_metrics(style(32, 1.5), 1, 1920, 237), 1},
        {"hover scale 1", compute_dock_metrics(style(40, 1.0), 8, 1920, 237), 8},
    };
    struct Zooms {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing and get the bar's
        // metrics and frame count as arguments.
        std::vector<ZoomSpring> (*make)(const DockMetrics&, std::size_t);
    };
    const Zooms patterns[] = {
        {"rest", [](const DockMetrics&, std::size_t n) { return std::vector<ZoomSpring>(n); }},
        {"settled under the second slot",
         [](const DockMetrics& m, std::size_t n) {
             // This is the centre of the second icon at rest. In the first bar that is 12 + 14 +
             // 48 = 74, and its frame runs from 58 to 90.
             return magnification_targets(m, m.side_padding + m.spacing + m.icon_size * 1.5, 0, n);
         }},
        {"settled at the right end",
         [](const DockMetrics& m, std::size_t n) {
             return magnification_targets(m, m.items_width - m.side_padding, 0, n);
         }},
        {"all beyond the maximum",
         [](const DockMetrics&, std::size_t n) {
             // A zoom of 5 is far above any bar's maximum, so the width limit below holds only if
             // the layout clamps it.
             return std::vector<ZoomSpring>(n, ZoomSpring{5, 0});
         }},
        {"negative, not-a-number and overshooting zooms",
         [](const DockMetrics& m, std::size_t n) {
             const double nan = std::numeric_limits<double>::quiet_NaN();
             std::vector<ZoomSpring> s(n);
             for (std::size_t i = 0; i < n; ++i) {
                 // Cycles through the three kinds of bad zoom by index, so they meet side by side
                 // in one strip. The bar with a single frame gets just the negative one.
                 s[i].zoom = i % 3 == 0 ? -0.4 : i % 3 == 1 ? nan : m.max_zoom * 1.2;
             }
             return s;
         }},
    };
    // Shared by all rows, so a bar with fewer frames than the one before it also checks that
    // leftovers are dropped.
    std::vector<ItemFrame> frames;
    for (const Bar& bar : bars) {
        for (const Zooms& pattern : patterns) {
            SCOPED_TRACE(std::string(bar.name) + " / " + pattern.name);
            const DockMetrics& m = bar.metrics;
            const std::vector<ZoomSpring> springs = pattern.make(m, bar.frames);
            layout_item_frames(m, springs, frames);
            ASSERT_EQ(frames.size(), bar.frames);
            // Taken from the computed icon size, not the requested one, as a narrow monitor can
            // make it smaller.
            const double max_width = m.icon_size * (1 + std::max(m.max_zoom, 0.0));
            for (std::size_t i = 0; i < frames.size(); ++i) {
                SCOPED_TRACE(i);
                const ItemFrame& f = frames[i];
                ASSERT_TRUE(std::isfinite(f.x) && std::isfinite(f.y) && std::isfinite(f.width));
                EXPECT_GE(f.width, m.icon_size - 1e-12);
                EXPECT_LE(f.width, max_width + 1e-9);
                // Inside the plate: the strip horizontally, the bar's bottom edge below and
                // the window's top above.
                EXPECT_GE(f.x, std::min(m.side_padding, 6.0) - 1e-9);
                EXPECT_LE(f.x + f.width, m.items_width + 1e-9);
                // Frames are square, so the width also serves as the height.
                EXPECT_LE(f.y + f.width, m.bar_height);
                EXPECT_GE(f.y, -(kDockBarLineDip - m.bar_height));
                if (i > 0) {
                    // Order kept, no overlap, at least the narrowest gap between frames.
                    EXPECT_GE(f.x - (frames[i - 1].x + frames[i - 1].width), 5 - 1e-9);
                }
            }
            EXPECT_NEAR(strip_width(frames), m.items_width, 1e-9);
        }
    }
}

TEST(ItemLayout, ReusesTheListAndKeepsOneSpringPerFrame) {
    const DockMetrics m = compute_dock_metrics(style(32, 1.1), 6, 1920, 237);
    std::vector<ItemFrame> frames(40);
    layout_item_frames(m, std::vector<ZoomSpring>(6), frames);
    EXPECT_EQ(frames.size(), 6u);

    std::vector<ZoomSpring> springs{{0.1, 1}, {0.05, 0}};
    resize_springs(springs, 4);
    // There is one spring more than the item count passed in, so 4 gives 5. Existing springs keep
    // their motion and new ones start at rest.
    ASSERT_EQ(springs.size(), 5u);
    EXPECT_EQ(springs[0], (ZoomSpring{0.1, 1}));
    EXPECT_EQ(springs[4], ZoomSpring{});
    // Zero items still leave one spring, and the first one survives with its values.
    resize_springs(springs, 0);
    EXPECT_EQ(springs, (std::vector<ZoomSpring>{{0.1, 1}}));
}

}  // namespace
}  // namespace vellora::dock
