#pragma once
// Bodies of the one-shot worker threads through which the lighting page runs lamp operations.
// Each initialises the Windows Runtime (multithreaded) for its thread, holds the shared
// client's lock for the whole operation, confirmation waits included, and replies once.

#include <functional>
#include <memory>
#include <string>

#include "base/channel.hpp"
#include "base/json.hpp"
#include "lighting/client.hpp"
#include "lighting/records.hpp"

namespace vellora::lighting {

using LampResult = Result<LampState>;
// Hands a result to the page, wrapped as its reply type; a vanished receiver drops it.
using LampResultSink = std::function<void(LampResult)>;

// The Windows Runtime for a worker thread (a no-op outside Windows).
class WorkerApartment {
  public:
    WorkerApartment() noexcept;
    ~WorkerApartment();
    WorkerApartment(const WorkerApartment&) = delete;
    WorkerApartment& operator=(const WorkerApartment&) = delete;
    bool ok() const noexcept { return ok_; }

  private:
    bool ok_ = false;
};

void read_lamp_job(std::shared_ptr<SharedLightingClient> client, LampState state,
                   Sender<LampResult> reply);
void refresh_lamp_job(std::shared_ptr<SharedLightingClient> client, LampState state,
                      LampResultSink reply);
void set_property_job(std::shared_ptr<SharedLightingClient> client, LampState state,
                      std::string name, json::Value value, LampResultSink reply);
void set_seat_sensing_job(std::shared_ptr<SharedLightingClient> client, LampState state, bool on,
                          LampResultSink reply);

}  // namespace vellora::lighting
