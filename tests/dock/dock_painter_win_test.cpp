#include "dock/dock_painter_win.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>

#include "base/com_win.hpp"
#include "graphics/solid_icon_win.hpp"

namespace vellora::dock {
namespace {

struct Px {
    int r, g, b, a;
};

Px at(const DockRenderer& renderer, int x, int y) {
    const std::uint32_t p = renderer.surface.target().surface.pixel(x, y);
    return Px{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
              static_cast<int>(p & 0xFF), static_cast<int>(p >> 24)};
}

bool close_to(int value, int expected, int tolerance = 4) {
    return std::abs(value - expected) <= tolerance;
}

class DockPainterWin : public ::testing::Test {
  protected:
    CoInitScope com_{COINIT_APARTMENTTHREADED};
};

// A dark solid dock at scale 1: content at x0 = 20, bar from y 76 to 130, frames of 40 DIP
// every 50: the Start button, the settings item, and an app whose icon is a 24-bit handle.
TEST_F(DockPainterWin, TheFrameLandsOnTheLayeredSurface) {
    auto built = build_render_resources(400, 132, 1);
    ASSERT_TRUE(built.ok()) << built.error().text();
    DockRenderer& renderer = *built;
    ASSERT_NE(renderer.resources.logo, nullptr);
    EXPECT_EQ(renderer.resources.logo->width, 64);

    HICON icon = graphics::testing::rgb24_icon(32, 0xE02080, [](int, int) { return false; });
    ASSERT_NE(icon, nullptr);

    DockFrameInput in;
    in.scale = 1;
    in.metrics.bar_height = 54;
    in.metrics.content_width = 300;
    in.metrics.items_width = 200;
    in.content_x = 20;
    in.corner_radius = 17;
    in.background = "#203040";
    in.logo = renderer.resources.logo;
    for (int i = 0; i < 3; ++i) {
        in.frames.push_back(ItemFrame{10.0 + 50 * i, 7, 40, 4});
    }
    PaintItem settings;
    settings.id = "vellora:settings";
    PaintItem app;
    app.id = "app";
    app.name = "App";
    app.state = 4;
    app.icon = PaintIcon{nullptr, 2, reinterpret_cast<graphics::NativeIconHandle>(icon)};
    in.items = {settings, app};

    auto frame = draw_dock_frame(renderer, in);
    DestroyIcon(icon);
    ASSERT_TRUE(frame.ok()) << frame.error().text();
    EXPECT_EQ(*frame, graphics::FrameStatus::Drawn);

    // Above the bar nothing is drawn.
    EXPECT_EQ(at(renderer, 200, 40).a, 0);
    EXPECT_EQ(at(renderer, 5, 100).a, 0);
    // The plate between the frames: the style's colour, opaque.
    const Px plate = at(renderer, 250, 100);
    EXPECT_EQ(plate.a, 255);
    EXPECT_TRUE(close_to(plate.r, 32) && close_to(plate.g, 48) && close_to(plate.b, 64))
        << plate.r << " " << plate.g << " " << plate.b;
    // The Start logo's top-left square (square 30, 83, side 40): a light blue near its corner.
    const Px start = at(renderer, 34, 87);
    EXPECT_EQ(start.a, 255);
    EXPECT_GT(start.b, 200);
    EXPECT_GT(start.g, 150);
    // The settings item shows the embedded logo: blue, opaque in its square's middle quarter.
    const Px logo = at(renderer, 80 + 8, 83 + 8);
    EXPECT_GT(logo.a, 200);
    EXPECT_GT(logo.b, logo.r);
    // The app's 24-bit icon handle (square 130, 83; icon at 136, 89, 29 px) is opaque on top.
    const Px handle = at(renderer, 150, 103);
    EXPECT_EQ(handle.a, 255);
    EXPECT_TRUE(close_to(handle.r, 0xE0) && close_to(handle.g, 0x20) && close_to(handle.b, 0x80))
        << handle.r << " " << handle.g << " " << handle.b;
    // The foreground mark under it, 8 x 3 at (150, 123.5), light on the dark backdrop.
    const Px mark = at(renderer, 150, 123);
    EXPECT_GT(mark.g, 200);
    EXPECT_EQ(mark.a, 255);
}

TEST_F(DockPainterWin, AFullScreenAppLeavesTheFrameUndrawn) {
    EXPECT_FALSE(dock_paints(true, kForegroundFullScreen));
}

}  // namespace
}  // namespace vellora::dock
