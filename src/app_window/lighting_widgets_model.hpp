#pragma once
// The pieces of the Lighting and Widgets pages that are plain arithmetic or text: the lamp
// preview card's readings and colours, and the miniature monitor with the desktop clock's
// place in it. The page painters in view.hpp draw from these.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app_window/main_window_state.hpp"
#include "desktop_clock/clock_geometry.hpp"
#include "lighting/records.hpp"

namespace vellora::app_window {

// --- The lamp preview card ---

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};
constexpr Rgb rgb_from_hex(std::uint32_t rrggbb) noexcept {
    return Rgb{static_cast<std::uint8_t>((rrggbb >> 16) & 0xFFU),
               static_cast<std::uint8_t>((rrggbb >> 8) & 0xFFU),
               static_cast<std::uint8_t>(rrggbb & 0xFFU)};
}

// The colour a white lamp gives at this colour temperature (kelvin).
Rgb color_temperature_to_rgb(double kelvin) noexcept;

// The name the user knows the lamp by: a friendly name for the two models the program knows,
// else the lamp's own name.
std::string lamp_model_name(const lighting::LampState& lamp);
// "型号 {} · {}" with the model and the connection while the lamp reports its power, else a
// note that its state could not be read.
std::string lamp_status_line(const lighting::LampState& lamp);
// The colour text when there is one, else the colour temperature in kelvin when known.
std::optional<std::string> lamp_color_text(const std::optional<std::string>& color_text,
                                           bool temperature_known, std::uint32_t temperature);

enum class LampPower : std::uint8_t { Off, On, Offline };

// What the preview card shows of a lamp.
struct LampLook {
    LampPower power = LampPower::Offline;
    Rgb color;                              // the glow's and the bulb's colour
    std::optional<std::string> color_text;  // "#RRGGBB" in colour mode
    std::optional<std::uint32_t> brightness;
    std::optional<std::uint32_t> color_temperature;
    bool color_writable = false;
};
LampLook lamp_look(const lighting::LampState& lamp);

// --- The Widgets page ---

// The nine quick positions' label, or none for a position that is not one of them.
std::optional<std::string_view> clock_position_label(std::uint16_t x, std::uint16_t y) noexcept;

// The miniature monitor's size in DIPs for a window `window_width` DIPs wide and a monitor of
// the given pixel size (each counted as at least one pixel), and its DIPs per monitor pixel.
struct PreviewSize {
    float factor = 0;
    float width = 0;
    float height = 0;
};
PreviewSize clock_preview_size(float window_width, std::int64_t monitor_width,
                               std::int64_t monitor_height) noexcept;

// The clock geometry in preview DIPs, as input handling reads it.
ClockPreviewGeometry preview_geometry(const desktop_clock::ClockGeometry& geometry) noexcept;

// The clock box (29 x 16 units, not rounded) for a position on the 0..1000 scales.
RectDip preview_clock_box(const ClockPreviewGeometry& geometry, std::uint16_t x,
                          std::uint16_t y) noexcept;

}  // namespace vellora::app_window
