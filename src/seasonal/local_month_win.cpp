/*
 * Reads the local month from the system clock, where wMonth already starts at 1.
 */
#include <windows.h>

#include "seasonal/season.hpp"

namespace vellora::seasonal {

int local_month() noexcept {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return now.wMonth;
}

}  // namespace vellora::seasonal
