#pragma once
// The lighting page's job bodies as the panel's workers run them: each wraps its lamp
// operation's result into the panel's action reply. All of them go through the page's one
// shared lighting client, so "lan.dat" has a single writer and request ids never repeat; the
// power switch, which the user expects at once, waits only briefly for that client and says so
// when another lamp operation still holds it.

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/channel.hpp"
#include "base/clock.hpp"
#include "base/json.hpp"
#include "lighting/client.hpp"
#include "lighting/discovery/lamp_listing.hpp"
#include "lighting/lamp_jobs.hpp"
#include "lighting/recipes/recipe_runs.hpp"
#include "lighting/records.hpp"
#include "quick_controls/lighting_page_model.hpp"
#include "quick_controls/panel_model.hpp"

namespace vellora::quick_controls {

inline constexpr std::string_view kLampBusyText = "灯具正忙，请稍后重试。";

// How long the power switch waits for the shared client, and how often it looks.
inline constexpr Duration kSharedClientWait = std::chrono::milliseconds(1500);
inline constexpr Duration kSharedClientPoll = std::chrono::milliseconds(20);

// The shared client's lock, taken within kSharedClientWait as `clock` counts it; an empty lock
// when another operation held it all that time.
std::unique_lock<std::mutex> lock_shared_client_briefly(lighting::SharedLightingClient& shared,
                                                        Clock& clock);

// What the switch asks the lamp for: the request itself, or none (read the lamp and flip it)
// when the page never took the lamp's values or holds no request.
std::optional<bool> requested_lamp_power(const lighting::LampState& lamp, std::uint8_t requested);

// The power switch's whole reply: the request and the lamp as it came back, or the folder
// error without a client, or the busy text when the client stayed locked.
action_result::LampPower lighting_switch(
    const std::shared_ptr<lighting::SharedLightingClient>& shared, const lighting::LampState& lamp,
    std::uint8_t requested, Clock& clock);

// --- Worker bodies: each replies once, and not at all when its apartment cannot be had ---
void lighting_switch_job(LampJobArgument argument, std::uint8_t requested,
                         Sender<ActionResult> reply, Clock& clock);
void lamp_refresh_job(LampJobArgument argument, Sender<ActionResult> reply);
void lamp_set_property_job(LampJobArgument argument, std::string name, json::Value value,
                           Sender<ActionResult> reply);
void lamp_seat_sensing_job(LampJobArgument argument, bool on, Sender<ActionResult> reply);
void lamp_list_job(std::shared_ptr<lighting::SharedLightingClient> client,
                   std::optional<lighting::LampState> current, Sender<ActionResult> reply);
void lamp_recipe_job(LampJobArgument argument, lighting::Recipe recipe, lighting::RecipeOwner owner,
                     Sender<ActionResult> reply);

}  // namespace vellora::quick_controls
