#pragma once
// Drawing coordinates: points and rectangles in fractional pixels (the canvas draws at 96 DPI,
// one unit per pixel). Whole-pixel and DIP geometry is base/geometry.hpp's.

#include "base/geometry.hpp"

namespace vellora::graphics {

struct PointF {
    float x = 0;
    float y = 0;
    friend constexpr bool operator==(const PointF&, const PointF&) = default;
};

// Left, top, right, bottom.
struct RectF {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;

    constexpr float width() const noexcept { return right - left; }
    constexpr float height() const noexcept { return bottom - top; }
    constexpr PointF center() const noexcept {
        return PointF{(left + right) / 2, (top + bottom) / 2};
    }
    constexpr bool contains(PointF p) const noexcept {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    constexpr RectF inset(float d) const noexcept {
        return RectF{left + d, top + d, right - d, bottom - d};
    }
    constexpr RectF offset(float dx, float dy) const noexcept {
        return RectF{left + dx, top + dy, right + dx, bottom + dy};
    }
    friend constexpr bool operator==(const RectF&, const RectF&) = default;
};

constexpr RectF rect_xywh(float x, float y, float w, float h) noexcept {
    return RectF{x, y, x + w, y + h};
}

// Maps a point p to p x scale + (dx, dy); paths are drawn through it so a glyph designed in its
// own units lands at any size and place.
struct PathTransform {
    float scale = 1;
    float dx = 0;
    float dy = 0;

    constexpr PointF apply(PointF p) const noexcept {
        return PointF{p.x * scale + dx, p.y * scale + dy};
    }
    friend constexpr bool operator==(const PathTransform&, const PathTransform&) = default;
};

}  // namespace vellora::graphics
