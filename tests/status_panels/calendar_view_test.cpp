/*
 * Checks the calendar from its date rules up to its drawing. Month lengths and first columns feed
 * the grid, paging and following the date decide which month is shown, and the paint tests read
 * the resulting texts, rectangles and hit regions back from a recording canvas. A view keeps today
 * and the shown month apart, and many cases check that changing one leaves the other alone. The
 * last tests cover the lunar text and the time value it is computed from. Weekdays in a Date count
 * from Sunday as 0, while grid columns count from Monday as 0.
 */
#include "status_panels/calendar_view.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "graphics/recording_canvas.hpp"
#include "status_panels/lunar.hpp"

namespace vellora::status_panels {
namespace {

using graphics::RecordingCanvas;
using graphics::RectF;
using graphics::RectOp;
using graphics::rgba;
using graphics::TextOp;

// Width of one day column: 14 units of margin on each side, the rest split into seven.
constexpr float kCw = (kCalendarWidth - 28) / 7;

// Sets the fields directly, so a test can combine a today, a shown month and a lunar line that
// open_calendar would not produce.
CalendarView view_of(Date today, std::uint16_t shown_year, std::uint16_t shown_month,
                     std::optional<std::string> lunar = std::nullopt) {
    CalendarView v;
    v.today = today;
    v.shown_year = shown_year;
    v.shown_month = shown_month;
    v.lunar_line = std::move(lunar);
    return v;
}

RectF scaled(const RectF& r, float s) {
    return RectF{r.left * s, r.top * s, r.right * s, r.bottom * s};
}

// For boxes that depend on kCw: a seventh of the width need not be exact in float, so these edges
// are compared with a tolerance. Boxes with whole-number edges are compared exactly.
void expect_rect_near(const RectF& actual, const RectF& expected) {
    EXPECT_NEAR(actual.left, expected.left, 1e-3);
    EXPECT_NEAR(actual.top, expected.top, 1e-3);
    EXPECT_NEAR(actual.right, expected.right, 1e-3);
    EXPECT_NEAR(actual.bottom, expected.bottom, 1e-3);
}

// Returns null when the text was not drawn. Looking up a day such as "17" relies on whole texts
// being matched, because the title contains the same digits.
const TextOp* text_op(const RecordingCanvas& canvas, std::string_view text) {
    const auto* c = canvas.find_text(text);
    return c == nullptr ? nullptr : std::get_if<TextOp>(&c->op);
}

// The grid's first column and the month lengths, checked against the standard library's own
// calendar over every month the calendar can page to.
TEST(CalendarRules, FirstColumnMatchesTheCivilCalendarForEveryMonth) {
    using namespace std::chrono;
    for (int y = 1; y <= 9999; ++y) {
        for (unsigned m = 1; m <= 12; ++m) {
            const year_month_day first{year{y}, month{m}, day{1}};
            // c_encoding counts from Sunday as 0. Adding 6 modulo 7 turns Sunday into 6 and Monday
            // into 0, the order of the grid's columns.
            const int monday_based =
                static_cast<int>((weekday{sys_days{first}}.c_encoding() + 6) % 7);
            // ASSERT stops at the first wrong month; EXPECT could report a failure for each of the
            // nearly 120,000 months.
            ASSERT_EQ(first_weekday_column(y, static_cast<int>(m)), monday_based) << y << "-" << m;
            const auto last = year_month_day_last{year{y}, month_day_last{month{m}}};
            ASSERT_EQ(days_in_month(y, static_cast<int>(m)),
                      static_cast<int>(static_cast<unsigned>(last.day())))
                << y << "-" << m;
        }
    }
}

TEST(CalendarRules, KnownMonthsAndCenturyLeapYears) {
    struct Case {
        std::int32_t year;
        int month;
        int first_column;
        int days;
    };
    const Case cases[] = {
        {2024, 9, 6, 30},  // starts on Sunday: day 1 in the last column
        {2021, 2, 0, 28},  // 28 days from a Monday: exactly four rows
        {2026, 2, 6, 28}, {2000, 1, 5, 31}, {1900, 2, 3, 28}, {2000, 2, 1, 29},
        {2024, 2, 3, 29}, {2100, 2, 0, 28}, {1, 1, 0, 31},    {9999, 12, 2, 31},
    };
    // The century years are here for the leap rule: 1900 and 2100 have a 28-day February, 2000 has
    // 29 days because it is divisible by 400.
    for (const auto& c : cases) {
        EXPECT_EQ(first_weekday_column(c.year, c.month), c.first_column)
            << c.year << "-" << c.month;
        EXPECT_EQ(days_in_month(c.year, c.month), c.days) << c.year << "-" << c.month;
    }
    EXPECT_FALSE(is_leap_year(1900));
    EXPECT_FALSE(is_leap_year(2100));
    EXPECT_TRUE(is_leap_year(2000));
    EXPECT_TRUE(is_leap_year(2024));
}

TEST(CalendarNavigation, PagesAcrossYearEndsAndStopsAtTheEnds) {
    const Date today{2024, 9, 17, 2};
    struct Case {
        std::uint16_t year;
        std::uint16_t month;
        CalendarAction action;
        std::uint16_t want_year;
        std::uint16_t want_month;
    };
    // The calendar runs from January of year 1 to December 9999, and a step beyond either end
    // returns the same month. OpenNotifications does not page at all, so its view stays in March
    // 1987.
    const Case cases[] = {
        {2024, 1, CalendarAction::PreviousMonth, 2023, 12},
        {2023, 12, CalendarAction::NextMonth, 2024, 1},
        {2024, 6, CalendarAction::NextMonth, 2024, 7},
        {2024, 6, CalendarAction::PreviousMonth, 2024, 5},
        {1, 1, CalendarAction::PreviousMonth, 1, 1},
        {1, 2, CalendarAction::PreviousMonth, 1, 1},
        {9999, 12, CalendarAction::NextMonth, 9999, 12},
        {9999, 11, CalendarAction::NextMonth, 9999, 12},
        {1987, 3, CalendarAction::Today, 2024, 9},
        {1987, 3, CalendarAction::OpenNotifications, 1987, 3},
    };
    for (const auto& c : cases) {
        const auto before = view_of(today, c.year, c.month, "八月十五");
        const auto after = step_calendar(before, c.action);
        EXPECT_EQ(after.shown_year, c.want_year) << c.year << "-" << c.month;
        EXPECT_EQ(after.shown_month, c.want_month) << c.year << "-" << c.month;
        // Paging never touches today or its lunar line.
        EXPECT_EQ(after.today, today);
        EXPECT_EQ(after.lunar_line, before.lunar_line);
    }
}

TEST(CalendarFollow, MovesTodayAndOnlyAShownCurrentMonth) {
    struct Case {
        const char* what;
        Date old_today;
        std::uint16_t shown_year;
        std::uint16_t shown_month;
        Date new_today;
        std::uint16_t want_year;
        std::uint16_t want_month;
    };
    // The shown month moves only if it was the old today's month. Someone looking at May stays in
    // May, while someone looking at September on the 30th is taken to October.
    const Case cases[] = {
        {"next day, same month", {2024, 9, 16, 1}, 2024, 9, {2024, 9, 17, 2}, 2024, 9},
        {"first of a month", {2024, 9, 30, 1}, 2024, 9, {2024, 10, 1, 2}, 2024, 10},
        {"new year", {2024, 12, 31, 2}, 2024, 12, {2025, 1, 1, 3}, 2025, 1},
        {"browsing another month", {2024, 9, 30, 1}, 2024, 5, {2024, 10, 1, 2}, 2024, 5},
        {"browsing next month when it arrives",
         {2024, 9, 30, 1},
         2024,
         10,
         {2024, 10, 1, 2},
         2024,
         10},
        {"clock set back a year", {2024, 9, 30, 1}, 2024, 9, {2023, 9, 30, 6}, 2023, 9},
    };
    for (const auto& c : cases) {
        // The lunar line is a marker that no real date yields, so keeping it by mistake would show
        // up below.
        const auto before = view_of(c.old_today, c.shown_year, c.shown_month, "stale");
        const auto after = follow_today(before, c.new_today);
        EXPECT_EQ(after.today, c.new_today) << c.what;
        EXPECT_EQ(after.shown_year, c.want_year) << c.what;
        EXPECT_EQ(after.shown_month, c.want_month) << c.what;
        // Compared with a fresh call and not with fixed text, so the check also holds where no
        // lunar line can be worked out.
        EXPECT_EQ(after.lunar_line,
                  lunar_line_for(c.new_today.year, c.new_today.month, c.new_today.day))
            << c.what;
    }
}

TEST(CalendarFollow, SameDateLeavesTheViewUntouched) {
    // If the date has not changed, nothing is recomputed: the marker text survives, and so does
    // the month being browsed.
    const auto before = view_of({2024, 9, 17, 2}, 2024, 3, "kept");
    EXPECT_EQ(follow_today(before, {2024, 9, 17, 2}), before);
}

TEST(CalendarFollow, OpeningShowsTodaysMonth) {
    const Date today{2025, 1, 29, 3};
    const auto view = open_calendar(today);
    EXPECT_EQ(view.today, today);
    EXPECT_EQ(view.shown_year, 2025);
    EXPECT_EQ(view.shown_month, 1);
    EXPECT_EQ(view.lunar_line, lunar_line_for(2025, 1, 29));
}

// September 2024 starts on a Sunday and has 30 days, so it spans all six rows.
class CalendarPaintTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so a test may change the view without
    // affecting the others.
    CalendarView view = view_of({2024, 9, 17, 2}, 2024, 9, "八月十五");
    RecordingCanvas canvas;
    std::vector<CalendarHit> hits;

    // Clears the canvas and the hits first, so a test can paint twice and see only the second
    // result. A failed ASSERT in here returns from this helper, not from the test that called it.
    void paint(const CalendarPaintStyle& style) {
        canvas.reset();
        hits.clear();
        paint_calendar_body(canvas, view, style, hits);
        ASSERT_TRUE(canvas.status().ok());
        // Each layer that painting opens must be closed again, or it would still apply to whatever
        // is drawn next.
        EXPECT_EQ(canvas.open_layers(), 0u);
    }
};

TEST_F(CalendarPaintTest, DrawsTheMonthInOrder) {
    const auto style = calendar_paint_style(1, false);
    paint(style);

    std::vector<std::string> want = {"9月17日，星期二",
                                     "八月十五",
                                     "2024 年 9 月",
                                     "‹",
                                     "›",
                                     "一",
                                     "二",
                                     "三",
                                     "四",
                                     "五",
                                     "六",
                                     "日"};
    for (int d = 1; d <= 30; ++d) {
        want.push_back(std::to_string(d));
    }
    want.push_back("今天");
    want.push_back("通知");
    // The whole list is compared, which fixes the drawing order and also shows that no days of the
    // neighbouring months are drawn.
    EXPECT_EQ(canvas.texts(), want);

    const auto* title = text_op(canvas, "9月17日，星期二");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->box, (RectF{21, 16, 307, 41}));
    EXPECT_EQ(title->format, style.formats[0]);
    EXPECT_EQ(title->color, style.primary);
    const auto* lunar = text_op(canvas, "八月十五");
    ASSERT_NE(lunar, nullptr);
    EXPECT_EQ(lunar->box, (RectF{21, 40, 307, 59}));
    EXPECT_EQ(lunar->format, style.formats[1]);
    EXPECT_EQ(lunar->color, style.secondary);
    const auto* month = text_op(canvas, "2024 年 9 月");
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->box, (RectF{21, 69, 218, 97}));
    EXPECT_EQ(month->format, style.formats[6]);

    const auto* sunday = text_op(canvas, "日");
    ASSERT_NE(sunday, nullptr);
    expect_rect_near(sunday->box, RectF{14 + 6 * kCw, 103, 14 + 7 * kCw, 133});
    EXPECT_EQ(sunday->color, style.secondary);
    EXPECT_EQ(sunday->format, style.formats[2]);

    // Day 1 in the last column of the first row; day 30 in the first column of the sixth row,
    // which ends above the separator.
    const auto* first = text_op(canvas, "1");
    ASSERT_NE(first, nullptr);
    // The first row starts at y 133 and each row is 30 high. Sunday is column 6, so day 1 fills
    // the last cell of that row.
    expect_rect_near(first->box, RectF{14 + 6 * kCw, 133, 14 + 7 * kCw, 163});
    const auto* last = text_op(canvas, "30");
    ASSERT_NE(last, nullptr);
    // Day 30 is cell 6 + 29 = 35, which is row 5, column 0, so its top is 133 + 5 x 30 = 283.
    expect_rect_near(last->box, RectF{14, 283, 14 + kCw, 313});
    EXPECT_EQ(last->format, style.formats[3]);

    // Today: the mark under it and the bold format; the day before is plain.
    const auto* today = text_op(canvas, "17");
    ASSERT_NE(today, nullptr);
    // Day 17 is cell 6 + 16 = 22, which is row 3, column 1, so its top is 133 + 3 x 30 = 223.
    expect_rect_near(today->box, RectF{14 + kCw, 223, 14 + 2 * kCw, 253});
    EXPECT_EQ(today->format, style.formats[4]);
    EXPECT_EQ(text_op(canvas, "16")->format, style.formats[3]);

    const auto rects = canvas.ops<RectOp>();
    ASSERT_EQ(rects.size(), 2u) << "the today mark and the separator, no highlights";
    EXPECT_TRUE(rects[0].rounded);
    EXPECT_FLOAT_EQ(rects[0].radius, 6);
    // The mark is the day's cell drawn in by 3 at the sides and by 1 at top and bottom.
    expect_rect_near(rects[0].rect, RectF{14 + kCw + 3, 224, 14 + 2 * kCw - 3, 252});
    EXPECT_EQ(rects[0].brush, graphics::Brush(rgba(255, 255, 255, 28)));
    EXPECT_FALSE(rects[1].rounded);
    EXPECT_EQ(rects[1].rect, (RectF{18, 322, 309, 323}));
    EXPECT_EQ(rects[1].brush, graphics::Brush(rgba(255, 255, 255, 24)));

    // Regions come in drawing order, the arrows before the two buttons below the grid. The arrow
    // regions meet at x = 283, so there is no dead strip between them.
    const std::vector<CalendarHit> want_hits = {
        {RectF{254, 70, 283, 97}, CalendarAction::PreviousMonth},
        {RectF{283, 70, 312, 97}, CalendarAction::NextMonth},
        {RectF{15, 329, 62, 356}, CalendarAction::Today},
        {RectF{266, 329, 313, 356}, CalendarAction::OpenNotifications},
    };
    EXPECT_EQ(hits, want_hits);
}

TEST_F(CalendarPaintTest, AnotherMonthHasNoTodayMarkAndNoLunarLineWhenUnknown) {
    // 17 September 2024 was a Tuesday, but the view says 0. The title below still reads Sunday, so
    // the weekday is taken from the Date and not worked out again.
    view = view_of({2024, 9, 17, 0}, 2024, 8);
    paint(calendar_paint_style(1, true));
    EXPECT_NE(text_op(canvas, "9月17日，星期日"), nullptr);
    // Neither the lunar line's box nor today's bold format may appear on any text, whatever that
    // text says.
    for (const auto& c : canvas.commands()) {
        if (const auto* t = std::get_if<TextOp>(&c.op)) {
            EXPECT_NE(t->box, (RectF{21, 40, 307, 59})) << t->text;
            EXPECT_NE(t->format, calendar_paint_style(1, true).formats[4]) << t->text;
        }
    }
    // August 2024 starts on a Thursday and its 31 days end on a Saturday in the fifth row.
    expect_rect_near(text_op(canvas, "1")->box, RectF{14 + 3 * kCw, 133, 14 + 4 * kCw, 163});
    // Thursday is column 3, so day 31 is cell 3 + 30 = 33, which is row 4, column 5, with its top
    // at 133 + 4 x 30 = 253.
    expect_rect_near(text_op(canvas, "31")->box, RectF{14 + 5 * kCw, 253, 14 + 6 * kCw, 283});
    const auto rects = canvas.ops<RectOp>();
    // Only the separator is left, as this month has no today mark.
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].brush, graphics::Brush(rgba(0, 0, 0, 24)));
}

TEST_F(CalendarPaintTest, LightThemeTodayMark) {
    paint(calendar_paint_style(1, true));
    const auto rects = canvas.ops<RectOp>();
    ASSERT_EQ(rects.size(), 2u);
    // The light theme darkens with translucent black where the dark theme lightens with
    // translucent white.
    EXPECT_EQ(rects[0].brush, graphics::Brush(rgba(0, 0, 0, 20)));
}

TEST_F(CalendarPaintTest, HighlightsSitUnderTheirControls) {
    auto style = calendar_paint_style(1, false);
    style.hovered = CalendarAction::NextMonth;
    style.pressed = CalendarAction::Today;
    paint(style);

    std::vector<RectOp> highlights;
    for (const auto& r : canvas.ops<RectOp>()) {
        // The radius tells highlights apart from the today mark, which is rounded as well but with
        // radius 6.
        if (r.rounded && r.radius == 7) {
            highlights.push_back(r);
        }
    }
    // The order follows the drawing, not the state: the arrow lies in the header and is painted
    // before the button at the bottom.
    ASSERT_EQ(highlights.size(), 2u);
    EXPECT_EQ(highlights[0].rect, (RectF{283, 70, 312, 97}));
    EXPECT_EQ(highlights[0].brush, graphics::Brush(style.hovered_highlight));
    EXPECT_EQ(highlights[1].rect, (RectF{15, 329, 62, 356}));
    EXPECT_EQ(highlights[1].brush, graphics::Brush(style.pressed_highlight));

    // Each highlight is drawn before the text it lies under.
    const auto& cmds = canvas.commands();
    // Returns the number of commands when nothing matches, so a missing highlight cannot pass the
    // less-than check below.
    const auto index_of = [&](auto pred) {
        for (std::size_t i = 0; i < cmds.size(); ++i) {
            if (pred(cmds[i].op)) {
                return i;
            }
        }
        return cmds.size();
    };
    const auto next_highlight = index_of([](const graphics::DrawOp& op) {
        const auto* r = std::get_if<RectOp>(&op);
        return r != nullptr && r->rect == RectF{283, 70, 312, 97};
    });
    const auto next_arrow = index_of([](const graphics::DrawOp& op) {
        const auto* t = std::get_if<TextOp>(&op);
        return t != nullptr && t->text == "›";
    });
    EXPECT_LT(next_highlight, next_arrow);

    // Pressed wins over hovered on the same control.
    style.hovered = CalendarAction::Today;
    paint(style);
    std::size_t pressed = 0;
    for (const auto& r : canvas.ops<RectOp>()) {
        if (r.rect == RectF{15, 329, 62, 356}) {
            EXPECT_EQ(r.brush, graphics::Brush(style.pressed_highlight));
            ++pressed;
        }
    }
    // Exactly one rectangle, so the hover colour is not drawn underneath the pressed one.
    EXPECT_EQ(pressed, 1u);
}

// Hit regions stay in unscaled units, so a pointer position in scaled pixels has to be divided by
// the scale before it is tested against them.
TEST_F(CalendarPaintTest, ScaleMultipliesDrawingButNotHitRegions) {
    const auto style = calendar_paint_style(1.5f, false);
    paint(style);
    EXPECT_FLOAT_EQ(style.formats[0].size, 24);
    EXPECT_EQ(text_op(canvas, "9月17日，星期二")->box, scaled(RectF{21, 16, 307, 41}, 1.5f));
    expect_rect_near(text_op(canvas, "30")->box, scaled(RectF{14, 283, 14 + kCw, 313}, 1.5f));
    const auto rects = canvas.ops<RectOp>();
    ASSERT_FALSE(rects.empty());
    // The today mark's corner radius grows with the rest: 6 x 1.5 = 9.
    EXPECT_FLOAT_EQ(rects[0].radius, 9);
    EXPECT_EQ(hits.front().rect, (RectF{254, 70, 283, 97}));
}

TEST_F(CalendarPaintTest, HitsAreAppendedAfterWhatIsAlreadyThere) {
    hits.push_back({RectF{0, 0, 1, 1}, CalendarAction::Today});
    // Calls the painter directly, because the fixture's paint() would clear the entry that has to
    // survive.
    paint_calendar_body(canvas, view, calendar_paint_style(1, false), hits);
    // The entry that was there plus the four regions of the body.
    ASSERT_EQ(hits.size(), 5u);
    EXPECT_EQ(hits[0].rect, (RectF{0, 0, 1, 1}));
}

TEST(LunarText, NamesMonthsAndDays) {
    struct Case {
        LunarFields fields;
        const char* want;
    };
    // Months count from 0 and days from 1: month 0 is 正月 and month 11 is 腊月. A first field other
    // than 0 puts 闰 in front of the month, as both 1 and 7 show. Days 1 to 10 begin with 初 and 21
    // to 29 with 廿, while 20 and 30 are written out as 二十 and 三十.
    const Case cases[] = {
        {{0, 0, 1}, "正月初一"},     {{1, 3, 15}, "闰四月十五"}, {{0, 11, 23}, "腊月廿三"},
        {{0, 10, 30}, "十一月三十"}, {{0, 0, 10}, "正月初十"},   {{0, 1, 11}, "二月十一"},
        {{0, 9, 19}, "十月十九"},    {{0, 4, 20}, "五月二十"},   {{0, 6, 21}, "七月廿一"},
        {{0, 7, 29}, "八月廿九"},    {{7, 5, 2}, "闰六月初二"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lunar_text(c.fields), std::optional<std::string>(c.want)) << c.want;
    }
    // One step outside each limit: months run from 0 to 11 and days from 1 to 30. Out-of-range
    // fields give no text instead of being clamped.
    for (const LunarFields bad : {LunarFields{0, -1, 1}, LunarFields{0, 12, 1},
                                  LunarFields{0, 0, 0}, LunarFields{0, 0, 31}}) {
        EXPECT_EQ(lunar_text(bad), std::nullopt) << bad.month << "/" << bad.day;
    }
}

TEST(LunarText, NoonOfTheDateReadAsUtc) {
    using namespace std::chrono;
    struct Case {
        std::int32_t year;
        int month;
        int day;
    };
    // Includes the first and the last day of the accepted range, 1601 to 30827, and a leap day.
    for (const Case c : {Case{1970, 1, 1}, Case{2024, 2, 29}, Case{1601, 1, 1}, Case{30827, 12, 31},
                         Case{2025, 7, 25}}) {
        const sys_days date{year{c.year} / month{static_cast<unsigned>(c.month)} /
                            day{static_cast<unsigned>(c.day)}};
        // Noon is 12 hours after the start of the date, so 1970-01-01 gives 43,200,000 ms.
        const auto want = duration_cast<milliseconds>(date.time_since_epoch() + hours(12)).count();
        // Exact comparison is fine here: even in the year 30827 the count is near 9.1e14, well
        // below 2^53, so a double holds it without rounding.
        EXPECT_EQ(noon_as_utc_millis(c.year, c.month, c.day), static_cast<double>(want))
            << c.year << "-" << c.month << "-" << c.day;
    }
    // The first two dates lie one day outside the range. The others do not exist in the civil
    // calendar and must be refused, not rolled over into the next month.
    for (const Case c :
         {Case{1600, 12, 31}, Case{30828, 1, 1}, Case{2023, 2, 29}, Case{2024, 13, 1},
          Case{2024, 0, 1}, Case{2024, 4, 31}, Case{2024, 4, 0}}) {
        EXPECT_EQ(noon_as_utc_millis(c.year, c.month, c.day), std::nullopt)
            << c.year << "-" << c.month << "-" << c.day;
        // A date that has no time value has no lunar line either.
        EXPECT_EQ(lunar_line_for(c.year, c.month, c.day), std::nullopt);
    }
}

}  // namespace
}  // namespace vellora::status_panels
