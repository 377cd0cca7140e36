#pragma once
// The music strip on the dock window: its drawing inside the full frame, and the strip redrawn
// alone into its dirty rectangle of the dock's surface and presented as that rectangle.

#include "base/error.hpp"
#include "dock/dock_window_win.hpp"
#include "dock/spectrum_strip.hpp"
#include "graphics/geometry.hpp"

namespace vellora::dock {

// The strip's drawing input from the dock state, for that rectangle of the canvas.
WaveLayerInput wave_layer_input(const DockRun& run, const graphics::RectF& rect);

// Whether the strip is shown: the system area shows media and nothing maximised covers the dock.
bool wave_strip_shown(const DockRun& run);

// One wave step from the media source's capture; true when the strip must be redrawn.
bool step_wave_now(DockRun& run);

// Redraws only the strip and presents that rectangle of the dock window. When the render
// target had to be made anew on the way (its other pixels are gone), the whole dock is painted
// instead.
Result<void> present_wave_layer(DockRun& run);

}  // namespace vellora::dock
