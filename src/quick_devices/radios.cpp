/*
 * Folds radio readings into one state per kind and decides which radios a switch asks and whether
 * it worked. Reading and switching share radio_usable, so a radio left out of the shown state is
 * not asked to switch either.
 */
#include "quick_devices/radios.hpp"

#include <algorithm>

namespace vellora::quick_devices {
namespace {

void fold_into(std::uint8_t& slot, bool& seen, std::int32_t state) {
    const std::uint8_t value = state == kRadioOn ? 1 : 0;
    // The first reading must replace the slot, since its initial 2 would win every max. Off, on,
    // off then gives 0, 1, 1.
    slot = seen ? std::max(slot, value) : value;
    seen = true;
}

}  // namespace

bool radio_usable(std::int32_t state) noexcept {
    return state == kRadioOn || state == kRadioOff;
}

RadioStates fold_radio_states(const std::vector<RadioReading>& radios) {
    RadioStates states;
    bool wifi_seen = false;
    bool bluetooth_seen = false;
    for (const RadioReading& r : radios) {
        if (!radio_usable(r.state)) {
            continue;
        }
        if (r.kind == static_cast<std::int32_t>(RadioKind::wifi)) {
            fold_into(states.wifi, wifi_seen, r.state);
        } else if (r.kind == static_cast<std::int32_t>(RadioKind::bluetooth)) {
            fold_into(states.bluetooth, bluetooth_seen, r.state);
        }
    }
    return states;
}

bool radio_switch_allowed(std::int32_t access_status) noexcept {
    return access_status == kRadioAccessAllowed;
}

bool radio_switch_target(const RadioReading& radio, RadioKind kind) noexcept {
    return radio.kind == static_cast<std::int32_t>(kind) && radio_usable(radio.state);
}

std::int32_t wanted_radio_state(bool on) noexcept {
    return on ? kRadioOn : kRadioOff;
}

bool radio_switch_succeeded(const std::vector<std::int32_t>& answers) noexcept {
    // With no answers at all, as when no radio of the kind is usable, this is false.
    return std::any_of(answers.begin(), answers.end(),
                       [](std::int32_t a) { return a == kRadioAccessAllowed; });
}

}  // namespace vellora::quick_devices
