/*
 * Turns a lamp's reported values and the clock's stored position into the colours, texts and
 * rectangles that the page painters draw. Nothing here draws or keeps state, so results depend on
 * the arguments alone. On the lamp side, lamp_look gathers the readings and settles on one colour,
 * from the lamp's own colour, its temperature or a fallback. On the clock side, clock_preview_size
 * fixes the scale of the miniature monitor, and preview_clock_box later places the clock inside it
 * from the geometry that preview_geometry passes on.
 */
#include "app_window/lighting_widgets_model.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "quick_controls/lighting_page_model.hpp"

namespace vellora::app_window {
namespace {

// Used when the lamp gives neither a colour in colour mode nor a colour temperature.
constexpr std::uint32_t kFallbackLampColor = 0xFFE2B3;

// The quick positions, row by row: Y = 500 x row, X = 500 x column.
constexpr std::array<std::array<std::string_view, 3>, 3> kQuickPositions{{
    {"左上", "上方居中", "右上"},
    {"左侧居中", "屏幕居中", "右侧居中"},
    {"左下", "下方居中", "右下"},
}};

void pad_to_six(std::string& digits) {
    if (digits.size() < 6) {
        digits.insert(0, 6 - digits.size(), '0');
    }
}

// Takes the lowest four bits each time and puts their digit in front. The loop runs at least once,
// so 0 yields "0" and then "000000"; 0xFF becomes "0000FF".
std::string upper_hex(std::uint32_t value) {
    static constexpr const char* kDigits = "0123456789ABCDEF";
    std::string out;
    do {
        out.insert(out.begin(), kDigits[value & 0xFU]);
        value >>= 4;
    } while (value != 0);
    pad_to_six(out);
    return out;
}

std::uint8_t channel(double v) noexcept {
    // NaN stays 0; the clamp keeps the truncation in range.
    if (!(v > 0)) {
        return 0;
    }
    return static_cast<std::uint8_t>(std::min(v, 255.0));
}

// Two straight pieces that meet at 500, because the centre need not lie midway between the ends.
// With low 10, centre 50 and high 110, 250 gives 30 and 750 gives 80; values above 1000 stay at
// high.
float position_along(float low, float centre, float high, std::uint16_t value) noexcept {
    if (value <= 500) {
        return low + (centre - low) * static_cast<float>(value) / 500.0F;
    }
    const auto beyond = static_cast<float>(std::min<std::uint16_t>(value, 1000) - 500);
    return centre + (high - centre) * beyond / 500.0F;
}

}  // namespace

Rgb color_temperature_to_rgb(double kelvin) noexcept {
    double t = kelvin / 100.0;
    // Works in hundreds of kelvin, held to 1000 to 40000 K. NaN is tested first because std::clamp
    // would let it through. The limits and the branches below keep the arguments of log and pow
    // positive. At 6600 K the three channels all reach 255.
    t = std::isnan(t) ? 10.0 : std::clamp(t, 10.0, 400.0);
    const double red = t <= 66 ? 255.0 : 329.698727446 * std::pow(t - 60, -0.1332047592);
    const double green = t <= 66 ? 99.4708025861 * std::log(t) - 161.1195681661
                                 : 288.1221695283 * std::pow(t - 60, -0.0755148492);
    double blue = 0;
    if (t >= 66) {
        blue = 255;
    } else if (t > 19) {
        blue = 138.5177312231 * std::log(t - 10) - 305.0447927307;
    }
    return Rgb{channel(red), channel(green), channel(blue)};
}

std::string lamp_model_name(const lighting::LampState& lamp) {
    if (lamp.device.model == "xiaomi.light.bed3") {
        return "米家床头灯3";
    }
    if (lamp.device.model == "lymax.light.jfzndm") {
        return "LYMAX M6显示器挂灯";
    }
    return lamp.device.name;
}

std::string lamp_status_line(const lighting::LampState& lamp) {
    const auto it = lamp.values.find("on");
    // as_bool tells whether the value is a boolean, not whether it is true, so a lamp that is
    // switched off still gets its model line.
    if (it == lamp.values.end() || !it->second.as_bool()) {
        return "暂时无法读取状态";
    }
    return "型号 " + lamp.device.model + " · " + quick_controls::lamp_connection_label(lamp);
}

std::optional<std::string> lamp_color_text(const std::optional<std::string>& color_text,
                                           bool temperature_known, std::uint32_t temperature) {
    if (color_text) {
        return color_text;
    }
    if (temperature_known) {
        return std::to_string(temperature) + " K";
    }
    return std::nullopt;
}

LampLook lamp_look(const lighting::LampState& lamp) {
    LampLook look;
    // Power stays Offline unless "on" is present and boolean.
    if (const auto it = lamp.values.find("on"); it != lamp.values.end()) {
        if (const auto on = it->second.as_bool()) {
            look.power = *on ? LampPower::On : LampPower::Off;
        }
    }
    look.brightness = quick_controls::lamp_value_u32(lamp, "brightness");
    look.color_temperature = quick_controls::lamp_value_u32(lamp, "color-temperature");
    look.color_writable = quick_controls::writable_property(lamp, "color") != nullptr;

    std::optional<std::uint64_t> mode;
    if (const auto it = lamp.values.find("current-color-mode"); it != lamp.values.end()) {
        mode = it->second.as_u64();
    }
    const auto color = quick_controls::lamp_value_u32(lamp, "color");
    // An absent mode never equals 1, so without one the temperature decides. A color of 0xFF80 in
    // mode 1 gives the text "#00FF80"; the other branches leave color_text empty.
    if (mode == 1U && color) {
        look.color = rgb_from_hex(*color);
        look.color_text = "#" + upper_hex(*color);
    } else if (look.color_temperature) {
        look.color = color_temperature_to_rgb(*look.color_temperature);
    } else {
        look.color = rgb_from_hex(kFallbackLampColor);
    }
    return look;
}

std::optional<std::string_view> clock_position_label(std::uint16_t x, std::uint16_t y) noexcept {
    // Also keeps the indices below within the table: x 1000 and y 0 pass and read row 0, column 2.
    if (x % 500 != 0 || y % 500 != 0 || x > 1000 || y > 1000) {
        return std::nullopt;
    }
    return kQuickPositions[y / 500][x / 500];
}

PreviewSize clock_preview_size(float window_width, std::int64_t monitor_width,
                               std::int64_t monitor_height) noexcept {
    const auto mw = static_cast<double>(std::max<std::int64_t>(monitor_width, 1));
    const auto mh = static_cast<double>(std::max<std::int64_t>(monitor_height, 1));
    const double available = std::max(static_cast<double>(window_width) - 312.0, 120.0);
    // One factor for both directions keeps the monitor's proportions. For a window 1000 wide and a
    // 1920 x 1080 monitor, 688 / 1920 is larger than 198 / 1080, so the height decides and the
    // preview is 352 x 198.
    const double k = std::min(available / mw, 198.0 / mh);
    return PreviewSize{static_cast<float>(k), static_cast<float>(mw * k),
                       static_cast<float>(mh * k)};
}

ClockPreviewGeometry preview_geometry(const desktop_clock::ClockGeometry& g) noexcept {
    return ClockPreviewGeometry{g.unit,  g.low_x,    g.centre_x, g.high_x,
                                g.low_y, g.centre_y, g.high_y};
}

RectDip preview_clock_box(const ClockPreviewGeometry& g, std::uint16_t x,
                          std::uint16_t y) noexcept {
    // The geometry's limits apply to the centre of the box, not to its edges.
    const float cx = position_along(g.min_x, g.centre_x, g.max_x, x);
    const float cy = position_along(g.min_y, g.centre_y, g.max_y, y);
    const float half_w = desktop_clock::kClockBoxUnitsWide / 2 * g.unit;
    const float half_h = desktop_clock::kClockBoxUnitsHigh / 2 * g.unit;
    return RectDip{cx - half_w, cy - half_h, cx + half_w, cy + half_h};
}

}  // namespace vellora::app_window
