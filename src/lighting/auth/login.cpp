#include "lighting/auth/login.hpp"

#include <chrono>
#include <mutex>

#include "base/detached_thread.hpp"
#include "lighting/cloud/cloud_post.hpp"
#include "lighting/endpoints.hpp"
#include "lighting/records_json.hpp"
#include "lighting/secret_json.hpp"
#include "lighting/storage.hpp"
#include "lighting/texts.hpp"

namespace vellora::lighting {
namespace {

constexpr HttpsTimeouts login_timeouts(int receive_ms) {
    return HttpsTimeouts{3500, 4500, 4500, receive_ms};
}

// Login maps and replies hold tokens: their texts are overwritten when they go out of scope.
using WipeOnExit = WipeJsonOnExit;

void wipe_string(std::string& s) noexcept {
    if (s.capacity() > 0) {
        secure_zero(s.data(), s.capacity());
    }
    s.clear();
}

bool nonzero_code(const json::Value& reply) {
    const auto code = account_reply_code(reply);
    return code.has_value() && *code != 0;
}

std::string upper_ascii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

Result<json::Value> account_get_json(const LoginSession& session, std::string_view host,
                                     std::string_view path, const std::vector<HttpHeader>& headers,
                                     int receive_ms) {
    auto reply = https_get(session, host, path, headers, receive_ms);
    if (!reply) {
        return login_error();
    }
    return parse_account_reply(std::move(*reply));
}

// Serialises refreshes: every caller of the process rewrites the same "account.dat".
std::mutex& refresh_mutex() {
    static std::mutex* m = new std::mutex;  // outlives workers still refreshing at exit
    return *m;
}

}  // namespace

Result<std::string> random_hex16(RandomSource& random) {
    std::uint8_t bytes[16] = {};
    if (!random.fill(bytes)) {
        return login_error();
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(32);
    for (std::uint8_t b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0xF]);
    }
    secure_zero(bytes, sizeof bytes);
    return out;
}

Result<LoginSession> open_login_session(const LightingPlatform& platform, SecretBuffer user_agent) {
    if (platform.https == nullptr) {
        return text_error(kCloudUnreachableText);
    }
    auto https = platform.https->open_session(user_agent);
    if (!https) {
        return text_error(kCloudUnreachableText);
    }
    return LoginSession{std::move(*https), std::move(user_agent)};
}

Result<HttpsReply> https_get(const LoginSession& session, std::string_view host,
                             std::string_view path, const std::vector<HttpHeader>& extra_headers,
                             int receive_timeout_ms) {
    HttpsRequest request;
    request.method = "GET";
    request.host = std::string(host);
    request.port = 443;
    request.path = std::string(path);
    request.user_agent = session.user_agent;
    request.headers = extra_headers;
    request.timeouts = login_timeouts(receive_timeout_ms);
    request.decompress = true;
    request.read_headers = true;
    auto reply = session.https->send(request);
    wipe_string(request.path);
    if (!reply) {
        return text_error(kCloudUnreachableText);
    }
    return std::move(*reply);
}

Result<HttpsReply> http_get_following(const LoginSession& session, std::string_view host,
                                      std::string_view path, int receive_timeout_ms,
                                      json::Value* login_map) {
    SecretBuffer current_host(host);
    SecretBuffer current_path(path);
    for (int request = 0; request < kMostChainRequests; ++request) {
        auto reply =
            https_get(session, current_host.view(), current_path.view(), {}, receive_timeout_ms);
        if (!reply) {
            return login_error();
        }
        for (SecretBuffer& cookie : reply->cookies) {
            if (login_map != nullptr) {
                capture_login_cookie(*login_map, cookie.view());
            }
            cookie.clear();
        }
        if (reply->status == 200) {
            return std::move(*reply);
        }
        if (reply->status < 300 || reply->status > 399 || !reply->location) {
            return login_error();
        }
        auto next = resolve_login_location(current_host.view(), reply->location->view());
        if (!next) {
            return login_error();
        }
        current_host = std::move(next->host);
        current_path = std::move(next->path);
    }
    return login_error();
}

Result<void> follow_login_location(const LoginSession& session, std::string_view location,
                                   json::Value& login_map) {
    auto url = check_account_url(location);
    if (!url) {
        return login_error();
    }
    auto reply = http_get_following(session, url->host.view(), url->path.view(),
                                    kFinalLocationReceiveMs, &login_map);
    if (!reply) {
        return std::move(reply).error();
    }
    return {};
}

Result<json::Value> service_login_request(const LoginSession& session,
                                          const json::Value& login_map) {
    auto cookie = service_login_cookie(login_map);
    if (!cookie) {
        return std::move(cookie).error();
    }
    std::vector<HttpHeader> headers;
    headers.push_back(HttpHeader{"Cookie", std::move(*cookie)});
    return account_get_json(session, kAccountServiceHost, kServiceLoginPath, headers,
                            kLoginReceiveMs);
}

Result<void> save_account(const LightingPlatform& platform, const std::filesystem::path& folder,
                          const json::Value& login_map) {
    if (json_string_field(login_map, "ssecurity").empty() ||
        json_string_field(login_map, "serviceToken").empty()) {
        return login_error();
    }
    const SecretBuffer text = json::to_compact_secret(login_map, json::KeyOrder::Sorted);
    return protect_and_write(*platform.protector, folder / std::filesystem::path(kAccountFileName),
                             text.view());
}

Result<void> qr_login(const LightingPlatform& platform, const std::filesystem::path& folder,
                      const LoginEventSink& sink, const std::atomic<bool>& cancel) {
    auto a = random_hex16(*platform.random);
    auto b = random_hex16(*platform.random);
    auto c = random_hex16(*platform.random);
    if (!a || !b || !c) {
        return login_error();
    }
    std::string user_agent =
        std::string(kLoginUserAgentPrefix) + upper_ascii(*a) + std::string(kLoginUserAgentSuffix);

    json::Value login_map = json::Value::object();
    WipeOnExit wipe_map(login_map);
    login_map.set("deviceId", json::Value::string(b->substr(0, 16)));
    login_map.set("pass_o", json::Value::string(c->substr(0, 16)));
    login_map.set("ua", json::Value::string(user_agent));
    auto opened = open_login_session(platform, SecretBuffer(user_agent));
    wipe_string(user_agent);
    if (!opened) {
        return login_error();
    }
    const LoginSession& session = *opened;

    auto service = service_login_request(session, login_map);
    if (!service) {
        return login_error();
    }
    WipeOnExit wipe_service(*service);
    auto location = check_account_url(json_string_field(*service, "location"));
    if (!location) {
        return login_error();
    }
    const std::string_view location_path = location->path.view();
    const auto question = location_path.find('?');
    if (question == std::string_view::npos) {
        return login_error();
    }

    const auto since_epoch = platform.wall_clock->now().time_since_epoch();
    if (since_epoch.count() < 0) {
        return login_error();
    }
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
    SecretBuffer login_url_path;
    login_url_path.append("/longPolling/loginUrl?");
    login_url_path.append(location_path.substr(question + 1));
    login_url_path.append("&theme=&bizDeviceType=&_hasLogo=false&_qrsize=240&_dc=");
    login_url_path.append(std::to_string(millis));
    auto login_url =
        account_get_json(session, kAccountServiceHost, login_url_path.view(), {}, kLoginReceiveMs);
    if (!login_url) {
        return login_error();
    }
    WipeOnExit wipe_login_url(*login_url);
    if (nonzero_code(*login_url)) {
        return login_error();
    }

    auto qr_url = check_account_url(json_string_field(*login_url, "qr"));
    if (!qr_url) {
        return login_error();
    }
    auto qr = http_get_following(session, qr_url->host.view(), qr_url->path.view(), kLoginReceiveMs,
                                 nullptr);
    if (!qr || qr->body.empty()) {
        return login_error();
    }
    if (cancel.load()) {
        return login_error();
    }
    LoginQrImage image{
        std::vector<std::uint8_t>(qr->body.data(), qr->body.data() + qr->body.size())};
    if (!sink(LoginEvent(std::move(image)))) {
        return login_error();
    }

    auto poll_url = check_account_url(json_string_field(*login_url, "lp"));
    if (!poll_url) {
        return login_error();
    }
    auto poll_reply = http_get_following(session, poll_url->host.view(), poll_url->path.view(),
                                         kLongPollReceiveMs, nullptr);
    if (!poll_reply) {
        return login_error();
    }
    auto poll = parse_account_reply(std::move(*poll_reply));
    if (!poll) {
        return login_error();
    }
    WipeOnExit wipe_poll(*poll);
    if (cancel.load() || nonzero_code(*poll)) {
        return login_error();
    }
    for (std::string_view key :
         {"psecurity", "nonce", "ssecurity", "passToken", "userId", "cUserId"}) {
        if (const json::Value* v = poll->find(key)) {
            login_map.set(key, *v);
        }
    }
    if (!follow_login_location(session, json_string_field(*poll, "location"), login_map)) {
        return login_error();
    }
    if (cancel.load()) {
        return login_error();
    }
    return save_account(platform, folder, login_map);
}

void qr_login_job(const LightingPlatform& platform, std::filesystem::path folder,
                  LoginEventSink sink, LoginCancelFlag cancel) {
    const std::atomic<bool> never_cancelled{false};
    auto result = qr_login(platform, folder, sink, cancel ? *cancel : never_cancelled);
    LoginFinished finished;
    if (!result) {
        finished.error = result.error().message();
    }
    (void)sink(LoginEvent(std::move(finished)));
}

void qr_login_job(std::filesystem::path folder, Sender<LoginEvent> sender, LoginCancelFlag cancel) {
    LoginEventSink sink = [tx = std::move(sender)](LoginEvent event) mutable {
        return tx.try_send(std::move(event));
    };
    qr_login_job(system_lighting_platform(), std::move(folder), std::move(sink), std::move(cancel));
}

Result<QrLoginHandle> start_qr_login(const LightingPlatform& platform,
                                     const std::filesystem::path& folder) {
    auto [tx, rx] = make_channel<LoginEvent>(2);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    LoginEventSink sink = [tx = std::move(tx)](LoginEvent event) mutable {
        return tx.try_send(std::move(event));
    };
    if (!start_detached_thread([&platform, folder, cancel, s = std::move(sink)]() mutable {
            qr_login_job(platform, folder, std::move(s), cancel);
        })) {
        return Error(kEFail, "cannot start the login worker");
    }
    return QrLoginHandle{std::move(rx), std::move(cancel)};
}

Result<void> refresh_login(const LightingPlatform& platform, const std::filesystem::path& folder) {
    std::lock_guard serialised(refresh_mutex());
    auto plaintext =
        read_unprotected(*platform.protector, folder / std::filesystem::path(kAccountFileName));
    if (!plaintext) {
        return login_error();
    }
    auto map = parse_record_text(plaintext->view());
    plaintext->clear();
    if (!map) {
        return login_error();
    }
    WipeOnExit wipe_map(*map);
    if (json_string_field(*map, "passToken").empty()) {
        return login_error();
    }
    auto opened = open_login_session(platform, SecretBuffer(json_string_field(*map, "ua")));
    if (!opened) {
        return login_error();
    }
    const LoginSession& session = *opened;
    auto reply = service_login_request(session, *map);
    if (!reply) {
        return std::move(reply).error();
    }
    WipeOnExit wipe_reply(*reply);
    const auto code = account_reply_code(*reply);
    if (!code || *code != 0) {
        return login_error();
    }
    VELLORA_TRY(follow_login_location(session, json_string_field(*reply, "location"), *map));
    const json::Value* ssecurity = reply->find("ssecurity");
    map->set("ssecurity", ssecurity != nullptr ? *ssecurity : json::Value::null());
    return save_account(platform, folder, *map);
}

void ensure_system_login_refresher() {
    (void)system_lighting_platform();
}

void install_login_refresher(LightingPlatform& platform) {
    platform.refresh_login = [&platform](const std::filesystem::path& folder) {
        return refresh_login(platform, folder);
    };
}

}  // namespace vellora::lighting
