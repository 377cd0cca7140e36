#include "lighting/lamp_jobs.hpp"

#include <mutex>
#include <utility>

#include "lighting/properties.hpp"
#include "lighting/texts.hpp"

namespace vellora::lighting {
namespace {

// Runs the operation under the client's lock and returns its result; without a client (there
// is no lighting folder) the result is that error, so the page still gets its one reply.
template <typename Operation>
LampResult run_locked(const std::shared_ptr<SharedLightingClient>& shared, Operation&& operation) {
    if (!shared) {
        return text_error(kNoLightingFolderText);
    }
    std::lock_guard lock(shared->mutex);
    return operation(shared->client);
}

}  // namespace

void read_lamp_job(std::shared_ptr<SharedLightingClient> client, LampState state,
                   Sender<LampResult> reply) {
    WorkerApartment apartment;
    if (!apartment.ok()) {
        return;
    }
    auto result = run_locked(
        client, [&](LightingClient& c) { return read_lamp_values(c, std::move(state)); });
    (void)reply.try_send(std::move(result));
}

void refresh_lamp_job(std::shared_ptr<SharedLightingClient> client, LampState state,
                      LampResultSink reply) {
    WorkerApartment apartment;
    if (!apartment.ok()) {
        return;
    }
    auto result = run_locked(
        client, [&](LightingClient& c) { return read_lamp_values(c, std::move(state)); });
    if (reply) {
        reply(std::move(result));
    }
}

void set_property_job(std::shared_ptr<SharedLightingClient> client, LampState state,
                      std::string name, json::Value value, LampResultSink reply) {
    WorkerApartment apartment;
    if (!apartment.ok()) {
        return;
    }
    auto result = run_locked(client, [&](LightingClient& c) {
        return set_property_confirmed(c, std::move(state), name, value);
    });
    if (reply) {
        reply(std::move(result));
    }
}

void set_seat_sensing_job(std::shared_ptr<SharedLightingClient> client, LampState state, bool on,
                          LampResultSink reply) {
    WorkerApartment apartment;
    if (!apartment.ok()) {
        return;
    }
    auto result = run_locked(
        client, [&](LightingClient& c) { return set_seat_sensing(c, std::move(state), on); });
    if (reply) {
        reply(std::move(result));
    }
}

}  // namespace vellora::lighting
