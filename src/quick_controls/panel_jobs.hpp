#pragma once
// When the panel's jobs may start and which replies it takes. Every blocking call runs on a
// short-lived worker that answers once through its slot. A starter that finds its slot busy
// either refuses (the running job's reply is still wanted) or replaces the job: the old
// receiving end is dropped, its worker finishes unheard, and only the new reply is seen.

#include <cstdint>
#include <optional>
#include <utility>

#include "base/channel.hpp"
#include "base/clock.hpp"
#include "quick_controls/panel_model.hpp"

namespace vellora::quick_controls {

enum class PanelSlot : std::uint8_t { action, device_refresh, lamp_read, qr_login };

enum class WhenBusy : std::uint8_t { refuse, replace };

enum class JobStarter : std::uint8_t {
    device_refresh,  // its callers look at the slot themselves before starting
    page_refresh,
    device_action,
    radio_toggle,
    mute_toggle,
    night_light_toggle,
    seat_sensing,
    apply_recipe,
    lamp_refresh,
    lamp_power,
    lamp_list_refresh,
    lamp_read,
};

struct StarterRule {
    PanelSlot slot;
    WhenBusy when_busy;
    friend bool operator==(const StarterRule&, const StarterRule&) = default;
};

StarterRule starter_rule(JobStarter starter) noexcept;

// Opens `slot` for a new job under `rule`: nothing when the slot is busy and the rule refuses,
// else the sending end for the worker (a job it replaces will never be heard).
template <typename T>
std::optional<Sender<T>> open_job(JobSlot<T>& slot, WhenBusy rule) {
    if (slot.busy() && rule == WhenBusy::refuse) {
        return std::nullopt;
    }
    return slot.start();
}

// The action slot's starters.
std::optional<Sender<ActionResult>> open_action_job(QuickControlsPanel& panel, JobStarter starter);

// Step of the tick that takes a device refresh's reply. The reply is dropped while an action
// runs, so an older reading never overwrites what the action is changing; volume and mute are
// kept from it only while the panel has not touched them and no volume drag is under way.
// True when anything was taken (the panel repaints).
bool take_device_refresh(QuickControlsPanel& panel);

// Step of the tick that takes a lamp read: the result for the lighting page, or nothing when
// none arrived or it came while an action ran (then it is dropped).
std::optional<lighting::LampResult> take_lamp_read_reply(QuickControlsPanel& panel);

// The lamp read-back the power switch asked for: true once its instant is reached and the
// action slot is free, which also clears it.
bool lamp_read_back_due(QuickControlsPanel& panel, Instant now);

// What a periodic refresh asks of the tick.
struct PeriodicRefresh {
    bool device_refresh = false;  // start a device refresh (volume-touched already cleared)
    bool page_refresh = false;    // refresh the Overview's content
    bool lamp_refresh = false;    // Lighting page with fewer than two lamps: maybe re-read it
    friend bool operator==(const PeriodicRefresh&, const PeriodicRefresh&) = default;
};

// Every 1.5 s while the panel is open. `lamps` is the number of saved lamps.
PeriodicRefresh periodic_refresh(QuickControlsPanel& panel, Instant now, std::size_t lamps);

// Replies of the action slot that need nothing beyond the panel record.
void apply_night_light_reply(QuickControlsPanel& panel, const action_result::NightLight& reply);
void apply_mute_reply(QuickControlsPanel& panel, const action_result::Mute& reply);

}  // namespace vellora::quick_controls
