/*
 * Checks the plain calculations behind the lighting and widgets pages, without painting anything.
 * The lamp tests build a LampState from JSON property values and compare the texts, colours and
 * readings derived from it, including what happens when a value is missing or has the wrong type.
 * The clock tests cover the names of the quick positions, the size of the monitor miniature and
 * the place of the clock box inside it. Most run as tables of cases, with the case named in the
 * trace when a check fails.
 */
#include "app_window/lighting_widgets_model.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/json.hpp"

namespace vellora::app_window {
namespace {

// Takes any JSON text, not just numbers: the cases below also pass true, quoted strings and
// fractions. The text has to parse, since value() is taken without a check.
json::Value number(std::string text) {
    return json::parse(text).value();
}

// The device name and model are fixed, because the tests below expect them in the model name and
// the status line. A property left out of the list stays absent from the values, which is how the
// cases express an unknown reading.
lighting::LampState lamp_with(std::initializer_list<std::pair<const char*, const char*>> values) {
    lighting::LampState lamp;
    lamp.device.name = "卧室灯";
    lamp.device.model = "yeelink.light.lamp4";
    for (const auto& [name, json_text] : values) {
        lamp.values[name] = number(json_text);
    }
    return lamp;
}

TEST(ColorTemperatureTest, KnownTemperaturesAndTheClampedEnds) {
    struct Case {
        double kelvin;
        Rgb rgb;
    };
    const Case cases[] = {
        {2700, {255, 166, 87}},
        {2000, {255, 136, 13}},   // just above the point where blue starts
        {1900, {255, 131, 0}},    // blue still off
        {6600, {255, 255, 255}},  // green's curve ends above 255 and is clamped
        {6700, {254, 248, 255}},
        {10000, {201, 218, 255}},
        // Below 1000 K and above 40000 K the colour stays at the ends.
        {1000, {255, 67, 0}},
        {0, {255, 67, 0}},
        {-5000, {255, 67, 0}},
        {40000, {151, 185, 255}},
        {1e12, {151, 185, 255}},
    };
    // The comparison is exact in each channel, so a change in rounding shows up here as well as a
    // change in the curves.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kelvin);
        EXPECT_EQ(color_temperature_to_rgb(c.kelvin), c.rgb);
    }
}

TEST(LampTextsTest, ModelNameStatusLineAndColourText) {
    lighting::LampState bed = lamp_with({{"on", "true"}});
    bed.device.model = "xiaomi.light.bed3";
    EXPECT_EQ(lamp_model_name(bed), "米家床头灯3");
    bed.device.model = "lymax.light.jfzndm";
    EXPECT_EQ(lamp_model_name(bed), "LYMAX M6显示器挂灯");
    bed.device.model = "Xiaomi.light.bed3";  // models compare exactly
    // A model without a known name falls back to the device's own name, here the one set by
    // lamp_with.
    EXPECT_EQ(lamp_model_name(bed), "卧室灯");

    lighting::LampState lamp = lamp_with({{"on", "false"}});
    // The connection picks the end of the line: the cloud text here, and the local text with the
    // latency in milliseconds below.
    lamp.connection = lighting::LampConnection::Cloud;
    EXPECT_EQ(lamp_status_line(lamp), "型号 yeelink.light.lamp4 · 米家云端");
    lamp.connection = lighting::LampConnection::Lan;
    lamp.latency_ms = 12;
    EXPECT_EQ(lamp_status_line(lamp), "型号 yeelink.light.lamp4 · 本地直连 · 12ms");
    // Power that is not a boolean, or none at all, is no reading.
    EXPECT_EQ(lamp_status_line(lamp_with({{"on", "1"}})), "暂时无法读取状态");
    EXPECT_EQ(lamp_status_line(lamp_with({})), "暂时无法读取状态");

    // A colour text wins over the temperature. Without one the flag decides, not the number: 0
    // with the flag set gives "0 K", while 2700 with the flag clear gives no text.
    EXPECT_EQ(lamp_color_text(std::string("#00FF00"), true, 2700), "#00FF00");
    EXPECT_EQ(lamp_color_text(std::nullopt, true, 2700), "2700 K");
    EXPECT_EQ(lamp_color_text(std::nullopt, true, 0), "0 K");
    EXPECT_EQ(lamp_color_text(std::nullopt, false, 2700), std::nullopt);
}

TEST(LampLookTest, PowerColourAndReadings) {
    // One lamp and the whole look expected from it; an empty optional means that the look must
    // report no such reading.
    struct Case {
        const char* name;
        lighting::LampState lamp;
        LampPower power;
        Rgb color;
        std::optional<std::string> color_text;
        std::optional<std::uint32_t> brightness;
        std::optional<std::uint32_t> temperature;
    };
    // Colours are packed as 0xRRGGBB: 65280 is 0x00FF00, so pure green. 19088743 is 0x1234567,
    // whose low three bytes are 23, 45 and 67. The colour counts in mode 1; in mode 2, or in mode
    // 1 without a colour, the temperature gives it, and 2700 K becomes 255, 166, 87. With neither,
    // the fixed warm colour FFE2B3 is used.
    const Case cases[] = {
        {"colour mode",
         lamp_with({{"on", "true"},
                    {"current-color-mode", "1"},
                    {"color", "65280"},
                    {"color-temperature", "4000"},
                    {"brightness", "40"}}),
         LampPower::On,
         {0, 255, 0},
         "#00FF00",
         40,
         4000},
        {"temperature mode",
         lamp_with({{"on", "true"},
                    {"current-color-mode", "2"},
                    {"color", "65280"},
                    {"color-temperature", "2700"}}),
         LampPower::On,
         {255, 166, 87},
         std::nullopt,
         std::nullopt,
         2700},
        {"colour mode without a colour",
         lamp_with({{"on", "false"}, {"current-color-mode", "1"}, {"color-temperature", "2700"}}),
         LampPower::Off,
         {255, 166, 87},
         std::nullopt,
         std::nullopt,
         2700},
        {"nothing known",
         lamp_with({}),
         LampPower::Offline,
         {0xFF, 0xE2, 0xB3},
         std::nullopt,
         std::nullopt,
         std::nullopt},
        // Values that are not non-negative integers below 2^32 do not count.
        {"unusable values",
         lamp_with({{"on", "\"true\""},
                    {"current-color-mode", "1"},
                    {"color", "-1"},
                    {"color-temperature", "4294967296"},
                    {"brightness", "50.5"}}),
         LampPower::Offline,
         {0xFF, 0xE2, 0xB3},
         std::nullopt,
         std::nullopt,
         std::nullopt},
        // A colour above 24 bits shows its low bytes and all its digits.
        {"wide colour",
         lamp_with({{"on", "true"}, {"current-color-mode", "1"}, {"color", "19088743"}}),
         LampPower::On,
         {0x23, 0x45, 0x67},
         "#1234567",
         std::nullopt,
         std::nullopt},
        {"small colour",
         lamp_with({{"on", "true"}, {"current-color-mode", "1"}, {"color", "10"}}),
         LampPower::On,
         {0, 0, 10},
         "#00000A",
         std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LampLook look = lamp_look(c.lamp);
        EXPECT_EQ(look.power, c.power);
        EXPECT_EQ(look.color, c.color);
        EXPECT_EQ(look.color_text, c.color_text);
        EXPECT_EQ(look.brightness, c.brightness);
        EXPECT_EQ(look.color_temperature, c.temperature);
    }
}

TEST(LampLookTest, ColourTileNeedsAWritableColourProperty) {
    lighting::LampState lamp = lamp_with({{"on", "true"}});
    // Three steps: no colour property, then one that can only be read, then one that can be
    // written. Only the last makes the colour writable, whatever the lamp's values hold.
    EXPECT_FALSE(lamp_look(lamp).color_writable);
    lighting::Property color;
    color.name = "color";
    color.readable = true;
    lamp.properties["color"] = color;
    EXPECT_FALSE(lamp_look(lamp).color_writable);
    lamp.properties["color"].writable = true;
    EXPECT_TRUE(lamp_look(lamp).color_writable);
}

TEST(ClockPositionTest, OnlyTheNineQuickPositionsHaveNames) {
    // Each axis runs from 0 to 1000 and has a name only at exactly 0, 500 and 1000. A near miss
    // such as 999 has none, and 1500 or 2000 is not pulled back to the end first.
    EXPECT_EQ(clock_position_label(0, 0), "左上");
    EXPECT_EQ(clock_position_label(1000, 0), "右上");
    EXPECT_EQ(clock_position_label(500, 500), "屏幕居中");
    EXPECT_EQ(clock_position_label(500, 1000), "下方居中");
    EXPECT_EQ(clock_position_label(0, 1000), "左下");
    EXPECT_EQ(clock_position_label(250, 500), std::nullopt);
    EXPECT_EQ(clock_position_label(500, 999), std::nullopt);
    EXPECT_EQ(clock_position_label(1500, 0), std::nullopt);
    EXPECT_EQ(clock_position_label(0, 2000), std::nullopt);
}

TEST(ClockPreviewTest, MiniatureKeepsTheMonitorShapeInsideItsBounds) {
    struct Case {
        float window_width;
        std::int64_t mw;
        std::int64_t mh;
        float width;
        float height;
    };
    // The height limit is 198: 2560 x 1440 gives 198 * 2560 / 1440 = 352 wide. At 700 DIPs the
    // width limit is 388, so 5120 x 1440 gives 388 * 1440 / 5120 = 109.125 high.
    const Case cases[] = {
        {960, 2560, 1440, 352, 198},       // bounded by height
        {400, 1920, 1080, 120, 67.5F},     // a narrow window keeps 120 DIPs
        {200, 1920, 1080, 120, 67.5F},     // and never less
        {960, 1080, 1920, 111.375F, 198},  // portrait
        {700, 5120, 1440, 388, 109.125F},  // ultra-wide, bounded by width
        {960, 0, -4, 198, 198},            // a monitor without size counts as 1 x 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window_width << " " << c.mw << "x" << c.mh);
        const PreviewSize p = clock_preview_size(c.window_width, c.mw, c.mh);
        EXPECT_FLOAT_EQ(p.width, c.width);
        EXPECT_FLOAT_EQ(p.height, c.height);
        // Neither side may fall below one DIP, whatever the monitor reports.
        EXPECT_GE(p.width, 1);
        EXPECT_GE(p.height, 1);
    }
}

TEST(ClockPreviewTest, BoxFollowsThePositionScaleAndStopsAtItsEnds) {
    // In order: the unit, then low, centre and high for x, then the same for y. The centres are
    // deliberately off the middle, so a single straight line from low to high would fail: it would
    // put x 500 at 250 instead of 200.
    const ClockPreviewGeometry g{2, 100, 200, 400, 50, 80, 90};
    struct Case {
        std::uint16_t x;
        std::uint16_t y;
        float cx;
        float cy;
    };
    // Each half of the scale is interpolated by itself: x 250 lies halfway from 100 to 200 and
    // gives 150, x 750 halfway from 200 to 400 and gives 300. Positions above 1000 stop at the
    // high end.
    const Case cases[] = {
        {0, 0, 100, 50},     {500, 500, 200, 80}, {1000, 1000, 400, 90},
        {250, 750, 150, 85}, {750, 250, 300, 65}, {60000, 1001, 400, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const RectDip box = preview_clock_box(g, c.x, c.y);
        EXPECT_FLOAT_EQ((box.left + box.right) / 2, c.cx);
        EXPECT_FLOAT_EQ((box.top + box.bottom) / 2, c.cy);
        // The size belongs to the unit, here 2, and stays the same at every position, also at the
        // ends.
        EXPECT_FLOAT_EQ(box.right - box.left, 58);
        EXPECT_FLOAT_EQ(box.bottom - box.top, 32);
    }
}

}  // namespace
}  // namespace vellora::app_window
