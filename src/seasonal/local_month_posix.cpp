/*
 * Reads the local month with localtime_r, adding 1 because tm_mon starts at 0; gives January on
 * failure.
 */
#include <time.h>

#include "seasonal/season.hpp"

namespace vellora::seasonal {

int local_month() noexcept {
    const time_t now = time(nullptr);
    struct tm local {};
    if (localtime_r(&now, &local) == nullptr) {
        return 1;
    }
    return local.tm_mon + 1;
}

}  // namespace vellora::seasonal
