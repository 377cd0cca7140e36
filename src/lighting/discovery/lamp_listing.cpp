#include "lighting/discovery/lamp_listing.hpp"

#include <charconv>
#include <mutex>
#include <set>
#include <string>

#include "lighting/cloud/cloud_post.hpp"
#include "lighting/discovery/device_definition.hpp"
#include "lighting/lamp_jobs.hpp"
#include "lighting/lan/sessions.hpp"
#include "lighting/secret_json.hpp"
#include "lighting/storage.hpp"
#include "lighting/texts.hpp"

namespace vellora::lighting {
namespace {

// A home's owner or id: an unsigned JSON integer, or decimal digits with one optional "+".
std::optional<std::uint64_t> home_number(const json::Value* v) {
    if (v == nullptr) {
        return std::nullopt;
    }
    if (v->is_number()) {
        return v->as_u64();
    }
    const std::string* text = v->as_string();
    if (text == nullptr) {
        return std::nullopt;
    }
    std::string_view digits = *text;
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    std::uint64_t out = 0;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), out);
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return out;
}

std::string text_or_empty(const json::Value& obj, std::string_view key) {
    const json::Value* v = obj.find(key);
    const std::string* s = v != nullptr ? v->as_string() : nullptr;
    return s != nullptr ? *s : std::string();
}

bool is_lamp(std::string_view spec_type, std::string_view model) {
    return spec_type.find(":device:light:") != std::string_view::npos ||
           model.find(".light.") != std::string_view::npos;
}

json::Value homes_request() {
    return json::Value::object({
        {"app_ver", json::Value::number_u64(7)},
        {"fetch_cariot", json::Value::boolean(true)},
        {"fetch_share", json::Value::boolean(true)},
        {"fetch_share_dev", json::Value::boolean(true)},
        {"fg", json::Value::boolean(true)},
        {"limit", json::Value::number_u64(300)},
        {"plat_form", json::Value::number_u64(0)},
    });
}

json::Value devices_request(std::uint64_t home_id, std::uint64_t owner,
                            const std::string& start_did) {
    return json::Value::object({
        {"get_cariot_device", json::Value::boolean(true)},
        {"get_split_device", json::Value::boolean(true)},
        {"get_third_device", json::Value::boolean(true)},
        {"home_id", json::Value::number_u64(home_id)},
        {"home_owner", json::Value::number_u64(owner)},
        {"limit", json::Value::number_u64(200)},
        {"start_did", json::Value::string(start_did)},
        {"support_smart_home", json::Value::boolean(true)},
    });
}

// The cloud's lamp list, or the error that sends the listing to its fallback.
Result<std::vector<Device>> cloud_lamps(LightingClient& client) {
    const LightingPlatform& platform = *client.platform;
    auto homes =
        cloud_call(platform, client.folder, "/v2/homeroom/gethome_merged", homes_request());
    if (!homes) {
        return std::move(homes).error();
    }
    const json::Value* home_list = homes->find("homelist");
    if (home_list == nullptr || !home_list->is_array()) {
        return text_error(kInvalidHomeListText);
    }
    std::vector<Device> lamps;
    std::set<std::string> kept;
    for (const json::Value& home : home_list->items()) {
        const auto owner = home_number(home.find("uid"));
        const auto home_id = home_number(home.find("id"));
        if (!owner || !home_id) {
            continue;
        }
        std::string start_did;
        for (int page = 0; page < kMostDevicePages; ++page) {
            auto reply = cloud_call(platform, client.folder, "/home/home_device_list",
                                    devices_request(*home_id, *owner, start_did));
            if (!reply) {
                return std::move(reply).error();
            }
            // Every lamp of the page comes with its local-network token.
            const WipeJsonOnExit wipe_reply(*reply);
            const json::Value* devices = reply->find("device_info");
            if (devices == nullptr || !devices->is_array()) {
                break;
            }
            for (const json::Value& d : devices->items()) {
                std::string did = text_or_empty(d, "did");
                std::string spec_type = text_or_empty(d, "spec_type");
                std::string model = text_or_empty(d, "model");
                if (did.empty() || !is_lamp(spec_type, model) || kept.contains(did)) {
                    continue;
                }
                {
                    std::string address = text_or_empty(d, "localip");
                    std::string token = text_or_empty(d, "token");
                    add_lan_hint(client.lan, did, address, token);
                    secure_zero(token.data(), token.size());
                }
                const json::Value* online = d.find("isOnline");
                const auto online_flag = online != nullptr ? online->as_bool() : std::nullopt;
                kept.insert(did);
                lamps.push_back(Device{std::move(did), text_or_empty(d, "name"), std::move(model),
                                       std::move(spec_type), online_flag.value_or(true)});
            }
            const json::Value* max_did = reply->find("max_did");
            const std::string* next = max_did != nullptr ? max_did->as_string() : nullptr;
            const json::Value* has_more = reply->find("has_more");
            if (next == nullptr || next->empty() || *next == start_did || has_more == nullptr ||
                has_more->as_bool() != std::optional<bool>(true)) {
                break;
            }
            start_did = *next;
        }
    }
    save_lan_sessions(client.lan, *platform.protector, client.folder);
    return lamps;
}

}  // namespace

Result<LampListing> list_cloud_lamps(LightingClient& client, std::optional<LampState> previous) {
    std::vector<Device> lamps;
    auto from_cloud = cloud_lamps(client);
    if (from_cloud) {
        lamps = std::move(*from_cloud);
    } else {
        auto saved = load_saved_lighting(client.folder);
        if (!saved) {
            return std::move(from_cloud).error();
        }
        lamps = std::move(saved->devices);
    }
    if (lamps.empty()) {
        return text_error(kNoLampsText);
    }

    const Device* chosen = nullptr;
    if (previous) {
        for (const Device& d : lamps) {
            if (d.id == previous->device.id) {
                chosen = &d;
                break;
            }
        }
    }
    if (chosen == nullptr) {
        for (const Device& d : lamps) {
            if (d.online) {
                chosen = &d;
                break;
            }
        }
    }
    if (chosen == nullptr) {
        chosen = &lamps.front();
    }

    auto shown = fetch_device_spec(client, clone_device(*chosen), previous);
    if (!shown) {
        if (!previous || previous->device.id != chosen->id) {
            return std::move(shown).error();
        }
        // The lamp the user already looks at stays shown with its last known state.
        LampState kept = std::move(*previous);
        kept.device = clone_device(*chosen);
        kept.connection = LampConnection::Unknown;
        kept.latency_ms = 0;
        shown = std::move(kept);
    }
    (void)save_lighting_state(client.folder, lamps, *shown);
    return LampListing{std::move(*shown), std::move(lamps)};
}

void list_lamps_job(std::shared_ptr<SharedLightingClient> client, std::optional<LampState> previous,
                    LampListSink reply) {
    WorkerApartment apartment;
    if (!apartment.ok()) {
        return;
    }
    Result<LampListing> result = [&]() -> Result<LampListing> {
        if (!client) {
            return text_error(kNoLightingFolderText);
        }
        std::lock_guard lock(client->mutex);
        return list_cloud_lamps(client->client, std::move(previous));
    }();
    reply(std::move(result));
}

}  // namespace vellora::lighting
