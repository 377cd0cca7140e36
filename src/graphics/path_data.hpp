#pragma once
// Vector path data in its own units: figures made of lines and Bézier curves. The glyph parser
// fills it from SVG path text; canvases draw it through a PathTransform.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "graphics/geometry.hpp"

namespace vellora::graphics {

enum class PathVerb : std::uint8_t {
    MoveTo,   // one point: begins a new (filled) figure; an open figure before it ends open
    LineTo,   // one point
    QuadTo,   // two points: control, end
    CubicTo,  // three points: control 1, control 2, end
    Close,    // no point: ends the current figure closed
};

// Points needed by each verb, in the order above.
constexpr std::size_t path_verb_points(PathVerb v) noexcept {
    switch (v) {
        case PathVerb::MoveTo:
        case PathVerb::LineTo:
            return 1;
        case PathVerb::QuadTo:
            return 2;
        case PathVerb::CubicTo:
            return 3;
        case PathVerb::Close:
            return 0;
    }
    return 0;
}

// A segment that arrives while no figure is open starts one at the current point (which starts
// at (0, 0) and stays put across Close), so every PathData converts to a well-formed geometry.
class PathData {
  public:
    void move_to(PointF p);
    void line_to(PointF p);
    void quad_to(PointF control, PointF end);
    void cubic_to(PointF control1, PointF control2, PointF end);
    void close();

    const std::vector<PathVerb>& verbs() const noexcept { return verbs_; }
    const std::vector<PointF>& points() const noexcept { return points_; }
    bool empty() const noexcept { return verbs_.empty(); }
    PointF current_point() const noexcept { return current_; }

    // Figures begun (a MoveTo, or a segment after Close / at the start).
    std::size_t figure_count() const noexcept;

    friend bool operator==(const PathData&, const PathData&) = default;

  private:
    void ensure_figure();

    std::vector<PathVerb> verbs_;
    std::vector<PointF> points_;
    PointF current_{};
    bool figure_open_ = false;
};

// Tight bounds of every point the path passes through (curves measured at their extremes, not
// their control points). None for an empty path.
std::optional<RectF> path_bounds(const PathData& path);

}  // namespace vellora::graphics
