#include "graphics/path_data.hpp"

#include <algorithm>
#include <cmath>

namespace vellora::graphics {

void PathData::ensure_figure() {
    if (!figure_open_) {
        verbs_.push_back(PathVerb::MoveTo);
        points_.push_back(current_);
        figure_open_ = true;
    }
}

void PathData::move_to(PointF p) {
    verbs_.push_back(PathVerb::MoveTo);
    points_.push_back(p);
    current_ = p;
    figure_open_ = true;
}

void PathData::line_to(PointF p) {
    ensure_figure();
    verbs_.push_back(PathVerb::LineTo);
    points_.push_back(p);
    current_ = p;
}

void PathData::quad_to(PointF control, PointF end) {
    ensure_figure();
    verbs_.push_back(PathVerb::QuadTo);
    points_.push_back(control);
    points_.push_back(end);
    current_ = end;
}

void PathData::cubic_to(PointF control1, PointF control2, PointF end) {
    ensure_figure();
    verbs_.push_back(PathVerb::CubicTo);
    points_.push_back(control1);
    points_.push_back(control2);
    points_.push_back(end);
    current_ = end;
}

void PathData::close() {
    if (!figure_open_) {
        return;
    }
    verbs_.push_back(PathVerb::Close);
    figure_open_ = false;
}

std::size_t PathData::figure_count() const noexcept {
    return static_cast<std::size_t>(std::count(verbs_.begin(), verbs_.end(), PathVerb::MoveTo));
}

namespace {

struct Bounds {
    bool any = false;
    float left = 0, top = 0, right = 0, bottom = 0;
    void add(PointF p) {
        if (!any) {
            left = right = p.x;
            top = bottom = p.y;
            any = true;
            return;
        }
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
};

double cubic_at(double a, double b, double c, double d, double t) {
    const double u = 1 - t;
    return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
}

double quad_at(double a, double b, double c, double t) {
    const double u = 1 - t;
    return u * u * a + 2 * u * t * b + t * t * c;
}

// Parameters in (0, 1) where one coordinate of a cubic has a turning point.
int cubic_extremes(double a, double b, double c, double d, double out[2]) {
    // Derivative / 3: (b - a)(1-t)^2 + 2(c - b)(1-t)t + (d - c)t^2 = qa t^2 + qb t + qc.
    const double qa = -a + 3 * b - 3 * c + d;
    const double qb = 2 * (a - 2 * b + c);
    const double qc = b - a;
    int n = 0;
    auto keep = [&](double t) {
        if (t > 0 && t < 1) {
            out[n++] = t;
        }
    };
    if (std::fabs(qa) < 1e-12) {
        if (std::fabs(qb) > 1e-12) {
            keep(-qc / qb);
        }
        return n;
    }
    const double disc = qb * qb - 4 * qa * qc;
    if (disc < 0) {
        return 0;
    }
    const double root = std::sqrt(disc);
    keep((-qb + root) / (2 * qa));
    keep((-qb - root) / (2 * qa));
    return n;
}

}  // namespace

std::optional<RectF> path_bounds(const PathData& path) {
    Bounds b;
    const auto& pts = path.points();
    std::size_t i = 0;
    PointF current{};
    for (PathVerb v : path.verbs()) {
        switch (v) {
            case PathVerb::MoveTo:
            case PathVerb::LineTo:
                current = pts[i++];
                b.add(current);
                break;
            case PathVerb::QuadTo: {
                const PointF c = pts[i], e = pts[i + 1];
                i += 2;
                b.add(e);
                for (int axis = 0; axis < 2; ++axis) {
                    const double p0 = axis ? current.y : current.x;
                    const double p1 = axis ? c.y : c.x;
                    const double p2 = axis ? e.y : e.x;
                    const double den = p0 - 2 * p1 + p2;
                    if (std::fabs(den) > 1e-12) {
                        const double t = (p0 - p1) / den;
                        if (t > 0 && t < 1) {
                            b.add(PointF{static_cast<float>(quad_at(current.x, c.x, e.x, t)),
                                         static_cast<float>(quad_at(current.y, c.y, e.y, t))});
                        }
                    }
                }
                current = e;
                break;
            }
            case PathVerb::CubicTo: {
                const PointF c1 = pts[i], c2 = pts[i + 1], e = pts[i + 2];
                i += 3;
                b.add(e);
                for (int axis = 0; axis < 2; ++axis) {
                    double ts[2];
                    const int n = axis ? cubic_extremes(current.y, c1.y, c2.y, e.y, ts)
                                       : cubic_extremes(current.x, c1.x, c2.x, e.x, ts);
                    for (int k = 0; k < n; ++k) {
                        b.add(PointF{
                            static_cast<float>(cubic_at(current.x, c1.x, c2.x, e.x, ts[k])),
                            static_cast<float>(cubic_at(current.y, c1.y, c2.y, e.y, ts[k]))});
                    }
                }
                current = e;
                break;
            }
            case PathVerb::Close:
                break;
        }
    }
    if (!b.any) {
        return std::nullopt;
    }
    return RectF{b.left, b.top, b.right, b.bottom};
}

}  // namespace vellora::graphics
