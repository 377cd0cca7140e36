#include "graphics/d2d_primitives_win.hpp"

#include <algorithm>
#include <vector>

namespace vellora::graphics {

namespace {

ID2D1SolidColorBrush* colored(DcRenderTarget& t, const D2D1_COLOR_F& color) noexcept {
    t.brush->SetColor(&color);
    return t.brush.get();
}

}  // namespace

void fill_rounded_rect(DcRenderTarget& t, const D2D1_RECT_F& rect, float radius,
                       const D2D1_COLOR_F& color) noexcept {
    fill_rounded_rect_with_brush(t, rect, radius, colored(t, color));
}

void fill_rounded_rect_with_brush(DcRenderTarget& t, const D2D1_RECT_F& rect, float radius,
                                  ID2D1Brush* brush) noexcept {
    const D2D1_ROUNDED_RECT rounded{rect, radius, radius};
    t.render_target->FillRoundedRectangle(&rounded, brush);
}

void stroke_rounded_rect(DcRenderTarget& t, const D2D1_RECT_F& rect, float radius, float width,
                         const D2D1_COLOR_F& color) noexcept {
    stroke_rounded_rect_with_brush(t, rect, radius, width, colored(t, color));
}

void stroke_rounded_rect_with_brush(DcRenderTarget& t, const D2D1_RECT_F& rect, float radius,
                                    float width, ID2D1Brush* brush) noexcept {
    const D2D1_ROUNDED_RECT rounded{rect, radius, radius};
    t.render_target->DrawRoundedRectangle(&rounded, brush, width, nullptr);
}

void draw_line(DcRenderTarget& t, D2D1_POINT_2F p0, D2D1_POINT_2F p1, float width,
               const D2D1_COLOR_F& color) noexcept {
    t.render_target->DrawLine(p0, p1, colored(t, color), width, t.stroke_style.get());
}

void fill_geometry(DcRenderTarget& t, ID2D1Geometry* geometry, ID2D1Brush* brush) noexcept {
    t.render_target->FillGeometry(geometry, brush, nullptr);
}

void stroke_geometry(DcRenderTarget& t, ID2D1Geometry* geometry, ID2D1Brush* brush,
                     float width) noexcept {
    t.render_target->DrawGeometry(geometry, brush, width, t.stroke_style.get());
}

void draw_geometry_scaled(DcRenderTarget& t, ID2D1Geometry* geometry, const D2D1_COLOR_F& color,
                          float stroke_width, float dx, float dy, float scale) noexcept {
    ID2D1SolidColorBrush* brush = colored(t, color);
    const D2D1_MATRIX_3X2_F transform{scale, 0, 0, scale, dx, dy};
    t.render_target->SetTransform(&transform);
    if (stroke_width == 0) {
        t.render_target->FillGeometry(geometry, brush, nullptr);
    } else {
        t.render_target->DrawGeometry(geometry, brush, stroke_width / scale, t.stroke_style.get());
    }
    const D2D1_MATRIX_3X2_F identity{1, 0, 0, 1, 0, 0};
    t.render_target->SetTransform(&identity);
}

Result<ComPtr<ID2D1PathGeometry>> create_path_geometry(DcRenderTarget& t) noexcept {
    ComPtr<ID2D1PathGeometry> geometry;
    const HRESULT hr = t.factory->CreatePathGeometry(geometry.put());
    if (FAILED(hr) || !geometry) {
        return d2d_error(hr);
    }
    return geometry;
}

void draw_text_styled(DcRenderTarget& t, std::u16string_view text, const D2D1_RECT_F& rect,
                      const D2D1_COLOR_F& color, int format_index) noexcept {
    draw_text_with_format(t, text, rect,
                          format_index == 0 ? t.title_format.get() : t.body_format.get(), color);
}

void draw_text_with_format(DcRenderTarget& t, std::u16string_view text, const D2D1_RECT_F& rect,
                           IDWriteTextFormat* format, const D2D1_COLOR_F& color) noexcept {
    t.render_target->DrawText(reinterpret_cast<const WCHAR*>(text.data()),
                              static_cast<UINT32>(text.size()), format, &rect, colored(t, color),
                              D2D1_DRAW_TEXT_OPTIONS_CLIP, DWRITE_MEASURING_MODE_NATURAL);
}

void draw_text_layout(DcRenderTarget& t, D2D1_POINT_2F origin, IDWriteTextLayout* layout,
                      const D2D1_COLOR_F& color) noexcept {
    t.render_target->DrawTextLayout(origin, layout, colored(t, color), D2D1_DRAW_TEXT_OPTIONS_CLIP);
}

void draw_bitmap(DcRenderTarget& t, ID2D1Bitmap* bitmap, const D2D1_RECT_F& rect) noexcept {
    t.render_target->DrawBitmap(bitmap, &rect, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR,
                                nullptr);
}

void draw_bitmap_rounded(DcRenderTarget& t, ID2D1Bitmap* bitmap, const D2D1_RECT_F& rect,
                         float radius) noexcept {
    const D2D1_SIZE_F size = bitmap->GetSize();
    const float w = std::max(size.width, 1.0f);
    const float h = std::max(size.height, 1.0f);
    const D2D1_BITMAP_BRUSH_PROPERTIES bitmap_props{D2D1_EXTEND_MODE_CLAMP, D2D1_EXTEND_MODE_CLAMP,
                                                    D2D1_BITMAP_INTERPOLATION_MODE_LINEAR};
    D2D1_BRUSH_PROPERTIES brush_props{};
    brush_props.opacity = 1.0f;
    brush_props.transform = D2D1_MATRIX_3X2_F{(rect.right - rect.left) / w, 0,         0,
                                              (rect.bottom - rect.top) / h, rect.left, rect.top};
    ComPtr<ID2D1BitmapBrush> brush;
    const HRESULT hr =
        t.render_target->CreateBitmapBrush(bitmap, &bitmap_props, &brush_props, brush.put());
    if (SUCCEEDED(hr) && brush) {
        fill_rounded_rect_with_brush(t, rect, radius, brush.get());
        return;
    }
    draw_bitmap(t, bitmap, rect);
}

Result<ComPtr<ID2D1GradientStopCollection>> create_gradient_stops(
    DcRenderTarget& t, std::span<const GradientStop> stops) noexcept {
    std::vector<D2D1_GRADIENT_STOP> buffer;
    buffer.reserve(stops.size());
    for (const GradientStop& s : stops) {
        buffer.push_back(D2D1_GRADIENT_STOP{s.position, to_d2d(stop_color(s))});
    }
    ComPtr<ID2D1GradientStopCollection> collection;
    const HRESULT hr = t.render_target->CreateGradientStopCollection(
        buffer.data(), static_cast<UINT32>(buffer.size()), D2D1_GAMMA_2_2, D2D1_EXTEND_MODE_CLAMP,
        collection.put());
    if (FAILED(hr) || !collection) {
        return d2d_error(hr);
    }
    return collection;
}

Result<ComPtr<ID2D1LinearGradientBrush>> create_linear_gradient_brush(
    DcRenderTarget& t, D2D1_POINT_2F start, D2D1_POINT_2F end,
    std::span<const GradientStop> stops) noexcept {
    auto collection = create_gradient_stops(t, stops);
    if (!collection) {
        return std::move(collection).error();
    }
    const D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES props{start, end};
    ComPtr<ID2D1LinearGradientBrush> brush;
    const HRESULT hr =
        t.render_target->CreateLinearGradientBrush(&props, nullptr, collection->get(), brush.put());
    if (FAILED(hr) || !brush) {
        return d2d_error(hr);
    }
    return brush;
}

Result<ComPtr<ID2D1LinearGradientBrush>> create_vertical_gradient_brush(
    DcRenderTarget& t, float y0, float y1, std::span<const GradientStop> stops) noexcept {
    return create_linear_gradient_brush(t, D2D1_POINT_2F{0, y0}, D2D1_POINT_2F{0, y1}, stops);
}

Result<void> fill_radial_gradient_ellipse_offset(DcRenderTarget& t, D2D1_POINT_2F center, float rx,
                                                 float ry, D2D1_POINT_2F origin_offset,
                                                 std::span<const GradientStop> stops) noexcept {
    auto collection = create_gradient_stops(t, stops);
    if (!collection) {
        return std::move(collection).error();
    }
    const D2D1_RADIAL_GRADIENT_BRUSH_PROPERTIES props{center, origin_offset, rx, ry};
    ComPtr<ID2D1RadialGradientBrush> brush;
    const HRESULT hr =
        t.render_target->CreateRadialGradientBrush(&props, nullptr, collection->get(), brush.put());
    if (FAILED(hr) || !brush) {
        return d2d_error(hr);
    }
    const D2D1_ELLIPSE ellipse{center, rx, ry};
    t.render_target->FillEllipse(&ellipse, brush.get());
    return {};
}

Result<void> fill_radial_gradient_ellipse(DcRenderTarget& t, D2D1_POINT_2F center, float rx,
                                          float ry, std::span<const GradientStop> stops) noexcept {
    return fill_radial_gradient_ellipse_offset(t, center, rx, ry, D2D1_POINT_2F{0, 0}, stops);
}

void push_clip(DcRenderTarget& t, const D2D1_RECT_F& rect) noexcept {
    t.render_target->PushAxisAlignedClip(&rect, D2D1_ANTIALIAS_MODE_ALIASED);
}

void pop_clip(DcRenderTarget& t) noexcept {
    t.render_target->PopAxisAlignedClip();
}

void draw_badge_dot(DcRenderTarget& t, D2D1_POINT_2F center, float radius, float ring_width,
                    bool light_theme) noexcept {
    const float outer = radius + ring_width;
    const ColorF ring = light_theme ? rgba(255, 241, 242, 248) : rgba(32, 20, 29, 245);
    fill_rounded_rect(
        t, D2D1_RECT_F{center.x - outer, center.y - outer, center.x + outer, center.y + outer},
        outer, to_d2d(ring));
    fill_rounded_rect(
        t, D2D1_RECT_F{center.x - radius, center.y - radius, center.x + radius, center.y + radius},
        radius, to_d2d(rgba(249, 75, 93, 255)));
}

Result<ComPtr<ID2D1Bitmap>> create_empty_bitmap(DcRenderTarget& t, std::uint32_t width,
                                                std::uint32_t height) noexcept {
    D2D1_BITMAP_PROPERTIES props{};
    props.pixelFormat.format = DXGI_FORMAT_B8G8R8A8_UNORM;
    props.pixelFormat.alphaMode = D2D1_ALPHA_MODE_PREMULTIPLIED;
    props.dpiX = 96.0f;
    props.dpiY = 96.0f;
    ComPtr<ID2D1Bitmap> bitmap;
    const HRESULT hr =
        t.render_target->CreateBitmap(D2D1_SIZE_U{width, height}, nullptr, 0, &props, bitmap.put());
    if (FAILED(hr) || !bitmap) {
        return d2d_error(hr);
    }
    return bitmap;
}

Result<void> upload_dib_pixels(ID2D1Bitmap* bitmap, const DibSurface& surface) noexcept {
    const HRESULT hr = bitmap->CopyFromMemory(nullptr, surface.pixels(),
                                              static_cast<UINT32>(surface.width()) * 4u);
    if (FAILED(hr)) {
        return d2d_error(hr);
    }
    return {};
}

}  // namespace vellora::graphics
