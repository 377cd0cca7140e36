#include "graphics/path_geometry_win.hpp"

#include "graphics/dc_render_target_win.hpp"

namespace vellora::graphics {

namespace {

D2D1_POINT_2F pt(PointF p) noexcept {
    return D2D1_POINT_2F{p.x, p.y};
}

}  // namespace

Result<ComPtr<ID2D1PathGeometry>> build_path_geometry(ID2D1Factory* factory,
                                                      const PathData& path) noexcept {
    ComPtr<ID2D1PathGeometry> geometry;
    HRESULT hr = factory->CreatePathGeometry(geometry.put());
    if (FAILED(hr) || !geometry) {
        return d2d_error(hr);
    }
    ComPtr<ID2D1GeometrySink> sink;
    hr = geometry->Open(sink.put());
    if (FAILED(hr) || !sink) {
        return d2d_error(hr);
    }
    const auto& points = path.points();
    std::size_t i = 0;
    bool open = false;
    for (PathVerb verb : path.verbs()) {
        switch (verb) {
            case PathVerb::MoveTo:
                if (open) {
                    sink->EndFigure(D2D1_FIGURE_END_OPEN);
                }
                sink->BeginFigure(pt(points[i++]), D2D1_FIGURE_BEGIN_FILLED);
                open = true;
                break;
            case PathVerb::LineTo:
                sink->AddLine(pt(points[i++]));
                break;
            case PathVerb::QuadTo: {
                const D2D1_QUADRATIC_BEZIER_SEGMENT q{pt(points[i]), pt(points[i + 1])};
                i += 2;
                sink->AddQuadraticBezier(&q);
                break;
            }
            case PathVerb::CubicTo: {
                const D2D1_BEZIER_SEGMENT c{pt(points[i]), pt(points[i + 1]), pt(points[i + 2])};
                i += 3;
                sink->AddBezier(&c);
                break;
            }
            case PathVerb::Close:
                if (open) {
                    sink->EndFigure(D2D1_FIGURE_END_CLOSED);
                    open = false;
                }
                break;
        }
    }
    if (open) {
        sink->EndFigure(D2D1_FIGURE_END_OPEN);
    }
    hr = sink->Close();
    if (FAILED(hr)) {
        return d2d_error(hr);
    }
    return geometry;
}

}  // namespace vellora::graphics
