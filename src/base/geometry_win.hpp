#pragma once
// The pixel rectangle to and from Win32's RECT; both hold signed 32-bit edges.

#include <windows.h>

#include <cstdint>

#include "base/geometry.hpp"

namespace vellora {

inline RECT to_rect(const PixelRect& r) noexcept {
    return RECT{r.left, r.top, r.right, r.bottom};
}

inline PixelRect from_rect(const RECT& r) noexcept {
    return PixelRect{static_cast<std::int32_t>(r.left), static_cast<std::int32_t>(r.top),
                     static_cast<std::int32_t>(r.right), static_cast<std::int32_t>(r.bottom)};
}

}  // namespace vellora
