#pragma once
// Vector glyphs: path data with its bounds, looked up by name in the built-in catalogue or
// parsed from a caller's own path text, and drawn fitted into a square through a Canvas.

#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "graphics/canvas.hpp"
#include "graphics/path_data.hpp"

namespace vellora::graphics {

struct GlyphGeometry {
    PathData path;
    RectF bounds;  // of the path in its own units; all zero for an empty path
};

// Glyph path data: the SVG grammar restricted to absolute M, L, H, V, C, Q, A and Z/z. Any
// other command (relative forms, smooth curves) fails with E_INVALIDARG and "Unsupported Dock
// glyph path command"; a syntax error fails with E_INVALIDARG and the reader's description.
Result<GlyphGeometry> parse_glyph_path(std::string_view path_text);

// The catalogue glyph of that name (see find_glyph_path_text for the lookup errors).
Result<GlyphGeometry> glyph_geometry(std::string_view name);

// The speaker body with its two sound waves, or with a cross when muted.
std::string speaker_glyph_path_text(bool muted);
Result<GlyphGeometry> speaker_glyph_geometry(bool muted);

// Maps glyph units so that the bounds' centre lands on the centre point and their larger side
// becomes `side` pixels (the width alone when the height is not a number). None when the
// glyph has no extent to scale.
std::optional<PathTransform> glyph_fit_transform(const RectF& bounds, PointF centre, float side);

// Fills the glyph (stroke_width 0) or strokes it stroke_width pixels wide on screen, fitted into
// the square of `side` pixels centred on `centre`. A glyph without extent draws nothing.
void draw_glyph(Canvas& canvas, const GlyphGeometry& glyph, PointF centre, float side, ColorF color,
                float stroke_width);

}  // namespace vellora::graphics
