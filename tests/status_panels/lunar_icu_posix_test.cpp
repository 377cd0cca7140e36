#include <gtest/gtest.h>

#include <string>

#include "status_panels/calendar_view.hpp"
#include "status_panels/lunar.hpp"

namespace vellora::status_panels {
namespace {

// Dates from the published Chinese almanac.
TEST(LunarDates, KnownDatesFromTheAlmanac) {
    struct Case {
        std::int32_t year;
        int month;
        int day;
        const char* want;
    };
    const Case cases[] = {
        // New year's days.
        {2020, 1, 25, "正月初一"},
        {2021, 2, 12, "正月初一"},
        {2023, 1, 22, "正月初一"},
        {2024, 2, 10, "正月初一"},
        {2025, 1, 29, "正月初一"},
        {2026, 2, 17, "正月初一"},
        // New year's eves: a long twelfth month, and 2025's that ended on its 29th.
        {2023, 1, 21, "腊月三十"},
        {2024, 2, 9, "腊月三十"},
        {2025, 1, 28, "腊月廿九"},
        // The leap second month of 2023 and the leap sixth month of 2025, first and last days,
        // and the ordinary month after each.
        {2023, 3, 21, "二月三十"},
        {2023, 3, 22, "闰二月初一"},
        {2023, 4, 19, "闰二月廿九"},
        {2023, 4, 20, "三月初一"},
        {2025, 7, 24, "六月三十"},
        {2025, 7, 25, "闰六月初一"},
        {2025, 8, 22, "闰六月廿九"},
        {2025, 8, 23, "七月初一"},
        // Festivals, the eleventh and twelfth months, tenth and twentieth days.
        {2024, 9, 17, "八月十五"},
        {2024, 6, 10, "五月初五"},
        {2024, 12, 21, "十一月廿一"},
        {2025, 1, 7, "腊月初八"},
        {2024, 2, 19, "正月初十"},
        {2024, 2, 29, "正月二十"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lunar_line_for(c.year, c.month, c.day), std::optional<std::string>(c.want))
            << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST(LunarDates, TheLineFollowsTheDateChange) {
    const auto eve = open_calendar({2024, 2, 9, 5});
    EXPECT_EQ(eve.lunar_line, std::optional<std::string>("腊月三十"));
    const auto new_year = follow_today(eve, {2024, 2, 10, 6});
    EXPECT_EQ(new_year.lunar_line, std::optional<std::string>("正月初一"));
}

}  // namespace
}  // namespace vellora::status_panels
