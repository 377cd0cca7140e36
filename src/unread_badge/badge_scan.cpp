#include "unread_badge/badge_scan.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vellora::unread_badge {

namespace {

// round(k s), half away from zero; out-of-range and NaN products count as 0 or the largest
// place, so a nonsense scale never indexes outside the picture (the bounds check below refuses).
std::int64_t at(double k, double scale) {
    const double v = std::round(k * scale);
    if (!(v >= 0)) {
        return 0;
    }
    if (v >= 1e12) {
        return static_cast<std::int64_t>(1e12);
    }
    return static_cast<std::int64_t>(v);
}

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

Rgb rgb_of(std::uint32_t p) {
    return Rgb{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
               static_cast<int>(p & 0xFF)};
}

bool differs(Rgb a, Rgb b) {
    constexpr int kDrawn = 30;
    return std::abs(a.r - b.r) >= kDrawn || std::abs(a.g - b.g) >= kDrawn ||
           std::abs(a.b - b.b) >= kDrawn;
}

bool is_red(Rgb c) {
    return c.r >= 195 && c.r - c.b >= 62 && c.r - c.g >= 67 && std::abs(c.g - c.b) <= 30;
}

}  // namespace

BadgeCaptureSize badge_capture_size(double scale) {
    const auto side = [&](double dip) {
        const double v = std::ceil(dip * scale);
        if (!(v >= 1)) {
            return std::int32_t{1};
        }
        return v >= 1e6 ? std::int32_t{1000000} : static_cast<std::int32_t>(v);
    };
    return BadgeCaptureSize{side(49), side(131)};
}

std::uint8_t scan_badge_pixels(const std::uint32_t* pixels, std::size_t count,
                               std::size_t row_width, double scale) {
    if (pixels == nullptr || row_width == 0 || !(scale > 0) || !std::isfinite(scale)) {
        return kUndecided;
    }
    const std::int64_t rows = static_cast<std::int64_t>(count / row_width);
    const std::int64_t width = static_cast<std::int64_t>(
        std::min<std::size_t>(row_width, std::numeric_limits<std::int32_t>::max()));
    // Every place looked at must lie inside the picture.
    const std::int64_t last_row = std::max(at(119, scale), at(121, scale));
    const std::int64_t last_column = std::max(at(31, scale), at(48, scale));
    if (last_row > rows || last_column > width || at(7, scale) >= width || at(104, scale) >= rows) {
        return kUndecided;
    }
    const auto pixel = [&](std::int64_t x, std::int64_t y) {
        return rgb_of(
            pixels[static_cast<std::size_t>(y) * row_width + static_cast<std::size_t>(x)]);
    };

    const Rgb reference = pixel(at(7, scale), at(104, scale));
    bool drawn = false;
    for (std::int64_t y = at(100, scale); y < at(119, scale) && !drawn; ++y) {
        for (std::int64_t x = at(19, scale); x < at(31, scale); ++x) {
            if (differs(pixel(x, y), reference)) {
                drawn = true;
                break;
            }
        }
    }
    if (!drawn) {
        return kUndecided;
    }

    const std::int64_t dotted_row_minimum = at(3, scale);
    std::int64_t total = 0;
    std::int64_t dotted_rows = 0;
    for (std::int64_t y = at(91, scale); y < at(121, scale); ++y) {
        std::int64_t red = 0;
        for (std::int64_t x = at(32, scale); x < at(48, scale); ++x) {
            red += is_red(pixel(x, y)) ? 1 : 0;
        }
        total += red;
        dotted_rows += red >= dotted_row_minimum ? 1 : 0;
    }
    return static_cast<double>(total) >= 15 * scale * scale && dotted_rows >= at(4, scale)
               ? kBadge
               : kNoBadge;
}

}  // namespace vellora::unread_badge
