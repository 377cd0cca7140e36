/*
 * Checks the dock's size calculation: how icons, gaps, bar and window follow from the style, the
 * number of frames, the monitor width and the width of the system part. The table fixes whole
 * results for typical and extreme monitors, the sweep checks that growth never reverses, and the
 * last test covers an empty dock. Widths are in DIP, so pixels must be divided by the scale before
 * the call.
 */
#include "appearance/dock_metrics.hpp"

#include <gtest/gtest.h>

namespace vellora::appearance {
namespace {

// Sets only the three fields the cases vary; the rest keep the Appearance defaults.
appearance::Appearance style(double icon_size, double horizontal_padding, double hover_scale) {
    appearance::Appearance a;
    a.iconSize = icon_size;
    a.horizontalPadding = horizontal_padding;
    a.hoverScale = hover_scale;
    return a;
}

TEST(DockMetrics, TableOfMonitorsStylesAndItemCounts) {
    struct Row {
        const char* name;
        appearance::Appearance style;
        std::size_t frames;
        double monitor_dip;
        double system_dip;
        DockMetrics expected;
    };
    // The expected values can be rebuilt by hand. Row one: items are 2 x 12 + 10 x 32 + 9 x 14 =
    // 470, and content is 470 + 237 = 707. On 640 DIP the window is 640 - 16 = 624; taking off 24,
    // 237 and 9 x 7 leaves 300, and 300 / (10 x (32 + 7)) = 0.769 is the fit.
    const Row rows[] = {
        // side padding, spacing, fit, icon, max zoom, bar, items, content, window
        {"ten frames on a 1920 DIP monitor",
         style(32, 12, 1.10),
         10,
         1920,
         237,
         {12, 14, 1, 32, 0.1, 56, 470, 707, 874}},
        {"1920 px at scale 1.5 is 1280 DIP: still room",
         style(32, 12, 1.10),
         10,
         1280,
         237,
         {12, 14, 1, 32, 0.1, 56, 470, 707, 874}},
        {"crowded 1366 DIP monitor with the bell: icons shrink",
         style(48, 12, 1.10),
         20,
         1366,
         271,
         {15.883636363636, 12.867272727273, 0.838181818182, 40.232727272727, 0.1, 72, 1080.9,
          1351.9, 1350}},
        {"small 640 DIP monitor: the window fills it",
         style(32, 12, 1.10),
         10,
         640,
         237,
         {15.692307692308, 12.384615384615, 0.769230769231, 24.615384615385, 0.1, 56, 389, 626,
          624}},
        {"tiny 400 DIP monitor: a fifth of the icon, never less",
         style(32, 12, 1.10),
         10,
         400,
         237,
         {24.8, 8.4, 0.2, 6.4, 0.1, 56, 189.2, 426.2, 434}},
        {"huge 7680 DIP monitor: no growth beyond the rest size",
         style(32, 12, 1.10),
         10,
         7680,
         237,
         {12, 14, 1, 32, 0.1, 56, 470, 707, 874}},
        {"media controls and bell widen the content",
         style(32, 12, 1.10),
         10,
         1920,
         498,
         {12, 14, 1, 32, 0.1, 56, 470, 968, 1135}},
        {"only the Start button",
         style(32, 12, 1.10),
         1,
         1920,
         237,
         {12, 14, 1, 32, 0.1, 56, 56, 293, 316}},
        {"small icons keep the 48 DIP bar",
         style(16, 20, 1.75),
         31,
         1920,
         271,
         {17, 14, 1, 16, 0.75, 50, 950, 1221, 1904}},
        {"thirty items and media on 1920 DIP",
         style(32, 12, 1.10),
         31,
         1920,
         498,
         {12.489660876758, 13.785773366419, 0.969396195203, 31.020678246484, 0.1, 56,
          1400.193548387097, 1898.193548387097, 1904}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const DockMetrics m = compute_dock_metrics(r.style, r.frames, r.monitor_dip, r.system_dip);
        const DockMetrics& e = r.expected;
        // Side padding centres the icon in the bar, as in (56 - 24.615) / 2 = 15.692. It therefore
        // grows as icons shrink, while the bar height stays put.
        EXPECT_NEAR(m.side_padding, e.side_padding, 1e-9);
        EXPECT_NEAR(m.spacing, e.spacing, 1e-9);
        EXPECT_NEAR(m.fit_ratio, e.fit_ratio, 1e-9);
        EXPECT_NEAR(m.icon_size, e.icon_size, 1e-9);
        EXPECT_NEAR(m.max_zoom, e.max_zoom, 1e-12);
        EXPECT_DOUBLE_EQ(m.bar_height, e.bar_height);
        EXPECT_NEAR(m.items_width, e.items_width, 1e-9);
        EXPECT_NEAR(m.content_width, e.content_width, 1e-9);
        EXPECT_DOUBLE_EQ(m.window_width, e.window_width);
    }
}

TEST(DockMetrics, ShrinksMonotonicallyAndStaysInItsBounds) {
    const appearance::Appearance a = style(40, 12, 1.3);
    // Starts at the lowest fit allowed, so the first pass of the loop has a valid value to compare
    // with.
    double last_fit = 0.2;
    double last_window = 0;
    for (double monitor = 200; monitor <= 4000; monitor += 37) {
        SCOPED_TRACE(monitor);
        const DockMetrics m = compute_dock_metrics(a, 25, monitor, 271);
        EXPECT_GE(m.fit_ratio, 0.2);
        EXPECT_LE(m.fit_ratio, 1);
        EXPECT_GE(m.fit_ratio, last_fit);
        EXPECT_GE(m.window_width, last_window);
        // Never below the fixed part plus 11 DIP per frame.
        EXPECT_GE(m.window_width, 7 * 24 + 24 + 271 + 11 * 25);
        // The bar follows the unshrunk icon, 40 + 24 = 64, on each monitor width in the sweep.
        EXPECT_DOUBLE_EQ(m.bar_height, 64);
        EXPECT_DOUBLE_EQ(m.spacing, 7 + 7 * m.fit_ratio);
        last_fit = m.fit_ratio;
        last_window = m.window_width;
    }
}

TEST(DockMetrics, NoFramesNeitherDividesByZeroNorShrinks) {
    // Both side paddings remain, 2 x 12 = 24, and with the system part the window is 24 + 237 =
    // 261.
    const DockMetrics m = compute_dock_metrics(style(32, 12, 1.1), 0, 1920, 237);
    EXPECT_DOUBLE_EQ(m.fit_ratio, 1);
    EXPECT_DOUBLE_EQ(m.items_width, 24);
    EXPECT_DOUBLE_EQ(m.window_width, 261);
}

}  // namespace
}  // namespace vellora::appearance
