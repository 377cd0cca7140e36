#include "graphics/recording_canvas.hpp"

#include <algorithm>
#include <utility>

namespace vellora::graphics {

void RecordingCanvas::record(DrawOp op) {
    commands_.push_back(DrawCommand{std::move(op), clip_, opacity_});
}

void RecordingCanvas::note_failure(Error error) {
    if (!failure_) {
        failure_ = std::move(error);
    }
}

void RecordingCanvas::clear(ColorF color) {
    record(ClearOp{color});
}

void RecordingCanvas::fill_rect(const RectF& rect, const Brush& brush) {
    record(RectOp{rect, 0, false, false, 0, brush});
}

void RecordingCanvas::stroke_rect(const RectF& rect, float width, const Brush& brush) {
    record(RectOp{rect, 0, false, true, width, brush});
}

void RecordingCanvas::fill_rounded_rect(const RectF& rect, float radius, const Brush& brush) {
    record(RectOp{rect, radius, true, false, 0, brush});
}

void RecordingCanvas::stroke_rounded_rect(const RectF& rect, float radius, float width,
                                          const Brush& brush) {
    record(RectOp{rect, radius, true, true, width, brush});
}

void RecordingCanvas::fill_ellipse(PointF center, float radius_x, float radius_y,
                                   const Brush& brush) {
    record(EllipseOp{center, radius_x, radius_y, false, 0, brush});
}

void RecordingCanvas::stroke_ellipse(PointF center, float radius_x, float radius_y, float width,
                                     const Brush& brush) {
    record(EllipseOp{center, radius_x, radius_y, true, width, brush});
}

void RecordingCanvas::draw_line(PointF p0, PointF p1, float width, const Brush& brush) {
    record(LineOp{p0, p1, width, brush});
}

void RecordingCanvas::fill_path(const PathData& path, const PathTransform& transform,
                                const Brush& brush) {
    record(PathOp{path, transform, false, 0, brush});
}

void RecordingCanvas::stroke_path(const PathData& path, const PathTransform& transform, float width,
                                  const Brush& brush) {
    record(PathOp{path, transform, true, width, brush});
}

void RecordingCanvas::draw_text(std::string_view text, const RectF& box, const TextFormat& format,
                                ColorF color) {
    record(TextOp{std::string(text), box, format, color});
}

void RecordingCanvas::draw_image(const ImageRef& image, const RectF& dest, float corner_radius,
                                 float opacity) {
    record(ImageOp{image, dest, corner_radius, opacity});
}

void RecordingCanvas::draw_native_icon(NativeIconHandle icon, std::int32_t x, std::int32_t y,
                                       std::int32_t size) {
    record(NativeIconOp{icon, x, y, size});
}

void RecordingCanvas::push_clip(const RectF& rect) {
    record(PushClipOp{rect});
    stack_.push_back(Layer{true, clip_, opacity_});
    if (clip_) {
        RectF c{std::max(clip_->left, rect.left), std::max(clip_->top, rect.top),
                std::min(clip_->right, rect.right), std::min(clip_->bottom, rect.bottom)};
        c.right = std::max(c.right, c.left);
        c.bottom = std::max(c.bottom, c.top);
        clip_ = c;
    } else {
        clip_ = rect;
    }
}

void RecordingCanvas::pop_clip() {
    record(PopClipOp{});
    if (stack_.empty() || !stack_.back().is_clip) {
        note_failure(Error::message_only("pop_clip without a matching push_clip"));
        return;
    }
    clip_ = stack_.back().clip_before;
    stack_.pop_back();
}

void RecordingCanvas::push_opacity(float opacity) {
    record(PushOpacityOp{opacity});
    stack_.push_back(Layer{false, clip_, opacity_});
    opacity_ *= std::clamp(opacity, 0.0f, 1.0f);
}

void RecordingCanvas::pop_opacity() {
    record(PopOpacityOp{});
    if (stack_.empty() || stack_.back().is_clip) {
        note_failure(Error::message_only("pop_opacity without a matching push_opacity"));
        return;
    }
    opacity_ = stack_.back().opacity_before;
    stack_.pop_back();
}

Result<void> RecordingCanvas::status() const {
    if (failure_) {
        return *failure_;
    }
    return {};
}

void RecordingCanvas::fail(Error error) {
    note_failure(std::move(error));
}

void RecordingCanvas::reset() {
    commands_.clear();
    stack_.clear();
    clip_.reset();
    opacity_ = 1;
    failure_.reset();
}

const DrawCommand* RecordingCanvas::find_text(std::string_view text) const {
    for (const auto& c : commands_) {
        if (const auto* t = std::get_if<TextOp>(&c.op); t && t->text == text) {
            return &c;
        }
    }
    return nullptr;
}

std::vector<std::string> RecordingCanvas::texts() const {
    std::vector<std::string> out;
    for (const auto& c : commands_) {
        if (const auto* t = std::get_if<TextOp>(&c.op)) {
            out.push_back(t->text);
        }
    }
    return out;
}

}  // namespace vellora::graphics
