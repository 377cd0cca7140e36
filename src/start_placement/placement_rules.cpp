#include "start_placement/placement_rules.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "base/units.hpp"

namespace vellora::start_placement {

std::int32_t overhang_from_property(std::uintptr_t value) noexcept {
    if (value == 0) {
        return 0;
    }
    return static_cast<std::int32_t>(
        std::min<std::uintptr_t>(value - 1, static_cast<std::uintptr_t>(kMaxStartIconOverhang)));
}

std::int32_t placement_margin(std::uint32_t dpi) noexcept {
    return static_cast<std::int32_t>((8 * std::int64_t{dpi} + 48) / 96);
}

std::int32_t slide_distance(std::uint32_t dpi) noexcept {
    return round_saturate_i32(12.0 * dpi / 96.0);
}

PixelPoint start_anchor(const PixelRect& dock, std::uint32_t dock_dpi, std::int32_t overhang,
                        const PixelRect& work_area, const PixelRect& frame) {
    const std::int64_t m = placement_margin(dock_dpi);
    const std::int64_t low = work_area.left + m;
    const std::int64_t high = std::max(low, work_area.right - m - std::int64_t{frame.width()});
    const std::int64_t x = std::clamp<std::int64_t>(dock.left, low, high);
    const std::int64_t y = std::max<std::int64_t>(
        work_area.top + m, std::int64_t{dock.top} - m - overhang - frame.height());
    return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
}

double fade_progress(Duration elapsed) noexcept {
    const double t = std::chrono::duration<double>(elapsed).count() /
                     std::chrono::duration<double>(kFadeDuration).count();
    return std::clamp(t, 0.0, 1.0);
}

std::int32_t fade_slide_y(std::int32_t y0, std::int32_t d, double t) noexcept {
    const double rest = 1.0 - t;
    return y0 - d + round_saturate_i32(d * rest * rest * rest);
}

std::uint8_t fade_alpha(double t) noexcept {
    const double e = std::min(t / 0.72, 1.0);
    const double rest = 1.0 - e;
    const std::int32_t a = round_saturate_i32(255.0 * (1.0 - rest * rest * rest));
    return static_cast<std::uint8_t>(std::clamp(a, 1, 255));
}

bool start_frame_counts(const PixelRect& frame, const PixelRect& host_window,
                        bool start_in_front) noexcept {
    return !frame.empty() && std::int64_t{frame.bottom} <= std::int64_t{host_window.bottom} + 1 &&
           start_in_front;
}

bool quick_link_frame_counts(const PixelRect& frame, const PixelRect& popup) noexcept {
    return !frame.empty() && frame.left >= popup.left && frame.top >= popup.top &&
           std::int64_t{frame.right} <= std::int64_t{popup.right} + 1 &&
           std::int64_t{frame.bottom} <= std::int64_t{popup.bottom} + 1;
}

bool FrameSettler::offer(const PixelRect& frame, Instant now) {
    if (candidate_ && *candidate_ == frame) {
        return now - since_ >= hold_;
    }
    candidate_ = frame;
    since_ = now;
    return false;
}

QuickLinkMoves quick_link_moves(PixelPoint target, const PixelRect& frame, PixelPoint bridge_client,
                                const PixelRect& popup_window) {
    QuickLinkMoves m;
    m.bridge_client = {target.x - frame.left + bridge_client.x,
                       target.y - frame.top + bridge_client.y};
    m.popup_window = {target.x + (popup_window.left - frame.left),
                      target.y + (popup_window.top - frame.top)};
    return m;
}

}  // namespace vellora::start_placement
