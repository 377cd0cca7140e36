#pragma once
// Reading the screen behind the dock bar: ten pixel reads at most per round.

#include <windows.h>

#include "dock/backdrop_sampling.hpp"

namespace vellora::dock {

struct BackdropSampling {
    BackdropSampleGeometry geometry;
    HWND dock_window = nullptr;
    // The application's own interactive dock reads a row only where the dock itself is the
    // window at that point, so a window covering the bar does not colour its marks; a comparison
    // dock reads every row.
    bool interactive = true;
    double items_width = 0;         // Wi, DIP
    double horizontal_padding = 0;  // P, DIP
};

// One round of sampling into the state; true when a sample or the light flag changed (the
// caller repaints). False without reading anything while the dock moves or is hidden.
bool sample_backdrop_colors(BackdropState& state, const BackdropSampling& sampling) noexcept;

}  // namespace vellora::dock
