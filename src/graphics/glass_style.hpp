#pragma once
// The values a glass backdrop is made from: the tint laid over the blurred desktop, the corner
// radius, and the opacity of the whole.

#include <algorithm>
#include <cstdint>

namespace vellora::graphics {

// Four bytes R, G, B, A (the packed colour of the settings records, unpacked).
struct GlassTint {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
    friend constexpr bool operator==(const GlassTint&, const GlassTint&) = default;
};

inline constexpr float kDefaultGlassCornerRadius = 20.0f;
inline constexpr GlassTint kDefaultGlassTint{24, 19, 27, 178};

// The root visual's opacity: clamped to 0..1; not-a-number counts as 0 (hidden) rather than
// reaching the compositor.
constexpr float glass_opacity(float opacity) noexcept {
    if (!(opacity == opacity)) {
        return 0.0f;
    }
    return std::clamp(opacity, 0.0f, 1.0f);
}

}  // namespace vellora::graphics
