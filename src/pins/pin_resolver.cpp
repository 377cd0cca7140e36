/*
 * Runs the pin check as a single job in a slot. start_pin_resolver gives the worker a copy of the
 * pins and the slot's sender; take_pin_resolver_reply polls later and passes the ids to
 * drop_missing_pins, which reloads the store first because the pins may have changed meanwhile.
 */
#include "pins/pin_resolver.hpp"

#include <algorithm>
#include <utility>

#include "base/unicode_case.hpp"

namespace vellora::pins {

using appearance::App;

bool start_pin_resolver(PinResolverSlot& slot, std::span<const App> pins,
                        const PinResolverStarter& start) {
    if (pins.empty() || slot.busy()) {
        return false;
    }
    // slot.start() runs while the arguments are built, before the starter can refuse, so a refusal
    // has to cancel the slot.
    if (!start(std::vector<App>(pins.begin(), pins.end()), slot.start())) {
        slot.cancel();
        return false;
    }
    return true;
}

Result<bool> drop_missing_pins(appearance::SettingsStore& store,
                               std::span<const std::string> gone_ids) {
    if (gone_ids.empty()) {
        return false;
    }
    appearance::reload_settings(store);
    std::vector<App> pins = store.pins;
    const std::size_t removed = std::erase_if(pins, [&](const App& pin) {
        return std::any_of(gone_ids.begin(), gone_ids.end(), [&](const std::string& id) {
            return equals_ignore_ascii_case(pin.Id, id);
        });
    });
    if (removed == 0) {
        return false;
    }
    VELLORA_TRY(appearance::save_pins(store, pins));
    return true;
}

bool take_pin_resolver_reply(PinResolverSlot& slot, appearance::SettingsStore& store,
                             bool interactive) {
    std::vector<std::string> gone;
    // Polling comes first, so a reply is taken and discarded even when the dock is not
    // interactive.
    if (slot.poll(gone) != JobPoll::Ready || !interactive) {
        return false;
    }
    const Result<bool> dropped = drop_missing_pins(store, gone);
    return dropped.ok() && dropped.value();
}

}  // namespace vellora::pins
