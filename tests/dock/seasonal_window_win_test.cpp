/*
 * Creates real overlay windows and presents pictures to them, then reads back the window's state
 * and the surface's pixels. A window starts hidden with a surface of the asked size; presenting
 * fits the surface to the new rectangle, has the renderer fill it, and places and shows the
 * window. Sizes of zero or less become one pixel, so there is a surface to draw into whatever the
 * rectangle.
 */
#include "dock/seasonal_window_win.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>

#include "windowing/test_window_class_win.hpp"

namespace vellora::dock {
namespace {

using windowing::testing::dock_class_instance;
using windowing::testing::ex_style;
using windowing::testing::pump_messages;
using windowing::testing::window_title;

using windowing::testing::expect_click_through_popup;
using windowing::testing::window_rect;

TEST(SeasonalWindow, PresentedOnceItShowsAtTheRectangle) {
    auto made = create_seasonal_window(dock_class_instance(), 300, 38);
    ASSERT_TRUE(made.ok()) << made.error().text();
    SeasonalOverlay overlay = std::move(made.value());
    // This handle is kept across both presents, so the later checks also show that the same window
    // is moved and not replaced.
    const HWND w = overlay.window.get();
    EXPECT_EQ(window_title(w), L"Vellora Dock Seasonal Effects");
    expect_click_through_popup(w);
    EXPECT_FALSE(IsWindowVisible(w)) << "hidden until its first picture";
    EXPECT_FALSE(overlay.shown);
    EXPECT_EQ(overlay.surface.width(), 300);

    int calls = 0;
    std::int32_t seen_w = 0;
    std::int32_t seen_h = 0;
    // Records the size it is given and fills the buffer with one known value, so the checks below
    // can tell a wrong size from a picture that never reached the surface.
    const SeasonalRenderer render = [&](std::span<std::uint32_t> pixels, std::int32_t width,
                                        std::int32_t height, const SeasonalRenderParams& params,
                                        double seconds) {
        ++calls;
        seen_w = width;
        seen_h = height;
        // Rows are packed without padding: 400 * 57 = 22800 pixels for the first rectangle.
        EXPECT_EQ(pixels.size(), static_cast<std::size_t>(width) * height);
        EXPECT_EQ(params.season, appearance::SeasonKind::Winter);
        // Only a lower bound, as the animation time depends on when the test runs.
        EXPECT_GE(seconds, 0.0);
        std::fill(pixels.begin(), pixels.end(), 0x80808080u);
    };
    SeasonalRenderParams params;
    params.season = appearance::SeasonKind::Winter;
    // Another size than the one it was made with: the surface follows the rectangle.
    const PixelRect rect{120, 500, 520, 557};
    auto presented = present_seasonal_window(overlay, HWND_TOP, rect, params, render);
    ASSERT_TRUE(presented.ok()) << presented.error().text();
    // Messages are pumped before the count is read, so a second rendering set off by them would
    // show.
    pump_messages();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen_w, 400);
    EXPECT_EQ(seen_h, 57);
    EXPECT_EQ(overlay.surface.width(), 400);
    EXPECT_EQ(overlay.surface.height(), 57);
    EXPECT_EQ(overlay.surface.pixel(5, 5), 0x80808080u) << "the renderer drew into the surface";
    EXPECT_TRUE(overlay.shown);
    EXPECT_TRUE(IsWindowVisible(w));
    const RECT r = window_rect(w);
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.top, 500);
    EXPECT_EQ(r.right, 520);
    EXPECT_EQ(r.bottom, 557);

    // The same size again keeps the surface and its pixels' buffer.
    const std::uint32_t* before = overlay.surface.pixels();
    // Moved by 10 pixels each way but still 400 by 57, so the buffer's address must not change.
    ASSERT_TRUE(
        present_seasonal_window(overlay, HWND_TOP, PixelRect{130, 510, 530, 567}, params, render)
            .ok());
    EXPECT_EQ(overlay.surface.pixels(), before);
    EXPECT_EQ(window_rect(w).left, 130);
}

TEST(SeasonalWindow, EveryRectangleGetsASurface) {
    auto made = create_seasonal_window(dock_class_instance(), 0, -3);
    ASSERT_TRUE(made.ok()) << made.error().text();
    SeasonalOverlay overlay = std::move(made.value());
    EXPECT_EQ(overlay.surface.width(), 1);
    EXPECT_EQ(overlay.surface.height(), 1);
    // Width 0 and height -10, with a default-constructed renderer: presenting must still succeed
    // and leave the single pixel zero.
    ASSERT_TRUE(present_seasonal_window(overlay, HWND_TOP, PixelRect{50, 50, 50, 40}, {}, {}).ok());
    EXPECT_EQ(overlay.surface.width(), 1);
    EXPECT_EQ(overlay.surface.height(), 1);
    EXPECT_EQ(overlay.surface.pixel(0, 0), 0u) << "without a renderer the picture is empty";
}

}  // namespace
}  // namespace vellora::dock
