#pragma once
// DIP and pixel conversions. Sizes are DIPs held as doubles; a window's scale is DPI / 96
// (never below 1); pixels round half away from zero and saturate to the int32 range.

#include <cmath>
#include <cstdint>
#include <limits>

namespace vellora {

// Rounds half away from zero and saturates to int32; NaN gives 0.
constexpr std::int32_t round_saturate_i32(double v) noexcept {
    if (v != v) {
        return 0;
    }
    if (v >= 2147483647.0) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (v <= -2147483648.0) {
        return std::numeric_limits<std::int32_t>::min();
    }
    const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    if (r >= 2147483647.0) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (r <= -2147483648.0) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(r);
}

// Truncating conversion that saturates instead of being undefined (NaN gives 0).
constexpr std::int32_t saturate_i32(double v) noexcept {
    if (v != v) {
        return 0;
    }
    if (v >= 2147483647.0) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (v <= -2147483648.0) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(v);
}

constexpr std::int32_t dip_to_px(double dip, double scale) noexcept {
    return round_saturate_i32(dip * scale);
}

// Window and surface sizes are at least one pixel.
constexpr std::int32_t dip_size_to_px(double dip, double scale) noexcept {
    const std::int32_t px = dip_to_px(dip, scale);
    return px < 1 ? 1 : px;
}

constexpr double scale_from_dpi(std::uint32_t dpi) noexcept {
    const double s = static_cast<double>(dpi) / 96.0;
    return s < 1.0 ? 1.0 : s;
}

}  // namespace vellora
