#pragma once
// The portable drawing interface every painter draws through. Units are pixels at 96 DPI
// (callers multiply DIPs by the window's scale); colours are straight-alpha floats. The
// Direct2D backend draws into a window's surface; the recording backend keeps a draw list that
// tests assert on.
//
// Drawing calls do not return errors: like Direct2D itself, a canvas keeps the first failure
// (a gradient or image it could not make, a path it could not build) and reports it through
// status(). A painter that must stop at such a failure checks status() right after the call.

#include <cstdint>
#include <string_view>

#include "base/error.hpp"
#include "graphics/brush.hpp"
#include "graphics/color.hpp"
#include "graphics/geometry.hpp"
#include "graphics/path_data.hpp"
#include "graphics/pixel_image.hpp"
#include "graphics/text_format.hpp"

namespace vellora::graphics {

// An icon handle (HICON) carried through portable code as a number; 0 and -1 are no icon.
using NativeIconHandle = std::uintptr_t;

class Canvas {
  public:
    virtual ~Canvas() = default;

    // Pixel size of the surface being drawn.
    virtual PixelSize size() const = 0;

    // Replaces every pixel (inside the current clip) with the colour.
    virtual void clear(ColorF color) = 0;

    virtual void fill_rect(const RectF& rect, const Brush& brush) = 0;
    virtual void stroke_rect(const RectF& rect, float width, const Brush& brush) = 0;
    virtual void fill_rounded_rect(const RectF& rect, float radius, const Brush& brush) = 0;
    // Square caps and joins (no stroke style), as rounded outlines are drawn everywhere.
    virtual void stroke_rounded_rect(const RectF& rect, float radius, float width,
                                     const Brush& brush) = 0;
    virtual void fill_ellipse(PointF center, float radius_x, float radius_y,
                              const Brush& brush) = 0;
    virtual void stroke_ellipse(PointF center, float radius_x, float radius_y, float width,
                                const Brush& brush) = 0;
    // Round caps and joins.
    virtual void draw_line(PointF p0, PointF p1, float width, const Brush& brush) = 0;

    // The path's units are mapped through the transform. Strokes are round-capped and `width`
    // is in pixels on screen whatever the transform's scale.
    virtual void fill_path(const PathData& path, const PathTransform& transform,
                           const Brush& brush) = 0;
    virtual void stroke_path(const PathData& path, const PathTransform& transform, float width,
                             const Brush& brush) = 0;

    // UTF-8 text laid out in the box by the format and clipped to it.
    virtual void draw_text(std::string_view text, const RectF& box, const TextFormat& format,
                           ColorF color) = 0;

    // The whole image scaled into dest with linear filtering; with a corner radius above 0 the
    // picture fills a rounded rectangle. A null image draws nothing.
    virtual void draw_image(const ImageRef& image, const RectF& dest, float corner_radius = 0,
                            float opacity = 1) = 0;

    // An icon handle drawn with GDI at integer pixels once the vector frame has ended, so it
    // lands on top of everything drawn in the frame. No icon (0 or -1) draws nothing.
    virtual void draw_native_icon(NativeIconHandle icon, std::int32_t x, std::int32_t y,
                                  std::int32_t size) = 0;

    // Aliased axis-aligned clip; pushes and pops pair up like brackets with the layers.
    virtual void push_clip(const RectF& rect) = 0;
    virtual void pop_clip() = 0;

    // Everything drawn until the matching pop is composed at this opacity (0..1).
    virtual void push_opacity(float opacity) = 0;
    virtual void pop_opacity() = 0;

    // Nothing, or the first failure since the frame began.
    virtual Result<void> status() const = 0;
};

}  // namespace vellora::graphics
