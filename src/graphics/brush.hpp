#pragma once
// What a shape is painted with: a solid colour or a linear or radial gradient, with an overall
// opacity. A plain ColorF converts to a solid brush, so most calls just pass a colour.

#include <utility>
#include <variant>
#include <vector>

#include "graphics/color.hpp"
#include "graphics/geometry.hpp"

namespace vellora::graphics {

struct SolidPaint {
    ColorF color;
    friend bool operator==(const SolidPaint&, const SolidPaint&) = default;
};

// Colours blend in gamma 2.2 and clamp beyond the end stops.
struct LinearGradient {
    PointF start;
    PointF end;
    std::vector<GradientStop> stops;
    friend bool operator==(const LinearGradient&, const LinearGradient&) = default;
};

struct RadialGradient {
    PointF center;
    PointF origin_offset;  // of the gradient's origin from the centre
    float radius_x = 0;
    float radius_y = 0;
    std::vector<GradientStop> stops;
    friend bool operator==(const RadialGradient&, const RadialGradient&) = default;
};

struct Brush {
    std::variant<SolidPaint, LinearGradient, RadialGradient> paint;
    float opacity = 1;

    Brush() = default;
    Brush(ColorF color) : paint(SolidPaint{color}) {}  // NOLINT(implicit)
    Brush(LinearGradient g) : paint(std::move(g)) {}   // NOLINT(implicit)
    Brush(RadialGradient g) : paint(std::move(g)) {}   // NOLINT(implicit)

    Brush with_opacity(float o) const {
        Brush b = *this;
        b.opacity = o;
        return b;
    }
    const ColorF* solid_color() const noexcept {
        const auto* s = std::get_if<SolidPaint>(&paint);
        return s ? &s->color : nullptr;
    }
    friend bool operator==(const Brush&, const Brush&) = default;
};

inline LinearGradient linear_gradient(PointF start, PointF end, std::vector<GradientStop> stops) {
    return LinearGradient{start, end, std::move(stops)};
}
// From (0, y0) to (0, y1).
inline LinearGradient vertical_gradient(float y0, float y1, std::vector<GradientStop> stops) {
    return LinearGradient{PointF{0, y0}, PointF{0, y1}, std::move(stops)};
}
inline RadialGradient radial_gradient(PointF center, float rx, float ry,
                                      std::vector<GradientStop> stops, PointF origin_offset = {}) {
    return RadialGradient{center, origin_offset, rx, ry, std::move(stops)};
}

}  // namespace vellora::graphics
