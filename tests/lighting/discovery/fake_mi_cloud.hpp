#pragma once
// A stand-in for the vendor's cloud behind the HTTPS seam: it opens the signed posts (the
// parameters under their RC4 layer), answers the home and device lists from tables, keeps lamp
// property values for "/miotspec/prop/get" and "/prop/set", and serves spec documents. Replies
// are plain JSON, which the client takes as it is.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/base64.hpp"
#include "base/json.hpp"
#include "lighting/cloud/cloud_post.hpp"
#include "lighting/cloud/rc4.hpp"
#include "lighting/cloud/signing.hpp"
#include "lighting/lighting_fakes.hpp"
#include "lighting/storage.hpp"

namespace vellora::lighting::testing {

inline constexpr std::string_view kFakeSsecurity = "c3NlY3VyaXR5MTIzNDU2Nw==";

// A usable "account.dat" for the fake cloud.
inline void store_fake_account(FakePlatform& p, const std::filesystem::path& folder) {
    const std::string text =
        std::string(
            "{\"cUserId\":\"cu\",\"deviceId\":\"dev\",\"passToken\":\"pt\",\"serviceToken\":\"st\","
            "\"ssecurity\":\"") +
        std::string(kFakeSsecurity) + "\",\"ua\":\"UA\"}";
    (void)protect_and_write(p.protector, folder / "account.dat", text);
}

inline std::string percent_decode(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            out.push_back(
                static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

using PropKey = std::pair<std::uint32_t, std::uint32_t>;  // siid, piid

class FakeMiCloud {
  public:
    // Lamps' property values by device id.
    std::map<std::string, std::map<PropKey, json::Value>> values;
    // Spec documents by spec type.
    std::map<std::string, std::string> specs;
    // Any API path: its whole reply object; takes precedence over the built-in answers.
    std::map<std::string, std::function<json::Value(const json::Value& params)>> api;
    // When set, writes of the property are accepted but not applied (a lamp that ignores them).
    std::set<PropKey> stuck;
    bool offline = false;

    struct Call {
        std::string path;
        json::Value params;
    };
    std::vector<Call> calls;
    int spec_downloads = 0;

    int count(std::string_view path) const {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto& c : calls) {
            n += c.path == path ? 1 : 0;
        }
        return n;
    }

    void attach(FakePlatform& platform) {
        platform.https.handler = [this](const HttpsRequest& r) { return answer(r); };
    }

    Result<HttpsReply> answer(const HttpsRequest& request) {
        std::lock_guard lock(mutex_);
        if (offline) {
            return Error(kEFail, "offline");
        }
        if (request.host == "miot-spec.org") {
            ++spec_downloads;
            const std::string prefix = "/miot-spec-v2/instance?type=";
            if (!request.path.starts_with(prefix)) {
                return text_reply(404, "");
            }
            auto it = specs.find(percent_decode(request.path.substr(prefix.size())));
            return it == specs.end() ? text_reply(404, "{}") : text_reply(200, it->second);
        }
        const std::string path = request.path.substr(std::string_view("/app").size());
        json::Value params = open_params(request);
        calls.push_back({path, params});
        json::Value reply;
        if (auto it = api.find(path); it != api.end()) {
            reply = it->second(params);
        } else if (path == "/miotspec/prop/get" || path == "/miotspec/prop/set") {
            reply = properties(params, path.ends_with("set"));
        } else {
            reply = json::parse("{\"code\":-8,\"message\":\"unknown\"}").value();
        }
        return text_reply(200, json::to_compact(reply));
    }

  private:
    json::Value open_params(const HttpsRequest& request) {
        std::map<std::string, std::string> form;
        std::string_view body = request.body.view();
        while (!body.empty()) {
            const auto amp = body.find('&');
            const std::string_view field = body.substr(0, amp);
            const auto eq = field.find('=');
            form[std::string(field.substr(0, eq))] = percent_decode(field.substr(eq + 1));
            body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
        }
        auto nonce_bytes = base64_decode(form["_nonce"]);
        auto ssecurity = base64_decode(form["ssecurity"]);
        CloudNonce nonce{};
        std::copy(nonce_bytes->data(), nonce_bytes->data() + 12, nonce.begin());
        auto key = signed_nonce(ByteView(ssecurity->data(), ssecurity->size()), nonce);
        auto data = base64_decode(form["data"]);
        SecretBuffer plain =
            rc4_apply(ByteView(key->data(), key->size()), ByteView(data->data(), data->size()));
        auto v = json::parse(plain.view());
        return v ? std::move(*v) : json::Value();
    }

    json::Value properties(const json::Value& params, bool write) {
        std::vector<json::Value> out;
        const json::Value* items = params.find("params");
        for (const json::Value& item : items ? items->items() : std::vector<json::Value>{}) {
            const std::string did = *item.find("did")->as_string();
            const PropKey key{*item.find("siid")->as_int<std::uint32_t>(),
                              *item.find("piid")->as_int<std::uint32_t>()};
            json::Value answer =
                json::Value::object({{"did", json::Value::string(did)},
                                     {"siid", json::Value::number_u64(key.first)},
                                     {"piid", json::Value::number_u64(key.second)}});
            auto lamp = values.find(did);
            if (lamp == values.end()) {
                answer.set("code", json::Value::number_i64(-704042011));
            } else if (write) {
                if (!stuck.contains(key)) {
                    lamp->second[key] = *item.find("value");
                    // Like the colour lamp: writing a temperature or a colour switches its mode.
                    const PropKey mode{2, 7};
                    if (lamp->second.contains(mode) &&
                        (key == PropKey{2, 4} || key == PropKey{2, 5})) {
                        lamp->second[mode] = json::Value::number_u64(key.second == 4 ? 2 : 1);
                    }
                }
                answer.set("code", json::Value::number_i64(0));
            } else if (auto v = lamp->second.find(key); v != lamp->second.end()) {
                answer.set("code", json::Value::number_i64(0));
                answer.set("value", v->second);
            } else {
                answer.set("code", json::Value::number_i64(-704002023));
            }
            out.push_back(std::move(answer));
        }
        return json::Value::object(
            {{"code", json::Value::number_i64(0)}, {"result", json::Value::array(std::move(out))}});
    }

    mutable std::mutex mutex_;
};

// The spec document of a colour lamp: a device-information service (skipped), a light service
// with on, mode, brightness, colour temperature, colour and colour mode, and a flow property
// the program does not drive.
inline std::string colour_lamp_spec() {
    return R"({"type":"urn:miot-spec-v2:device:light:0000A001:yeelink-color:1","services":[
{"iid":1,"type":"urn:miot-spec-v2:service:device-information:00007801:yeelink-color:1","properties":[
 {"iid":1,"type":"urn:miot-spec-v2:property:manufacturer:00000001:yeelink-color:1","access":["read"]}]},
{"iid":2,"type":"urn:miot-spec-v2:service:light:00007802:yeelink-color:1","properties":[
 {"iid":1,"type":"urn:miot-spec-v2:property:on:00000006:yeelink-color:1","format":"bool","access":["read","write","notify"]},
 {"iid":2,"type":"urn:miot-spec-v2:property:mode:00000008:yeelink-color:1","format":"uint8","access":["read","write"],
  "value-list":[{"value":0,"description":"None"},{"value":1,"description":"Night Light"},{"value":2,"description":"sunset"}]},
 {"iid":3,"type":"urn:miot-spec-v2:property:brightness:0000000D:yeelink-color:1","access":["read","write"],"value-range":[1,100,1]},
 {"iid":4,"type":"urn:miot-spec-v2:property:color-temperature:0000000F:yeelink-color:1","access":["read","write"],"value-range":[1700,6500,100]},
 {"iid":5,"type":"urn:miot-spec-v2:property:color:0000000E:yeelink-color:1","access":["read","write"],"value-range":[1,16777215,1]},
 {"iid":6,"type":"urn:miot-spec-v2:property:flow:00000040:yeelink-color:1","access":["read","write"]},
 {"iid":7,"type":"urn:miot-spec-v2:property:current-color-mode:00000041:yeelink-color:1","access":["read"],"value-range":[0,2,1]}]}]})";
}

inline constexpr std::string_view kColourSpecType =
    "urn:miot-spec-v2:device:light:0000A001:yeelink-color:1";

// Values for the colour lamp's properties (siid 2).
inline std::map<PropKey, json::Value> colour_lamp_values(bool on = true) {
    return {
        {{2, 1}, json::Value::boolean(on)},          {{2, 2}, json::Value::number_u64(0)},
        {{2, 3}, json::Value::number_u64(50)},       {{2, 4}, json::Value::number_u64(4000)},
        {{2, 5}, json::Value::number_u64(16711680)}, {{2, 6}, json::Value::number_u64(0)},
        {{2, 7}, json::Value::number_u64(2)},
    };
}

// A device-list entry.
inline json::Value device_entry(std::string did, std::string name, std::string spec_type,
                                std::string model, std::string localip = "",
                                std::string token = "") {
    return json::Value::object({{"did", json::Value::string(std::move(did))},
                                {"name", json::Value::string(std::move(name))},
                                {"spec_type", json::Value::string(std::move(spec_type))},
                                {"model", json::Value::string(std::move(model))},
                                {"localip", json::Value::string(std::move(localip))},
                                {"token", json::Value::string(std::move(token))},
                                {"isOnline", json::Value::boolean(true)}});
}

inline json::Value ok_reply(json::Value result) {
    return json::Value::object(
        {{"code", json::Value::number_i64(0)}, {"result", std::move(result)}});
}

// One home (owner 100, id 200) whose single page lists the devices.
inline void one_home(FakeMiCloud& cloud, std::vector<json::Value> devices) {
    cloud.api["/v2/homeroom/gethome_merged"] = [](const json::Value&) {
        return ok_reply(json::parse(R"({"homelist":[{"uid":100,"id":200,"name":"家"}]})").value());
    };
    cloud.api["/home/home_device_list"] = [devices](const json::Value&) {
        return ok_reply(json::Value::object({{"device_info", json::Value::array(devices)},
                                             {"has_more", json::Value::boolean(false)},
                                             {"max_did", json::Value::string("")}}));
    };
}

}  // namespace vellora::lighting::testing
