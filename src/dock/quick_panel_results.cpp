/*
 * Translates what the quick-controls panel hands back into steps for the dock, without changing
 * any dock state itself. Results of window messages go through panel_message_commits and
 * dock_step_for, those of a tick through dock_step_for_tick, and both paths attach a flag that
 * tells a final change from a live one. The other functions answer questions about the panel's
 * model from their arguments alone.
 */
#include "dock/quick_panel_results.hpp"

#include <string>
#include <type_traits>
#include <variant>

#include "dock/message_routing.hpp"
#include "quick_controls/panel_regions.hpp"

namespace vellora::dock {

namespace qc = quick_controls;

bool panel_message_commits(std::uint32_t message) noexcept {
    return message == win_message::kLeftButtonUp || message == win_message::kMouseWheel;
}

Result<std::optional<QuickResultStep>> dock_step_for(const qc::PanelResult& result, bool commit) {
    using Step = std::optional<QuickResultStep>;
    // The branch is picked at compile time for each alternative, and the static_assert in the last
    // one stops the build when a new alternative has no branch. For example, DockControls on a
    // button release becomes LiveControls with commit true, and on a mouse move the same with
    // commit false.
    return std::visit(
        [commit](const auto& r) -> Result<Step> {
            using T = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<T, qc::panel_result::None>) {
                return Step{};
            } else if constexpr (std::is_same_v<T, qc::panel_result::Failed>) {
                return Error(r.hresult, "the quick controls could not be drawn");
            } else if constexpr (std::is_same_v<T, qc::panel_result::ModuleBits>) {
                return Step{QuickResultStep{panel_result::QuickControlsBits{r.bits}, commit}};
            } else if constexpr (std::is_same_v<T, qc::panel_result::PinApp>) {
                return Step{QuickResultStep{panel_result::PinApp{r.app, r.pin}, commit}};
            } else {
                static_assert(std::is_same_v<T, qc::panel_result::DockControls>);
                return Step{QuickResultStep{panel_result::LiveControls{r.controls}, commit}};
            }
        },
        result);
}

std::optional<LiveControlsStep> dock_step_for_tick(
    const std::optional<qc::TickControls>& controls) {
    if (!controls) {
        return std::nullopt;
    }
    return LiveControlsStep{controls->controls, controls->final};
}

std::array<bool, 3> known_device_states(const qc::DeviceStatus& devices) noexcept {
    return {devices.wifi_radio != qc::kStateUnknown, devices.bluetooth_radio != qc::kStateUnknown,
            devices.night_light != qc::kStateUnknown};
}

bool dragging_dock_slider(const qc::QuickControlsPanel& panel) noexcept {
    // The drag is optional, so it is tested before its kind is read; the kind is stored as a plain
    // number, hence the cast.
    return panel.dragged &&
           panel.dragged->kind == static_cast<std::uint32_t>(qc::PanelKind::DockControlSlider);
}

bool pointer_held_by_panel(bool contains, const qc::QuickControlsPanel& panel) noexcept {
    return contains || panel.focus_held || panel.pressed.has_value();
}

}  // namespace vellora::dock
