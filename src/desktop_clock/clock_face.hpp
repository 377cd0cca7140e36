#pragma once
// What the desktop clock shows: "HH:MM" in a dot matrix of round dots, each lit or dimmed, and
// a date line on a plate below. Drawn through the portable canvas, so the desktop window and
// the settings window's preview paint the same picture.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "graphics/canvas.hpp"

namespace vellora::desktop_clock {

// A local time as the clock shows it.
struct ClockTime {
    std::uint16_t year = 0;
    std::uint8_t month = 1;    // 1..12
    std::uint8_t day = 1;      // 1..31
    std::uint8_t weekday = 0;  // 0 Sunday .. 6 Saturday
    std::uint8_t hour = 0;     // 0..23
    std::uint8_t minute = 0;   // 0..59
    friend constexpr bool operator==(const ClockTime&, const ClockTime&) = default;
};

// The same minute of the same day: the clock's picture would not change.
bool same_minute(const ClockTime& a, const ClockTime& b) noexcept;

// A digit's 5 x 7 dots: seven rows, top first; bit 4 is the leftmost column. A value above 9
// has no dots.
using GlyphRows = std::array<std::uint8_t, 7>;
GlyphRows digit_rows(std::uint8_t digit) noexcept;

enum class DotKind : std::uint8_t { Unlit, Lit, Colon };

struct ClockDot {
    graphics::PointF centre;
    DotKind kind = DotKind::Unlit;
};

// Every dot of the four digits (hour tens to minute ones, each row by row, left to right) and
// then the colon's two, for a box whose top-left is the origin.
std::vector<ClockDot> clock_dots(float origin_x, float origin_y, float unit, const ClockTime& t);

// "{month}月{day}日 · 周{weekday}", month and day without leading zeros.
std::string clock_date_text(const ClockTime& t);

// The clock box (29 x 16 units) with its top-left at the origin. Returns the canvas's failure,
// such as a text format it could not make.
Result<void> paint_desktop_clock(graphics::Canvas& canvas, float origin_x, float origin_y,
                                 float unit, const ClockTime& t);

}  // namespace vellora::desktop_clock
