/*
 * Turns what a DeviceServices reports into the snapshots, rows and replies that the panel's
 * workers send back. Nothing is remembered between calls, so the order inside one call carries the
 * rules: radios are read before anything that depends on them, and mute and night light are read
 * back after the switch instead of being assumed. A failed reading becomes an unknown or empty
 * value in the reply. An empty optional is different: it means there is no reply to give at all.
 */
#include "quick_controls/panel_workers_devices.hpp"

#include <algorithm>
#include <utility>
#include <variant>

#include "quick_controls/panel_tick.hpp"

namespace vellora::quick_controls {
namespace {

std::uint8_t muted_byte(bool muted) noexcept {
    return muted ? kStateOn : kStateOff;
}

quick_devices::RadioStates radios_or_absent(DeviceServices& devices) {
    auto radios = devices.read_radio_states();
    return radios ? *radios : quick_devices::RadioStates{kStateUnknown, kStateUnknown};
}

}  // namespace

DeviceStatus device_refresh(DeviceServices& devices) {
    DeviceStatus status;
    const quick_devices::RadioStates radios = radios_or_absent(devices);
    status.wifi_radio = radios.wifi;
    status.bluetooth_radio = radios.bluetooth;
    if (auto volume = devices.read_master_volume()) {
        status.volume = quick_devices::clamp_volume_level(volume->level);
        status.muted = muted_byte(volume->muted);
    }
    status.night_light = devices.read_night_light();
    // Any byte past the unknown value is folded into it, so a reading of 7 reaches the panel as 2
    // and the tile only ever has three states to handle.
    if (status.night_light > kStateUnknown) {
        status.night_light = kStateUnknown;
    }
    // Tested against on, not against off, so an unknown radio skips the name lookup too and the
    // name keeps its default.
    if (radios.wifi == kStateOn) {
        status.wifi_name = devices.connected_wifi_name();
    }
    // Set even when every reading above failed: it says that a refresh ran, not that it found
    // anything.
    status.refreshed = 1;
    return status;
}

action_result::Mute mute_toggle(DeviceServices& devices) {
    (void)devices.toggle_master_mute();
    action_result::Mute reply;
    // The toggle's own result is dropped because this reading settles the matter: after a failed
    // toggle it simply brings back the old flag. If the reading fails, the reply keeps its
    // defaults.
    if (auto volume = devices.read_master_volume()) {
        reply.volume = quick_devices::clamp_volume_level(volume->level);
        reply.muted = muted_byte(volume->muted);
    }
    return reply;
}

action_result::NightLight night_light_toggle(DeviceServices& devices, std::uint8_t shown_before) {
    action_result::NightLight reply;
    // The confirmation and the state read next are separate facts in the reply. Shown 1 asks for
    // off; shown 0 or 2 asks for on.
    reply.switched = devices.set_night_light(shown_before != kStateOn);
    reply.state = devices.read_night_light();
    if (reply.state > kStateUnknown) {
        reply.state = kStateUnknown;
    }
    return reply;
}

std::optional<quick_devices::RadioKind> radio_kind_for_bit(std::uint32_t bit) noexcept {
    switch (bit) {
        case 0x1:
            return quick_devices::RadioKind::wifi;
        case 0x2:
            return quick_devices::RadioKind::bluetooth;
        default:
            return std::nullopt;
    }
}

action_result::Outcome radio_toggle(DeviceServices& devices, RadioAccessRequest* access,
                                    std::uint32_t bit, std::uint8_t shown, QuickPage page) {
    const auto kind = radio_kind_for_bit(bit);
    // The access request is waited for even when nothing will be switched, so a prompt the user
    // answers late never finds its asker gone mid-wait.
    std::int32_t status = 0;
    // A null request or a failed wait leaves the status at 0, which differs from the 1 that
    // RadioAccessStatus uses for allowed.
    if (access != nullptr) {
        if (auto answered = access->await()) {
            status = *answered;
        }
    }
    // An unknown shown state has no opposite to switch to, so it ends as a failure without
    // touching a radio.
    if (!kind || (shown != kStateOff && shown != kStateOn)) {
        return radio_toggle_outcome(page, false);
    }
    // Shown 0 passes true (turn on) and shown 1 passes false (turn off).
    const auto set = devices.set_radio_state(*kind, shown == kStateOff, status);
    return radio_toggle_outcome(page, set.ok() && *set);
}

void put_default_output_first(std::vector<quick_devices::OutputDevice>& outputs) {
    // The partition must be stable: with B as the default, A, B, C becomes B, A, C, and the others
    // do not change places between refreshes.
    std::stable_partition(outputs.begin(), outputs.end(),
                          [](const quick_devices::OutputDevice& d) { return d.is_default; });
}

std::optional<action_result::List> list_page_rows(DeviceServices& devices, QuickPage page) {
    action_result::List list;
    list.page = page;
    switch (page) {
        case QuickPage::Wifi:
        case QuickPage::Bluetooth: {
            const quick_devices::RadioStates radios = radios_or_absent(devices);
            list.wifi_radio = radios.wifi;
            list.bluetooth_radio = radios.bluetooth;
            // Only a radio known to be off suppresses the list. After a failed radio read both
            // states are unknown, and the networks or devices are still asked for.
            if (page == QuickPage::Wifi) {
                if (radios.wifi != kStateOff) {
                    for (auto& network : devices.list_wifi_networks(true)) {
                        list.rows.emplace_back(std::move(network));
                    }
                }
            } else if (radios.bluetooth != kStateOff) {
                for (auto& device : devices.list_bluetooth_devices()) {
                    list.rows.emplace_back(std::move(device));
                }
            }
            return list;
        }
        case QuickPage::Audio: {
            // This marker keeps the panel from taking the untouched radio fields of this reply for
            // a real reading.
            list.wifi_radio = action_result::kRadiosNotRead;
            // A failed listing still returns a list, just without rows, unlike the app catalogue
            // below, whose failure gives no reply.
            if (auto outputs = devices.list_output_devices()) {
                put_default_output_first(*outputs);
                for (auto& output : *outputs) {
                    list.rows.emplace_back(std::move(output));
                }
            }
            return list;
        }
        case QuickPage::Background: {
            list.wifi_radio = action_result::kRadiosNotRead;
            auto apps = devices.running_catalog_apps();
            if (!apps) {
                return std::nullopt;
            }
            for (auto& app : *apps) {
                list.rows.emplace_back(std::move(app));
            }
            return list;
        }
        default:
            return std::nullopt;
    }
}

// The type held by the row picks the action; the page is only copied into the outcome. A row of
// another type, such as an app, falls through all three branches and leaves the reply empty.
std::optional<ActionResult> device_action(DeviceServices& devices, QuickPage page,
                                          const PanelRow& row, SecretBuffer& password) {
    std::optional<ActionResult> reply;
    if (const auto* network = std::get_if<quick_devices::WifiNetwork>(&row)) {
        const bool connected = devices.connect_wifi_network(*network, password);
        reply = action_result::Outcome{page, connected,
                                       connected ? kWifiConnectedText : kWifiConnectFailedText};
    } else if (const auto* device = std::get_if<quick_devices::BluetoothRow>(&row)) {
        action_result::BluetoothOutcome outcome;
        outcome.device_key = device->id;
        if (auto connection = devices.connect_bluetooth_device(*device)) {
            outcome.message = std::move(connection->text);
            // Ownership travels with the reply, because dropping the object here would end a
            // connection that depends on it.
            outcome.connection = std::move(connection->connection);
        } else {
            outcome.message = std::string(quick_devices::kConnectFailedText);
        }
        reply = std::move(outcome);
    } else if (const auto* output = std::get_if<quick_devices::OutputDevice>(&row)) {
        const auto switched = devices.set_default_output_device(output->id);
        const bool ok = switched.ok() && *switched;
        reply =
            action_result::Outcome{page, ok, ok ? kOutputSwitchedText : kDeviceActionFailedText};
    }
    // Comes after the branches because the Wi-Fi call reads this same buffer by reference;
    // clearing it sooner would pass an empty key. Rows that need no password pass through here as
    // well.
    password.clear();
    return reply;
}

}  // namespace vellora::quick_controls
