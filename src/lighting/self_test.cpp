#include "lighting/self_test.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "lighting/auth/login.hpp"
#include "lighting/discovery/device_definition.hpp"
#include "lighting/discovery/lamp_listing.hpp"
#include "lighting/properties.hpp"
#include "lighting/storage.hpp"

namespace vellora::lighting {
namespace {

constexpr std::uint32_t kSeatBit = 0x80000000u;

json::Value values_object(const ValueMap& values) {
    std::vector<json::Member> members;
    members.reserve(values.size());
    for (const auto& [name, value] : values) {
        members.emplace_back(name, value);
    }
    return json::Value::object(std::move(members));
}

json::Value failed_report(std::string_view error) {
    return json::Value::object({{"error", json::Value::string(std::string(error))},
                                {"passed", json::Value::boolean(false)}});
}

// The property's current value when the property takes part in the verify run: writable, with
// an unsigned 32-bit value read.
std::optional<std::uint32_t> adjustable_value(const LampState& s, std::string_view name) {
    const auto p = s.properties.find(std::string(name));
    const auto v = s.values.find(std::string(name));
    if (p == s.properties.end() || !p->second.writable || v == s.values.end()) {
        return std::nullopt;
    }
    return v->second.as_int<std::uint32_t>();
}

std::uint32_t grid_step(const Property& p) {
    return p.step == 0 ? 1 : p.step;
}

bool on_grid(const Property& p, std::uint32_t v) {
    return p.minimum <= v && v <= p.maximum && (v - p.minimum) % grid_step(p) == 0;
}

// The minimum as the last resort of a plan.
std::optional<std::uint32_t> minimum_target(const Property& p, std::uint32_t current) {
    if (p.minimum != current && p.minimum <= p.maximum) {
        return p.minimum;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> preferred_target(const Property& p, std::uint32_t current,
                                              std::initializer_list<std::uint32_t> preferred) {
    for (std::uint32_t v : preferred) {
        if (on_grid(p, v) && v != current) {
            return v;
        }
    }
    return minimum_target(p, current);
}

std::optional<std::uint32_t> plan_change(const LampState& s, std::string_view name) {
    const auto current = adjustable_value(s, name);
    if (!current) {
        return std::nullopt;
    }
    const Property& p = s.properties.at(std::string(name));
    if (name == "brightness") {
        const std::uint64_t sum = std::uint64_t{p.minimum} + grid_step(p);
        const std::uint32_t candidate = sum > std::numeric_limits<std::uint32_t>::max()
                                            ? std::numeric_limits<std::uint32_t>::max()
                                            : static_cast<std::uint32_t>(sum);
        if (candidate != *current && candidate <= p.maximum) {
            return candidate;
        }
        return minimum_target(p, *current);
    }
    if (name == "color-temperature") {
        return preferred_target(p, *current, {4000, 2700});
    }
    if (name == "color") {
        return preferred_target(p, *current, {11059199, 12232959});
    }
    for (const Scene& choice : p.choices) {  // "mode"
        if (choice.value != *current) {
            return choice.value;
        }
    }
    return std::nullopt;
}

json::Value check_report(LightingClient& client, const LampState& shown,
                         const std::vector<Device>& lamps) {
    std::vector<json::Value> entries;
    bool passed = true;
    for (const Device& lamp : lamps) {
        json::Value entry = lamp_report_entry(client, shown, lamp);
        passed = passed && entry.find("readable")->as_bool() == std::optional<bool>(true);
        entries.push_back(std::move(entry));
    }
    return json::Value::object({
        {"device_count", json::Value::number_u64(lamps.size())},
        {"lamps", json::Value::array(std::move(entries))},
        {"passed", json::Value::boolean(passed)},
        {"values", values_object(shown.values)},
    });
}

json::Value verify_report(LightingClient& client, const LampState& s,
                          const std::vector<Device>& lamps) {
    const auto on_value = s.values.find("on");
    const auto on0 = on_value != s.values.end() ? on_value->second.as_bool() : std::nullopt;
    if (!on0 || lamps.size() != 1) {
        return failed_report(kUntestableLampText);
    }
    auto write = [&](std::string_view name, json::Value value) {
        return try_set_confirmed(client, s, name, value);
    };
    auto write_number = [&](std::string_view name, std::uint32_t v) {
        return write(name, json::Value::number_u64(v));
    };

    const bool power_confirmed = write("on", json::Value::boolean(!*on0));
    const bool lamp_on = *on0 ? write("on", json::Value::boolean(true)) : power_confirmed;

    std::vector<json::Member> changes;
    if (lamp_on) {
        for (std::string_view name : {"brightness", "color-temperature", "color", "mode"}) {
            if (const auto target = plan_change(s, name)) {
                changes.emplace_back(std::string(name),
                                     json::Value::boolean(write_number(name, *target)));
            }
        }
        const bool colour_last =
            s.values.contains("current-color-mode") &&
            s.values.at("current-color-mode").as_u64() == std::optional<std::uint64_t>(2);
        std::vector<std::string_view> restore_order = {"mode"};
        if (colour_last) {
            restore_order.insert(restore_order.end(), {"color", "color-temperature"});
        } else {
            restore_order.insert(restore_order.end(), {"color-temperature", "color"});
        }
        restore_order.push_back("brightness");
        for (std::string_view name : restore_order) {
            if (const auto original = adjustable_value(s, name)) {
                (void)write_number(name, *original);
            }
        }
    }
    const bool power_restored = write("on", json::Value::boolean(*on0));
    auto read_back = read_lamp_values(client, s);
    const bool settings_restored = read_back.ok() && read_back->values == s.values;

    bool passed = power_confirmed && power_restored && settings_restored;
    for (const auto& [name, ok] : changes) {
        passed = passed && ok.as_bool() == std::optional<bool>(true);
    }
    // Sorted keys: "brightness", "color", "color-temperature", "mode".
    std::sort(changes.begin(), changes.end(),
              [](const json::Member& a, const json::Member& b) { return a.first < b.first; });
    return json::Value::object({
        {"original_power_restored", json::Value::boolean(power_restored)},
        {"original_settings_restored", json::Value::boolean(settings_restored)},
        {"passed", json::Value::boolean(passed)},
        {"power_confirmed", json::Value::boolean(power_confirmed)},
        {"property_changes", json::Value::object(std::move(changes))},
    });
}

}  // namespace

json::Value lamp_report_entry(LightingClient& client, const LampState& shown, const Device& lamp) {
    std::optional<LampState> own;
    const LampState* state = &shown;
    // The shown lamp was read by the listing, unless the listing fell back to its last stored
    // state (connection Unknown): then it is read now, so stale values never pass the check.
    const bool is_shown = lamp.id == shown.device.id;
    if (!is_shown || shown.connection == LampConnection::Unknown) {
        auto fetched = fetch_device_spec(client, clone_device(lamp),
                                         is_shown ? std::optional(shown) : std::nullopt);
        if (!fetched) {
            return json::Value::object({
                {"error", json::Value::string(fetched.error().message())},
                {"model", json::Value::string(lamp.model)},
                {"name", json::Value::string(lamp.name)},
                {"readable", json::Value::boolean(false)},
            });
        }
        own = std::move(*fetched);
        state = &*own;
    }
    const auto on = state->values.find("on");
    const bool readable = on != state->values.end() && on->second.is_bool();
    const auto color = state->properties.find("color");
    const bool rgb = color != state->properties.end() && color->second.writable;
    json::Value seat = json::Value::null();
    if (const auto sensor = state->values.find("sensor"); sensor != state->values.end()) {
        if (const auto bits = sensor->second.as_int<std::uint32_t>()) {
            seat = json::Value::boolean((*bits & kSeatBit) != 0);
        }
    }
    return json::Value::object({
        {"model", json::Value::string(lamp.model)},
        {"name", json::Value::string(lamp.name)},
        {"readable", json::Value::boolean(readable)},
        {"rgb", json::Value::boolean(rgb)},
        {"seat_sensing", std::move(seat)},
        {"values", values_object(state->values)},
    });
}

json::Value run_lighting_self_test(const LightingPlatform& platform,
                                   const std::optional<std::filesystem::path>& folder, int mode) {
    if (!folder) {
        return json::Value::object({{"passed", json::Value::boolean(false)}});
    }
    std::optional<LampState> previous;
    if (auto saved = load_saved_lighting(*folder)) {
        previous = std::move(saved->snapshot);
    }
    LightingClient client = new_lighting_client(platform, *folder);
    auto listing = list_cloud_lamps(client, std::move(previous));
    if (!listing) {
        return failed_report(listing.error().message());
    }
    if (mode == 0) {
        return check_report(client, listing->shown, listing->lamps);
    }
    // A lamp the listing could not read is shown with its last stored state. Switching it and
    // "restoring" those stored values would leave it other than the user left it, so it is read
    // now, and a lamp that still cannot be read is not tested.
    if (listing->shown.connection == LampConnection::Unknown) {
        auto fresh = fetch_device_spec(client, clone_device(listing->shown.device),
                                       std::optional(listing->shown));
        if (!fresh) {
            return failed_report(kUntestableLampText);
        }
        listing->shown = std::move(*fresh);
    }
    return verify_report(client, listing->shown, listing->lamps);
}

json::Value run_lighting_self_test(int mode) {
    ensure_system_login_refresher();
    return run_lighting_self_test(system_lighting_platform(), lighting_dir(), mode);
}

}  // namespace vellora::lighting
