#pragma once
// Chinese lunar dates as the calendar panel writes them ("正月初一", "闰四月十五"). The date
// itself comes from ICU's Chinese calendar: Debian's libicu natively, and on Windows the ICU the
// system ships, found at run time because older systems and Wine have none; without it the
// panel simply has no lunar line.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vellora::status_panels {

// Chinese numerals 〇 to 十, index 0 to 10.
inline constexpr std::array<std::string_view, 11> kChineseNumerals = {
    "〇", "一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};

// Lunar month names; index 0 is the first month (正月), as ICU counts them.
inline constexpr std::array<std::string_view, 12> kLunarMonthNames = {
    "正", "二", "三", "四", "五", "六", "七", "八", "九", "十", "十一", "腊"};

// What ICU's Chinese calendar says of one instant: the leap flag, the month (0 first) and the
// day of the month, unchecked.
struct LunarFields {
    std::int32_t leap_month = 0;
    std::int32_t month = 0;
    std::int32_t day = 0;
    friend bool operator==(const LunarFields&, const LunarFields&) = default;
};

// The Chinese calendar's fields at `utc_millis` (milliseconds since 1970-01-01 UTC) in the GMT
// zone. Nothing when the calendar library is missing or reports a failure (its warnings are
// not failures). Each platform provides this.
std::optional<LunarFields> chinese_calendar_fields(double utc_millis);

// Noon of a local date read as UTC, in milliseconds since 1970: the lunar date of that day
// whatever the time zone. Nothing for a date the system's file time cannot hold (years 1601
// to 30827) or that does not exist.
std::optional<double> noon_as_utc_millis(std::int32_t year, int month, int day);

// "初一".."初十", "十一".."十九", "二十", "廿一".."廿九", "三十"; empty outside 1..30.
std::string lunar_day_name(int day);

// The line for these fields, or nothing when the month is not 0..11 or the day not 1..30.
std::optional<std::string> lunar_text(const LunarFields& fields);

// Today's lunar line for a local date, or nothing when it cannot be computed.
std::optional<std::string> lunar_line_for(std::int32_t year, int month, int day);

}  // namespace vellora::status_panels
