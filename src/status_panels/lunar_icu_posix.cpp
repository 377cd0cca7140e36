/*
 * Turns a UTC instant in milliseconds into the Chinese calendar's leap-month flag, month and day
 * by asking ICU, and gives nullopt when ICU fails at any step.
 */
#include <unicode/ucal.h>

#include "status_panels/lunar.hpp"

namespace vellora::status_panels {

std::optional<LunarFields> chinese_calendar_fields(double utc_millis) {
    static constexpr UChar kZone[] = u"GMT";
    UErrorCode status = U_ZERO_ERROR;
    UCalendar* calendar = ucal_open(kZone, 3, "zh_CN@calendar=chinese", UCAL_DEFAULT, &status);
    if (calendar == nullptr || U_FAILURE(status)) {
        if (calendar != nullptr) {
            ucal_close(calendar);
        }
        return std::nullopt;
    }
    // ICU calls return at once when status already holds a failure, so the single check after
    // ucal_close covers this call and the three reads.
    ucal_setMillis(calendar, utc_millis, &status);
    LunarFields fields;
    fields.leap_month = ucal_get(calendar, UCAL_IS_LEAP_MONTH, &status);
    fields.month = ucal_get(calendar, UCAL_MONTH, &status);
    fields.day = ucal_get(calendar, UCAL_DATE, &status);
    ucal_close(calendar);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return fields;
}

}  // namespace vellora::status_panels
