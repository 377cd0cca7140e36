#include "graphics/canvas_d2d_win.hpp"

#include <algorithm>
#include <cfloat>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/secret_buffer.hpp"
#include "base/utf.hpp"
#include "graphics/d2d_primitives_win.hpp"
#include "graphics/path_geometry_win.hpp"
#include "graphics/text_format_win.hpp"

namespace vellora::graphics {

namespace {

D2D1_RECT_F to_d2d(const RectF& r) noexcept {
    return D2D1_RECT_F{r.left, r.top, r.right, r.bottom};
}
D2D1_POINT_2F to_d2d(PointF p) noexcept {
    return D2D1_POINT_2F{p.x, p.y};
}
using graphics::to_d2d;

struct PendingIcon {
    NativeIconHandle icon;
    std::int32_t x, y, size;
};

// The Canvas over one DcRenderTarget. Device resources it makes (bitmaps) belong to the current
// render target and are dropped when the target is rebuilt; text formats are device-independent
// and kept.
class D2DCanvas final : public Canvas {
  public:
    explicit D2DCanvas(DcRenderTarget* target) : t_(target) {
        auto factory = create_dwrite_factory();
        if (factory) {
            dwrite_ = std::move(factory.value());
        }
    }

    void retarget(DcRenderTarget* target) noexcept {
        t_ = target;
        bitmaps_.clear();
    }

    void begin_frame() {
        failure_.reset();
        stack_.clear();
        icons_.clear();
        std::erase_if(bitmaps_, [](const auto& entry) { return entry.second.image.expired(); });
    }

    // Pops whatever the painter left pushed so EndDraw sees balanced calls.
    void finish_frame() {
        if (!stack_.empty()) {
            note(Error::message_only("a clip or opacity layer was pushed and never popped"));
        }
        while (!stack_.empty()) {
            pop_top();
        }
    }

    const std::vector<PendingIcon>& icons() const noexcept { return icons_; }

    PixelSize size() const override { return PixelSize{t_->width, t_->height}; }

    void clear(ColorF color) override {
        const D2D1_COLOR_F c = to_d2d(color);
        t_->render_target->Clear(&c);
    }

    void fill_rect(const RectF& rect, const Brush& brush) override {
        with_brush(brush, [&](ID2D1Brush* b) {
            const D2D1_RECT_F r = to_d2d(rect);
            t_->render_target->FillRectangle(&r, b);
        });
    }

    void stroke_rect(const RectF& rect, float width, const Brush& brush) override {
        with_brush(brush, [&](ID2D1Brush* b) {
            const D2D1_RECT_F r = to_d2d(rect);
            t_->render_target->DrawRectangle(&r, b, width, nullptr);
        });
    }

    void fill_rounded_rect(const RectF& rect, float radius, const Brush& brush) override {
        with_brush(brush, [&](ID2D1Brush* b) {
            fill_rounded_rect_with_brush(*t_, to_d2d(rect), radius, b);
        });
    }

    void stroke_rounded_rect(const RectF& rect, float radius, float width,
                             const Brush& brush) override {
        with_brush(brush, [&](ID2D1Brush* b) {
            stroke_rounded_rect_with_brush(*t_, to_d2d(rect), radius, width, b);
        });
    }

    void fill_ellipse(PointF center, float radius_x, float radius_y, const Brush& brush) override {
        with_brush(brush, [&](ID2D1Brush* b) {
            const D2D1_ELLIPSE e{to_d2d(center), radius_x, radius_y};
            t_->render_target->FillEllipse(&e, b);
        });
    }

    void stroke_ellipse(PointF center, float radius_x, float radius_y, float width,
                        const Brush& brush) override {
        with_brush(brush, [&](ID2D1Brush* b) {
            const D2D1_ELLIPSE e{to_d2d(center), radius_x, radius_y};
            t_->render_target->DrawEllipse(&e, b, width, nullptr);
        });
    }

    void draw_line(PointF p0, PointF p1, float width, const Brush& brush) override {
        with_brush(brush, [&](ID2D1Brush* b) {
            t_->render_target->DrawLine(to_d2d(p0), to_d2d(p1), b, width, t_->stroke_style.get());
        });
    }

    void fill_path(const PathData& path, const PathTransform& transform,
                   const Brush& brush) override {
        draw_path(path, transform, 0, false, brush);
    }

    void stroke_path(const PathData& path, const PathTransform& transform, float width,
                     const Brush& brush) override {
        draw_path(path, transform, width, true, brush);
    }

    void draw_text(std::string_view text, const RectF& box, const TextFormat& format,
                   ColorF color) override {
        IDWriteTextFormat* f = format_for(format);
        if (!f) {
            return;
        }
        std::u16string wide = utf8_to_utf16_lossy(text);
        t_->brush->SetOpacity(1.0f);
        draw_text_with_format(*t_, wide, to_d2d(box), f, to_d2d(color));
        // The text may be a password shown in clear: its converted copy leaves no trace.
        secure_zero(wide.data(), wide.size() * sizeof(char16_t));
    }

    void draw_image(const ImageRef& image, const RectF& dest, float corner_radius,
                    float opacity) override {
        if (!image || image->width <= 0 || image->height <= 0) {
            return;
        }
        ID2D1Bitmap* bitmap = bitmap_for(image);
        if (!bitmap) {
            return;
        }
        const D2D1_RECT_F r = to_d2d(dest);
        if (corner_radius <= 0) {
            t_->render_target->DrawBitmap(bitmap, &r, opacity,
                                          D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
            return;
        }
        if (opacity >= 1.0f) {
            draw_bitmap_rounded(*t_, bitmap, r, corner_radius);
            return;
        }
        push_opacity(opacity);
        draw_bitmap_rounded(*t_, bitmap, r, corner_radius);
        pop_opacity();
    }

    void draw_native_icon(NativeIconHandle icon, std::int32_t x, std::int32_t y,
                          std::int32_t size) override {
        icons_.push_back(PendingIcon{icon, x, y, size});
    }

    void push_clip(const RectF& rect) override {
        graphics::push_clip(*t_, to_d2d(rect));
        stack_.push_back(Layer{true, nullptr});
    }

    void pop_clip() override {
        if (stack_.empty() || !stack_.back().is_clip) {
            note(Error::message_only("pop_clip without a matching push_clip"));
            return;
        }
        pop_top();
    }

    void push_opacity(float opacity) override {
        ComPtr<ID2D1Layer> layer;
        const HRESULT hr = t_->render_target->CreateLayer(nullptr, layer.put());
        if (FAILED(hr) || !layer) {
            note(d2d_error(hr));
            // Keep the bracket balanced: the content is drawn at full opacity.
            stack_.push_back(Layer{false, nullptr});
            return;
        }
        D2D1_LAYER_PARAMETERS params{};
        params.contentBounds = D2D1_RECT_F{-FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX};
        params.geometricMask = nullptr;
        params.maskAntialiasMode = D2D1_ANTIALIAS_MODE_PER_PRIMITIVE;
        params.maskTransform = D2D1_MATRIX_3X2_F{1, 0, 0, 1, 0, 0};
        params.opacity = std::clamp(opacity, 0.0f, 1.0f);
        params.opacityBrush = nullptr;
        params.layerOptions = D2D1_LAYER_OPTIONS_NONE;
        t_->render_target->PushLayer(&params, layer.get());
        stack_.push_back(Layer{false, std::move(layer)});
    }

    void pop_opacity() override {
        if (stack_.empty() || stack_.back().is_clip) {
            note(Error::message_only("pop_opacity without a matching push_opacity"));
            return;
        }
        pop_top();
    }

    Result<void> status() const override {
        if (failure_) {
            return *failure_;
        }
        return {};
    }

  private:
    struct Layer {
        bool is_clip;
        ComPtr<ID2D1Layer> layer;  // null for a clip, or a layer that could not be made
    };
    struct BitmapEntry {
        std::weak_ptr<const PixelImage> image;
        ComPtr<ID2D1Bitmap> bitmap;
    };

    void note(Error error) {
        if (!failure_) {
            failure_ = std::move(error);
        }
    }

    void pop_top() {
        Layer top = std::move(stack_.back());
        stack_.pop_back();
        if (top.is_clip) {
            graphics::pop_clip(*t_);
        } else if (top.layer) {
            t_->render_target->PopLayer();
        }
    }

    template <typename Draw>
    void with_brush(const Brush& brush, Draw&& draw) {
        if (const ColorF* c = brush.solid_color()) {
            const D2D1_COLOR_F color = to_d2d(*c);
            t_->brush->SetColor(&color);
            t_->brush->SetOpacity(brush.opacity);
            draw(t_->brush.get());
            t_->brush->SetOpacity(1.0f);
            return;
        }
        if (const auto* g = std::get_if<LinearGradient>(&brush.paint)) {
            auto made =
                create_linear_gradient_brush(*t_, to_d2d(g->start), to_d2d(g->end), g->stops);
            if (!made) {
                note(std::move(made).error());
                return;
            }
            made.value()->SetOpacity(brush.opacity);
            draw(made.value().get());
            return;
        }
        const auto& r = std::get<RadialGradient>(brush.paint);
        auto stops = create_gradient_stops(*t_, r.stops);
        if (!stops) {
            note(std::move(stops).error());
            return;
        }
        const D2D1_RADIAL_GRADIENT_BRUSH_PROPERTIES props{to_d2d(r.center), to_d2d(r.origin_offset),
                                                          r.radius_x, r.radius_y};
        ComPtr<ID2D1RadialGradientBrush> radial;
        const HRESULT hr = t_->render_target->CreateRadialGradientBrush(&props, nullptr,
                                                                        stops->get(), radial.put());
        if (FAILED(hr) || !radial) {
            note(d2d_error(hr));
            return;
        }
        radial->SetOpacity(brush.opacity);
        draw(radial.get());
    }

    void draw_path(const PathData& path, const PathTransform& transform, float width, bool stroke,
                   const Brush& brush) {
        if (path.empty() || transform.scale == 0) {
            return;
        }
        auto geometry = build_path_geometry(t_->factory.get(), path);
        if (!geometry) {
            note(std::move(geometry).error());
            return;
        }
        with_brush(brush, [&](ID2D1Brush* b) {
            const D2D1_MATRIX_3X2_F m{transform.scale, 0,           0, transform.scale,
                                      transform.dx,    transform.dy};
            t_->render_target->SetTransform(&m);
            if (stroke) {
                t_->render_target->DrawGeometry(geometry->get(), b, width / transform.scale,
                                                t_->stroke_style.get());
            } else {
                t_->render_target->FillGeometry(geometry->get(), b, nullptr);
            }
            const D2D1_MATRIX_3X2_F identity{1, 0, 0, 1, 0, 0};
            t_->render_target->SetTransform(&identity);
        });
    }

    IDWriteTextFormat* format_for(const TextFormat& record) {
        for (const auto& [key, format] : formats_) {
            if (key == record) {
                return format.get();
            }
        }
        if (!dwrite_) {
            auto factory = create_dwrite_factory();
            if (!factory) {
                note(std::move(factory).error());
                return nullptr;
            }
            dwrite_ = std::move(factory.value());
        }
        auto made = create_text_format_from(dwrite_.get(), record);
        if (!made) {
            note(std::move(made).error());
            return nullptr;
        }
        formats_.emplace_back(record, std::move(made.value()));
        return formats_.back().second.get();
    }

    ID2D1Bitmap* bitmap_for(const ImageRef& image) {
        if (auto it = bitmaps_.find(image->id); it != bitmaps_.end()) {
            if (auto alive = it->second.image.lock(); alive && alive.get() == image.get()) {
                return it->second.bitmap.get();
            }
            bitmaps_.erase(it);
        }
        D2D1_BITMAP_PROPERTIES props{};
        props.pixelFormat.format = DXGI_FORMAT_B8G8R8A8_UNORM;
        props.pixelFormat.alphaMode = D2D1_ALPHA_MODE_PREMULTIPLIED;
        props.dpiX = 96.0f;
        props.dpiY = 96.0f;
        ComPtr<ID2D1Bitmap> bitmap;
        const HRESULT hr = t_->render_target->CreateBitmap(
            D2D1_SIZE_U{static_cast<UINT32>(image->width), static_cast<UINT32>(image->height)},
            image->pixels.data(), static_cast<UINT32>(image->width) * 4u, &props, bitmap.put());
        if (FAILED(hr) || !bitmap) {
            note(d2d_error(hr));
            return nullptr;
        }
        ID2D1Bitmap* raw = bitmap.get();
        bitmaps_[image->id] = BitmapEntry{image, std::move(bitmap)};
        return raw;
    }

    DcRenderTarget* t_;
    ComPtr<IDWriteFactory> dwrite_;
    std::vector<std::pair<TextFormat, ComPtr<IDWriteTextFormat>>> formats_;
    std::unordered_map<std::uint64_t, BitmapEntry> bitmaps_;
    std::vector<Layer> stack_;
    std::vector<PendingIcon> icons_;
    std::optional<Error> failure_;
};

}  // namespace

struct CanvasSurface::State {
    DcRenderTarget target;
    D2DCanvas canvas{nullptr};
    HRESULT injected_hr = S_OK;
    int injected_count = 0;
    std::uint32_t rebuilds = 0;
};

CanvasSurface::CanvasSurface(std::unique_ptr<State> state) : state_(std::move(state)) {}
CanvasSurface::CanvasSurface(CanvasSurface&&) noexcept = default;
CanvasSurface& CanvasSurface::operator=(CanvasSurface&&) noexcept = default;
CanvasSurface::~CanvasSurface() = default;

Result<CanvasSurface> CanvasSurface::create(std::int32_t width, std::int32_t height, bool layered) {
    auto target = create_dc_render_target(width, height, layered);
    if (!target) {
        return std::move(target).error();
    }
    auto state = std::make_unique<State>();
    state->target = std::move(target.value());
    state->canvas.retarget(&state->target);
    return CanvasSurface(std::move(state));
}

DcRenderTarget& CanvasSurface::target() noexcept {
    return state_->target;
}
const DcRenderTarget& CanvasSurface::target() const noexcept {
    return state_->target;
}

void CanvasSurface::inject_end_draw_failures(HRESULT hr, int count) noexcept {
    state_->injected_hr = hr;
    state_->injected_count = count;
}

std::uint32_t CanvasSurface::rebuild_count() const noexcept {
    return state_->rebuilds;
}

Result<void> CanvasSurface::resize(std::int32_t width, std::int32_t height) {
    auto target = create_dc_render_target(width, height, state_->target.layered);
    if (!target) {
        return std::move(target).error();
    }
    state_->target = std::move(target.value());
    state_->canvas.retarget(&state_->target);
    return {};
}

Result<FrameStatus> CanvasSurface::draw(std::optional<RECT> bind_rect, ColorF clear,
                                        const std::function<void(Canvas&)>& paint) {
    // One rebuild is expected to cure a lost target; a second loss in a row skips the frame
    // instead of ending the caller's run.
    constexpr int kAttempts = 2;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        State& s = *state_;
        VELLORA_TRY(begin_draw(s.target, bind_rect, to_d2d(clear)));
        s.canvas.begin_frame();
        paint(s.canvas);
        s.canvas.finish_frame();
        Result<void> ended = end_draw(s.target);
        if (ended && s.injected_count > 0) {
            --s.injected_count;
            ended = d2d_error(s.injected_hr);
        }
        if (!ended) {
            if (ended.error().hresult() != static_cast<HResult>(D2DERR_RECREATE_TARGET)) {
                return std::move(ended).error();
            }
            auto rebuilt =
                create_dc_render_target(s.target.width, s.target.height, s.target.layered);
            if (!rebuilt) {
                return std::move(rebuilt).error();
            }
            s.target = std::move(rebuilt.value());
            s.canvas.retarget(&s.target);
            ++s.rebuilds;
            continue;
        }
        VELLORA_TRY(s.canvas.status());
        for (const PendingIcon& icon : s.canvas.icons()) {
            draw_icon(s.target, reinterpret_cast<HICON>(icon.icon), icon.x, icon.y, icon.size);
        }
        return FrameStatus::Drawn;
    }
    return FrameStatus::Skipped;
}

}  // namespace vellora::graphics
