#pragma once
// A scripted stand-in for the vendor's account service behind the HTTPS seam: routes keyed by
// host and path (query included) answer with a status, a body, a Location and cookies.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "lighting/https.hpp"
#include "lighting/lighting_fakes.hpp"

namespace vellora::lighting::testing {

struct Route {
    Route(std::uint32_t status = 200, std::string body = {}, std::string location = {},
          std::vector<std::string> cookies = {})
        : status(status),
          body(std::move(body)),
          location(std::move(location)),
          cookies(std::move(cookies)) {}
    std::uint32_t status;
    std::string body;
    std::string location;  // empty: no Location header
    std::vector<std::string> cookies;
};

class FakeAccountService {
  public:
    void route(std::string host, std::string path, Route r) {
        routes_[{std::move(host), std::move(path)}] = std::move(r);
    }

    // Routes whose path starts with the prefix (the loginUrl request carries a time stamp).
    void route_prefix(std::string host, std::string prefix, Route r) {
        prefixes_.push_back({{std::move(host), std::move(prefix)}, std::move(r)});
    }

    Result<HttpsReply> answer(const HttpsRequest& request) {
        seen.push_back(request.host + request.path);
        auto it = routes_.find({request.host, request.path});
        const Route* r = it != routes_.end() ? &it->second : nullptr;
        if (r == nullptr) {
            // The latest prefix route wins, so a test can override a scripted one.
            for (auto it2 = prefixes_.rbegin(); it2 != prefixes_.rend(); ++it2) {
                if (it2->first.first == request.host &&
                    request.path.starts_with(it2->first.second)) {
                    r = &it2->second;
                    break;
                }
            }
        }
        if (r == nullptr) {
            return Error(kEFail, "unreachable host " + request.host + request.path);
        }
        HttpsReply reply;
        reply.status = r->status;
        reply.body = SecretBuffer(r->body);
        if (!r->location.empty()) {
            reply.location = SecretBuffer(r->location);
        }
        for (const auto& c : r->cookies) {
            reply.cookies.emplace_back(c);
        }
        return reply;
    }

    void attach(FakePlatform& platform) {
        platform.https.handler = [this](const HttpsRequest& request) { return answer(request); };
    }

    std::vector<std::string> seen;

  private:
    std::map<std::pair<std::string, std::string>, Route> routes_;
    std::vector<std::pair<std::pair<std::string, std::string>, Route>> prefixes_;
};

inline const std::string kPngBytes = std::string("\x89PNG\r\n\x1a\n", 8) + "qr-image-data";

// The account service of a successful QR login: service login, loginUrl, the QR image, the
// long poll and a final location that redirects once and sets the service token.
inline void script_qr_login(FakeAccountService& service) {
    service.route("account.xiaomi.com", "/pass/serviceLogin?_json=true&sid=mijia&_locale=zh_CN",
                  {200,
                   "&&&START&&&{\"code\":70016,\"location\":\"https://account.xiaomi.com/fe/"
                   "service/login?sid=mijia&qs=%3Fsid\"}"});
    service.route_prefix(
        "account.xiaomi.com", "/longPolling/loginUrl?sid=mijia&qs=%3Fsid&theme=",
        {200,
         "&&&START&&&{\"code\":0,\"qr\":\"https://account.xiaomi.com/longPolling/qr?ticket=7\","
         "\"lp\":\"https://lp.account.xiaomi.com/longPolling/lp?ticket=7\"}"});
    service.route("account.xiaomi.com", "/longPolling/qr?ticket=7", {200, kPngBytes});
    service.route(
        "lp.account.xiaomi.com", "/longPolling/lp?ticket=7",
        {200,
         "&&&START&&&{\"code\":0,\"userId\":1234567,\"cUserId\":\"cu-1\",\"passToken\":\"pt=1\","
         "\"ssecurity\":\"c3NlY3VyaXR5MTIzNDU2Nw==\",\"nonce\":99,\"psecurity\":\"ps\","
         "\"location\":\"https://sts.api.io.mi.com/sts?d=1\"}"});
    service.route(
        "sts.api.io.mi.com", "/sts?d=1",
        {302, "", "/sts/next", {"serviceToken=st-42; path=/; domain=.api.io.mi.com", "other=1"}});
    service.route("sts.api.io.mi.com", "/sts/next", {200, "ok", "", {"userId=1234567; path=/"}});
}

}  // namespace vellora::lighting::testing
