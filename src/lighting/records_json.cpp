#include "lighting/records_json.hpp"

#include <utility>

#include "lighting/canonical_json.hpp"
#include "lighting/ipv4_text.hpp"
#include "lighting/record_fields.hpp"
#include "lighting/secret_json.hpp"

namespace vellora::lighting {
namespace {

// Parses a text that holds secrets and hands the tree to `read`; every string and number in
// the tree is wiped once `read` is done with it, whatever it returned.
template <typename F>
auto read_wiped(std::string_view text, F&& read)
    -> decltype(read(std::declval<const json::Value&>())) {
    auto parsed = parse_record_text(text);
    if (!parsed) {
        return std::move(parsed).error();
    }
    json::Value tree = std::move(*parsed);
    const WipeJsonOnExit wipe(tree);
    return read(tree);
}

json::Value u32_value(std::uint32_t n) {
    return json::Value::number_u64(n);
}

}  // namespace

Recipe default_recipe() {
    return Recipe{};
}

Result<json::Value> parse_record_text(std::string_view text) {
    // A raw NUL is never part of a JSON text; refusing it here keeps a reader from stopping
    // early at one and ignoring what follows.
    if (text.find('\0') != std::string_view::npos) {
        return Error::message_only("a NUL character makes the text unreadable");
    }
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && text.substr(first).starts_with("\xEF\xBB\xBF")) {
        return Error::message_only("a byte-order mark makes the text unreadable");
    }
    return json::parse(text);
}

Result<Device> read_device(const json::Value& v) {
    const FieldReader f = record_fields("Device");
    VELLORA_TRY(f.require_object(v));
    Device d;
    VELLORA_TRY(f.required(v, "Id", d.id));
    VELLORA_TRY(f.required(v, "Name", d.name));
    VELLORA_TRY(f.required(v, "Model", d.model));
    VELLORA_TRY(f.required(v, "SpecType", d.spec_type));
    VELLORA_TRY(f.required(v, "Online", d.online));
    return d;
}

json::Value write_device(const Device& d) {
    return json::Value::object({
        {"Id", json::Value::string(d.id)},
        {"Name", json::Value::string(d.name)},
        {"Model", json::Value::string(d.model)},
        {"SpecType", json::Value::string(d.spec_type)},
        {"Online", json::Value::boolean(d.online)},
    });
}

Result<Scene> read_scene(const json::Value& v) {
    const FieldReader f = record_fields("Scene");
    VELLORA_TRY(f.require_object(v));
    Scene s;
    VELLORA_TRY(f.required(v, "Value", s.value));
    VELLORA_TRY(f.required(v, "Name", s.name));
    return s;
}

json::Value write_scene(const Scene& s) {
    return json::Value::object(
        {{"Value", u32_value(s.value)}, {"Name", json::Value::string(s.name)}});
}

Result<Property> read_property(const json::Value& v) {
    const FieldReader f = record_fields("Property");
    VELLORA_TRY(f.require_object(v));
    Property p;
    VELLORA_TRY(f.required(v, "Name", p.name));
    VELLORA_TRY(f.required(v, "Service", p.service));
    VELLORA_TRY(f.required(v, "Id", p.id));
    VELLORA_TRY(f.required(v, "Readable", p.readable));
    VELLORA_TRY(f.required(v, "Writable", p.writable));
    VELLORA_TRY(f.required(v, "Minimum", p.minimum));
    VELLORA_TRY(f.required(v, "Maximum", p.maximum));
    VELLORA_TRY(f.required(v, "Step", p.step));
    VELLORA_TRY(f.required_records(v, "Choices", p.choices, read_scene));
    return p;
}

json::Value write_property(const Property& p) {
    std::vector<json::Value> choices;
    choices.reserve(p.choices.size());
    for (const auto& s : p.choices) {
        choices.push_back(write_scene(s));
    }
    return json::Value::object({
        {"Name", json::Value::string(p.name)},
        {"Service", u32_value(p.service)},
        {"Id", u32_value(p.id)},
        {"Readable", json::Value::boolean(p.readable)},
        {"Writable", json::Value::boolean(p.writable)},
        {"Minimum", u32_value(p.minimum)},
        {"Maximum", u32_value(p.maximum)},
        {"Step", u32_value(p.step)},
        {"Choices", json::Value::array(std::move(choices))},
    });
}

Result<LampState> read_snapshot(const json::Value& v) {
    const FieldReader f = record_fields("Snapshot");
    VELLORA_TRY(f.require_object(v));
    LampState state;
    VELLORA_ASSIGN_OR_RETURN(const json::Value* device, f.member(v, "Device"));
    VELLORA_ASSIGN_OR_RETURN(state.device, read_device(*device));

    VELLORA_ASSIGN_OR_RETURN(const json::Value* properties, f.member(v, "Properties"));
    VELLORA_TRY(
        f.for_each_entry(*properties, "Properties",
                         [&](const std::string& name, const json::Value& item) -> Result<void> {
                             VELLORA_ASSIGN_OR_RETURN(Property p, read_property(item));
                             state.properties.insert_or_assign(name, std::move(p));
                             return {};
                         }));

    VELLORA_ASSIGN_OR_RETURN(const json::Value* values, f.member(v, "Values"));
    VELLORA_TRY(f.for_each_entry(
        *values, "Values", [&](const std::string& name, const json::Value& item) -> Result<void> {
            state.values.insert_or_assign(name, canonical_json(item));
            return {};
        }));
    state.connection = LampConnection::Unknown;
    state.latency_ms = 0;
    return state;
}

json::Value write_snapshot(const LampState& state) {
    std::vector<json::Member> properties;
    properties.reserve(state.properties.size());
    for (const auto& [name, p] : state.properties) {
        properties.emplace_back(name, write_property(p));
    }
    std::vector<json::Member> values;
    values.reserve(state.values.size());
    for (const auto& [name, value] : state.values) {
        values.emplace_back(name, canonical_json(value));
    }
    return json::Value::object({
        {"Device", write_device(state.device)},
        {"Properties", json::Value::object(std::move(properties))},
        {"Values", json::Value::object(std::move(values))},
    });
}

Result<Saved> read_saved(const json::Value& v) {
    const FieldReader f = record_fields("Saved");
    VELLORA_TRY(f.require_object(v));
    Saved saved;
    VELLORA_TRY(f.required_records(v, "Devices", saved.devices, read_device));
    VELLORA_ASSIGN_OR_RETURN(const json::Value* snapshot, f.member(v, "Snapshot"));
    VELLORA_ASSIGN_OR_RETURN(saved.snapshot, read_snapshot(*snapshot));
    return saved;
}

json::Value write_saved(const std::vector<Device>& devices, const LampState& state) {
    std::vector<json::Value> list;
    list.reserve(devices.size());
    for (const auto& d : devices) {
        list.push_back(write_device(d));
    }
    return json::Value::object({
        {"Devices", json::Value::array(std::move(list))},
        {"Snapshot", write_snapshot(state)},
    });
}

std::string saved_to_text(const std::vector<Device>& devices, const LampState& state) {
    return json::to_compact(write_saved(devices, state));
}

Result<Saved> saved_from_text(std::string_view text) {
    VELLORA_ASSIGN_OR_RETURN(const json::Value v, parse_record_text(text));
    return read_saved(v);
}

namespace {

Result<Hint> read_hint(const json::Value& v) {
    const FieldReader f = record_fields("Hint");
    VELLORA_TRY(f.require_object(v));
    Hint h;
    VELLORA_TRY(f.required(v, "DeviceId", h.device_id));
    std::string address;
    VELLORA_TRY(f.required(v, "Address", address));
    const auto parsed = parse_ipv4(address);
    if (!parsed) {
        return field_error(f.record(), "Address", "is not an IPv4 address");
    }
    h.address = *parsed;
    VELLORA_TRY(f.required(v, "Token", h.token));
    return h;
}

}  // namespace

Result<std::vector<Hint>> hints_from_text(std::string_view text) {
    return read_wiped(text, [](const json::Value& tree) -> Result<std::vector<Hint>> {
        if (!tree.is_array()) {
            return Error::message_only("lan.dat: not a JSON array");
        }
        return read_each_item<Hint>(tree, read_hint);
    });
}

SecretBuffer hints_to_text(const std::vector<Hint>& hints) {
    SecretBuffer out;
    out.append("[");
    for (std::size_t i = 0; i < hints.size(); ++i) {
        const Hint& h = hints[i];
        if (i > 0) {
            out.append(",");
        }
        out.append("{\"DeviceId\":");
        append_json_string(out, h.device_id);
        out.append(",\"Address\":\"");
        out.append(format_ipv4(h.address));
        out.append("\",\"Token\":");
        append_json_string(out, h.token.view());
        out.append("}");
    }
    out.append("]");
    return out;
}

Result<Account> account_from_text(std::string_view text) {
    return read_wiped(text, [](const json::Value& tree) -> Result<Account> {
        const FieldReader f = record_fields("Account");
        VELLORA_TRY(f.require_object(tree));
        Account a;
        VELLORA_TRY(f.required(tree, "ssecurity", a.ssecurity));
        VELLORA_TRY(f.required(tree, "cUserId", a.c_user_id));
        VELLORA_TRY(f.required(tree, "deviceId", a.device_id));
        VELLORA_TRY(f.required(tree, "serviceToken", a.service_token));
        VELLORA_TRY(f.required(tree, "ua", a.ua));
        return a;
    });
}

Result<Recipe> read_recipe(const json::Value& v) {
    const FieldReader f = record_fields("Recipe");
    VELLORA_TRY(f.require_object(v));
    Recipe r = default_recipe();
    VELLORA_TRY(f.optional(v, "Id", r.id));
    VELLORA_TRY(f.optional(v, "Name", r.name));
    VELLORA_TRY(f.optional(v, "Effect", r.effect));
    VELLORA_TRY(f.optional(v, "White", r.white));
    VELLORA_TRY(f.optional(v, "Temperature", r.temperature));
    VELLORA_TRY(f.optional(v, "Colors", r.colors));
    VELLORA_TRY(f.optional(v, "Brightness", r.brightness));
    VELLORA_TRY(f.optional(v, "MinimumBrightness", r.minimum_brightness));
    VELLORA_TRY(f.optional(v, "PeriodSeconds", r.period_seconds));
    return r;
}

json::Value write_recipe(const Recipe& r) {
    std::vector<json::Value> colors;
    colors.reserve(r.colors.size());
    for (const auto& c : r.colors) {
        colors.push_back(json::Value::string(c));
    }
    return json::Value::object({
        {"Id", json::Value::string(r.id)},
        {"Name", json::Value::string(r.name)},
        {"Effect", json::Value::number_u64(r.effect)},
        {"White", json::Value::boolean(r.white)},
        {"Temperature", u32_value(r.temperature)},
        {"Colors", json::Value::array(std::move(colors))},
        {"Brightness", u32_value(r.brightness)},
        {"MinimumBrightness", u32_value(r.minimum_brightness)},
        {"PeriodSeconds", json::Value::number_f64(r.period_seconds)},
    });
}

}  // namespace vellora::lighting
