#pragma once
// The Direct2D backend of the portable Canvas, and the surface that owns a window's render
// target and runs its frames.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "base/error.hpp"
#include "graphics/canvas.hpp"
#include "graphics/dc_render_target_win.hpp"

namespace vellora::graphics {

enum class FrameStatus : std::uint8_t {
    Drawn,    // the surface holds the new frame; present it
    Skipped,  // the render target kept getting lost; nothing new to present this time
};

// A window's drawing surface: a DcRenderTarget plus the device resources the canvas makes for it
// (text formats per record, bitmaps per image). Lives on the thread that made it.
class CanvasSurface {
  public:
    static Result<CanvasSurface> create(std::int32_t width, std::int32_t height, bool layered);

    CanvasSurface(CanvasSurface&&) noexcept;
    CanvasSurface& operator=(CanvasSurface&&) noexcept;
    ~CanvasSurface();

    // One frame: begin_draw (binding `bind_rect`, or the whole surface) and clear, paint through
    // the canvas, end_draw, then the icon handles the painter asked for. When Direct2D reports
    // the target lost (D2DERR_RECREATE_TARGET) the target is rebuilt with its resources and the
    // frame painted again; if it is still lost after that, the frame is skipped. A failure the
    // painter ran into (see Canvas::status) is returned once the frame is closed.
    Result<FrameStatus> draw(std::optional<RECT> bind_rect, ColorF clear,
                             const std::function<void(Canvas&)>& paint);

    // A new target of another size; the old one stays when that fails.
    Result<void> resize(std::int32_t width, std::int32_t height);

    DcRenderTarget& target() noexcept;
    const DcRenderTarget& target() const noexcept;
    std::int32_t width() const noexcept { return target().width; }
    std::int32_t height() const noexcept { return target().height; }

    // Test seam: the next `count` EndDraw calls report `hr` after they ran.
    void inject_end_draw_failures(HRESULT hr, int count) noexcept;
    // How often the render target has been rebuilt after a loss.
    std::uint32_t rebuild_count() const noexcept;

  private:
    struct State;
    explicit CanvasSurface(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace vellora::graphics
