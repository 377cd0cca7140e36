#include "lighting/auth/account_url.hpp"

#include "base/unicode_case.hpp"
#include "lighting/endpoints.hpp"
#include "lighting/records_json.hpp"
#include "lighting/secret_json.hpp"

namespace vellora::lighting {
namespace {

constexpr std::string_view kHttps = "https://";
constexpr std::string_view kReplyPrefix = "&&&START&&&";

// C0 controls and DEL with the C1 controls.
bool has_control_character(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const char32_t cp = next_code_point(text, i);
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
            return true;
        }
    }
    return false;
}

bool host_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.';
}

bool under_allowed_suffix(std::string_view host) {
    for (std::string_view suffix : kAccountUrlSuffixes) {
        if (ends_with_ignore_ascii_case(host, suffix)) {
            return true;
        }
    }
    return false;
}

bool cookie_to_capture(std::string_view name) {
    return name == "userId" || name == "cUserId" || name == "passToken" || name == "serviceToken";
}

}  // namespace

Result<AccountUrl> check_account_url(std::string_view url) {
    if (url.size() < kHttps.size() || !url.starts_with(kHttps)) {
        return login_error();
    }
    if (has_control_character(url)) {
        return login_error();
    }
    const std::string_view rest = url.substr(kHttps.size());
    if (rest.find('\\') != std::string_view::npos) {
        return login_error();
    }
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) {
        return login_error();
    }
    const std::string_view host = rest.substr(0, slash);
    if (!under_allowed_suffix(host)) {
        return login_error();
    }
    for (char c : host) {
        if (!host_character(c)) {
            return login_error();
        }
    }
    return AccountUrl{SecretBuffer(host), SecretBuffer(rest.substr(slash))};
}

Result<AccountUrl> resolve_login_location(std::string_view current_host,
                                          std::string_view location) {
    const bool relative = location.starts_with('/') && !location.starts_with("//");
    if (!relative) {
        return check_account_url(location);
    }
    if (has_control_character(location) || location.find('\\') != std::string_view::npos) {
        return login_error();
    }
    return AccountUrl{SecretBuffer(current_host), SecretBuffer(location)};
}

void capture_login_cookie(json::Value& login_map, std::string_view set_cookie) {
    const std::string_view pair = set_cookie.substr(0, set_cookie.find(';'));
    const auto eq = pair.find('=');
    if (eq == std::string_view::npos) {
        return;
    }
    const std::string_view name = pair.substr(0, eq);
    const std::string_view value = pair.substr(eq + 1);
    if (!cookie_to_capture(name) || value.empty()) {
        return;
    }
    if (json::Value* earlier = login_map.find(name)) {
        wipe_json(*earlier);
    }
    login_map.set(name, json::Value::string(std::string(value)));
}

Result<SecretBuffer> service_login_cookie(const json::Value& login_map) {
    SecretBuffer header;
    header.append("uLocale=zh_CN");
    for (std::string_view key : {"deviceId", "pass_o", "passToken", "userId", "cUserId"}) {
        const json::Value* v = login_map.find(key);
        if (v == nullptr) {
            continue;
        }
        if (v->is_number()) {
            if (const auto n = v->as_u64()) {
                header.append(";");
                header.append(key);
                header.append("=");
                header.append(std::to_string(*n));
            }
            continue;
        }
        const std::string* text = v->as_string();
        if (text == nullptr || text->empty()) {
            continue;
        }
        if (text->find_first_of(std::string_view("\0\n\r;", 4)) != std::string::npos) {
            return login_error();  // the buffer wipes itself
        }
        header.append(";");
        header.append(key);
        header.append("=");
        header.append(*text);
    }
    return header;
}

Result<json::Value> parse_account_reply(HttpsReply reply) {
    if (reply.status != 200) {
        return login_error();
    }
    std::string_view body = reply.body.view();
    if (body.size() >= kReplyPrefix.size() && body.starts_with(kReplyPrefix)) {
        body.remove_prefix(kReplyPrefix.size());
    }
    auto parsed = parse_record_text(body);
    if (!parsed) {
        return login_error();
    }
    return std::move(*parsed);
}

std::string_view json_string_field(const json::Value& value, std::string_view key) {
    if (!value.is_object()) {
        return {};
    }
    const json::Value* member = value.find(key);
    if (member == nullptr) {
        return {};
    }
    const std::string* text = member->as_string();
    return text == nullptr ? std::string_view() : std::string_view(*text);
}

std::optional<std::int64_t> account_reply_code(const json::Value& reply) {
    if (!reply.is_object()) {
        return std::nullopt;
    }
    const json::Value* code = reply.find("code");
    if (code == nullptr) {
        return std::nullopt;
    }
    return code->as_i64();
}

}  // namespace vellora::lighting
