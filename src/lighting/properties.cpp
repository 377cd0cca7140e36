#include "lighting/properties.hpp"

#include "lighting/canonical_json.hpp"
#include "lighting/cloud/cloud_post.hpp"
#include "lighting/lan/sessions.hpp"
#include "lighting/storage.hpp"
#include "lighting/texts.hpp"

namespace vellora::lighting {
namespace {

constexpr std::uint32_t kSeatSensingBit = 0x80000000u;

const json::Value& member_or_null(const json::Value& v, std::string_view key) {
    static const json::Value null_value;
    if (!v.is_object()) {
        return null_value;
    }
    const json::Value* m = v.find(key);
    return m != nullptr ? *m : null_value;
}

// An unsigned integer that fits 32 bits.
std::optional<std::uint32_t> as_u32(const json::Value& v) {
    if (!v.is_number() || !v.is_integer_text() || v.number_text().starts_with('-')) {
        return std::nullopt;
    }
    return v.as_int<std::uint32_t>();
}

std::optional<std::int64_t> integer_code(const json::Value& element) {
    const json::Value& code = member_or_null(element, "code");
    return code.is_number() ? code.as_i64() : std::nullopt;
}

bool item_satisfied_by(const json::Value& item, const json::Value& element, bool is_read) {
    if (!(member_or_null(element, "siid") == member_or_null(item, "siid")) ||
        !(member_or_null(element, "piid") == member_or_null(item, "piid"))) {
        return false;
    }
    const auto code = integer_code(element);
    if (!code) {
        return false;
    }
    if (*code == 0) {
        return !is_read || !member_or_null(element, "value").is_null();
    }
    return *code == 1 && !is_read;
}

bool is_exempt_item(const json::Value& item, const Property* exempt) {
    if (exempt == nullptr) {
        return false;
    }
    const auto siid = as_u32(member_or_null(item, "siid"));
    const auto piid = as_u32(member_or_null(item, "piid"));
    return siid && piid && *siid == exempt->service && *piid == exempt->id;
}

std::uint64_t elapsed_ms(const Clock& clock, Instant start) {
    const auto d = clock.now() - start;
    return d.count() < 0 ? 0
                         : static_cast<std::uint64_t>(
                               std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

LampConnection connection_of(const LightingClient& client) {
    return client.last_call_lan ? LampConnection::Lan : LampConnection::Cloud;
}

// Whether every expected pair shows in the fresh values, with the colour mode that goes with a
// colour temperature (2) or a colour (1) when the lamp reports one.
bool values_confirm(const ValueMap& values, const PropertyValues& expected) {
    std::optional<std::uint32_t> mode;
    if (const auto it = values.find("current-color-mode"); it != values.end()) {
        mode = as_u32(it->second);
    }
    for (const auto& [name, value] : expected) {
        const auto it = values.find(name);
        if (it == values.end() || !(it->second == canonical_json(value))) {
            return false;
        }
        if (mode && name == "color-temperature" && *mode != 2) {
            return false;
        }
        if (mode && name == "color" && *mode != 1) {
            return false;
        }
    }
    return true;
}

}  // namespace

json::Value property_query_item(std::string_view device_id, const Property& property) {
    return json::Value::object({
        {"did", json::Value::string(std::string(device_id))},
        {"piid", json::Value::number_u64(property.id)},
        {"siid", json::Value::number_u64(property.service)},
    });
}

json::Value property_write_item(std::string_view device_id, const Property& property,
                                json::Value value) {
    json::Value item = property_query_item(device_id, property);
    item.set("value", std::move(value));
    return item;
}

bool verify_property_reply(const json::Value& reply, std::span<const json::Value> items,
                           const Property* exempt, bool is_read) {
    if (!reply.is_array()) {
        return false;
    }
    if (exempt == nullptr && reply.items().size() != items.size()) {
        return false;
    }
    for (const auto& item : items) {
        if (is_exempt_item(item, exempt)) {
            continue;
        }
        bool satisfied = false;
        for (const auto& element : reply.items()) {
            if (item_satisfied_by(item, element, is_read)) {
                satisfied = true;
                break;
            }
        }
        if (!satisfied) {
            return false;
        }
    }
    return true;
}

Result<json::Value> call_properties(LightingClient& client, std::string_view device_id,
                                    std::string_view method, std::vector<json::Value> items,
                                    const Property* exempt) {
    const bool is_read = method == "get";
    const std::string lan_method = std::string(method) + "_properties";
    const json::Value params = json::Value::array(std::move(items));
    const std::span<const json::Value> item_list(params.items());

    if (auto lan = lan_request(client.lan, device_id, lan_method, params)) {
        if (verify_property_reply(*lan, item_list, exempt, is_read)) {
            client.last_call_lan = true;
            return std::move(*lan);
        }
    }
    client.last_call_lan = false;
    if (client.platform == nullptr) {
        return text_error(kCloudUnreachableText);
    }
    const json::Value body = json::Value::object({{"params", params}});
    auto reply =
        cloud_call(*client.platform, client.folder, "/miotspec/prop/" + std::string(method), body);
    if (!reply) {
        return std::move(reply).error();
    }
    if (!verify_property_reply(*reply, item_list, exempt, is_read)) {
        return text_error(kIncompleteReplyText);
    }
    return std::move(*reply);
}

std::optional<std::pair<std::string, json::Value>> reply_value_for(const json::Value& reply,
                                                                   std::string_view name,
                                                                   const Property& property) {
    if (!reply.is_array()) {
        return std::nullopt;
    }
    for (const auto& element : reply.items()) {
        const auto siid = as_u32(member_or_null(element, "siid"));
        const auto piid = as_u32(member_or_null(element, "piid"));
        if (!siid || !piid || *siid != property.service || *piid != property.id) {
            continue;
        }
        // Only the first element for the property counts.
        const auto code = integer_code(element);
        const json::Value& value = member_or_null(element, "value");
        if (code && *code == 0 && !value.is_null()) {
            return std::make_pair(std::string(name), canonical_json(value));
        }
        return std::nullopt;
    }
    return std::nullopt;
}

Result<LampState> read_lamp_values(LightingClient& client, LampState state) {
    std::vector<json::Value> items;
    for (const auto& [name, property] : state.properties) {
        if (property.readable) {
            items.push_back(property_query_item(state.device.id, property));
        }
    }
    const auto sensor = state.properties.find("sensor");
    const Property* exempt = sensor != state.properties.end() ? &sensor->second : nullptr;

    Clock& clock = *client.platform->clock;
    const Instant start = clock.now();
    auto reply = call_properties(client, state.device.id, "get", std::move(items), exempt);
    if (!reply) {
        return std::move(reply).error();
    }
    state.connection = connection_of(client);
    state.latency_ms = elapsed_ms(clock, start);

    ValueMap values;
    for (const auto& [name, property] : state.properties) {
        if (auto found = reply_value_for(*reply, name, property)) {
            values.insert_or_assign(std::move(found->first), std::move(found->second));
        }
    }
    state.values = std::move(values);
    return state;
}

Result<void> set_lamp_property(LightingClient& client, const LampState& state,
                               std::string_view name, const json::Value& value) {
    const auto found = state.properties.find(std::string(name));
    if (found == state.properties.end() || !found->second.writable) {
        return text_error(kNotAdjustableText);
    }
    const Property& property = found->second;
    if (name == "on") {
        if (!value.is_bool()) {
            return text_error(kOutOfRangeText);
        }
    } else {
        const auto v = as_u32(value);
        if (!v) {
            return text_error(kOutOfRangeText);
        }
        if (!property.choices.empty()) {
            bool listed = false;
            for (const auto& scene : property.choices) {
                listed = listed || scene.value == *v;
            }
            if (!listed) {
                return text_error(kOutOfRangeText);
            }
        } else {
            const std::uint32_t step = property.step == 0 ? 1 : property.step;
            if (*v < property.minimum || *v > property.maximum ||
                (*v - property.minimum) % step != 0) {
                return text_error(kOutOfRangeText);
            }
        }
    }
    std::vector<json::Value> items;
    items.push_back(property_write_item(state.device.id, property, value));
    auto reply = call_properties(client, state.device.id, "set", std::move(items), nullptr);
    if (!reply) {
        return std::move(reply).error();
    }
    return {};
}

Result<bool> apply_lamp_writes(LightingClient& client, const LampState& state,
                               const PropertyValues& writes) {
    std::vector<json::Value> items;
    items.reserve(writes.size());
    for (const auto& [name, value] : writes) {
        const auto found = state.properties.find(name);
        if (found == state.properties.end() || !found->second.writable) {
            return text_error(kPresetUnsupportedText);
        }
        items.push_back(property_write_item(state.device.id, found->second, value));
    }
    auto reply = call_properties(client, state.device.id, "set", std::move(items), nullptr);
    if (!reply) {
        return std::move(reply).error();
    }
    return client.last_call_lan;
}

Result<LampState> confirm_lamp_values(LightingClient& client, LampState state,
                                      const PropertyValues& expected) {
    Clock& clock = *client.platform->clock;
    for (int attempt = 0; attempt < kConfirmReads; ++attempt) {
        clock.sleep_for(attempt == 0 ? kFirstConfirmWait : kLaterConfirmWait);
        auto fresh = read_lamp_values(client, state);
        if (!fresh) {
            return std::move(fresh).error();
        }
        state = std::move(*fresh);
        if (expected.empty() || values_confirm(state.values, expected)) {
            return state;
        }
    }
    return text_error(kUpdateUnconfirmedText);
}

Result<LampState> set_property_confirmed(LightingClient& client, LampState state,
                                         std::string_view name, const json::Value& value) {
    VELLORA_TRY(set_lamp_property(client, state, name, value));
    PropertyValues expected;
    expected.emplace_back(std::string(name), value);
    return confirm_lamp_values(client, std::move(state), expected);
}

bool try_set_confirmed(LightingClient& client, const LampState& state, std::string_view name,
                       const json::Value& value) {
    return set_property_confirmed(client, state, name, value).ok();
}

Result<LampState> set_lamp_power(LightingClient& client, LampState state, bool on) {
    Clock& clock = *client.platform->clock;
    const Instant start = clock.now();
    VELLORA_TRY(set_lamp_property(client, state, "on", json::Value::boolean(on)));
    state.connection = connection_of(client);
    state.latency_ms = elapsed_ms(clock, start);
    state.values.insert_or_assign("on", json::Value::boolean(on));

    // Keep the stored snapshot of this lamp in step; a failure here costs nothing but that.
    if (auto saved = load_saved_lighting(client.folder);
        saved && saved->snapshot.device.id == state.device.id) {
        (void)save_lighting_state(client.folder, saved->devices, state);
    }
    return state;
}

Result<void> write_seat_sensing(LightingClient& client, const LampState& state, bool on) {
    const auto sensor = state.properties.find("sensor");
    if (sensor == state.properties.end() || !sensor->second.writable) {
        return text_error(kNoSeatSensingText);
    }
    std::vector<json::Value> items;
    items.push_back(property_query_item(state.device.id, sensor->second));
    auto reply = call_properties(client, state.device.id, "get", std::move(items), nullptr);
    if (!reply) {
        return std::move(reply).error();
    }
    std::optional<std::uint32_t> current;
    if (!reply->items().empty() && reply->items().front().is_object()) {
        current = as_u32(member_or_null(reply->items().front(), "value"));
    }
    if (!current) {
        return text_error(kSeatSensingUnreadText);
    }
    const std::uint32_t wanted = (*current & ~kSeatSensingBit) | (on ? kSeatSensingBit : 0u);
    if (wanted == *current) {
        return {};
    }
    return set_lamp_property(client, state, "sensor", json::Value::number_u64(wanted));
}

Result<LampState> set_seat_sensing(LightingClient& client, LampState state, bool on) {
    VELLORA_TRY(write_seat_sensing(client, state, on));
    Clock& clock = *client.platform->clock;
    for (int attempt = 0; attempt < kConfirmReads; ++attempt) {
        clock.sleep_for(kSeatSensingWait);
        auto fresh = read_lamp_values(client, state);
        if (!fresh) {
            return std::move(fresh).error();
        }
        state = std::move(*fresh);
        const auto it = state.values.find("sensor");
        if (it != state.values.end()) {
            if (const auto v = as_u32(it->second); v && ((*v & kSeatSensingBit) != 0) == on) {
                return state;
            }
        }
    }
    return text_error(kSeatSensingUnconfirmedText);
}

}  // namespace vellora::lighting
