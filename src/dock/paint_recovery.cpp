/*
 * Draws a frame and, when the failure says the render target must be made again, rebuilds it and
 * draws once more. Draw runs at most twice and rebuild at most once per call.
 */
#include "dock/paint_recovery.hpp"

namespace vellora::dock {

bool paint_failure_recoverable(const Error& error) noexcept {
    return error.hresult() == kRecreateTargetHResult;
}

Result<PaintResult> paint_with_recovery(const std::function<Result<void>()>& draw,
                                        const std::function<Result<void>()>& rebuild) {
    auto first = draw();
    if (first.ok()) {
        return PaintResult::drawn;
    }
    if (!paint_failure_recoverable(first.error())) {
        return std::move(first).error();
    }
    auto rebuilt = rebuild();
    if (!rebuilt.ok()) {
        // Any rebuild failure is returned, even one with the recreate code, because only draw
        // failures are tested for recovery.
        return std::move(rebuilt).error().with_context("rebuilding the render target");
    }
    auto second = draw();
    if (second.ok()) {
        return PaintResult::drawn;
    }
    // A second loss is not retried, so a target that keeps failing cannot hold the caller in a
    // loop.
    if (paint_failure_recoverable(second.error())) {
        return PaintResult::left_out;
    }
    return std::move(second).error();
}

}  // namespace vellora::dock
