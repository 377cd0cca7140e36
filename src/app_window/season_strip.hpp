#pragma once
// The seasonal particles over the Appearance section's miniature dock: the same pictures the
// dock's own particles show, drawn into the band above the miniature at 0.76 of the view's scale.

#include <cstdint>

#include "app_window/view.hpp"
#include "appearance/settings_records.hpp"

namespace vellora::app_window {

// The painter at `seconds` since the seasonal animation began; none without a usable scale.
// The band is given in DIPs and drawn over the whole pixels it touches, at least one in each
// direction; auto and off draw nothing.
SeasonStripPainter season_strip_painter(double seconds, double view_scale);

}  // namespace vellora::app_window
