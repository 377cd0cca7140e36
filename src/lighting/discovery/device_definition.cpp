#include "lighting/discovery/device_definition.hpp"

#include <array>
#include <utility>

#include "lighting/auth/login.hpp"
#include "lighting/cloud/signing.hpp"
#include "lighting/endpoints.hpp"
#include "lighting/properties.hpp"
#include "lighting/records_json.hpp"
#include "lighting/storage.hpp"
#include "lighting/texts.hpp"

namespace vellora::lighting {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 25> kSceneNames = {{
    {"Wake Up", "唤醒"},       {"Sleep Aid", "助眠"},     {"Night Light", "夜灯"},
    {"Autumn Leaves", "秋叶"}, {"Moon Halo", "月晕"},     {"Firefly", "萤火"},
    {"Sakura", "樱花"},        {"Illusion", "幻境"},      {"Wave", "海浪"},
    {"Aurora", "极光"},        {"Meditation", "冥想"},    {"Dawn", "晨曦"},
    {"Fireside", "炉火"},      {"Snow Mountain", "雪山"}, {"Beach", "海滩"},
    {"Forest", "森林"},        {"Blues", "蓝调"},         {"Lavender", "薰衣草"},
    {"Peach", "蜜桃"},         {"Sky", "晴空"},           {"Sunset", "落日"},
    {"Warmth", "温馨"},        {"Leisure", "休闲"},       {"Lighting", "明亮"},
    {"None", "自定义"},
}};

constexpr std::array<std::string_view, 6> kLightProperties = {
    "on", "mode", "color", "brightness", "color-temperature", "current-color-mode"};

// The n-th colon-separated field, counted from one; "" when there are fewer.
std::string_view colon_field(std::string_view text, int n) {
    for (int i = 1; i < n; ++i) {
        const auto colon = text.find(':');
        if (colon == std::string_view::npos) {
            return {};
        }
        text.remove_prefix(colon + 1);
    }
    return text.substr(0, text.find(':'));
}

std::string_view text_member(const json::Value& v, std::string_view key) {
    const json::Value* m = v.is_object() ? v.find(key) : nullptr;
    const std::string* s = m != nullptr ? m->as_string() : nullptr;
    return s != nullptr ? std::string_view(*s) : std::string_view();
}

// "iid" as an unsigned integer, its low 32 bits; else 0.
std::uint32_t instance_id(const json::Value& v) {
    const json::Value* iid = v.find("iid");
    const auto n = iid != nullptr ? iid->as_u64() : std::nullopt;
    return n ? static_cast<std::uint32_t>(*n & 0xFFFFFFFFu) : 0;
}

bool access_holds(const json::Value& property, std::string_view what) {
    const json::Value* access = property.find("access");
    if (access == nullptr || !access->is_array()) {
        return false;
    }
    for (const json::Value& item : access->items()) {
        if (const std::string* s = item.as_string(); s != nullptr && *s == what) {
            return true;
        }
    }
    return false;
}

Property build_property(std::string_view spec_type, std::string name, std::uint32_t service,
                        const json::Value& p) {
    Property out;
    out.name = std::move(name);
    out.service = service;
    out.id = instance_id(p);
    out.readable = access_holds(p, "read");
    out.writable = access_holds(p, "write");
    const std::array<std::uint32_t, 3> defaults = {0, 2147483647u, 1};
    std::array<std::uint32_t, 3> range = defaults;
    const json::Value* value_range = p.find("value-range");
    if (value_range != nullptr && value_range->is_array()) {
        for (std::size_t i = 0; i < 3 && i < value_range->items().size(); ++i) {
            if (const auto v = value_range->items()[i].as_int<std::uint32_t>()) {
                range[i] = *v;
            }
        }
    }
    out.minimum = range[0];
    out.maximum = range[1];
    out.step = range[2];
    const json::Value* list = p.find("value-list");
    if (list != nullptr && list->is_array()) {
        for (const json::Value& choice : list->items()) {
            if (auto scene = scene_from_choice(spec_type, choice)) {
                out.choices.push_back(std::move(*scene));
            }
        }
    }
    return out;
}

}  // namespace

Device clone_device(const Device& device) {
    return device;
}

bool is_lymax_spec_type(std::string_view spec_type) {
    return colon_field(spec_type, 6) == "lymax-jfzndm";
}

std::optional<Scene> scene_from_choice(std::string_view spec_type, const json::Value& choice) {
    const json::Value* value = choice.is_object() ? choice.find("value") : nullptr;
    const auto number = value != nullptr ? value->as_int<std::uint32_t>() : std::nullopt;
    if (!number) {
        return std::nullopt;
    }
    Scene scene;
    scene.value = *number;
    if (is_lymax_spec_type(spec_type)) {
        std::string comment = value_comment(choice);
        if (!comment.empty()) {
            scene.name = std::move(comment);
            return scene;
        }
    }
    const std::string_view description = text_member(choice, "description");
    scene.name = std::string(description);
    for (const auto& [english, chinese] : kSceneNames) {
        if (description == english) {
            scene.name = std::string(chinese);
            break;
        }
    }
    return scene;
}

Result<PropertyMap> parse_device_spec(std::string_view spec_type, std::string_view document) {
    auto root = json::parse(document);
    const json::Value* services = root ? root->find("services") : nullptr;
    if (services == nullptr || !services->is_array()) {
        return text_error(kInvalidSpecText);
    }
    const bool lymax = is_lymax_spec_type(spec_type);
    PropertyMap properties;
    for (const json::Value& service : services->items()) {
        if (!service.is_object()) {
            continue;
        }
        const std::string_view type = text_member(service, "type");
        const bool light = type.find(":service:light:") != std::string_view::npos;
        const bool seat = lymax && type.find(":service:occ-stting:") != std::string_view::npos;
        if (!light && !seat) {
            continue;
        }
        const std::uint32_t service_id = instance_id(service);
        const json::Value* list = service.find("properties");
        if (list == nullptr || !list->is_array()) {
            continue;
        }
        for (const json::Value& p : list->items()) {
            if (!p.is_object()) {
                continue;
            }
            const std::string_view name = colon_field(text_member(p, "type"), 4);
            bool kept = false;
            if (light) {
                for (std::string_view wanted : kLightProperties) {
                    kept = kept || name == wanted;
                }
            } else {
                kept = name == "sensor";
            }
            if (!kept || properties.contains(std::string(name))) {
                continue;
            }
            properties.emplace(std::string(name),
                               build_property(spec_type, std::string(name), service_id, p));
        }
    }
    if (properties.empty()) {
        return text_error(kNoControlSpecText);
    }
    return properties;
}

std::string device_spec_path(std::string_view spec_type) {
    std::string path = "/miot-spec-v2/instance?type=";
    percent_encode(path, as_bytes(spec_type));
    return path;
}

Result<std::string> download_device_spec(const LightingPlatform& platform, std::string_view host,
                                         std::string_view path) {
    auto session = open_login_session(platform, SecretBuffer(kSpecUserAgent));
    if (!session) {
        return text_error(kCloudUnreachableText);
    }
    auto reply = https_get(*session, host, path, {}, kSpecReceiveMs);
    if (!reply || reply->status != 200) {
        return text_error(kCloudUnreachableText);
    }
    return std::string(reply->body.view());
}

Result<LampState> fetch_device_spec(LightingClient& client, Device device,
                                    std::optional<LampState> previous) {
    PropertyMap properties;
    const bool reuse = previous && previous->device.spec_type == device.spec_type &&
                       (device.model != kLymaxModel || previous->properties.contains("sensor"));
    if (reuse) {
        properties = std::move(previous->properties);
        if (properties.empty()) {
            return text_error(kNoControlSpecText);
        }
    } else {
        if (device.spec_type.empty()) {
            return text_error(kNoControlSpecText);
        }
        auto body = download_device_spec(*client.platform, kDeviceSpecHost,
                                         device_spec_path(device.spec_type));
        if (!body) {
            return std::move(body).error();
        }
        auto parsed = parse_device_spec(device.spec_type, *body);
        if (!parsed) {
            return std::move(parsed).error();
        }
        properties = std::move(*parsed);
    }
    LampState state;
    state.connection = LampConnection::Unknown;
    state.latency_ms = 0;
    state.device = std::move(device);
    state.properties = std::move(properties);
    return read_lamp_values(client, std::move(state));
}

}  // namespace vellora::lighting
