#include "lighting/records_json.hpp"

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace vellora::lighting {
namespace {

// Early return of a failed Result, storing the value otherwise.
#define LIGHTING_READ(out, expr)                        \
    do {                                                \
        auto lighting_read_r_ = (expr);                 \
        if (!lighting_read_r_.ok()) {                   \
            return std::move(lighting_read_r_).error(); \
        }                                               \
        (out) = std::move(*lighting_read_r_);           \
    } while (false)

Error field_error(std::string_view record, std::string_view key, std::string_view what) {
    std::string text(record);
    text += ": \"";
    text += key;
    text += "\" ";
    text += what;
    return Error::message_only(std::move(text));
}

Result<void> require_object(const json::Value& v, std::string_view record) {
    if (!v.is_object()) {
        return Error::message_only(std::string(record) + ": not a JSON object");
    }
    return {};
}

// The member under a listed key: an error when it is given twice, or missing while required
// (nullptr when missing and optional).
Result<const json::Value*> member(const json::Value& obj, std::string_view record,
                                  std::string_view key, bool required = true) {
    const std::size_t n = obj.count(key);
    if (n > 1) {
        return field_error(record, key, "is given twice");
    }
    if (n == 0) {
        if (required) {
            return field_error(record, key, "is missing");
        }
        return static_cast<const json::Value*>(nullptr);
    }
    return obj.find(key);
}

Result<std::string> text_field(const json::Value& v, std::string_view record,
                               std::string_view key) {
    if (const auto* s = v.as_string()) {
        return *s;
    }
    return field_error(record, key, "is not a string");
}

Result<bool> flag_field(const json::Value& v, std::string_view record, std::string_view key) {
    if (const auto b = v.as_bool()) {
        return *b;
    }
    return field_error(record, key, "is not true or false");
}

// A plain JSON integer: no fraction, exponent or sign, within the field's width.
template <typename T>
Result<T> unsigned_field(const json::Value& v, std::string_view record, std::string_view key) {
    if (v.is_number() && v.is_integer_text() && !v.number_text().empty() &&
        v.number_text()[0] != '-') {
        if (const auto n = v.as_u64(); n && *n <= std::numeric_limits<T>::max()) {
            return static_cast<T>(*n);
        }
    }
    return field_error(record, key, "is not an unsigned integer of the field's width");
}

// Read straight into the buffer, so no plain string copy of the secret is left behind.
Result<SecretBuffer> secret_field(const json::Value& v, std::string_view record,
                                  std::string_view key) {
    if (const auto* s = v.as_string()) {
        return SecretBuffer(std::string_view(*s));
    }
    return field_error(record, key, "is not a string");
}

Result<double> finite_field(const json::Value& v, std::string_view record, std::string_view key) {
    const auto d = v.as_f64();
    if (!d || !std::isfinite(*d)) {
        return field_error(record, key, "is not a finite number");
    }
    return *d;
}

// The member under `key`, read by `read` (one of the *_field readers above).
template <typename F>
auto required_field(const json::Value& obj, std::string_view record, std::string_view key,
                    F&& read) -> decltype(read(obj, record, key)) {
    const json::Value* m = nullptr;
    LIGHTING_READ(m, member(obj, record, key));
    return read(*m, record, key);
}

// An optional member: read by `read` into `out` when present, `out` left as it is otherwise.
template <typename T, typename F>
Result<void> optional_field(const json::Value& obj, std::string_view record,
                            std::string_view key, T& out, F&& read) {
    const json::Value* m = nullptr;
    LIGHTING_READ(m, member(obj, record, key, false));
    if (m) {
        LIGHTING_READ(out, read(*m, record, key));
    }
    return {};
}

Result<std::string> required_text(const json::Value& obj, std::string_view record,
                                  std::string_view key) {
    return required_field(obj, record, key, text_field);
}

Result<bool> required_flag(const json::Value& obj, std::string_view record, std::string_view key) {
    return required_field(obj, record, key, flag_field);
}

template <typename T>
Result<T> required_unsigned(const json::Value& obj, std::string_view record, std::string_view key) {
    return required_field(obj, record, key, unsigned_field<T>);
}

Result<SecretBuffer> required_secret(const json::Value& obj, std::string_view record,
                                     std::string_view key) {
    return required_field(obj, record, key, secret_field);
}

// Every item of `array`, each read by `read`; the first failure ends the reading.
template <typename T, typename F>
Result<std::vector<T>> read_items(const json::Value& array, F&& read) {
    std::vector<T> out;
    out.reserve(array.items().size());
    for (const auto& item : array.items()) {
        T value;
        LIGHTING_READ(value, read(item));
        out.push_back(std::move(value));
    }
    return out;
}

// A required member holding an array of records, each read by `read`.
template <typename T, typename F>
Result<std::vector<T>> required_records(const json::Value& obj, std::string_view record,
                                        std::string_view key, F&& read) {
    const json::Value* m = nullptr;
    LIGHTING_READ(m, member(obj, record, key));
    if (!m->is_array()) {
        return field_error(record, key, "is not an array");
    }
    return read_items<T>(*m, read);
}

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
    struct Wipe {
        json::Value& v;
        ~Wipe() { wipe_json(v); }
    } wipe{tree};
    return read(tree);
}

// Map objects (property name to record or value): a name given twice keeps its last entry.
template <typename F>
Result<void> for_each_map_entry(const json::Value& obj, std::string_view record,
                                std::string_view key, F&& f) {
    if (!obj.is_object()) {
        return field_error(record, key, "is not a JSON object");
    }
    for (const auto& [name, value] : obj.members()) {
        VELLORA_TRY(f(name, value));
    }
    return {};
}

json::Value u32_value(std::uint32_t n) {
    return json::Value::number_u64(n);
}

void append_json_string(SecretBuffer& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.append("\"");
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') {
            continue;
        }
        out.append(text.substr(run, i - run));
        run = i + 1;
        switch (c) {
            case '"':
                out.append("\\\"");
                break;
            case '\\':
                out.append("\\\\");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\r':
                out.append("\\r");
                break;
            case '\t':
                out.append("\\t");
                break;
            default: {
                const char esc[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
                out.append(std::string_view(esc, sizeof esc));
                break;
            }
        }
    }
    out.append(text.substr(run));
    out.append("\"");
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
    static constexpr std::string_view kRecord = "Device";
    VELLORA_TRY(require_object(v, kRecord));
    Device d;
    LIGHTING_READ(d.id, required_text(v, kRecord, "Id"));
    LIGHTING_READ(d.name, required_text(v, kRecord, "Name"));
    LIGHTING_READ(d.model, required_text(v, kRecord, "Model"));
    LIGHTING_READ(d.spec_type, required_text(v, kRecord, "SpecType"));
    LIGHTING_READ(d.online, required_flag(v, kRecord, "Online"));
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
    static constexpr std::string_view kRecord = "Scene";
    VELLORA_TRY(require_object(v, kRecord));
    Scene s;
    LIGHTING_READ(s.value, required_unsigned<std::uint32_t>(v, kRecord, "Value"));
    LIGHTING_READ(s.name, required_text(v, kRecord, "Name"));
    return s;
}

json::Value write_scene(const Scene& s) {
    return json::Value::object(
        {{"Value", u32_value(s.value)}, {"Name", json::Value::string(s.name)}});
}

Result<Property> read_property(const json::Value& v) {
    static constexpr std::string_view kRecord = "Property";
    VELLORA_TRY(require_object(v, kRecord));
    Property p;
    LIGHTING_READ(p.name, required_text(v, kRecord, "Name"));
    LIGHTING_READ(p.service, required_unsigned<std::uint32_t>(v, kRecord, "Service"));
    LIGHTING_READ(p.id, required_unsigned<std::uint32_t>(v, kRecord, "Id"));
    LIGHTING_READ(p.readable, required_flag(v, kRecord, "Readable"));
    LIGHTING_READ(p.writable, required_flag(v, kRecord, "Writable"));
    LIGHTING_READ(p.minimum, required_unsigned<std::uint32_t>(v, kRecord, "Minimum"));
    LIGHTING_READ(p.maximum, required_unsigned<std::uint32_t>(v, kRecord, "Maximum"));
    LIGHTING_READ(p.step, required_unsigned<std::uint32_t>(v, kRecord, "Step"));
    LIGHTING_READ(p.choices, required_records<Scene>(v, kRecord, "Choices", read_scene));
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
    static constexpr std::string_view kRecord = "Snapshot";
    VELLORA_TRY(require_object(v, kRecord));
    LampState state;
    const json::Value* device = nullptr;
    LIGHTING_READ(device, member(v, kRecord, "Device"));
    LIGHTING_READ(state.device, read_device(*device));

    const json::Value* properties = nullptr;
    LIGHTING_READ(properties, member(v, kRecord, "Properties"));
    VELLORA_TRY(
        for_each_map_entry(*properties, kRecord, "Properties",
                           [&](const std::string& name, const json::Value& item) -> Result<void> {
                               Property p;
                               LIGHTING_READ(p, read_property(item));
                               state.properties.insert_or_assign(name, std::move(p));
                               return {};
                           }));

    const json::Value* values = nullptr;
    LIGHTING_READ(values, member(v, kRecord, "Values"));
    VELLORA_TRY(
        for_each_map_entry(*values, kRecord, "Values",
                           [&](const std::string& name, const json::Value& item) -> Result<void> {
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
    static constexpr std::string_view kRecord = "Saved";
    VELLORA_TRY(require_object(v, kRecord));
    Saved saved;
    LIGHTING_READ(saved.devices, required_records<Device>(v, kRecord, "Devices", read_device));
    const json::Value* snapshot = nullptr;
    LIGHTING_READ(snapshot, member(v, kRecord, "Snapshot"));
    LIGHTING_READ(saved.snapshot, read_snapshot(*snapshot));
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
    json::Value v;
    LIGHTING_READ(v, parse_record_text(text));
    return read_saved(v);
}

namespace {

Result<Hint> read_hint(const json::Value& v) {
    static constexpr std::string_view kRecord = "Hint";
    VELLORA_TRY(require_object(v, kRecord));
    Hint h;
    LIGHTING_READ(h.device_id, required_text(v, kRecord, "DeviceId"));
    std::string address;
    LIGHTING_READ(address, required_text(v, kRecord, "Address"));
    const auto parsed = parse_ipv4(address);
    if (!parsed) {
        return field_error(kRecord, "Address", "is not an IPv4 address");
    }
    h.address = *parsed;
    LIGHTING_READ(h.token, required_secret(v, kRecord, "Token"));
    return h;
}

}  // namespace

Result<std::vector<Hint>> hints_from_text(std::string_view text) {
    return read_wiped(text, [](const json::Value& tree) -> Result<std::vector<Hint>> {
        if (!tree.is_array()) {
            return Error::message_only("lan.dat: not a JSON array");
        }
        return read_items<Hint>(tree, read_hint);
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
        static constexpr std::string_view kRecord = "Account";
        VELLORA_TRY(require_object(tree, kRecord));
        Account a;
        LIGHTING_READ(a.ssecurity, required_secret(tree, kRecord, "ssecurity"));
        LIGHTING_READ(a.c_user_id, required_secret(tree, kRecord, "cUserId"));
        LIGHTING_READ(a.device_id, required_secret(tree, kRecord, "deviceId"));
        LIGHTING_READ(a.service_token, required_secret(tree, kRecord, "serviceToken"));
        LIGHTING_READ(a.ua, required_secret(tree, kRecord, "ua"));
        return a;
    });
}

Result<Recipe> read_recipe(const json::Value& v) {
    static constexpr std::string_view kRecord = "Recipe";
    VELLORA_TRY(require_object(v, kRecord));
    Recipe r = default_recipe();
    VELLORA_TRY(optional_field(v, kRecord, "Id", r.id, text_field));
    VELLORA_TRY(optional_field(v, kRecord, "Name", r.name, text_field));
    VELLORA_TRY(optional_field(v, kRecord, "Effect", r.effect, unsigned_field<std::uint8_t>));
    VELLORA_TRY(optional_field(v, kRecord, "White", r.white, flag_field));
    VELLORA_TRY(
        optional_field(v, kRecord, "Temperature", r.temperature, unsigned_field<std::uint32_t>));
    VELLORA_TRY(optional_field(
        v, kRecord, "Colors", r.colors,
        [](const json::Value& m, std::string_view record,
           std::string_view key) -> Result<std::vector<std::string>> {
            if (!m.is_array()) {
                return field_error(record, key, "is not an array");
            }
            return read_items<std::string>(
                m, [&](const json::Value& item) { return text_field(item, record, key); });
        }));
    VELLORA_TRY(
        optional_field(v, kRecord, "Brightness", r.brightness, unsigned_field<std::uint32_t>));
    VELLORA_TRY(optional_field(v, kRecord, "MinimumBrightness", r.minimum_brightness,
                               unsigned_field<std::uint32_t>));
    VELLORA_TRY(optional_field(v, kRecord, "PeriodSeconds", r.period_seconds, finite_field));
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

std::optional<Ipv4Address> parse_ipv4(std::string_view text) {
    Ipv4Address out;
    std::size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= text.size() || text[pos] != '.') {
                return std::nullopt;
            }
            ++pos;
        }
        const std::size_t start = pos;
        unsigned value = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 3) {
            value = value * 10 + static_cast<unsigned>(text[pos] - '0');
            ++pos;
        }
        const std::size_t digits = pos - start;
        // Leading zeros are refused: some readers take them as octal.
        if (digits == 0 || value > 255 || (digits > 1 && text[start] == '0')) {
            return std::nullopt;
        }
        out.octets[static_cast<std::size_t>(part)] = static_cast<std::uint8_t>(value);
    }
    if (pos != text.size()) {
        return std::nullopt;
    }
    return out;
}

std::string format_ipv4(const Ipv4Address& a) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", a.octets[0], a.octets[1], a.octets[2],
                  a.octets[3]);
    return buf;
}

json::Value canonical_json(const json::Value& v) {
    switch (v.kind()) {
        case json::Kind::Array: {
            std::vector<json::Value> items;
            items.reserve(v.items().size());
            for (const auto& item : v.items()) {
                items.push_back(canonical_json(item));
            }
            return json::Value::array(std::move(items));
        }
        case json::Kind::Object: {
            std::map<std::string, const json::Value*> last;
            for (const auto& [key, value] : v.members()) {
                last.insert_or_assign(key, &value);
            }
            std::vector<json::Member> members;
            members.reserve(last.size());
            for (const auto& [key, value] : last) {
                members.emplace_back(key, canonical_json(*value));
            }
            return json::Value::object(std::move(members));
        }
        default:
            return v;
    }
}

void wipe_json(json::Value& v) noexcept {
    if (const auto* s = v.as_string(); s && !s->empty()) {
        secure_zero(const_cast<char*>(s->data()), s->size());
    }
    if (v.is_number() && !v.number_text().empty()) {
        const std::string& t = v.number_text();
        secure_zero(const_cast<char*>(t.data()), t.size());
    }
    for (auto& item : v.items()) {
        wipe_json(item);
    }
    for (auto& [key, value] : v.members()) {
        if (!key.empty()) {
            secure_zero(key.data(), key.size());
        }
        wipe_json(value);
    }
}

}  // namespace vellora::lighting
