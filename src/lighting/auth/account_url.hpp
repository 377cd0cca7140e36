#pragma once
// The account service's URLs, redirects, cookies and replies, checked before anything is
// followed or kept. Pure functions.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/json.hpp"
#include "base/secret_buffer.hpp"
#include "lighting/https.hpp"

namespace vellora::lighting {

// Nearly every failure of the login flows ends in this one text.
inline constexpr std::string_view kLoginUnavailableText = "米家登录暂不可用，请重新获取二维码。";

inline Error login_error() {
    return Error::message_only(std::string(kLoginUnavailableText));
}

// Where a request goes: the host as given and the path with its query. Both may carry tokens.
struct AccountUrl {
    SecretBuffer host;
    SecretBuffer path;
};

// An "https://" URL on a host under one of the allowed domain suffixes (see endpoints.hpp),
// without control characters, backslashes, ports or user information.
Result<AccountUrl> check_account_url(std::string_view url);

// A redirect's target: a path on the same host ("/..." but not "//..."), or an absolute URL
// that passes check_account_url.
Result<AccountUrl> resolve_login_location(std::string_view current_host, std::string_view location);

// Keeps a Set-Cookie value of "userId", "cUserId", "passToken" or "serviceToken" (exact names,
// non-empty values) in the login map as text, replacing an earlier value.
void capture_login_cookie(json::Value& login_map, std::string_view set_cookie);

// The Cookie header value of a service-login request: "uLocale=zh_CN" and the map's device id,
// pass_o, pass token and user ids. Fails on a text that could split the header.
Result<SecretBuffer> service_login_cookie(const json::Value& login_map);

// A status-200 reply body as one JSON value, after the "&&&START&&&" prefix.
Result<json::Value> parse_account_reply(HttpsReply reply);

// The text of member key of an object, or "". The view lies in the value (no copy of a secret
// is made).
std::string_view json_string_field(const json::Value& value, std::string_view key);

// The reply's "code" as an integer that fits 64 bits, or none (missing, a fraction, too large).
std::optional<std::int64_t> account_reply_code(const json::Value& reply);

}  // namespace vellora::lighting
