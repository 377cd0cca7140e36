#pragma once
// Where the desktop clock stands and how large it is. The settings window's preview uses the
// same numbers, mapped into its own rectangle, so both show the clock in the same place.

#include <cstdint>

#include "appearance/settings_records.hpp"
#include "base/geometry.hpp"

namespace vellora::desktop_clock {

// The clock box is this many units wide and high.
inline constexpr float kClockBoxUnitsWide = 29.0f;
inline constexpr float kClockBoxUnitsHigh = 16.0f;

// The monitor the clock stands on (the primary one).
struct MonitorArea {
    PixelRect work;
    PixelRect monitor;
    double scale = 1;  // DPI / 96
    friend constexpr bool operator==(const MonitorArea&, const MonitorArea&) = default;
};

// The clock's size in target units and the range its box's centre may take along each axis:
// low ... centre ... high, with centre the monitor's centre pulled into the allowed range.
struct ClockGeometry {
    float unit = 0;
    float low_x = 0;
    float centre_x = 0;
    float high_x = 0;
    float low_y = 0;
    float centre_y = 0;
    float high_y = 0;
    friend constexpr bool operator==(const ClockGeometry&, const ClockGeometry&) = default;
};

// The configuration as it is drawn: Size above 2 is 2, X and Y above 1000 are 1000. Two
// configurations that draw alike compare equal once clamped.
appearance::ClockConfig clamped_clock_config(const appearance::ClockConfig& config) noexcept;

// Monitor pixels become target units as (x - monitor left) x factor + origin x (and the same for
// y): the desktop passes the monitor's top-left and 1, so the target is the screen; a preview
// passes its own rectangle's origin and scale.
ClockGeometry clock_geometry(const MonitorArea& area, const appearance::ClockConfig& config,
                             float origin_x, float origin_y, float factor) noexcept;

// The clock box in target units, rounded to whole units and never smaller than one each way:
// X and Y of 0 reach the low end of the range, 500 the centre and 1000 the high end.
PixelRect clock_box(const ClockGeometry& geometry, const appearance::ClockConfig& config) noexcept;

}  // namespace vellora::desktop_clock
