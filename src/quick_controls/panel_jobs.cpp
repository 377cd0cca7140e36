/*
 * Holds the rules by which panel jobs share their slots, and applies finished replies to the panel
 * record. A starter's rule names its slot and what a busy slot means; `open_action_job` follows it
 * for the action slot. The functions the tick calls work the other way, polling a slot or checking
 * an instant before touching the panel. A running action holds back all of these steps, so
 * `panel.action.busy()` is the state they share.
 */
#include "quick_controls/panel_jobs.hpp"

namespace vellora::quick_controls {

StarterRule starter_rule(JobStarter starter) noexcept {
    using S = PanelSlot;
    using B = WhenBusy;
    switch (starter) {
        case JobStarter::device_refresh:
            return {S::device_refresh, B::replace};
        case JobStarter::lamp_read:
            return {S::lamp_read, B::refuse};
        // A newer click on a toggle supersedes the older one: only its outcome matters.
        case JobStarter::mute_toggle:
        case JobStarter::night_light_toggle:
        case JobStarter::seat_sensing:
        case JobStarter::lamp_refresh:
            return {S::action, B::replace};
        case JobStarter::page_refresh:
        case JobStarter::device_action:
        case JobStarter::radio_toggle:
        case JobStarter::apply_recipe:
        case JobStarter::lamp_power:
        case JobStarter::lamp_list_refresh:
        default:
            return {S::action, B::refuse};
    }
}

std::optional<Sender<ActionResult>> open_action_job(QuickControlsPanel& panel, JobStarter starter) {
    const StarterRule rule = starter_rule(starter);
    // Device refreshes and lamp reads have slots of their own, so they get nothing here even while
    // the action slot is idle.
    if (rule.slot != PanelSlot::action) {
        return std::nullopt;
    }
    return open_job(panel.action, rule.when_busy);
}

bool take_device_refresh(QuickControlsPanel& panel) {
    DeviceStatus reply;
    // The poll stands first so that a reply arriving during an action is used up. With the
    // operands swapped it would wait in the slot and be shown, out of date, once the action ended.
    if (panel.device_refresh.poll(reply) != JobPoll::Ready || panel.action.busy()) {
        return false;
    }
    DeviceStatus& shown = panel.devices;
    shown.wifi_name = std::move(reply.wifi_name);
    shown.wifi_radio = reply.wifi_radio;
    shown.bluetooth_radio = reply.bluetooth_radio;
    shown.refreshed = reply.refreshed;
    shown.night_light = reply.night_light;
    if (!panel.endpoint_volume_held && !panel.volume_touched) {
        shown.volume = reply.volume;
        shown.muted = reply.muted;
    }
    return true;
}

std::optional<lighting::LampResult> take_lamp_read_reply(QuickControlsPanel& panel) {
    lighting::LampResult reply{Error{}};
    if (panel.lamp_read.poll(reply) != JobPoll::Ready || panel.action.busy()) {
        return std::nullopt;
    }
    return reply;
}

bool lamp_read_back_due(QuickControlsPanel& panel, Instant now) {
    if (!panel.lamp_read_back || now < *panel.lamp_read_back || panel.action.busy()) {
        return false;
    }
    // Cleared only past the busy check: a read-back that falls due during an action stays pending
    // and fires on the first call after it.
    panel.lamp_read_back.reset();
    return true;
}

PeriodicRefresh periodic_refresh(QuickControlsPanel& panel, Instant now, std::size_t lamps) {
    PeriodicRefresh plan;
    if (now < panel.next_refresh) {
        return plan;
    }
    // Counted from `now`, not from the missed instant, so late ticks don't pile up refreshes. It
    // also moves before the busy check: a round that meets an action is skipped whole.
    panel.next_refresh = now + kPeriodicRefresh;
    if (panel.action.busy()) {
        return plan;
    }
    if (!is_hosted(panel.host) && !panel.device_refresh.busy()) {
        // Lets the refresh about to start bring volume and mute again. A mute reply that lands
        // meanwhile sets the flag once more and keeps the older reading out.
        panel.volume_touched = false;
        plan.device_refresh = true;
    }
    plan.page_refresh = panel.page == QuickPage::Overview;
    plan.lamp_refresh = panel.page == QuickPage::Lighting && lamps < 2;
    return plan;
}

void apply_night_light_reply(QuickControlsPanel& panel, const action_result::NightLight& reply) {
    panel.devices.night_light = reply.state;
    if (reply.switched) {
        panel.status.reset();
    } else {
        panel.status = "无法切换夜间模式。";
    }
}

void apply_mute_reply(QuickControlsPanel& panel, const action_result::Mute& reply) {
    // With both mute states known the panel's own volume is the newer one (it may be mid-drag).
    if (reply.muted == kStateUnknown || panel.devices.muted == kStateUnknown) {
        panel.devices.volume = reply.volume;
    }
    panel.devices.muted = reply.muted;
    panel.volume_touched = true;
}

}  // namespace vellora::quick_controls
