#include "lighting/cloud/cloud_post.hpp"

#include "base/base64.hpp"
#include "base/gzip.hpp"
#include "lighting/cloud/rc4.hpp"
#include "lighting/endpoints.hpp"
#include "lighting/records_json.hpp"
#include "lighting/secret_json.hpp"
#include "lighting/storage.hpp"
#include "lighting/texts.hpp"

namespace vellora::lighting {
namespace {

Error login_expired() {
    return text_error(kLoginExpiredText);
}
Error unreachable() {
    return text_error(kCloudUnreachableText);
}

SecretBuffer take_secret(std::string& text) {
    SecretBuffer out(text);
    secure_zero(text.data(), text.size());
    text.clear();
    return out;
}

// Base64 of RC4 of the value, with a fresh cipher.
std::string encrypt_field(ByteView signed_nonce, std::string_view value) {
    const SecretBuffer encrypted = rc4_apply(signed_nonce, as_bytes(value));
    return base64_encode(ByteView(encrypted.data(), encrypted.size()));
}

void append_field(SecretWriter& body, std::string_view name, std::string_view value) {
    if (body.size() > 0) {
        body.append("&");
    }
    body.append(name);
    body.append("=");
    percent_encode(body, as_bytes(value));
}

std::string_view trim_ascii_space(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\f\r";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

}  // namespace

Result<HttpsRequest> build_cloud_request(const Account& account, std::string_view api_path,
                                         const json::Value& params, const CloudNonce& nonce,
                                         SecretBuffer& signed_nonce_out) {
    auto ssecurity = base64_decode(account.ssecurity.view());
    if (!ssecurity) {
        return login_expired();
    }
    auto signed_key = signed_nonce(ByteView(ssecurity->data(), ssecurity->size()), nonce);
    ssecurity->clear();
    if (!signed_key) {
        return unreachable();
    }
    const ByteView key(signed_key->data(), signed_key->size());

    std::string params_text = json::to_compact(params, json::KeyOrder::Sorted);
    SecretBuffer data = take_secret(params_text);

    auto rc4_hash = sign_request(api_path, key, std::array{SignEntry{"data", data.view()}});
    if (!rc4_hash) {
        return unreachable();
    }
    std::string data_field = encrypt_field(key, data.view());
    std::string hash_field = encrypt_field(key, *rc4_hash);
    data.clear();
    auto signature = sign_request(
        api_path, key,
        std::array{SignEntry{"data", data_field}, SignEntry{"rc4_hash__", hash_field}});
    if (!signature) {
        return unreachable();
    }

    SecretWriter body(data_field.size() * 3 / 2 + account.ssecurity.size() * 3 + 256);
    append_field(body, "data", data_field);
    secure_zero(data_field.data(), data_field.size());
    append_field(body, "rc4_hash__", hash_field);
    secure_zero(hash_field.data(), hash_field.size());
    append_field(body, "signature", *signature);
    append_field(body, "ssecurity", account.ssecurity.view());
    append_field(body, "_nonce", base64_encode(ByteView(nonce)));

    // Account texts go into headers: one that could break the request's framing is an unusable
    // login, and nothing is sent.
    for (const SecretBuffer* text :
         {&account.c_user_id, &account.service_token, &account.device_id, &account.ua}) {
        if (!header_text_is_safe(text->view())) {
            return login_expired();
        }
    }

    SecretWriter cookie(512);
    cookie.append("cUserId=");
    cookie.append(account.c_user_id.view());
    cookie.append(";yetAnotherServiceToken=");
    cookie.append(account.service_token.view());
    cookie.append(";serviceToken=");
    cookie.append(account.service_token.view());
    cookie.append(
        ";timezone_id=Asia/"
        "Shanghai;timezone=GMT+08:00;is_daylight=0;dst_offset=0;channel=MI_APP_STORE;"
        "countryCode=CN;PassportDeviceId=");
    cookie.append(account.device_id.view());
    cookie.append(";locale=zh_CN");

    HttpsRequest request;
    request.method = "POST";
    request.host = std::string(kCloudApiHost);
    request.port = kCloudApiPort;
    request.path = std::string(kCloudApiPathPrefix) + std::string(api_path);
    request.user_agent = account.ua;
    request.headers.push_back(
        {"Content-Type", SecretBuffer(std::string_view("application/x-www-form-urlencoded"))});
    request.headers.push_back({"Cookie", cookie.to_buffer()});
    request.headers.push_back({"miot-accept-encoding", SecretBuffer(std::string_view("GZIP"))});
    request.headers.push_back(
        {"miot-encrypt-algorithm", SecretBuffer(std::string_view("ENCRYPT-RC4"))});
    request.headers.push_back(
        {"x-xiaomi-protocal-flag-cli", SecretBuffer(std::string_view("PROTOCAL-HTTP2"))});
    request.body = body.to_buffer();
    request.timeouts = kCloudTimeouts;
    signed_nonce_out = std::move(*signed_key);
    return request;
}

Result<json::Value> decode_cloud_reply(std::string_view body, ByteView signed_nonce) {
    if (auto plain = parse_record_text(body)) {
        return std::move(*plain);
    }
    auto decoded = base64_decode(trim_ascii_space(body));
    if (!decoded) {
        return unreachable();
    }
    SecretBuffer bytes = rc4_apply(signed_nonce, ByteView(decoded->data(), decoded->size()));
    decoded->clear();
    if (bytes.size() >= 2 && bytes.data()[0] == 0x1F && bytes.data()[1] == 0x8B) {
        auto inflated = inflate_data(ByteView(bytes.data(), bytes.size()), kMaxHttpBody);
        if (!inflated) {
            return unreachable();
        }
        bytes = take_secret(*inflated);
    }
    auto reply = parse_record_text(bytes.view());
    if (!reply) {
        return unreachable();
    }
    return std::move(*reply);
}

Result<json::Value> cloud_reply_result(const json::Value& reply) {
    std::int64_t code = 0;
    if (const json::Value* c = reply.is_object() ? reply.find("code") : nullptr) {
        if (const auto n = c->as_i64()) {
            code = *n;
        }
    }
    if (code == 401 || code == -3 || code == -10000 || code == -10001) {
        return login_expired();
    }
    if (code != 0) {
        return unreachable();
    }
    const json::Value* result = reply.is_object() ? reply.find("result") : nullptr;
    if (result == nullptr) {
        return unreachable();
    }
    return *result;
}

Result<json::Value> cloud_post(const LightingPlatform& platform,
                               const std::filesystem::path& folder, std::string_view api_path,
                               const json::Value& params) {
    if (platform.protector == nullptr || platform.random == nullptr ||
        platform.wall_clock == nullptr || platform.https == nullptr) {
        return unreachable();
    }
    std::optional<SecretBuffer> plaintext =
        read_unprotected(*platform.protector, folder / std::filesystem::path(kAccountFileName));
    if (!plaintext) {
        return login_expired();
    }
    auto account = account_from_text(plaintext->view());
    wipe_buffer(*plaintext);
    if (!account) {
        return login_expired();
    }
    struct WipeAccount {
        Account& a;
        ~WipeAccount() { wipe_account(a); }
    } wipe{*account};

    const auto nonce = make_nonce(*platform.random, *platform.wall_clock);
    if (!nonce) {
        return unreachable();
    }
    SecretBuffer key;
    auto request = build_cloud_request(*account, api_path, params, *nonce, key);
    if (!request) {
        return std::move(request).error();
    }
    auto reply = platform.https->send(*request);
    if (!reply) {
        return unreachable();
    }
    if (reply->status == 401 || reply->status == 403) {
        return login_expired();
    }
    if (reply->status != 200) {
        return unreachable();
    }
    auto decoded = decode_cloud_reply(reply->body.view(), ByteView(key.data(), key.size()));
    if (!decoded) {
        return std::move(decoded).error();
    }
    // Replies carry lamp tokens and the like; the caller gets its own copy of the result.
    const WipeJsonOnExit wipe_decoded(*decoded);
    return cloud_reply_result(*decoded);
}

Result<json::Value> cloud_call(const LightingPlatform& platform,
                               const std::filesystem::path& folder, std::string_view api_path,
                               const json::Value& params) {
    auto first = cloud_post(platform, folder, api_path, params);
    if (first || !is_text_error(first.error(), kLoginExpiredText) || !platform.refresh_login) {
        return first;
    }
    if (!platform.refresh_login(folder)) {
        return first;
    }
    return cloud_post(platform, folder, api_path, params);
}

}  // namespace vellora::lighting
