#pragma once
// The seasonal particles over the Appearance section's miniature dock: the same pictures the
// dock's own particles show, drawn into the band above the miniature at 0.76 of the view's scale.

#include <cstdint>

#include "app_window/view.hpp"
#include "appearance/settings_records.hpp"

namespace vellora::app_window {

// The miniature's particle scale, relative to the view's.
inline constexpr double kSeasonPreviewScale = 0.76;

// The painter for the effective season (auto: the season of `month`, 1..12) at `seconds` since
// the seasonal animation began; none while the season is off. The band is given in DIPs and
// drawn over the whole pixels it touches, at least one in each direction.
SeasonStripPainter season_strip_painter(appearance::SeasonKind season, int month, double seconds,
                                        double view_scale);

}  // namespace vellora::app_window
