// The music strip on a real layered dock window: redrawn alone into its dirty rectangle and
// presented, drawn in place by the full frame, and fed by the system's loopback capture, which
// Wine does not have: there the capture fails and the strip stays at rest.

#include <windows.h>

#include "dock/spectrum_strip_win.hpp"

#include <gtest/gtest.h>

#include <cstdint>

#include "audio/loopback_capture_win.hpp"
#include "base/com_win.hpp"
#include "dock/media_capture.hpp"
#include "platform/win/wine_compat_win.hpp"
#include "testing/eventually.hpp"
#include "windowing/test_window_class_win.hpp"

namespace vellora::dock {
namespace {

using windowing::testing::dock_class_instance;

constexpr std::uint32_t kOpaqueRed = 0xFFFF0000;  // premultiplied BGRA word

// A dock window of 560 x 132 pixels at scale 1: content at x0 = 20, 500 wide, items 306 wide,
// bar 54 high from y 76. The strip: x 330..503, y 52..76.
class WaveStripOnWine : public ::testing::Test {
  protected:
    void SetUp() override {
        run.instance = dock_class_instance();
        ASSERT_NE(run.instance, nullptr);
        DockState& s = run.state;
        s.services = minimal_dock_services(
            [](std::uint32_t process_id) { return audio::start_capture(process_id); });
        auto dock =
            windowing::create_popup_window(run.instance, L"Vellora Wave Test Dock", WS_EX_LAYERED);
        ASSERT_TRUE(dock.ok()) << dock.error().text();
        s.dock_window.emplace(std::move(dock.value()));
        s.scale = 1;
        s.metrics.bar_height = 54;
        s.metrics.content_width = 500;
        s.metrics.items_width = 306;
        s.rectangle.origin = PixelPoint{100, 500};
        s.rectangle.size = PixelSize{560, 132};
        s.rectangle.content_x_dip = 20;
        s.rectangle.bar_top_dip = 76;
        s.settings.appearance.horizontalPadding = 12;
        s.settings.appearance.cornerRadius = 17;
        s.items.media_shown = true;
        auto renderer = build_render_resources(560, 132, 1);
        ASSERT_TRUE(renderer.ok()) << renderer.error().text();
        s.renderer.emplace(std::move(renderer.value()));
    }

    std::uint32_t pixel(int x, int y) const {
        return run.state.renderer->surface.target().surface.pixel(x, y);
    }
    static int alpha(std::uint32_t p) { return static_cast<int>(p >> 24); }

    void fill_surface_red() {
        auto drawn = run.state.renderer->surface.draw(std::nullopt, graphics::rgba(255, 0, 0),
                                                      [](graphics::Canvas&) {});
        ASSERT_TRUE(drawn.ok()) << drawn.error().text();
    }

    // Some pixel of the strip's rectangle shows something.
    bool strip_has_ink() const {
        for (int y = 52; y < 76; ++y) {
            for (int x = 330; x < 503; ++x) {
                if (alpha(pixel(x, y)) > 0) {
                    return true;
                }
            }
        }
        return false;
    }

    void set_levels(float level) {
        run.state.wave.wave_levels.fill(level);
        run.state.wave.wave_peaks.fill(level);
    }

    CoInitScope com_{COINIT_APARTMENTTHREADED};
    DockRun run{DockRunOptions{}};
};

TEST_F(WaveStripOnWine, OnlyTheStripIsRedrawnAndPresented) {
    ASSERT_NO_FATAL_FAILURE(fill_surface_red());
    set_levels(0.5f);
    for (std::uint8_t style = 0; style < 8; ++style) {
        SCOPED_TRACE(static_cast<int>(style));
        run.state.settings.preferences.WaveStyle = style;
        const Result<void> presented = present_wave_layer(run);
        ASSERT_TRUE(presented.ok()) << presented.error().text();
        EXPECT_TRUE(strip_has_ink());
        // Around the strip the frame stays as it was.
        for (const auto& [x, y] : {std::pair{329, 60}, std::pair{503, 60}, std::pair{400, 51},
                                   std::pair{400, 76}, std::pair{10, 10}}) {
            EXPECT_EQ(pixel(x, y), kOpaqueRed) << x << "," << y;
        }
    }
    // Inside the strip the old frame is cleared first: its corner, outside every shape, is
    // transparent now.
    EXPECT_EQ(alpha(pixel(331, 53)), 0);
    // The bars style: the middle column's bar rises 11 pixels from the strip's bottom edge
    // (y 65..76), brightest at its top, fading downwards.
    run.state.settings.preferences.WaveStyle = 0;
    ASSERT_TRUE(present_wave_layer(run).ok());
    const int middle = 414;  // 330 + 6 + 15.5 x (173 - 12) / 32
    EXPECT_GT(alpha(pixel(middle, 66)), 80);
    EXPECT_GT(alpha(pixel(middle, 66)), alpha(pixel(middle, 74)));
    EXPECT_EQ(alpha(pixel(middle, 62)), 0);
}

TEST_F(WaveStripOnWine, TheFullFrameDrawsTheStripInItsPlace) {
    set_levels(0.5f);
    run.state.settings.appearance.background = "#203040";
    ASSERT_TRUE(paint_dock(run).ok());
    EXPECT_TRUE(strip_has_ink());

    // Hidden behind a maximised window the strip is left out.
    run.state.foreground_mode = 1;
    ASSERT_TRUE(paint_dock(run).ok());
    EXPECT_FALSE(strip_has_ink());
}

TEST_F(WaveStripOnWine, ACaptureThatCannotStartLeavesTheStripAtRest) {
    MediaService& media = *run.state.services.media;
    ASSERT_TRUE(media.set_capture_process(GetCurrentProcessId()));
    ASSERT_TRUE(media.capture_stats());
    if (platform::running_under_wine()) {
        ASSERT_TRUE(vellora::testing::eventually([&] { return media.capture_stats()->finished; }));
        const CaptureStats stats = *media.capture_stats();
        EXPECT_LT(stats.status, 0) << std::hex << stats.status;
        EXPECT_EQ(stats.packets, 0u);
    }
    // This process plays nothing, and without process loopback nothing arrives at all.
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(step_wave_now(run));
    }
    EXPECT_FALSE(wave_visible(run.state.wave));
    ASSERT_TRUE(present_wave_layer(run).ok());

    // The dock switched off: the capture is let go.
    EXPECT_TRUE(media.set_capture_process(0));
    EXPECT_FALSE(media.capture_stats());
}

}  // namespace
}  // namespace vellora::dock
