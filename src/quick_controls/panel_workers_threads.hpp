#pragma once
// The panel's workers on detached threads: each call starts one thread that owns its reply's
// sending end and its input, enters the multithreaded apartment and answers once. The device
// and catalogue calls come from the DeviceServices given; the lighting calls go to the lighting
// module over the page's shared client.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "base/clock.hpp"
#include "lighting/platform.hpp"
#include "lighting/recipes/recipe_runs.hpp"
#include "quick_controls/panel_workers.hpp"
#include "quick_controls/panel_workers_devices.hpp"

namespace vellora::quick_controls {

struct PanelWorkerSetup {
    std::shared_ptr<DeviceServices> devices;
    // The lighting folder; none when it cannot be determined.
    std::function<std::optional<std::filesystem::path>()> lighting_folder;
    // The seams a QR login runs on (the system's when none).
    const lighting::LightingPlatform* platform = nullptr;
    // Recipe animations this panel starts run while any copy of the token lives.
    lighting::RecipeOwnerToken recipe_owner;
    // Counts the power switch's short wait for the shared client (the system's when none).
    Clock* clock = nullptr;
};

std::shared_ptr<PanelWorkers> make_thread_panel_workers(PanelWorkerSetup setup);

}  // namespace vellora::quick_controls
