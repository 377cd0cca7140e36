#pragma once
// The calendar panel's body: today's date with its Chinese lunar date, the month grid with
// today marked, paging through months and back to today, and the button that switches to the
// notifications panel. The panel hosting it owns the window, the frame and the input; this part
// decides what the body shows and draws it, so all of it runs without a screen.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graphics/canvas.hpp"
#include "graphics/color.hpp"
#include "graphics/geometry.hpp"
#include "graphics/text_format.hpp"

namespace vellora::status_panels {

// A local calendar date. weekday: 0 Sunday to 6 Saturday, as the system's local time gives it.
struct Date {
    std::int32_t year = 1;
    std::uint16_t month = 1;  // 1..12
    std::uint16_t day = 1;    // 1..31
    std::uint16_t weekday = 0;
    friend bool operator==(const Date&, const Date&) = default;
};

struct CalendarView {
    Date today;
    std::uint16_t shown_year = 1;
    std::uint16_t shown_month = 1;  // 1..12
    // Today's lunar date ("闰四月十五"), or nothing when it could not be computed; the title and
    // this line always describe today, whichever month is shown.
    std::optional<std::string> lunar_line;
    friend bool operator==(const CalendarView&, const CalendarView&) = default;
};

enum class CalendarAction : std::uint8_t { PreviousMonth, NextMonth, Today, OpenNotifications };

// A region of the body the pointer can act on, in panel DIPs (left <= x < right, top <= y <
// bottom); the first region of the list containing a point wins.
struct CalendarHit {
    graphics::RectF rect;
    CalendarAction action = CalendarAction::PreviousMonth;
    friend bool operator==(const CalendarHit&, const CalendarHit&) = default;
};

// What the body is painted with. The panel fills it from its own formats and state; the
// defaults of calendar_paint_style match the panel's formats.
struct CalendarPaintStyle {
    float scale = 1;  // pixels per DIP: every coordinate below is multiplied by it
    bool light_theme = false;
    // F1..F7 at the panel's scale: F1 title, F2 lunar line, F3 weekday header, F4 days and the
    // bottom buttons, F5 today's number, F6 the month arrows, F7 the month title.
    std::array<graphics::TextFormat, 7> formats;
    graphics::ColorF primary;
    graphics::ColorF secondary;
    graphics::ColorF hovered_highlight;
    graphics::ColorF pressed_highlight;
    std::optional<CalendarAction> hovered;
    std::optional<CalendarAction> pressed;
};

// The panel's formats and theme colours at this scale, nothing hovered or pressed.
CalendarPaintStyle calendar_paint_style(float scale, bool light_theme);

// The panel is this wide and high, in DIPs.
inline constexpr float kCalendarWidth = 328;
inline constexpr float kCalendarHeight = 371;

// Draws the body (the panel's backdrop is already there) and appends the body's hit regions to
// `hits` in drawing order.
void paint_calendar_body(graphics::Canvas& canvas, const CalendarView& view,
                         const CalendarPaintStyle& style, std::vector<CalendarHit>& hits);

// The view a freshly opened calendar shows: today's month, with today's lunar line.
CalendarView open_calendar(const Date& today);

// Paging (previous, next, back to today). OpenNotifications leaves the view as it is: the
// panel answers it by switching to the notifications panel.
CalendarView step_calendar(CalendarView view, CalendarAction action);

// The date-follow step, run on every tick with the local date. When the date changed, today
// and its lunar line move to it, and a view that showed today's month moves to the new month;
// a view on another month stays there. An unchanged date gives the view back unchanged, so
// the panel repaints only when the result differs.
CalendarView follow_today(CalendarView view, const Date& today);

// The month grid's rules, on the proleptic Gregorian calendar.
bool is_leap_year(std::int32_t year);
int days_in_month(std::int32_t year, int month);
// Column of day 1 of the month: 0 Monday to 6 Sunday (years from 1).
int first_weekday_column(std::int32_t year, int month);

}  // namespace vellora::status_panels
