#include "lighting/controls/lamp_controller.hpp"

#include <algorithm>

#include "base/detached_thread.hpp"
#include "lighting/auth/login.hpp"
#include "lighting/discovery/device_definition.hpp"
#include "lighting/properties.hpp"
#include "lighting/recipes/recipe_runs.hpp"
#include "lighting/storage.hpp"

namespace vellora::lighting {
namespace {

using namespace std::chrono_literals;

constexpr Duration kFirstReadDelay = 350ms;
constexpr Duration kLaterReadDelay = 400ms;
constexpr Duration kConfirmWindow = 4350ms;
constexpr Duration kLanWritePause = 65ms;
constexpr Duration kCloudWritePause = 125ms;
constexpr Duration kPollSleep = 20ms;
constexpr std::uint32_t kSeatBit = 0x80000000u;

bool is_colour(LampControl k) {
    return k == LampControl::ColorTemperature || k == LampControl::Color;
}

// Colour temperature and colour replace each other in the queues.
bool same_group(LampChange a, LampChange b) {
    return a.kind() == b.kind() || (is_colour(a.kind()) && is_colour(b.kind()));
}

bool same_value(LampChange a, LampChange b) {
    return a.carries_flag() ? a.flag_value() == b.flag_value() : a.number() == b.number();
}

std::optional<std::uint32_t> u32_value(const ValueMap& values, std::string_view name) {
    auto it = values.find(std::string(name));
    return it == values.end() ? std::nullopt : it->second.as_int<std::uint32_t>();
}

void finish_worker(LampController& c) {
    c.worker_running = false;
    c.worker_idle.notify_all();
}

}  // namespace

std::string_view lamp_control_name(LampControl kind) {
    switch (kind) {
        case LampControl::On:
            return "on";
        case LampControl::Brightness:
            return "brightness";
        case LampControl::ColorTemperature:
            return "color-temperature";
        case LampControl::Color:
            return "color";
        case LampControl::Mode:
            return "mode";
        case LampControl::Sensor:
            return "sensor";
    }
    return {};
}

LampChange LampChange::flag(LampControl kind, bool on) {
    return LampChange{static_cast<std::uint64_t>(kind) |
                      (static_cast<std::uint64_t>(on ? 1 : 0) << 8)};
}

LampChange LampChange::value(LampControl kind, std::uint32_t v) {
    return LampChange{static_cast<std::uint64_t>(kind) | (static_cast<std::uint64_t>(v) << 32)};
}

LampController::LampController(Device d, std::uint64_t k, ControlsEnvironment env)
    : device(std::move(d)), key(k), environment(std::move(env)) {}

ControllerRegistry::ControllerRegistry(ControlsEnvironment environment)
    : environment_(std::move(environment)) {}

std::shared_ptr<LampController> ControllerRegistry::controller_for_lamp(const Device& device,
                                                                        const LampState* current) {
    std::lock_guard lock(mutex_);
    if (auto it = controllers_.find(device.id); it != controllers_.end()) {
        return it->second;
    }
    auto controller = std::make_shared<LampController>(device, next_key_++, environment_);
    if (current != nullptr && current->device.id == device.id) {
        controller->lamp = *current;
    }
    controllers_.emplace(device.id, controller);
    return controller;
}

// Never destroyed: detached control workers may still hold its controllers while the process
// exits.
ControllerRegistry& controller_registry() {
    ensure_system_login_refresher();
    static ControllerRegistry* registry = new ControllerRegistry(
        ControlsEnvironment{&system_lighting_platform(), [] { return lighting_dir(); }});
    return *registry;
}

std::shared_ptr<LampController> controller_for_lamp(const Device& device,
                                                    const LampState* current) {
    return controller_registry().controller_for_lamp(device, current);
}

void queue_lamp_change(LampController& c, LampChange change) {
    std::lock_guard lock(c.state_mutex);
    if (!c.lamp || !c.ready) {
        return;
    }
    const std::string_view name = lamp_control_name(change.kind());
    const auto property = c.lamp->properties.find(std::string(name));
    if (name.empty() || property == c.lamp->properties.end() || !property->second.writable) {
        return;
    }
    const auto shown = std::find_if(c.latest.begin(), c.latest.end(),
                                    [&](LampChange l) { return l.kind() == change.kind(); });
    if (shown != c.latest.end() && same_value(*shown, change)) {
        return;
    }
    std::erase_if(c.send_queue, [&](LampChange q) { return same_group(q, change); });
    c.send_queue.push_back(change);
    std::erase_if(c.latest, [&](LampChange l) { return same_group(l, change); });
    c.latest.push_back(change);
    c.last_error.reset();
    ++c.change_counter;
    ensure_control_worker(c);
}

std::uint64_t refresh_lamp_controller(LampController& c, bool force) {
    std::lock_guard lock(c.state_mutex);
    const Instant now = c.environment.platform->clock->now();
    const bool due =
        !c.last_read ||
        std::chrono::duration_cast<std::chrono::seconds>(now - *c.last_read).count() > 4;
    if (force || due) {
        ensure_control_worker(c);
    }
    return c.change_counter;
}

ControllerSnapshot snapshot_lamp_controller(LampController& c) {
    std::lock_guard lock(c.state_mutex);
    ControllerSnapshot out;
    out.last_error = c.last_error;
    out.ready = c.ready;
    out.pending = !c.latest.empty();
    if (!c.lamp) {
        return out;
    }
    LampState copy = *c.lamp;
    const bool has_mode = copy.properties.contains("current-color-mode");
    for (LampChange change : c.latest) {
        const std::string name(lamp_control_name(change.kind()));
        switch (change.kind()) {
            case LampControl::On:
                copy.values[name] = json::Value::boolean(change.flag_value());
                break;
            case LampControl::Sensor:
                if (const auto current = u32_value(copy.values, name)) {
                    const std::uint32_t v =
                        (*current & ~kSeatBit) | (change.flag_value() ? kSeatBit : 0u);
                    copy.values[name] = json::Value::number_u64(v);
                }
                break;
            default:
                copy.values[name] = json::Value::number_u64(change.number());
                if (is_colour(change.kind()) && has_mode) {
                    copy.values["current-color-mode"] = json::Value::number_u64(
                        change.kind() == LampControl::ColorTemperature ? 2 : 1);
                }
                break;
        }
    }
    out.lamp = std::move(copy);
    return out;
}

void ensure_control_worker(LampController& c) {
    if (c.worker_running) {
        return;
    }
    auto folder = c.environment.folder ? c.environment.folder() : std::nullopt;
    if (!folder) {
        return;  // the queued changes wait for a later call
    }
    c.worker_running = true;
    if (!start_detached_thread([folder = std::move(*folder), controller = c.shared_from_this()] {
            lamp_control_worker(folder, controller);
        })) {
        finish_worker(c);
    }
}

void lamp_control_worker(std::filesystem::path folder, std::shared_ptr<LampController> controller) {
    std::lock_guard client_lock(controller->client_mutex);
    if (!controller->client) {
        controller->client = new_lighting_client(*controller->environment.platform, folder);
    }
    run_lamp_control(*controller, *controller->client);
}

void run_lamp_control(LampController& c, LightingClient& client) {
    Clock& clock = *c.environment.platform->clock;
    Instant read_deadline = clock.now();
    Instant confirm_deadline = read_deadline;
    bool write_failed = false;
    for (;;) {
        std::optional<LampChange> change;
        std::optional<LampState> state;
        {
            std::lock_guard lock(c.state_mutex);
            if (!c.send_queue.empty()) {
                change = c.send_queue.front();
                c.send_queue.pop_front();
            }
            state = c.lamp;
        }

        if (state && change) {
            Result<void> sent;
            if (change->kind() == LampControl::Sensor) {
                sent = write_seat_sensing(client, *state, change->flag_value());
            } else {
                // A direct change of the lamp ends any animation running on it.
                cancel_recipe_run(c.device.id);
                const json::Value value = change->kind() == LampControl::On
                                              ? json::Value::boolean(change->flag_value())
                                              : json::Value::number_u64(change->number());
                sent = set_lamp_property(client, *state, lamp_control_name(change->kind()), value);
            }
            if (!sent) {
                std::lock_guard lock(c.state_mutex);
                if (!change_kind_pending(c.send_queue, *change)) {
                    std::erase_if(c.latest,
                                  [&](LampChange l) { return l.kind() == change->kind(); });
                    c.last_error = sent.error().message();
                }
                ++c.change_counter;
                write_failed = true;
            }
            const Instant now = clock.now();
            read_deadline = now + kFirstReadDelay;
            confirm_deadline = now + kConfirmWindow;
            clock.sleep_for(client.last_call_lan ? kLanWritePause : kCloudWritePause);
            continue;
        }

        if (clock.now() < read_deadline) {
            clock.sleep_for(kPollSleep);
            continue;
        }

        auto fresh = fetch_device_spec(client, c.device, std::move(state));
        std::lock_guard lock(c.state_mutex);
        const Instant now = clock.now();
        c.last_read = now;
        ++c.change_counter;
        if (!fresh) {
            c.ready = false;
            c.last_error = fresh.error().message();
            if (c.send_queue.empty()) {
                c.latest.clear();
                finish_worker(c);
                return;
            }
        } else {
            if (!write_failed) {
                c.last_error.reset();
            }
            c.ready = true;
            if (c.send_queue.empty() && !c.latest.empty()) {
                std::erase_if(c.latest, [&](LampChange l) { return change_confirmed(l, *fresh); });
                if (!c.latest.empty() && now >= confirm_deadline) {
                    c.latest.clear();
                    c.last_error = std::string(kChangeUnconfirmedText);
                }
            }
            c.lamp = std::move(*fresh);
            if (c.send_queue.empty() && c.latest.empty()) {
                finish_worker(c);
                return;
            }
        }
        read_deadline = now + kLaterReadDelay;
    }
}

bool change_confirmed(LampChange change, const LampState& fresh) {
    const std::string_view name = lamp_control_name(change.kind());
    const auto it = fresh.values.find(std::string(name));
    if (it == fresh.values.end()) {
        return false;
    }
    const json::Value& v = it->second;
    switch (change.kind()) {
        case LampControl::On:
            return v.as_bool() == std::optional<bool>(change.flag_value());
        case LampControl::Brightness:
        case LampControl::Mode:
            return v.as_u64() == std::optional<std::uint64_t>(change.number());
        case LampControl::ColorTemperature:
        case LampControl::Color: {
            if (v.as_u64() != std::optional<std::uint64_t>(change.number())) {
                return false;
            }
            const auto mode = u32_value(fresh.values, "current-color-mode");
            return !mode || *mode == (change.kind() == LampControl::ColorTemperature ? 2u : 1u);
        }
        case LampControl::Sensor: {
            const auto sensor = v.as_int<std::uint32_t>();
            return sensor && ((*sensor & kSeatBit) != 0) == change.flag_value();
        }
    }
    return false;
}

bool change_kind_pending(const std::deque<LampChange>& send_queue, LampChange change) {
    return std::any_of(send_queue.begin(), send_queue.end(),
                       [&](LampChange q) { return q.kind() == change.kind(); });
}

bool wait_for_control_worker(LampController& c, std::chrono::milliseconds limit) {
    std::unique_lock lock(c.state_mutex);
    return c.worker_idle.wait_for(lock, limit, [&] { return !c.worker_running; });
}

}  // namespace vellora::lighting
