#pragma once
// The lamp controls engine: the UI queues small change records on a per-lamp controller and
// reads back an optimistic snapshot; one worker per controller sends the changes one at a time
// (a newer change of the same control replaces a queued one), re-reads the lamp and confirms or
// gives up on each change. The UI thread never waits for the network.
//
// Lock order: the controller's client lock, then its state lock. The recipe registry's lock is
// taken with the client lock held but never with the state lock.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.hpp"
#include "lighting/client.hpp"
#include "lighting/platform.hpp"
#include "lighting/records.hpp"

namespace vellora::lighting {

inline constexpr std::string_view kChangeUnconfirmedText = "灯具尚未确认调节";

enum class LampControl : std::uint8_t {
    On = 0,
    Brightness = 1,
    ColorTemperature = 2,
    Color = 3,
    Mode = 4,
    Sensor = 5,  // seat sensing: bit 31 of the lamp's "sensor"
};

// The lamp property a control drives.
std::string_view lamp_control_name(LampControl kind);

// One requested change in 64 bits: the kind in bits 0-7, a flag in bits 8-15 ("on", "sensor"),
// a 32-bit value in bits 32-63 (the other kinds).
struct LampChange {
    std::uint64_t packed = 0;

    static LampChange flag(LampControl kind, bool on);
    static LampChange value(LampControl kind, std::uint32_t v);
    LampControl kind() const noexcept { return static_cast<LampControl>(packed & 0xFF); }
    bool flag_value() const noexcept { return ((packed >> 8) & 0xFF) != 0; }
    std::uint32_t number() const noexcept { return static_cast<std::uint32_t>(packed >> 32); }
    bool carries_flag() const noexcept {
        return kind() == LampControl::On || kind() == LampControl::Sensor;
    }
    friend bool operator==(const LampChange&, const LampChange&) = default;
};

// Where a controller's worker finds its seams and its folder.
struct ControlsEnvironment {
    const LightingPlatform* platform = nullptr;
    std::function<std::optional<std::filesystem::path>()> folder;  // the lighting folder, or none
};

struct LampController : std::enable_shared_from_this<LampController> {
    LampController(Device device, std::uint64_t key, ControlsEnvironment environment);

    // Control state, under state_mutex.
    std::mutex state_mutex;
    std::optional<LampState> lamp;
    std::optional<std::string> last_error;
    std::optional<Instant> last_read;
    std::uint64_t change_counter = 0;
    std::deque<LampChange> send_queue;
    std::vector<LampChange> latest;  // sent or queued, not yet confirmed by a read
    bool worker_running = false;
    bool ready = false;
    std::condition_variable worker_idle;  // signalled when a worker ends

    // Only the worker touches the client; it holds this lock for its whole run.
    std::mutex client_mutex;
    std::optional<LightingClient> client;

    const Device device;
    const std::uint64_t key;
    const ControlsEnvironment environment;
};

struct ControllerSnapshot {
    std::optional<LampState> lamp;  // the pending changes laid over the values
    std::optional<std::string> last_error;
    bool ready = false;
    bool pending = false;
};

// The process-wide controllers, one per lamp id.
class ControllerRegistry {
  public:
    explicit ControllerRegistry(ControlsEnvironment environment);
    std::shared_ptr<LampController> controller_for_lamp(const Device& device,
                                                        const LampState* current);

  private:
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<LampController>> controllers_;
    std::uint64_t next_key_ = 0;
    ControlsEnvironment environment_;
};

ControllerRegistry& controller_registry();
std::shared_ptr<LampController> controller_for_lamp(const Device& device, const LampState* current);

void queue_lamp_change(LampController& controller, LampChange change);
std::uint64_t refresh_lamp_controller(LampController& controller, bool force);
ControllerSnapshot snapshot_lamp_controller(LampController& controller);

// Starts the worker unless one runs. The caller holds the state lock.
void ensure_control_worker(LampController& controller);

void lamp_control_worker(std::filesystem::path folder, std::shared_ptr<LampController> controller);
void run_lamp_control(LampController& controller, LightingClient& client);

bool change_confirmed(LampChange change, const LampState& fresh);
bool change_kind_pending(const std::deque<LampChange>& send_queue, LampChange change);

// Waits (in real time, at most the limit) until no worker runs; whether it is idle. For tests
// and orderly shutdown.
bool wait_for_control_worker(LampController& controller, std::chrono::milliseconds limit);

}  // namespace vellora::lighting
