#pragma once
// How the dock takes what the quick-controls panel hands back: the input handlers' results and
// the tick's size controls become the dock's own `PanelResult` with the commit flag that decides
// whether new size controls are written, and a failed repaint inside the panel becomes the error
// that ends the run. The panel's device values travel back into the dock's cache, which the next
// panel starts from.

#include <array>
#include <cstdint>
#include <optional>

#include "base/error.hpp"
#include "dock/dock_commands.hpp"
#include "quick_controls/panel_input.hpp"
#include "quick_controls/panel_model.hpp"
#include "quick_controls/panel_tick.hpp"

namespace vellora::dock {

// A dock result and whether it commits (size controls are saved).
struct QuickResultStep {
    PanelResult result;
    bool commit = false;
};

// Only a button release and a wheel turn end a slider's change; a move keeps it live.
bool panel_message_commits(std::uint32_t message) noexcept;

// None: nothing to apply. A failure inside the panel is returned as its error.
Result<std::optional<QuickResultStep>> dock_step_for(const quick_controls::PanelResult& result,
                                                     bool commit);

// The tick's size controls: live while a slider is dragged outside the window, committed when
// the drag ended there.
struct LiveControlsStep {
    appearance::Controls controls;
    bool commit = false;
};
std::optional<LiveControlsStep> dock_step_for_tick(
    const std::optional<quick_controls::TickControls>& controls);

// The three device states the panel shows as switches (Wi-Fi radio, Bluetooth radio, night
// light), each known or not.
std::array<bool, 3> known_device_states(const quick_controls::DeviceStatus& devices) noexcept;

// The panel is dragging one of the Dock page's size sliders.
bool dragging_dock_slider(const quick_controls::QuickControlsPanel& panel) noexcept;

// The pointer belongs to the panel: it lies on it, or the panel keeps a press or a text entry
// that a click elsewhere must not end.
bool pointer_held_by_panel(bool contains, const quick_controls::QuickControlsPanel& panel) noexcept;

}  // namespace vellora::dock
