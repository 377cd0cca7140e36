#pragma once
// The start-up check of the pins' targets: a worker looks for pins whose app is gone (an
// uninstalled program or package) and replies once with their ids; the UI thread drops them.
// The worker reports only targets it found missing; one it could not check stays pinned.

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "appearance/settings_records.hpp"
#include "appearance/settings_store.hpp"
#include "base/channel.hpp"

namespace vellora::pins {

using PinResolverSlot = JobSlot<std::vector<std::string>>;
// Starts the worker with its copy of the pins; false when no thread could be made.
using PinResolverStarter =
    std::function<bool(std::vector<appearance::App> pins, Sender<std::vector<std::string>> reply)>;

// Starts the check when there are pins. True when a worker runs; a worker that could not be
// started leaves the slot empty, and the pins simply stay as they are.
bool start_pin_resolver(PinResolverSlot& slot, std::span<const appearance::App> pins,
                        const PinResolverStarter& start);

// Takes the worker's reply, if it came. In a dock the user works with, the pins it lists are
// dropped from the stored list; true when that removed any and the list was saved. A failed
// save changes nothing (the pins are checked again at the next start).
bool take_pin_resolver_reply(PinResolverSlot& slot, appearance::SettingsStore& store,
                             bool interactive);

// Drops the pins whose ids are listed (ASCII case ignored) and saves, when any was dropped.
// True when the list was saved.
Result<bool> drop_missing_pins(appearance::SettingsStore& store,
                               std::span<const std::string> gone_ids);

}  // namespace vellora::pins
