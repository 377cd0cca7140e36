#pragma once
// The colours of the dock's glass plate: each colour sampled behind the bar is pushed away from
// its own grey (more saturated) and lifted by the theme, so the plate's edges pick up the hue of
// what lies behind them without going muddy.

#include <array>

#include "appearance/color.hpp"
#include "dock/backdrop_sampling.hpp"

namespace vellora::dock {

using GlassTints = std::array<appearance::PackedColor, 5>;

// One tint per backdrop sample, in the same order. For a colour of luma u, every channel c
// becomes clamp(round((c - u) x saturation + k x u + offset), 0, 255):
//   light theme: k 1.43, offset 43, saturation 2.12, alpha 220;
//   dark theme:  k 1.13, offset 26, saturation 1.72, alpha 190.
GlassTints glass_tint_colours(const BackdropSamples& samples, bool light) noexcept;

}  // namespace vellora::dock
