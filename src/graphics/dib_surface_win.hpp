#pragma once
// A memory device context holding a 32-bit top-down DIB section: the pixels every
// self-drawn window paints into before the frame goes on screen.

#include <windows.h>

#include <cstdint>

#include "base/error.hpp"
#include "base/unique_handle_win.hpp"

namespace vellora::graphics {

class DibSurface {
  public:
    HDC dc() const noexcept { return dc_.get().dc; }
    HBITMAP bitmap() const noexcept { return bitmap_.get(); }
    // width x height words, rows top to bottom, bytes B, G, R, A. A surface moved from has no
    // pixels and no size.
    std::uint32_t* pixels() const noexcept { return valid() ? pixels_ : nullptr; }
    std::int32_t width() const noexcept { return valid() ? width_ : 0; }
    std::int32_t height() const noexcept { return valid() ? height_ : 0; }
    bool valid() const noexcept { return dc_.valid(); }

    std::uint32_t pixel(std::int32_t x, std::int32_t y) const noexcept {
        return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                       static_cast<std::size_t>(x)];
    }

  private:
    friend Result<DibSurface> create_dib_surface(std::int32_t width, std::int32_t height) noexcept;

    // The DC goes first: it selects its previous bitmap back, so the DIB section is no longer
    // selected anywhere when it is deleted.
    UniqueBitmap bitmap_;
    UniqueMemoryDc dc_;
    std::uint32_t* pixels_ = nullptr;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
};

// A screen-compatible memory DC with a w x h 32-bit top-down DIB section selected into it.
// Nothing is left behind on failure.
Result<DibSurface> create_dib_surface(std::int32_t width, std::int32_t height) noexcept;

// The surface remembers its size, so the sized form is the same operation.
inline Result<DibSurface> create_sized_dib_surface(std::int32_t width,
                                                   std::int32_t height) noexcept {
    return create_dib_surface(width, height);
}

// UpdateLayeredWindowIndirect from the surface at a screen point: constant alpha 255, per-pixel
// alpha, no dirty rectangle. Also moves and sizes the window.
Result<void> present_dib_surface(const DibSurface& surface, HWND window, std::int32_t x,
                                 std::int32_t y) noexcept;

}  // namespace vellora::graphics
