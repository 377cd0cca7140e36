/*
 * Covers the volume arithmetic, the notice texts and the ordering of output devices, all without
 * touching an audio device. Wheel results are fed straight into the notice, so stepping, clamping
 * and rounding are checked as one chain.
 */
#include "quick_devices/volume.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace vellora::quick_devices {
namespace {

TEST(VolumeLevel, WheelStepsClampAndRoundForTheNotice) {
    struct Case {
        float current;
        std::int32_t delta;
        float level;
        const char* notice;
    };
    // A whole notch is 120 and moves the level by 0.04. Integer division drops the rest: 250 / 120
    // is 2, so 0.5 becomes 0.58, while 119 in either direction gives 0 notches.
    const Case cases[] = {
        {0.5F, 120, 0.54F, "音量 54%"},
        {0.5F, -240, 0.42F, "音量 42%"},
        {0.5F, 119, 0.5F, "音量 50%"},    // a partial notch does nothing
        {0.5F, -119, 0.5F, "音量 50%"},   // truncated toward zero, not down
        {0.5F, 250, 0.58F, "音量 58%"},   // two whole notches of a high-resolution wheel
        {0.98F, 120, 1.0F, "音量 100%"},  // clamped at the top
        {0.02F, -120, 0.0F, "音量 0%"},   // clamped at the bottom
        {0.0F, -1200, 0.0F, "音量 0%"},
        {0.005F, 0, 0.005F, "音量 1%"},  // half a percent rounds away from zero
        {0.004F, 0, 0.004F, "音量 0%"},
        {0.125F, 0, 0.125F, "音量 13%"},  // 12.5 rounds up, not to even
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + " " + std::to_string(c.delta));
        const float level = wheel_volume_level(c.current, c.delta);
        // The steps are float sums, so the level is compared with a tolerance, whereas the notice
        // must match exactly.
        EXPECT_NEAR(level, c.level, 1e-6);
        EXPECT_EQ(volume_notice(level), c.notice);
    }
}

TEST(VolumeLevel, LevelsOutsideTheRangeAreClamped) {
    EXPECT_EQ(clamp_volume_level(-0.5F), 0.0F);
    EXPECT_EQ(clamp_volume_level(1.7F), 1.0F);
    EXPECT_EQ(clamp_volume_level(0.3F), 0.3F);
    // NaN compares false with both bounds, so a clamp made of plain comparisons would let it
    // through; it has to come out as silence.
    EXPECT_EQ(clamp_volume_level(std::numeric_limits<float>::quiet_NaN()), 0.0F);
    EXPECT_EQ(clamp_volume_level(std::numeric_limits<float>::infinity()), 1.0F);
    EXPECT_EQ(mute_notice(true), "已静音");
    EXPECT_EQ(mute_notice(false), "已取消静音");
}

TEST(OutputDevices, AreMarkedAndOrderedByLowercaseName) {
    struct Case {
        const char* what;
        std::vector<OutputDevice> listed;
        std::optional<std::string> default_id;
        std::vector<OutputDevice> arranged;
    };
    // Sorting looks at the folded name only and must be stable, so Realtek, REALTEK and realtek
    // stay in listed order. Folded names compare by code, which puts "zed" ahead of "ärger".
    const Case cases[] = {
        {"capital H before small s",
         {{"b", "speakers", false}, {"a", "Headphones", false}},
         std::string("a"),
         {{"a", "Headphones", true}, {"b", "speakers", false}}},
        {"names equal but for case keep their order",
         {{"x", "Realtek", false}, {"y", "REALTEK", false}, {"z", "realtek", false}},
         std::string("y"),
         {{"x", "Realtek", false}, {"y", "REALTEK", true}, {"z", "realtek", false}}},
        {"no default marks nothing, even a stale flag",
         {{"a", "A", true}, {"b", "B", false}},
         std::nullopt,
         {{"a", "A", false}, {"b", "B", false}}},
        {"the default id must match byte for byte",
         {{"{0.0.0}.ABC", "One", false}},
         std::string("{0.0.0}.abc"),
         {{"{0.0.0}.ABC", "One", false}}},
        {"non-ASCII names fold before comparing",
         {{"1", "Ärger", false}, {"2", "ärger 2", false}, {"3", "Zed", false}},
         std::nullopt,
         {{"3", "Zed", false}, {"1", "Ärger", false}, {"2", "ärger 2", false}}},
        {"an empty name stays empty and sorts first",
         {{"1", "音频设备", false}, {"2", "", false}},
         std::nullopt,
         {{"2", "", false}, {"1", "音频设备", false}}},
        {"an empty list stays empty", {}, std::string("a"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<OutputDevice> devices = c.listed;
        // Works in place and sets every default flag anew, hence the copy of the listed devices
        // and the stale flag in one case.
        arrange_output_devices(devices, c.default_id);
        EXPECT_EQ(devices, c.arranged);
    }
}

}  // namespace
}  // namespace vellora::quick_devices
