/*
 * Pins the prototype's rules to worked numbers: where the bar sits, which tile the cursor hits,
 * when a preview opens and hides, how band levels are reduced, and the exact summary text. The
 * hover tests share a fixture that feeds one HarnessHover through successive steps on a manual
 * clock, so the order of steps and clock advances is part of each scenario. A HarnessHoverDecision
 * describes a single step, while the hovered tile and the running delays live in the HarnessHover.
 */
#include "prototype_harness/prototype_harness.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace vellora::prototype_harness {
namespace {

using std::chrono::milliseconds;

TEST(HarnessLayout, WidthPlaceAndTileLimitFollowTheScreen) {
    struct Case {
        std::int32_t screen_w, screen_h;
        std::int32_t width, x, y;
        std::size_t tiles;
    };
    // Between the limits 640 and 1740 the width is the screen's less 40; x is half of what remains
    // and y the height less 207, so 1366 x 768 gives 1326, 20 and 561. The fixed 640 on a 600 wide
    // screen puts x at -20. A tile takes 60 pixels, so 640 holds 3 and 760 holds 5.
    const Case cases[] = {
        {1366, 768, 1326, 20, 561, 14},
        {1920, 1080, 1740, 90, 873, 16},  // capped at 1740 wide and at 16 tiles
        {680, 600, 640, 20, 393, 3},      // narrower than 681: fixed 640
        {681, 600, 641, 20, 393, 3},
        {600, 207, 640, -20, 0, 3},  // too short: top edge
        {800, 208, 760, 20, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen_w);
        const HarnessLayout l = harness_layout(c.screen_w, c.screen_h);
        EXPECT_EQ(l.width, c.width);
        EXPECT_EQ(l.x, c.x);
        EXPECT_EQ(l.y, c.y);
        EXPECT_EQ(l.screen_width, c.screen_w);
        EXPECT_EQ(harness_tile_limit(l.width), c.tiles);
    }
}

TEST(HarnessLayout, TileHitTestAndCloseGlyph) {
    const HarnessLayout l = harness_layout(1366, 768);  // x 20, y 561
    struct Case {
        std::int32_t cx, cy;
        std::size_t count;
        std::optional<std::size_t> tile;
    };
    // Cursor points are screen pixels. Tile n starts at 20 + 14 + 60n, so three tiles end at 34 +
    // 179 = 213, and the bar's last row is 561 + 71 = 632.
    const Case cases[] = {
        {34, 561, 3, 0},             // first pixel of tile 0
        {33, 561, 3, std::nullopt},  // left of the tiles
        {93, 600, 3, 0},
        {94, 600, 3, 1},
        {34 + 179, 632, 3, 2},  // last row of the bar
        {34 + 179, 633, 3, std::nullopt},
        {34 + 180, 600, 3, std::nullopt},  // a fourth tile that does not exist
        {34, 10, 3, 0},                    // anywhere above the bar's bottom row counts
        {34, 600, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cx << "," << c.cy);
        EXPECT_EQ(harness_tile_at(l, c.cx, c.cy, c.count), c.tile);
    }
    EXPECT_FALSE(harness_close_hit(l, 1326 - 47));
    EXPECT_TRUE(harness_close_hit(l, 1326 - 46));
    EXPECT_TRUE(harness_close_hit(l, 1325));
    // The bar's x, two tile steps of 60, then 44 to the middle of a tile's 36 pixel icon, which
    // starts at 26.
    EXPECT_EQ(harness_preview_anchor_x(l, 2), 20 + 120 + 44);
}

// Keeps the hover state between steps, with a clock that moves only when a test advances it. Tile0
// lies in the first tile's 34 to 93, tile1 in 94 to 153, and off is past the third tile's end at
// 213.
class HarnessHoverTest : public testing::Test {
  protected:
    HarnessHoverDecision step(std::optional<PixelPoint> cursor, bool shown = false,
                              bool in_preview = false, bool timed = false) {
        return step_harness_hover(hover, layout, 3,
                                  {clock.now(), timed, cursor, shown, in_preview});
    }
    HarnessLayout layout = harness_layout(1366, 768);
    HarnessHover hover;
    ManualClock clock;
    const PixelPoint tile0{40, 600};
    const PixelPoint tile1{100, 600};
    const PixelPoint off{900, 600};
};

TEST_F(HarnessHoverTest, DwellOpensThePreviewOncePerTile) {
    HarnessHoverDecision d = step(tile0);
    EXPECT_TRUE(d.redraw);
    EXPECT_FALSE(d.open_tile);
    // The dwell counts from the step that first saw the tile: 329 ms is too early, 330 opens the
    // preview.
    clock.advance(milliseconds(329));
    d = step(tile0);
    EXPECT_FALSE(d.redraw);
    EXPECT_FALSE(d.open_tile);
    clock.advance(milliseconds(1));
    d = step(tile0);
    EXPECT_EQ(d.open_tile, 0u);
    clock.advance(milliseconds(33));
    EXPECT_FALSE(step(tile0, true).open_tile);  // already showing that tile

    // A new tile restarts the dwell and then replaces the preview.
    d = step(tile1, true);
    EXPECT_TRUE(d.redraw);
    EXPECT_FALSE(d.open_tile);
    clock.advance(milliseconds(330));
    EXPECT_EQ(step(tile1, true).open_tile, 1u);
}

TEST_F(HarnessHoverTest, LeavingHidesAfter220MsUnlessInsideThePreview) {
    step(tile0);
    clock.advance(milliseconds(400));
    ASSERT_EQ(step(tile0).open_tile, 0u);

    HarnessHoverDecision d = step(off, true);
    EXPECT_TRUE(d.redraw);  // the hover highlight goes
    EXPECT_FALSE(d.hide_preview);
    // The leave delay must be exceeded, not just reached: 220 ms keeps the preview and 221 hides
    // it, whereas the dwell opens at exactly 330.
    clock.advance(milliseconds(220));
    EXPECT_FALSE(step(off, true).hide_preview);
    // Inside the popup the leave instant is forgotten.
    clock.advance(milliseconds(100));
    EXPECT_FALSE(step(off, true, true).hide_preview);
    EXPECT_FALSE(hover.leave_since);
    EXPECT_FALSE(step(off, true).hide_preview);  // leaves again: counting restarts
    clock.advance(milliseconds(221));
    d = step(off, true);
    EXPECT_TRUE(d.hide_preview);
    EXPECT_FALSE(d.redraw);
    EXPECT_FALSE(hover.preview_tile);

    // Back on the same tile after a hide: the preview opens again after the dwell.
    step(tile0);
    clock.advance(milliseconds(330));
    EXPECT_EQ(step(tile0).open_tile, 0u);
}

TEST_F(HarnessHoverTest, UnknownCursorChangesNothing) {
    step(tile0);
    // The dwell has long passed, so a known cursor on the tile would open the preview here.
    // Without a position the step decides nothing and keeps the hovered tile.
    clock.advance(milliseconds(500));
    const HarnessHoverDecision d = step(std::nullopt);
    EXPECT_FALSE(d.redraw || d.open_tile || d.hide_preview);
    EXPECT_EQ(hover.hovered, 0u);
}

TEST_F(HarnessHoverTest, ForcedPreviewHoldsForThreeSeconds) {
    // Untimed: nothing moves while it lasts; afterwards hovering resumes and the preview hides
    // once the cursor has been off it for the leave delay.
    hover.forced_deadline = clock.now() + kHarnessForcedPreviewTime;
    EXPECT_FALSE(step(tile0, true).redraw);
    clock.advance(milliseconds(2999));
    EXPECT_FALSE(step(off, true).hide_preview);
    clock.advance(milliseconds(1));
    // The deadline counts as passed once it is reached: this step clears it and lets hovering
    // resume, but the leave delay still has to run out before the preview hides.
    HarnessHoverDecision d = step(off, true);
    EXPECT_FALSE(hover.forced_deadline);
    EXPECT_FALSE(d.hide_preview);
    clock.advance(milliseconds(221));
    EXPECT_TRUE(step(off, true).hide_preview);

    // Timed: no hover at all, and the preview is hidden once the 3 s are over.
    hover = HarnessHover{};
    hover.forced_deadline = clock.now() + kHarnessForcedPreviewTime;
    EXPECT_FALSE(step(tile0, true, false, true).redraw);
    clock.advance(milliseconds(3000));
    d = step(tile0, true, false, true);
    EXPECT_TRUE(d.hide_preview);
    EXPECT_FALSE(d.redraw);
    EXPECT_FALSE(hover.forced_deadline);
    clock.advance(milliseconds(500));
    d = step(tile0, false, false, true);
    EXPECT_FALSE(d.redraw || d.open_tile || d.hide_preview);
}

TEST(HarnessLevels, GroupsSmoothingAndQuantisation) {
    // Each group is the root of the mean square of its bands. Group 0 divides by four and the
    // others by six, so six bands at 0.25 give 0.25 and a single 0.6 gives sqrt(0.06), about
    // 0.245.
    audio::BandLevels bands{};
    bands[0] = 1.0f;  // group 0: sqrt(1 / 4) = 0.5
    for (std::size_t i = 4; i < 10; ++i) {
        bands[i] = 0.25f;
    }
    bands[15] = 0.6f;  // group 2: sqrt(0.36 / 6)
    const HarnessLevels l = spectrum_levels(bands);
    EXPECT_FLOAT_EQ(l[0], 0.5f);
    EXPECT_FLOAT_EQ(l[1], 0.25f);
    EXPECT_NEAR(l[2], std::sqrt(0.06f), 1e-6);

    audio::CaptureState capture;
    capture.publish_bands(bands);
    EXPECT_EQ(spectrum_levels(capture), l);

    // Rising covers 34 percent of the gap and falling 16 percent, so a bar jumps up faster than it
    // sinks: from 1 towards 0 gives 0.84.
    EXPECT_FLOAT_EQ(smooth_level(0.0f, 1.0f), 0.34f);
    EXPECT_FLOAT_EQ(smooth_level(1.0f, 0.0f), 0.84f);
    EXPECT_FLOAT_EQ(smooth_level(0.5f, 0.5f), 0.5f);

    // round(L^1.42 x 48): 1 -> 48; 0.5 -> 17.9 -> 18; 5 -> clamped to 255.
    const std::uint32_t q = quantize_levels({1.0f, 0.5f, 5.0f});
    EXPECT_EQ(quantized_level(q, 0), 48);
    EXPECT_EQ(quantized_level(q, 1), 18);
    EXPECT_EQ(quantized_level(q, 2), 255);
    // Three levels share one 32-bit value, a byte each. The clamp at 255 matters for that reason,
    // as a larger level would spill into its neighbour.
    EXPECT_EQ(q >> 24, 0u);
    EXPECT_EQ(quantize_levels({0, 0, 0}), 0u);
}

TEST(HarnessSummary, ExactTextWithKeysInOrder) {
    HarnessSummary s;
    s.duration_ms = 2004;
    s.glass = false;
    s.tiles = 3;
    s.previews = 1;
    s.frames = 42;
    s.spectrum_updates = 5;
    s.spectrum_frames = 4;
    s.track_changes = 2;
    s.exit = HarnessExit::Timer;
    s.usage = {1048576, 2097152, 156250};
    // Without a capture the two audio counts print as 0 and the error as null, so the keys stay
    // the same with or without one.
    const char* expected_no_capture = R"({
  "duration_ms": 2004,
  "glass": false,
  "tiles": 3,
  "previews": 1,
  "frames": 42,
  "spectrum_updates": 5,
  "spectrum_frames": 4,
  "track_changes": 2,
  "audio_packets": 0,
  "voiced_frames": 0,
  "audio_error": null,
  "exit": "timer",
  "private_working_set": 1048576,
  "private_commit": 2097152,
  "cpu_100ns": 156250
})";
    EXPECT_EQ(harness_summary_text(s), expected_no_capture);

    // A running capture has no error yet; a finished one reports its status.
    s.capture = audio::CaptureStats{10, 4410, false, std::nullopt};
    s.exit = HarnessExit::CloseButton;
    std::string text = harness_summary_text(s);
    EXPECT_NE(
        text.find("\"audio_packets\": 10,\n  \"voiced_frames\": 4410,\n  \"audio_error\": null,\n"
                  "  \"exit\": \"close_button\","),
        std::string::npos)
        << text;
    // The status prints as a signed number: 0x80070002 is 2147942402, and less 2^32 that is
    // -2147024894.
    s.capture = audio::CaptureStats{0, 0, true, static_cast<std::int32_t>(0x80070002u)};
    s.glass = true;
    s.exit = HarnessExit::Closed;
    text = harness_summary_text(s);
    EXPECT_NE(text.find("\"glass\": true,"), std::string::npos);
    EXPECT_NE(text.find("\"audio_error\": -2147024894,\n  \"exit\": \"closed\","),
              std::string::npos)
        << text;
}

}  // namespace
}  // namespace vellora::prototype_harness
