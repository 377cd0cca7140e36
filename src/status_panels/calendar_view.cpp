/*
 * Works out the month grid, advances the calendar's view state and draws it. open_calendar builds
 * a view from today's date; step_calendar and follow_today take a view by value and return the
 * changed one, so the caller must keep the result. paint_calendar_body reads that view, places the
 * day numbers with first_weekday_column and days_in_month, and appends the regions that can be
 * clicked. Drawing coordinates stay in DIPs until BodyPainter scales them, while hit regions are
 * reported unscaled.
 */
#include "status_panels/calendar_view.hpp"

#include <algorithm>
#include <string_view>

#include "status_panels/lunar.hpp"

namespace vellora::status_panels {

namespace {

using graphics::ColorF;
using graphics::RectF;
using graphics::rgba;

// Weekday header, Monday first.
constexpr std::array<std::string_view, 7> kWeekdayHeader = {"一", "二", "三", "四",
                                                            "五", "六", "日"};

// Added to the year's count for day 1 of each month, January to December, so that the sum
// taken mod 7 falls on the Monday-based weekday.
constexpr std::array<int, 12> kMonthOffsets = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};

constexpr float kGridLeft = 14;
constexpr float kHeaderTop = 103;
constexpr float kGridTop = 133;
constexpr float kRowHeight = 30;
constexpr float kHighlightRadius = 7;

// The first and last month the calendar pages to: January of year 1, December of year 9999,
// as an index of year x 12 + month - 1.
constexpr std::int32_t kFirstMonthIndex = 12;
constexpr std::int32_t kLastMonthIndex = 119'999;

// The two arrows share the edge x = 283. Right edges are exclusive, so a point exactly there
// belongs to the next arrow.
constexpr RectF kPreviousRect{254, 70, 283, 97};
constexpr RectF kNextRect{283, 70, 312, 97};
constexpr RectF kTodayRect{15, 329, 62, 356};
constexpr RectF kNotificationsRect{266, 329, 313, 356};

// Sunday is 0 and needs its own character, since index 0 of the numerals is 〇. Monday to Saturday,
// 1 to 6, read the table directly.
std::string_view weekday_title_name(std::uint16_t weekday) {
    return weekday == 0 ? std::string_view("日") : kChineseNumerals[weekday % 7];
}

class BodyPainter {
  public:
    // Holds references only, so the canvas and the style must outlive the painter.
    BodyPainter(graphics::Canvas& canvas, const CalendarPaintStyle& style)
        : canvas_(canvas), style_(style) {}

    RectF px(const RectF& dip) const {
        return RectF{dip.left * style_.scale, dip.top * style_.scale, dip.right * style_.scale,
                     dip.bottom * style_.scale};
    }
    // format is the F number used in CalendarPaintStyle, counted from 1: F1 reads formats[0] and
    // F7 formats[6]. A number outside 1 to 7 would index past the array.
    void text(std::string_view s, const RectF& dip, int format, const ColorF& color) {
        canvas_.draw_text(s, px(dip), style_.formats[static_cast<std::size_t>(format - 1)], color);
    }
    void fill(const RectF& dip, const ColorF& color) { canvas_.fill_rect(px(dip), color); }
    void fill_rounded(const RectF& dip, float radius, const ColorF& color) {
        canvas_.fill_rounded_rect(px(dip), radius * style_.scale, color);
    }
    // The pressed colour wins over the hovered one; an idle control has no highlight.
    void highlight(CalendarAction action, const RectF& dip) {
        if (style_.pressed == action) {
            fill_rounded(dip, kHighlightRadius, style_.pressed_highlight);
        } else if (style_.hovered == action) {
            fill_rounded(dip, kHighlightRadius, style_.hovered_highlight);
        }
    }

  private:
    graphics::Canvas& canvas_;
    const CalendarPaintStyle& style_;
};

// Numbers months consecutively so that crossing a year is a plain addition: December 2024 is 24299
// and January 2025 is 24300.
std::int32_t month_index(std::int32_t year, int month) {
    return year * 12 + (month - 1);
}

}  // namespace

bool is_leap_year(std::int32_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int days_in_month(std::int32_t year, int month) {
    switch (month) {
        case 4:
        case 6:
        case 9:
        case 11:
            return 30;
        case 2:
            return is_leap_year(year) ? 29 : 28;
        default:
            return 31;
    }
}

// January and February count as part of the previous year, which puts a leap day at the end of the
// counted year. For March 2024 the sum is 2024 + 506 - 20 + 5 + 2 = 2517, and 2517 mod 7 is 4, a
// Friday. The clamp keeps the offset lookup inside its table when the month is out of range.
int first_weekday_column(std::int32_t year, int month) {
    const std::int32_t y = month <= 2 ? year - 1 : year;
    const std::int32_t s = y + y / 4 - y / 100 + y / 400 +
                           kMonthOffsets[static_cast<std::size_t>(std::clamp(month, 1, 12) - 1)];
    // A non-negative remainder keeps a column for any year the caller passes, even before 1.
    return static_cast<int>(((s % 7) + 7) % 7);
}

CalendarPaintStyle calendar_paint_style(float scale, bool light_theme) {
    using graphics::TextAlign;
    CalendarPaintStyle style;
    style.scale = scale;
    style.light_theme = light_theme;
    const auto format = [scale](float size, std::uint16_t weight, TextAlign align) {
        auto f = graphics::text_format(size, scale, weight);
        f.align = align;
        return f;
    };
    // The order is a contract: paint_calendar_body picks formats by position, so inserting or
    // swapping an entry changes which text uses it.
    style.formats = {format(16, 600, TextAlign::Leading), format(12, 400, TextAlign::Leading),
                     format(11, 400, TextAlign::Center),  format(12, 400, TextAlign::Center),
                     format(12, 600, TextAlign::Center),  format(19, 400, TextAlign::Center),
                     format(13, 600, TextAlign::Leading)};
    if (light_theme) {
        style.primary = rgba(32, 36, 44);
        style.secondary = rgba(85, 93, 108);
        style.hovered_highlight = rgba(0, 0, 0, 18);
        style.pressed_highlight = rgba(0, 0, 0, 30);
    } else {
        style.primary = rgba(244, 245, 247);
        style.secondary = rgba(168, 172, 181);
        style.hovered_highlight = rgba(255, 255, 255, 26);
        style.pressed_highlight = rgba(255, 255, 255, 38);
    }
    return style;
}

void paint_calendar_body(graphics::Canvas& canvas, const CalendarView& view,
                         const CalendarPaintStyle& style, std::vector<CalendarHit>& hits) {
    BodyPainter p(canvas, style);
    const Date& today = view.today;

    p.text(std::to_string(today.month) + "月" + std::to_string(today.day) + "日，星期" +
               std::string(weekday_title_name(today.weekday)),
           RectF{21, 16, 307, 41}, 1, style.primary);
    // Without a lunar line this strip stays blank; nothing below moves up, because positions are
    // fixed.
    if (view.lunar_line) {
        p.text(*view.lunar_line, RectF{21, 40, 307, 59}, 2, style.secondary);
    }
    p.text(std::to_string(view.shown_year) + " 年 " + std::to_string(view.shown_month) + " 月",
           RectF{21, 69, 218, 97}, 7, style.primary);

    // Each highlight is painted before its label so that it lies behind the glyph.
    p.highlight(CalendarAction::PreviousMonth, kPreviousRect);
    p.text("‹", kPreviousRect, 6, style.primary);
    p.highlight(CalendarAction::NextMonth, kNextRect);
    p.text("›", kNextRect, 6, style.primary);
    hits.push_back({kPreviousRect, CalendarAction::PreviousMonth});
    hits.push_back({kNextRect, CalendarAction::NextMonth});

    // Seven equal columns between margins of 14 DIPs: 300 / 7, about 42.86 each.
    const float cw = (kCalendarWidth - 28) / 7;
    for (std::size_t i = 0; i < kWeekdayHeader.size(); ++i) {
        const float left = kGridLeft + static_cast<float>(i) * cw;
        p.text(kWeekdayHeader[i], RectF{left, kHeaderTop, left + cw, kGridTop}, 3, style.secondary);
    }

    const int first = first_weekday_column(view.shown_year, view.shown_month);
    const int count = days_in_month(view.shown_year, view.shown_month);
    // Year and month must both match, or the same day number would be marked in other months.
    const bool today_shown = view.shown_year == today.year && view.shown_month == today.month;
    const ColorF mark = style.light_theme ? rgba(0, 0, 0, 20) : rgba(255, 255, 255, 28);
    for (int d = 1; d <= count; ++d) {
        // Cells are numbered from the Monday of the first row. In March 2024 first is 4, so day 1
        // takes cell 4 (row 0, column 4), day 4 takes cell 7 (row 1, column 0) and day 31 takes
        // cell 34 (row 4, column 6). The highest possible cell is 36, in row 5, which ends at y =
        // 313, above the separator at 322.
        const int index = first + d - 1;
        const float left = kGridLeft + static_cast<float>(index % 7) * cw;
        const float top = kGridTop + static_cast<float>(index / 7) * kRowHeight;
        const RectF cell{left, top, left + cw, top + kRowHeight};
        const bool is_today = today_shown && d == today.day;
        if (is_today) {
            p.fill_rounded(RectF{cell.left + 3, cell.top + 1, cell.right - 3, cell.top + 29}, 6,
                           mark);
        }
        p.text(std::to_string(d), cell, is_today ? 5 : 4, style.primary);
    }

    p.fill(RectF{18, 322, 309, 323},
           style.light_theme ? rgba(0, 0, 0, 24) : rgba(255, 255, 255, 24));

    p.highlight(CalendarAction::Today, kTodayRect);
    p.text("今天", kTodayRect, 4, style.primary);
    p.highlight(CalendarAction::OpenNotifications, kNotificationsRect);
    p.text("通知", kNotificationsRect, 4, style.primary);
    hits.push_back({kTodayRect, CalendarAction::Today});
    hits.push_back({kNotificationsRect, CalendarAction::OpenNotifications});
}

CalendarView open_calendar(const Date& today) {
    CalendarView view;
    view.today = today;
    // shown_year is 16 bits wide, so the year is clamped before the cast to keep the narrowing
    // lossless. The lunar lookup below still gets the unclamped year.
    view.shown_year = static_cast<std::uint16_t>(std::clamp(today.year, 1, 9999));
    view.shown_month = today.month;
    view.lunar_line = lunar_line_for(today.year, today.month, today.day);
    return view;
}

CalendarView step_calendar(CalendarView view, CalendarAction action) {
    switch (action) {
        case CalendarAction::PreviousMonth:
        case CalendarAction::NextMonth: {
            const std::int32_t step = action == CalendarAction::NextMonth ? 1 : -1;
            // At either end paging stops instead of wrapping: going back from January of year 1
            // gives index 11, which is clamped to 12 again.
            const std::int32_t index =
                std::clamp(month_index(view.shown_year, view.shown_month) + step, kFirstMonthIndex,
                           kLastMonthIndex);
            // Reverses month_index: 24300 gives year 2025 and remainder 0, hence month 1.
            view.shown_year = static_cast<std::uint16_t>(index / 12);
            view.shown_month = static_cast<std::uint16_t>(index % 12 + 1);
            break;
        }
        case CalendarAction::Today:
            // Relies on the stored today, which follow_today keeps current. The lunar line needs
            // no update because it does not depend on the month shown.
            view.shown_year = static_cast<std::uint16_t>(std::clamp(view.today.year, 1, 9999));
            view.shown_month = view.today.month;
            break;
        case CalendarAction::OpenNotifications:
            break;
    }
    return view;
}

CalendarView follow_today(CalendarView view, const Date& today) {
    const Date& old = view.today;
    // The weekday is not compared, so a date differing only there returns the old view.
    if (old.year == today.year && old.month == today.month && old.day == today.day) {
        return view;
    }
    // old refers to view.today itself, so this test has to run before view.today is overwritten
    // below.
    if (view.shown_year == old.year && view.shown_month == old.month) {
        view.shown_year = static_cast<std::uint16_t>(std::clamp(today.year, 1, 9999));
        view.shown_month = today.month;
    }
    view.today = today;
    // Reached only when the date changed, so ordinary ticks skip the lunar lookup.
    view.lunar_line = lunar_line_for(today.year, today.month, today.day);
    return view;
}

}  // namespace vellora::status_panels
