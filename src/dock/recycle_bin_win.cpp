/*
 * Reads the recycle bins' item count from the shell, keeping a failed query apart from an empty
 * bin.
 */
#include <windows.h>

#include "dock/recycle_bin_win.hpp"

#include <shellapi.h>

namespace vellora::dock {

std::optional<std::int64_t> recycle_bin_item_count() {
    SHQUERYRBINFO bin{};
    // The shell requires the structure's size to be set before the call.
    bin.cbSize = sizeof(bin);
    if (FAILED(SHQueryRecycleBinW(nullptr, &bin))) {
        return std::nullopt;
    }
    return bin.i64NumItems;
}

}  // namespace vellora::dock
