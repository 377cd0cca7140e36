/*
 * Keeps a bottom-edge bar in place by driving register, query and set through AppBarShell, in that
 * order. AppBarRecord carries the memory between calls: the request last answered and the
 * rectangle last accepted, which let an unchanged update finish without calling the shell.
 * Removing or forgetting the bar clears that memory, so the next update goes through the whole
 * sequence again.
 */
#include "app_runtime/appbar_rules.hpp"

#include <algorithm>
#include <limits>

namespace vellora::app_runtime {

namespace {

// Subtracts in 64 bits and clamps, because overflow of a signed 32-bit subtraction is undefined.
std::int32_t saturating_difference(std::int32_t a, std::int32_t b) noexcept {
    const std::int64_t d = std::int64_t{a} - std::int64_t{b};
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        d, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

PixelRect appbar_wanted_rect(const PixelRect& monitor, std::int32_t height) noexcept {
    PixelRect rect = monitor;
    rect.top = saturating_difference(monitor.bottom, height);
    return rect;
}

PixelRect appbar_rect_after_query(const PixelRect& answered, const PixelRect& monitor,
                                  std::int32_t height) noexcept {
    PixelRect rect = answered;
    // With a monitor bottom of 1080 and a height of 60 the wanted top is 1020. An answered bottom
    // of 1000 pulls the top to 1000, giving an empty rectangle rather than an inverted one.
    rect.top = std::min(saturating_difference(monitor.bottom, height), answered.bottom);
    return rect;
}

std::optional<PixelRect> update_appbar_record(AppBarRecord& record, AppBarShell& shell,
                                              const PixelRect& monitor, std::int32_t height) {
    if (!record.registered) {
        if (record.callback_message == 0) {
            return std::nullopt;
        }
        // A refused registration stores no request, so the next update tries again.
        record.registered = shell.register_bar();
        if (!record.registered) {
            return std::nullopt;
        }
    }
    const AppBarRequest request{.monitor = monitor, .height = height};
    if (record.last_request == request) {
        return record.last_set;
    }
    const PixelRect answered = shell.query_position(appbar_wanted_rect(monitor, height));
    const PixelRect rect = appbar_rect_after_query(answered, monitor, height);
    record.last_request = request;
    // last_set holds the shell's reply, not the rectangle sent. If a new request leads to that
    // same rectangle, only the query is made.
    if (record.last_set != rect) {
        record.last_set = shell.set_position(rect);
    }
    return record.last_set;
}

void remove_appbar_record(AppBarRecord& record, AppBarShell& shell) {
    if (record.registered) {
        shell.remove_bar();
    }
    forget_appbar_registration(record);
}

// callback_message is kept, since registering again needs it.
void forget_appbar_registration(AppBarRecord& record) noexcept {
    record.registered = false;
    record.last_request.reset();
    record.last_set.reset();
}

}  // namespace vellora::app_runtime
