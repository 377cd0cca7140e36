#pragma once
// The lighting page's painter: the QR login, the lamp list, the no-lamp button and the lamp view
// with its tabs and the recipe editor, drawn through the panel's shared controls. Every call
// reads the page and the controllers' snapshots only; it keeps nothing between frames and never
// waits for a lamp.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "graphics/color.hpp"
#include "lighting/records.hpp"
#include "quick_controls/lighting_page_model.hpp"
#include "quick_controls/panel_painter.hpp"

namespace vellora::quick_controls {

// Seven stops across the hue circle at the softened saturation the hue bar shows.
std::vector<graphics::GradientStop> hue_gradient_stops();

// The list position of the next recipe the lamp supports, after passing over `skip` supported
// ones starting at `from`; none when the list runs out.
std::optional<std::size_t> next_supported_recipe(const std::vector<lighting::Recipe>& recipes,
                                                 const lighting::LampState& lamp, std::size_t from,
                                                 std::size_t skip);

// The lamp's title on cards and in the lamp view: two models carry their own Chinese names.
std::string lamp_title(const lighting::Device& device);

// Draws the page's content and records its regions. Only a failed gradient ends the drawing.
Result<void> paint_lighting_page(PanelPaint& p);

// The facts the Overview shows about the lighting page.
LightingOverview lighting_overview(const LightingPage& page);

}  // namespace vellora::quick_controls
