#pragma once
// Signing in to the lamp vendor's account: the QR login (the phone app scans the code), the
// redirect chain that sets the session cookies, "account.dat", and the silent refresh with the
// stored pass token.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/channel.hpp"
#include "base/error.hpp"
#include "base/json.hpp"
#include "base/secret_buffer.hpp"
#include "lighting/auth/account_url.hpp"
#include "lighting/https.hpp"
#include "lighting/platform.hpp"

namespace vellora::lighting {

// Receive time-outs of the account service's requests.
inline constexpr int kLoginReceiveMs = 6500;
inline constexpr int kLongPollReceiveMs = 125000;
inline constexpr int kFinalLocationReceiveMs = 8000;
// At most this many requests per redirect chain (five redirects followed).
inline constexpr int kMostChainRequests = 6;

inline constexpr std::string_view kLoginUserAgentPrefix =
    "Android-15-11.0.701-Xiaomi-23046RP50C-OS2.0.212.0.VMYCNXM-";
inline constexpr std::string_view kLoginUserAgentSuffix = "-CN-SmartHome-MI_APP_STORE-64";
inline constexpr std::string_view kServiceLoginPath =
    "/pass/serviceLogin?_json=true&sid=mijia&_locale=zh_CN";

// A QR login's progress: the QR image (at most one, always first), then exactly one result.
struct LoginQrImage {
    std::vector<std::uint8_t> bytes;  // as received, not inspected
};
struct LoginFinished {
    std::optional<std::string> error;  // none: signed in, "account.dat" written
};
using LoginEvent = std::variant<LoginFinished, LoginQrImage>;

using LoginCancelFlag = std::shared_ptr<std::atomic<bool>>;

// Takes an event; false when nobody listens any more.
using LoginEventSink = std::function<bool(LoginEvent)>;

// 32 lower-case hexadecimal digits of 16 random bytes.
Result<std::string> random_hex16(RandomSource& random);

// The requests of one flow share one HTTPS session: its user agent and its cookie store.
struct LoginSession {
    std::unique_ptr<HttpsSession> https;
    SecretBuffer user_agent;
};

// A session on the platform's transport; the cloud-unreachable text when none can be opened.
Result<LoginSession> open_login_session(const LightingPlatform& platform, SecretBuffer user_agent);

// One GET on port 443 on the session that follows no redirect; any status is a reply. A
// transport failure is the cloud-unreachable text.
Result<HttpsReply> https_get(const LoginSession& session, std::string_view host,
                             std::string_view path, const std::vector<HttpHeader>& extra_headers,
                             int receive_timeout_ms);

// Follows a redirect chain to its status-200 reply, capturing the session cookies into the login
// map when one is given.
Result<HttpsReply> http_get_following(const LoginSession& session, std::string_view host,
                                      std::string_view path, int receive_timeout_ms,
                                      json::Value* login_map);

Result<void> follow_login_location(const LoginSession& session, std::string_view location,
                                   json::Value& login_map);

// The service-login reply of the account service for the map's cookies.
Result<json::Value> service_login_request(const LoginSession& session,
                                          const json::Value& login_map);

// Writes "account.dat" when the map holds non-empty "ssecurity" and "serviceToken" texts.
Result<void> save_account(const LightingPlatform& platform, const std::filesystem::path& folder,
                          const json::Value& login_map);

// The whole QR login; the QR image goes to the sink on its way.
Result<void> qr_login(const LightingPlatform& platform, const std::filesystem::path& folder,
                      const LoginEventSink& sink, const std::atomic<bool>& cancel);

// Thread bodies: run qr_login and hand over its result as the last event. Never blocks on the
// channel (it holds two events).
void qr_login_job(const LightingPlatform& platform, std::filesystem::path folder,
                  LoginEventSink sink, LoginCancelFlag cancel);
void qr_login_job(std::filesystem::path folder, Sender<LoginEvent> sender, LoginCancelFlag cancel);

// A QR login on a detached worker: the receiving end (capacity 2) and the cancel flag.
struct QrLoginHandle {
    Receiver<LoginEvent> events;
    LoginCancelFlag cancel;
};
Result<QrLoginHandle> start_qr_login(const LightingPlatform& platform,
                                     const std::filesystem::path& folder);

// Signs in again with the stored pass token and rewrites "account.dat". Calls are serialised
// process-wide: two workers that find the login expired together refresh one after the other.
Result<void> refresh_login(const LightingPlatform& platform, const std::filesystem::path& folder);

// Gives the platform's cloud calls their re-login (refresh_login on that same platform).
void install_login_refresher(LightingPlatform& platform);

// The process's real seams carry the re-login from the moment they are built; this only makes
// sure they are built.
void ensure_system_login_refresher();

}  // namespace vellora::lighting
