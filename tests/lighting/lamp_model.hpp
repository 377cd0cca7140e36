#pragma once
// A lamp's properties as the fake lamp and the fake cloud serve them, with a cloud that opens
// the program's encrypted request the way the vendor's service would.

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "base/base64.hpp"
#include "base/crypto.hpp"
#include "base/json.hpp"
#include "lighting/cloud/rc4.hpp"
#include "lighting/https.hpp"

namespace vellora::lighting::testing {

struct LampModel {
    // (siid, piid) -> value; a missing entry answers code -4003.
    std::map<std::pair<std::uint64_t, std::uint64_t>, json::Value> values;
    // Called after every set, so a test can make the lamp lag or refuse.
    std::function<void(LampModel&)> after_set;
    // Overrides the code of the reply item for (siid, piid).
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::int64_t> forced_codes;
    int gets = 0;
    int sets = 0;
    std::vector<json::Value> set_items;

    json::Value answer(bool is_get, const json::Value& items) {
        (is_get ? gets : sets)++;
        json::Value out = json::Value::array();
        for (const auto& item : items.items()) {
            const auto siid = item.find("siid")->as_u64().value_or(0);
            const auto piid = item.find("piid")->as_u64().value_or(0);
            const auto key = std::make_pair(siid, piid);
            json::Value reply = json::Value::object({
                {"did", *item.find("did")},
                {"siid", json::Value::number_u64(siid)},
                {"piid", json::Value::number_u64(piid)},
            });
            std::int64_t code = values.count(key) ? 0 : -4003;
            if (!is_get && code == 0) {
                set_items.push_back(item);
                values[key] = *item.find("value");
            }
            if (const auto f = forced_codes.find(key); f != forced_codes.end()) {
                code = f->second;
            }
            reply.set("code", json::Value::number_i64(code));
            if (is_get && code == 0) {
                reply.set("value", values[key]);
            }
            out.push_back(std::move(reply));
        }
        if (!is_get && after_set) {
            after_set(*this);
        }
        return out;
    }
};

inline std::string percent_decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out.push_back(
                static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

inline std::string form_field(const HttpsRequest& request, std::string_view name) {
    const std::string body(request.body.view());
    const std::string key = "&" + std::string(name) + "=";
    const std::string padded = "&" + body;
    const auto at = padded.find(key);
    if (at == std::string::npos) {
        return {};
    }
    const auto start = at + key.size();
    const auto end = padded.find('&', start);
    return percent_decode(
        padded.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

// The cloud's RC4 key for a request: SHA-256 of the login's ssecurity bytes and the request's
// nonce.
inline std::vector<std::uint8_t> cloud_request_key(const HttpsRequest& request,
                                                   std::string_view ssecurity_b64) {
    const auto ssecurity = base64_decode(ssecurity_b64);
    const auto nonce = base64_decode(form_field(request, "_nonce"));
    std::vector<std::uint8_t> input(ssecurity->data(), ssecurity->data() + ssecurity->size());
    input.insert(input.end(), nonce->data(), nonce->data() + nonce->size());
    const auto digest = sha256(ByteView(input));
    return std::vector<std::uint8_t>(digest->begin(), digest->end());
}

// The decrypted JSON parameters of a cloud request.
inline json::Value cloud_request_params(const HttpsRequest& request,
                                        std::string_view ssecurity_b64) {
    const auto key = cloud_request_key(request, ssecurity_b64);
    const auto encrypted = base64_decode(form_field(request, "data"));
    const SecretBuffer plain =
        rc4_apply(ByteView(key), ByteView(encrypted->data(), encrypted->size()));
    return *json::parse(plain.view());
}

}  // namespace vellora::lighting::testing
