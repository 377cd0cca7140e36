#pragma once
// The lighting page's slider drags: the colour field, the hue bar, the temperature and
// brightness sliders of the lamp view, and the brightness and temperature sliders of the lamp
// cards. A drag shows its value at once and sends it to the lamp's controller live; the value
// is committed when the pointer lets go.

#include <cstdint>

#include "quick_controls/lighting_page.hpp"
#include "quick_controls/panel_model.hpp"
#include "quick_controls/panel_regions.hpp"

namespace vellora::quick_controls {

// Hue in degrees (wrapped into 0..360), saturation and value 0..1, to 0xRRGGBB.
std::uint32_t hsv_to_rgb(float hue, float saturation, float value) noexcept;

// The slider or card slider follows the pointer at panel DIPs (x, y).
void drag_lighting_slider(QuickControlsPanel& panel, const PanelHitRegion& target, float x,
                          float y);

// The pointer let go: a lamp-view slider whose value is pending is committed to the lamp.
void end_lighting_slider_drag(QuickControlsPanel& panel, const PanelHitRegion& target,
                              LightingActions& actions);

}  // namespace vellora::quick_controls
