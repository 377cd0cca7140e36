#pragma once
// The drawing primitives on a DcRenderTarget, between begin_draw and end_draw. Everything is in
// pixels; a primitive that takes a colour recolours the target's one brush first.

#include <windows.h>
#include <d2d1.h>
#include <dwrite.h>

#include <cstdint>
#include <span>
#include <string_view>

#include "base/com_win.hpp"
#include "base/error.hpp"
#include "graphics/color.hpp"
#include "graphics/dc_render_target_win.hpp"

namespace vellora::graphics {

constexpr D2D1_COLOR_F to_d2d(ColorF c) noexcept {
    return D2D1_COLOR_F{c.r, c.g, c.b, c.a};
}

void fill_rounded_rect(DcRenderTarget& t, const D2D1_RECT_F& rect, float radius,
                       const D2D1_COLOR_F& color) noexcept;
void fill_rounded_rect_with_brush(DcRenderTarget& t, const D2D1_RECT_F& rect, float radius,
                                  ID2D1Brush* brush) noexcept;
// No stroke style: flat caps, as the outlines have always been drawn.
void stroke_rounded_rect(DcRenderTarget& t, const D2D1_RECT_F& rect, float radius, float width,
                         const D2D1_COLOR_F& color) noexcept;
void stroke_rounded_rect_with_brush(DcRenderTarget& t, const D2D1_RECT_F& rect, float radius,
                                    float width, ID2D1Brush* brush) noexcept;
// Round caps (the target's stroke style).
void draw_line(DcRenderTarget& t, D2D1_POINT_2F p0, D2D1_POINT_2F p1, float width,
               const D2D1_COLOR_F& color) noexcept;

void fill_geometry(DcRenderTarget& t, ID2D1Geometry* geometry, ID2D1Brush* brush) noexcept;
void stroke_geometry(DcRenderTarget& t, ID2D1Geometry* geometry, ID2D1Brush* brush,
                     float width) noexcept;
// Under the transform {s, 0, 0, s, dx, dy}: stroke width 0 fills, otherwise strokes with
// width / s so the line is `stroke_width` pixels on screen. The transform is reset after.
void draw_geometry_scaled(DcRenderTarget& t, ID2D1Geometry* geometry, const D2D1_COLOR_F& color,
                          float stroke_width, float dx, float dy, float scale) noexcept;
Result<ComPtr<ID2D1PathGeometry>> create_path_geometry(DcRenderTarget& t) noexcept;

// Text format index 0 is the title format, any other the body format. Clipped to the rectangle.
void draw_text_styled(DcRenderTarget& t, std::u16string_view text, const D2D1_RECT_F& rect,
                      const D2D1_COLOR_F& color, int format_index) noexcept;
void draw_text_with_format(DcRenderTarget& t, std::u16string_view text, const D2D1_RECT_F& rect,
                           IDWriteTextFormat* format, const D2D1_COLOR_F& color) noexcept;
void draw_text_layout(DcRenderTarget& t, D2D1_POINT_2F origin, IDWriteTextLayout* layout,
                      const D2D1_COLOR_F& color) noexcept;

// The whole bitmap into the rectangle, opacity 1, linear filtering.
void draw_bitmap(DcRenderTarget& t, ID2D1Bitmap* bitmap, const D2D1_RECT_F& rect) noexcept;
// The bitmap filling a rounded rectangle (square corners when no bitmap brush can be made).
void draw_bitmap_rounded(DcRenderTarget& t, ID2D1Bitmap* bitmap, const D2D1_RECT_F& rect,
                         float radius) noexcept;

// Stops become Direct2D stops (bytes / 255), gamma 2.2, clamped at the ends.
Result<ComPtr<ID2D1GradientStopCollection>> create_gradient_stops(
    DcRenderTarget& t, std::span<const GradientStop> stops) noexcept;
Result<ComPtr<ID2D1LinearGradientBrush>> create_linear_gradient_brush(
    DcRenderTarget& t, D2D1_POINT_2F start, D2D1_POINT_2F end,
    std::span<const GradientStop> stops) noexcept;
Result<ComPtr<ID2D1LinearGradientBrush>> create_vertical_gradient_brush(
    DcRenderTarget& t, float y0, float y1, std::span<const GradientStop> stops) noexcept;
Result<void> fill_radial_gradient_ellipse(DcRenderTarget& t, D2D1_POINT_2F center, float rx,
                                          float ry, std::span<const GradientStop> stops) noexcept;
Result<void> fill_radial_gradient_ellipse_offset(DcRenderTarget& t, D2D1_POINT_2F center, float rx,
                                                 float ry, D2D1_POINT_2F origin_offset,
                                                 std::span<const GradientStop> stops) noexcept;

// Aliased axis-aligned clip.
void push_clip(DcRenderTarget& t, const D2D1_RECT_F& rect) noexcept;
void pop_clip(DcRenderTarget& t) noexcept;

// A red dot of radius r on a ring of width w (a light or dark ring by theme).
void draw_badge_dot(DcRenderTarget& t, D2D1_POINT_2F center, float radius, float ring_width,
                    bool light_theme) noexcept;

// A premultiplied BGRA bitmap of that pixel size with no initial data, 96 DPI.
Result<ComPtr<ID2D1Bitmap>> create_empty_bitmap(DcRenderTarget& t, std::uint32_t width,
                                                std::uint32_t height) noexcept;
// Copies the surface's pixels into the whole bitmap (pitch 4 x width).
Result<void> upload_dib_pixels(ID2D1Bitmap* bitmap, const DibSurface& surface) noexcept;

}  // namespace vellora::graphics
