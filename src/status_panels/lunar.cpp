/*
 * Turns a local date into the Chinese wording of its lunar date. lunar_line_for validates the date
 * and converts it to an instant through noon_as_utc_millis, asks chinese_calendar_fields for the
 * lunar fields at that instant, and passes them to lunar_text for range checks and wording. A
 * failure in one of these steps comes back as an empty optional.
 */
#include "status_panels/lunar.hpp"

namespace vellora::status_panels {

namespace {

// Days from 1970-01-01 to a proleptic Gregorian date (the era-based civil-date method).
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
    // Years are counted from March, so a leap day comes last and cannot shift the months before
    // it.
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (m + 9) % 12;
    const std::int64_t doy = (153 * mp + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 era is 4 and doe is 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

bool leap(std::int32_t y) {
    return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
}

int month_length(std::int32_t y, int m) {
    static constexpr std::array<int, 12> kLengths = {31, 28, 31, 30, 31, 30,
                                                     31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : kLengths[static_cast<std::size_t>(m - 1)];
}

}  // namespace

std::optional<double> noon_as_utc_millis(std::int32_t year, int month, int day) {
    // The month is checked before month_length runs, since that function indexes its table with m
    // - 1.
    if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1 ||
        day > month_length(year, month)) {
        return std::nullopt;
    }
    constexpr std::int64_t kMillisPerDay = 86'400'000;
    constexpr std::int64_t kNoon = 12 * 3'600'000;
    return static_cast<double>(days_from_civil(year, month, day) * kMillisPerDay + kNoon);
}

std::string lunar_day_name(int day) {
    const auto numeral = [](int n) {
        return std::string(kChineseNumerals[static_cast<std::size_t>(n)]);
    };
    if (day >= 1 && day <= 10) {
        return "初" + numeral(day);
    }
    if (day >= 11 && day <= 19) {
        return "十" + numeral(day - 10);
    }
    // 20 and 30 stand apart because the prefix pattern would append 〇.
    if (day == 20) {
        return "二十";
    }
    if (day >= 21 && day <= 29) {
        return "廿" + numeral(day - 20);
    }
    if (day == 30) {
        return "三十";
    }
    return {};
}

std::optional<std::string> lunar_text(const LunarFields& fields) {
    if (fields.month < 0 || fields.month > 11 || fields.day < 1 || fields.day > 30) {
        return std::nullopt;
    }
    // A nonzero flag marks a leap month: flag 1, month 3, day 15 gives 闰四月十五.
    std::string text = fields.leap_month != 0 ? "闰" : "";
    text += kLunarMonthNames[static_cast<std::size_t>(fields.month)];
    text += "月";
    text += lunar_day_name(fields.day);
    return text;
}

std::optional<std::string> lunar_line_for(std::int32_t year, int month, int day) {
    const auto millis = noon_as_utc_millis(year, month, day);
    if (!millis) {
        return std::nullopt;
    }
    const auto fields = chinese_calendar_fields(*millis);
    if (!fields) {
        return std::nullopt;
    }
    return lunar_text(*fields);
}

}  // namespace vellora::status_panels
