#include "desktop_clock/clock_geometry.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellora::desktop_clock {
namespace {

using appearance::ClockConfig;

constexpr PixelRect kFullHd{0, 0, 1920, 1080};
// A 40 px taskbar strip at the bottom.
constexpr MonitorArea kDesktop{PixelRect{0, 0, 1920, 1040}, kFullHd, 1.0};

ClockConfig config(std::uint8_t size, std::uint16_t x, std::uint16_t y) {
    return ClockConfig{true, size, x, y};
}

PixelRect desktop_box(const MonitorArea& area, const ClockConfig& c) {
    const ClockGeometry g = clock_geometry(area, c, static_cast<float>(area.monitor.left),
                                           static_cast<float>(area.monitor.top), 1.0f);
    return clock_box(g, c);
}

TEST(ClockGeometry, RangesOnTheDesktop) {
    // Size 1 at scale 1: 10 px a unit; the box's centre keeps 145 + 32 px from the sides and
    // 80 + 32 px from the top and the work area's bottom.
    EXPECT_EQ(clock_geometry(kDesktop, config(1, 500, 500), 0, 0, 1),
              (ClockGeometry{10, 177, 960, 1743, 112, 540, 928}));
}

struct BoxCase {
    std::string name;
    MonitorArea area;
    ClockConfig config;
    PixelRect box;
};

TEST(ClockGeometry, BoxOnTheDesktop) {
    const std::vector<BoxCase> cases = {
        {"centre", kDesktop, config(1, 500, 500), {815, 460, 1105, 620}},
        {"small size rounds half away from zero",
         kDesktop,
         config(0, 500, 500),
         {851, 480, 1069, 600}},
        {"large size", kDesktop, config(2, 500, 500), {757, 428, 1163, 652}},
        {"a size above 2 paints as 2", kDesktop, config(7, 500, 500), {757, 428, 1163, 652}},
        {"0 is 32 DIP from the work area's near edges",
         kDesktop,
         config(1, 0, 0),
         {32, 32, 322, 192}},
        {"1000 is 32 DIP from the far edges",
         kDesktop,
         config(1, 1000, 1000),
         {1598, 848, 1888, 1008}},
        {"over 1000 counts as 1000", kDesktop, config(1, 65535, 4000), {1598, 848, 1888, 1008}},
        {"250 is half way to the centre", kDesktop, config(1, 250, 750), {424, 654, 714, 814}},
        {"the scale grows the unit and the margin",
         MonitorArea{PixelRect{0, 0, 2560, 1380}, PixelRect{0, 0, 2560, 1440}, 1.5},
         config(2, 0, 500),
         {48, 552, 657, 888}},
        // A taskbar on the left: the near edge is the work area's, not the monitor's.
        {"work area starting inside the monitor",
         MonitorArea{PixelRect{100, 0, 1920, 1080}, kFullHd, 1.0},
         config(1, 0, 500),
         {132, 460, 422, 620}},
        // A monitor left of the primary one: everything is in screen pixels.
        {"monitor left of the origin",
         MonitorArea{PixelRect{-1920, 0, 0, 1040}, PixelRect{-1920, 0, 0, 1080}, 1.0},
         config(1, 500, 0),
         {-1105, 32, -815, 192}},
        // A work area that leaves out the monitor's centre: 500 is the nearest allowed point.
        {"centre outside the work area",
         MonitorArea{PixelRect{0, 0, 1920, 400}, kFullHd, 1.0},
         config(1, 500, 500),
         {815, 240, 1105, 400}},
        // 100 x 40 px: the height limits the unit to 2.5, and the margin pins every position
        // to the one allowed centre.
        {"tiny work area, position 0",
         MonitorArea{PixelRect{0, 0, 100, 40}, kFullHd, 1.0},
         config(2, 0, 0),
         {28, 0, 101, 40}},
        {"tiny work area, position 1000",
         MonitorArea{PixelRect{0, 0, 100, 40}, kFullHd, 1.0},
         config(2, 1000, 1000),
         {28, 0, 101, 40}},
        // Narrow and low: width / 29 wins over height / 16.
        {"narrow work area",
         MonitorArea{PixelRect{0, 0, 290, 1040}, kFullHd, 1.0},
         config(2, 500, 500),
         {0, 460, 290, 620}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(desktop_box(c.area, c.config), c.box) << c.name;
    }
}

TEST(ClockGeometry, PreviewMapsTheMonitorIntoItsRectangle) {
    // A tenth of the desktop, drawn at (50, 20): the box is a tenth as large at the mapped place.
    const ClockConfig c = config(1, 500, 500);
    const ClockGeometry g = clock_geometry(kDesktop, c, 50, 20, 0.1f);
    EXPECT_FLOAT_EQ(g.unit, 1.0f);
    EXPECT_FLOAT_EQ(g.centre_x, 146.0f);
    EXPECT_FLOAT_EQ(g.low_x, 50 + 14.5f + 3.2f);
    EXPECT_EQ(clock_box(g, c), (PixelRect{132, 66, 161, 82}));
}

TEST(ClockGeometry, BoxIsNeverEmpty) {
    const std::vector<MonitorArea> areas = {
        {PixelRect{0, 0, 1, 1}, kFullHd, 1.0},
        {PixelRect{500, 500, 400, 400}, kFullHd, 1.0},  // inverted work rectangle
        {PixelRect{0, 0, 0, 0}, PixelRect{0, 0, 0, 0}, 1.0},
    };
    for (const auto& area : areas) {
        for (const float factor : {1.0f, 0.01f, 0.0f}) {
            const ClockConfig c = config(0, 500, 500);
            const PixelRect box = clock_box(clock_geometry(area, c, 0, 0, factor), c);
            EXPECT_GE(box.width(), 1) << factor;
            EXPECT_GE(box.height(), 1) << factor;
        }
    }
}

TEST(ClockGeometry, ClampedConfigDrawsAlike) {
    EXPECT_EQ(clamped_clock_config(ClockConfig{true, 9, 1001, 65535}),
              (ClockConfig{true, 2, 1000, 1000}));
    EXPECT_EQ(clamped_clock_config(ClockConfig{false, 1, 0, 1000}),
              (ClockConfig{false, 1, 0, 1000}));
}

}  // namespace
}  // namespace vellora::desktop_clock
