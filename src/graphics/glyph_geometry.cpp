#include "graphics/glyph_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "graphics/glyph_catalogue.hpp"
#include "graphics/glyph_path_parser.hpp"

namespace vellora::graphics {

Result<GlyphGeometry> parse_glyph_path(std::string_view path_text) {
    const SvgCommandFilter absolute_only = [](char command) -> std::optional<Error> {
        switch (command) {
            case 'M':
            case 'L':
            case 'H':
            case 'V':
            case 'C':
            case 'Q':
            case 'A':
            case 'Z':
            case 'z':
                return std::nullopt;
            default:
                return Error(kEInvalidArg, "Unsupported Dock glyph path command");
        }
    };
    auto segments = read_svg_segments(path_text, absolute_only);
    if (!segments.ok()) {
        return std::move(segments).error();
    }
    GlyphGeometry glyph;
    glyph.path = path_from_svg_segments(*segments);
    glyph.bounds = path_bounds(glyph.path).value_or(RectF{});
    return glyph;
}

Result<GlyphGeometry> glyph_geometry(std::string_view name) {
    auto text = find_glyph_path_text(glyph_catalogue_text(), name);
    if (!text.ok()) {
        return std::move(text).error();
    }
    return parse_glyph_path(*text);
}

std::string speaker_glyph_path_text(bool muted) {
    std::string text = "M 3,9 H 7 L 12,5 V 19 L 7,15 H 3 Z";
    text += muted ? " M 16,9 L 22,15 M 22,9 L 16,15"
                  : " M 15,8 C 17,10 17,14 15,16 M 18,5 C 22,9 22,15 18,19";
    return text;
}

Result<GlyphGeometry> speaker_glyph_geometry(bool muted) {
    return parse_glyph_path(speaker_glyph_path_text(muted));
}

std::optional<PathTransform> glyph_fit_transform(const RectF& bounds, PointF centre, float side) {
    const float w = bounds.right - bounds.left;
    const float h = bounds.bottom - bounds.top;
    const float extent = std::isnan(h) ? w : std::max(w, h);
    if (!(extent > 0) || !std::isfinite(extent)) {
        return std::nullopt;
    }
    const float k = side / extent;
    return PathTransform{k, centre.x - (bounds.left + bounds.right) * k / 2,
                         centre.y - (bounds.top + bounds.bottom) * k / 2};
}

void draw_glyph(Canvas& canvas, const GlyphGeometry& glyph, PointF centre, float side, ColorF color,
                float stroke_width) {
    const auto transform = glyph_fit_transform(glyph.bounds, centre, side);
    if (!transform) {
        return;
    }
    if (stroke_width == 0) {
        canvas.fill_path(glyph.path, *transform, color);
    } else {
        canvas.stroke_path(glyph.path, *transform, stroke_width, color);
    }
}

}  // namespace vellora::graphics
