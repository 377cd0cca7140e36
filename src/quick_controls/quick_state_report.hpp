#pragma once
// The panel's part of the dock's run report: the "quick_state" object, so that a run can be
// checked for what the panel listed, what it was doing and what it said.

#include "base/json.hpp"
#include "lighting/records.hpp"
#include "quick_controls/panel_model.hpp"

namespace vellora::quick_controls {

// What the lighting page contributes: its current lamp, if any, and whether the lighting
// client exists.
struct LightReportFacts {
    const lighting::LampState* current_lamp = nullptr;
    bool client = false;
};

json::Value report_quick_state(const QuickControlsPanel& panel, const LightReportFacts& light);

}  // namespace vellora::quick_controls
