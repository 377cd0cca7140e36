#pragma once
// A canvas that draws nothing and keeps the list of calls, so a painter's output can be asserted
// without a screen: which colour went where, which text in which box.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "graphics/canvas.hpp"

namespace vellora::graphics {

struct ClearOp {
    ColorF color;
};
// fill_rect / stroke_rect record a radius of 0 and rounded false.
struct RectOp {
    RectF rect;
    float radius = 0;
    bool rounded = false;
    bool stroke = false;
    float width = 0;  // stroke width
    Brush brush;
};
struct EllipseOp {
    PointF center;
    float radius_x = 0;
    float radius_y = 0;
    bool stroke = false;
    float width = 0;
    Brush brush;
};
struct LineOp {
    PointF p0;
    PointF p1;
    float width = 0;
    Brush brush;
};
struct PathOp {
    PathData path;
    PathTransform transform;
    bool stroke = false;
    float width = 0;  // pixels on screen
    Brush brush;
};
struct TextOp {
    std::string text;
    RectF box;
    TextFormat format;
    ColorF color;
};
struct ImageOp {
    ImageRef image;
    RectF dest;
    float corner_radius = 0;
    float opacity = 1;
};
struct NativeIconOp {
    NativeIconHandle icon = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t size = 0;
};
struct PushClipOp {
    RectF rect;
};
struct PopClipOp {};
struct PushOpacityOp {
    float opacity = 1;
};
struct PopOpacityOp {};

using DrawOp = std::variant<ClearOp, RectOp, EllipseOp, LineOp, PathOp, TextOp, ImageOp,
                            NativeIconOp, PushClipOp, PopClipOp, PushOpacityOp, PopOpacityOp>;

// One recorded call with the state it was drawn under.
struct DrawCommand {
    DrawOp op;
    std::optional<RectF> clip;  // intersection of the clips pushed at the time, if any
    float opacity = 1;          // product of the opacity layers pushed at the time
};

class RecordingCanvas final : public Canvas {
  public:
    explicit RecordingCanvas(PixelSize size = {1, 1}) : size_(size) {}

    PixelSize size() const override { return size_; }
    void clear(ColorF color) override;
    void fill_rect(const RectF& rect, const Brush& brush) override;
    void stroke_rect(const RectF& rect, float width, const Brush& brush) override;
    void fill_rounded_rect(const RectF& rect, float radius, const Brush& brush) override;
    void stroke_rounded_rect(const RectF& rect, float radius, float width,
                             const Brush& brush) override;
    void fill_ellipse(PointF center, float radius_x, float radius_y, const Brush& brush) override;
    void stroke_ellipse(PointF center, float radius_x, float radius_y, float width,
                        const Brush& brush) override;
    void draw_line(PointF p0, PointF p1, float width, const Brush& brush) override;
    void fill_path(const PathData& path, const PathTransform& transform,
                   const Brush& brush) override;
    void stroke_path(const PathData& path, const PathTransform& transform, float width,
                     const Brush& brush) override;
    void draw_text(std::string_view text, const RectF& box, const TextFormat& format,
                   ColorF color) override;
    void draw_image(const ImageRef& image, const RectF& dest, float corner_radius,
                    float opacity) override;
    void draw_native_icon(NativeIconHandle icon, std::int32_t x, std::int32_t y,
                          std::int32_t size) override;
    void push_clip(const RectF& rect) override;
    void pop_clip() override;
    void push_opacity(float opacity) override;
    void pop_opacity() override;

    // The first failure: one set with fail(), or a pop that had no matching push.
    Result<void> status() const override;

    // Makes status() report this error (unless one is already kept), as a Direct2D canvas does
    // when it cannot make a brush; lets tests drive a painter's failure path.
    void fail(Error error);

    const std::vector<DrawCommand>& commands() const noexcept { return commands_; }
    void reset();  // forgets the commands, the state stacks and the failure

    // Pushes still waiting for their pop (0 when the painter balanced them).
    std::size_t open_layers() const noexcept { return stack_.size(); }

    // Every recorded op of one kind, in drawing order.
    template <typename Op>
    std::vector<Op> ops() const {
        std::vector<Op> out;
        for (const auto& c : commands_) {
            if (const auto* op = std::get_if<Op>(&c.op)) {
                out.push_back(*op);
            }
        }
        return out;
    }
    // The first text draw of exactly this text, with its state.
    const DrawCommand* find_text(std::string_view text) const;
    // Every text drawn, in order.
    std::vector<std::string> texts() const;

  private:
    struct Layer {
        bool is_clip = false;
        std::optional<RectF> clip_before;
        float opacity_before = 1;
    };
    void record(DrawOp op);
    void note_failure(Error error);

    PixelSize size_;
    std::vector<DrawCommand> commands_;
    std::vector<Layer> stack_;
    std::optional<RectF> clip_;
    float opacity_ = 1;
    std::optional<Error> failure_;
};

}  // namespace vellora::graphics
