#pragma once
// Points, sizes and rectangles in whole pixels (screen, client or surface coordinates) and in
// DIPs, and the conversions between them. A window's scale is its DPI / 96; DIPs become pixels
// by the rounding of base/units.hpp (half away from zero, saturated to int32). Rectangles are
// left, top, right, bottom with the right and bottom edges outside, as Windows keeps them.

#include <cstdint>
#include <utility>

#include "base/units.hpp"

namespace vellora {

struct PixelPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend constexpr bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

struct PixelSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend constexpr bool operator==(const PixelSize&, const PixelSize&) = default;
};

struct PixelRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    // 64-bit: a rectangle read from another window may span more than the int32 range.
    constexpr std::int64_t width() const noexcept { return std::int64_t{right} - left; }
    constexpr std::int64_t height() const noexcept { return std::int64_t{bottom} - top; }
    constexpr bool empty() const noexcept { return left >= right || top >= bottom; }
    constexpr bool contains(PixelPoint p) const noexcept {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    constexpr PixelPoint top_left() const noexcept { return PixelPoint{left, top}; }
    friend constexpr bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The rectangle of `size` pixels at `origin`; edges beyond the int32 range saturate.
constexpr PixelRect pixel_rect_at(PixelPoint origin, PixelSize size) noexcept {
    return PixelRect{origin.x, origin.y,
                     saturate_i32(static_cast<double>(std::int64_t{origin.x} + size.width)),
                     saturate_i32(static_cast<double>(std::int64_t{origin.y} + size.height))};
}

struct DipPoint {
    double x = 0;
    double y = 0;
    friend constexpr bool operator==(const DipPoint&, const DipPoint&) = default;
};

struct DipSize {
    double width = 0;
    double height = 0;
    friend constexpr bool operator==(const DipSize&, const DipSize&) = default;
};

struct DipRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    constexpr double width() const noexcept { return right - left; }
    constexpr double height() const noexcept { return bottom - top; }
    constexpr bool contains(DipPoint p) const noexcept {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    friend constexpr bool operator==(const DipRect&, const DipRect&) = default;
};

// DIPs times a popup's or panel's scale, unrounded, for values that stay fractional (drawing
// coordinates); whole pixels come from the to_pixels forms below.
constexpr float scale_dip(float dip, float scale) noexcept {
    return dip * scale;
}
constexpr double scale_dip(double dip, double scale) noexcept {
    return dip * scale;
}

// A linear index as (row, column) of a grid with `columns` cells per row; columns is not 0.
constexpr std::pair<std::uint16_t, std::uint16_t> index_to_cell(std::uint16_t index,
                                                                std::uint16_t columns) noexcept {
    return {static_cast<std::uint16_t>(index / columns),
            static_cast<std::uint16_t>(index % columns)};
}

constexpr PixelPoint to_pixels(DipPoint p, double scale) noexcept {
    return PixelPoint{dip_to_px(p.x, scale), dip_to_px(p.y, scale)};
}

// Each edge is rounded on its own, so rectangles that share an edge in DIPs share it in pixels.
constexpr PixelRect to_pixels(const DipRect& r, double scale) noexcept {
    return PixelRect{dip_to_px(r.left, scale), dip_to_px(r.top, scale), dip_to_px(r.right, scale),
                     dip_to_px(r.bottom, scale)};
}

// A window's or surface's size: each side rounded and at least one pixel.
constexpr PixelSize to_window_pixels(DipSize s, double scale) noexcept {
    return PixelSize{dip_size_to_px(s.width, scale), dip_size_to_px(s.height, scale)};
}

constexpr DipPoint to_dips(PixelPoint p, double scale) noexcept {
    return DipPoint{p.x / scale, p.y / scale};
}

constexpr DipSize to_dips(PixelSize s, double scale) noexcept {
    return DipSize{s.width / scale, s.height / scale};
}

constexpr DipRect to_dips(const PixelRect& r, double scale) noexcept {
    return DipRect{r.left / scale, r.top / scale, r.right / scale, r.bottom / scale};
}

}  // namespace vellora
