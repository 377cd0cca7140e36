#pragma once
// The panel's workers on Windows: the device services over the system's radios, Core Audio, the
// night-light value, Native Wi-Fi, the Bluetooth runtime classes and the app catalogue, and the
// panel workers built on them.

#include <windows.h>

#include <memory>

#include "lighting/recipes/recipe_runs.hpp"
#include "quick_controls/panel_workers.hpp"
#include "quick_controls/panel_workers_devices.hpp"

namespace vellora::quick_controls {

// The system's device calls. Keeps the device objects of the last Bluetooth list, which
// pairing needs, until the next list replaces them.
std::shared_ptr<DeviceServices> make_system_device_services();

// The product's workers whose recipe animations run while any copy of `recipe_owner` lives (the
// holder of the panel passes the token it keeps for as long as lighting may animate).
std::shared_ptr<PanelWorkers> make_panel_workers(lighting::RecipeOwnerToken recipe_owner);

}  // namespace vellora::quick_controls
