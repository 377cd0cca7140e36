#pragma once
// Direct2D gives up a render target now and then (a display change, a lost device, a remote
// session): the frame then fails with D2DERR_RECREATE_TARGET. That is no reason to end the dock;
// the target is built again and the frame drawn once more. Only a failure that a new target does
// not cure ends the run.

#include <cstdint>
#include <functional>

#include "base/error.hpp"

namespace vellora::dock {

inline constexpr HResult kRecreateTargetHResult = static_cast<HResult>(0x8899000Cu);

bool paint_failure_recoverable(const Error& error) noexcept;

enum class PaintResult : std::uint8_t {
    drawn,
    // The target was lost again right after it was rebuilt; the frame is left out and the next
    // change draws it.
    left_out,
};

// Draws through `draw`; after a recoverable failure, `rebuild` makes a new target and `draw`
// runs once more. A failure of `rebuild`, or any other failure, is returned.
Result<PaintResult> paint_with_recovery(const std::function<Result<void>()>& draw,
                                        const std::function<Result<void>()>& rebuild);

}  // namespace vellora::dock
