#pragma once
// What the recycle bin holds, for its icon's signature.

#include <cstdint>
#include <optional>

namespace vellora::dock {

// The number of items in the recycle bins of all drives; none when the shell cannot tell.
std::optional<std::int64_t> recycle_bin_item_count();

}  // namespace vellora::dock
