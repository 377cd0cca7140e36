/*
 * Runs the lamp operations on worker threads and sends each result back as an `ActionResult`. The
 * power switch is carried out here, from taking the shared client's lock to sending the reply. The
 * other jobs move their arguments into the lighting job bodies and pass a sink that wraps the
 * result in the right reply type. Failures travel inside the reply as ordinary results.
 */
#include "quick_controls/panel_lamp_workers.hpp"

#include <functional>
#include <utility>
#include <variant>

#include "lighting/texts.hpp"

namespace vellora::quick_controls {
namespace {

// Places the result in the action slot's reply as `Reply`; a receiver that went away (the job
// was replaced) makes the send fail silently. Kept out of line: one cross build crashed under
// Wine with this inlined into the sink's invoker; a clean build does not, and no cause was found.
template <typename Reply, typename Value>
[[gnu::noinline]] void send_action_reply(Sender<ActionResult>& reply, Value& value) {
    (void)reply.try_send(ActionResult(std::in_place_type<Reply>, std::move(value)));
}

// The sink the lighting job bodies hand their result to.
template <typename Reply, typename Value>
std::function<void(Value)> action_sink(Sender<ActionResult> reply) {
    // `std::function` needs a copyable callable, so `Sender` has to stay copyable for this to
    // compile. The lambda is mutable because the send takes the captured sender by non-const
    // reference.
    return
        [reply = std::move(reply)](Value value) mutable { send_action_reply<Reply>(reply, value); };
}

}  // namespace

std::unique_lock<std::mutex> lock_shared_client_briefly(lighting::SharedLightingClient& shared,
                                                        Clock& clock) {
    // A free client is taken at once, without a sleep. The calling thread must not already own
    // this mutex, since trying it again would be undefined behaviour.
    std::unique_lock lock(shared.mutex, std::try_to_lock);
    const Instant deadline = clock.now() + kSharedClientWait;
    // With exact sleeps this makes at most 1500 / 20 = 75 tries after the first. Each sleep is
    // followed by a try, even one that ends past the deadline. `clock` has to advance while it
    // sleeps, or a held mutex would keep the loop going.
    while (!lock.owns_lock() && clock.now() < deadline) {
        clock.sleep_for(kSharedClientPoll);
        (void)lock.try_lock();
    }
    return lock;
}

std::optional<bool> requested_lamp_power(const lighting::LampState& lamp, std::uint8_t requested) {
    if (lamp.values.empty() || (requested != kPowerOff && requested != kPowerOn)) {
        return std::nullopt;
    }
    return requested == kPowerOn;
}

action_result::LampPower lighting_switch(
    const std::shared_ptr<lighting::SharedLightingClient>& shared, const lighting::LampState& lamp,
    std::uint8_t requested, Clock& clock) {
    // Every exit goes through this helper, so error replies carry the request too.
    const auto answer = [&](lighting::LampResult result) {
        return action_result::LampPower{requested, std::move(result)};
    };
    if (!shared) {
        return answer(lighting::text_error(lighting::kNoLightingFolderText));
    }
    // Held until the function returns, so the whole lamp operation below runs under the lock;
    // `shared->client` must not be used without it.
    const auto lock = lock_shared_client_briefly(*shared, clock);
    if (!lock.owns_lock()) {
        return answer(lighting::text_error(kLampBusyText));
    }
    return answer(toggle_lamp_power(shared->client, lamp, requested_lamp_power(lamp, requested)));
}

void lighting_switch_job(LampJobArgument argument, std::uint8_t requested,
                         Sender<ActionResult> reply, Clock& clock) {
    // Parameters outlive locals: without the explicit reset below, `argument` would let go of the
    // client only after this apartment had ended.
    lighting::WorkerApartment apartment;
    if (!apartment.ok()) {
        return;
    }
    auto result = lighting_switch(argument.client, argument.lamp, requested, clock);
    argument.client.reset();  // let go of the client before the apartment ends
    (void)reply.try_send(ActionResult(std::move(result)));
}

// Refresh, property and seat-sensing jobs all answer with `LampUpdate`, so the reply's type
// doesn't tell which of them ran.
void lamp_refresh_job(LampJobArgument argument, Sender<ActionResult> reply) {
    lighting::refresh_lamp_job(
        std::move(argument.client), std::move(argument.lamp),
        action_sink<action_result::LampUpdate, lighting::LampResult>(std::move(reply)));
}

void lamp_set_property_job(LampJobArgument argument, std::string name, json::Value value,
                           Sender<ActionResult> reply) {
    lighting::set_property_job(
        std::move(argument.client), std::move(argument.lamp), std::move(name), std::move(value),
        action_sink<action_result::LampUpdate, lighting::LampResult>(std::move(reply)));
}

void lamp_seat_sensing_job(LampJobArgument argument, bool on, Sender<ActionResult> reply) {
    lighting::set_seat_sensing_job(
        std::move(argument.client), std::move(argument.lamp), on,
        action_sink<action_result::LampUpdate, lighting::LampResult>(std::move(reply)));
}

void lamp_list_job(std::shared_ptr<lighting::SharedLightingClient> client,
                   std::optional<lighting::LampState> current, Sender<ActionResult> reply) {
    lighting::list_lamps_job(
        std::move(client), std::move(current),
        action_sink<action_result::LampList, Result<lighting::LampListing>>(std::move(reply)));
}

void lamp_recipe_job(LampJobArgument argument, lighting::Recipe recipe, lighting::RecipeOwner owner,
                     Sender<ActionResult> reply) {
    // This job body takes the recipe first and the lamp before the client, unlike the calls above.
    lighting::apply_recipe_job(
        std::move(recipe), std::move(argument.lamp), std::move(argument.client), std::move(owner),
        action_sink<action_result::RecipeApplied, lighting::RecipeOutcome>(std::move(reply)));
}

}  // namespace vellora::quick_controls
