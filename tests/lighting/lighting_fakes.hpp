#pragma once
// Stand-ins for the lighting seams: a reversible protector bound to a "user", fixed random
// bytes, a settable calendar clock, a scripted HTTPS transport and a platform that ties them
// together with a ManualClock.

#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/clock.hpp"
#include "lighting/https.hpp"
#include "lighting/https_reply.hpp"
#include "lighting/lan/udp.hpp"
#include "lighting/platform.hpp"

namespace vellora::lighting::testing {

// Protects by XOR with a per-user byte behind a marker; another user's blob does not open.
class FakeProtector final : public DataProtector {
  public:
    explicit FakeProtector(std::uint8_t user = 0x5A) : user_(user) {}
    Result<std::vector<std::uint8_t>> protect(ByteView plaintext) override {
        if (fail_protect) {
            return Error(kEFail, "protect refused");
        }
        std::vector<std::uint8_t> out = {'F', 'K', 'D', 'P', user_};
        for (const auto b : plaintext) {
            out.push_back(static_cast<std::uint8_t>(b ^ user_));
        }
        return out;
    }
    std::optional<SecretBuffer> unprotect(ByteView blob) override {
        if (blob.size() < 5 || std::memcmp(blob.data(), "FKDP", 4) != 0 || blob[4] != user_) {
            return std::nullopt;
        }
        SecretBuffer out(blob.size() - 5);
        for (std::size_t i = 5; i < blob.size(); ++i) {
            out.data()[i - 5] = static_cast<std::uint8_t>(blob[i] ^ user_);
        }
        return out;
    }
    bool fail_protect = false;

  private:
    std::uint8_t user_;
};

// Repeats its pattern; fails on request.
class FakeRandom final : public RandomSource {
  public:
    Result<void> fill(std::span<std::uint8_t> out) override {
        if (fail) {
            return Error(kEFail, "no entropy");
        }
        for (std::size_t i = 0; i < out.size(); ++i) {
            out[i] = pattern.empty() ? 0 : pattern[(next + i) % pattern.size()];
        }
        next += out.size();
        return {};
    }
    std::vector<std::uint8_t> pattern{1, 2, 3, 4, 5, 6, 7, 8};
    std::size_t next = 0;
    bool fail = false;
};

class FakeWallClock final : public WallClock {
  public:
    std::chrono::system_clock::time_point now() const override { return at; }
    std::chrono::system_clock::time_point at = std::chrono::system_clock::time_point(
        std::chrono::minutes(29000000) + std::chrono::seconds(17));
};

// Answers every request with the handler's reply and keeps the requests it saw. Requests on a
// session go out with the headers a real session adds (its cookies among them), and the
// handler's reply comes back through the same reply handling a real transport uses, so the
// session's cookie store sees its Set-Cookie headers.
class FakeTransport final : public HttpsTransport {
  public:
    using Handler = std::function<Result<HttpsReply>(const HttpsRequest&)>;
    Result<HttpsReply> send(const HttpsRequest& request) override {
        VELLORA_TRY(check_request_framing(request));
        requests.push_back(copy_of(request, request.headers));
        request_sessions.push_back(-1);
        if (!handler) {
            return Error(kEFail, "no handler");
        }
        return handler(requests.back());
    }

    Result<std::unique_ptr<HttpsSession>> open_session(const SecretBuffer& user_agent) override {
        if (fail_sessions) {
            return Error(kEFail, "no session");
        }
        return std::unique_ptr<HttpsSession>(
            std::make_unique<Session>(*this, sessions_opened++, user_agent));
    }

    Handler handler;
    std::vector<HttpsRequest> requests;  // as sent, with the session's headers
    std::vector<int> request_sessions;   // per request: its session's number, -1 for none
    int sessions_opened = 0;
    bool fail_sessions = false;

  private:
    class Session final : public HttpsSession {
      public:
        Session(FakeTransport& owner, int number, const SecretBuffer& user_agent)
            : owner_(owner), number_(number), user_agent_(user_agent) {}
        Result<HttpsReply> send(const HttpsRequest& request) override {
            VELLORA_TRY(check_request_framing(request));
            const auto now = std::chrono::system_clock::now();
            HttpsRequest sent = copy_of(request, wire_headers(request, &jar_, now));
            sent.user_agent = user_agent_;
            owner_.requests.push_back(std::move(sent));
            owner_.request_sessions.push_back(number_);
            if (!owner_.handler) {
                return Error(kEFail, "no handler");
            }
            auto reply = owner_.handler(owner_.requests.back());
            if (!reply) {
                return std::move(reply).error();
            }
            std::string header_block = "HTTP/1.1 " + std::to_string(reply->status) + " X\r\n";
            if (reply->location) {
                header_block += "Location: " + std::string(reply->location->view()) + "\r\n";
            }
            for (const auto& cookie : reply->cookies) {
                header_block += "Set-Cookie: " + std::string(cookie.view()) + "\r\n";
            }
            return finish_https_reply(request, reply->status, header_block, std::move(reply->body),
                                      &jar_, now);
        }

      private:
        FakeTransport& owner_;
        int number_;
        SecretBuffer user_agent_;
        CookieJar jar_;
    };

    static HttpsRequest copy_of(const HttpsRequest& request, std::vector<HttpHeader> headers) {
        HttpsRequest copy;
        copy.method = request.method;
        copy.host = request.host;
        copy.port = request.port;
        copy.path = request.path;
        copy.user_agent = request.user_agent;
        copy.headers = std::move(headers);
        copy.body = request.body;
        copy.timeouts = request.timeouts;
        copy.decompress = request.decompress;
        copy.read_headers = request.read_headers;
        return copy;
    }
};

inline HttpsReply text_reply(std::uint32_t status, std::string_view body) {
    HttpsReply r;
    r.status = status;
    r.body = SecretBuffer(body);
    return r;
}

// A platform of fakes; tests put a UDP network into seams.udp when they need one.
struct FakePlatform {
    FakeProtector protector;
    FakeRandom random;
    ManualClock clock;
    FakeWallClock wall_clock;
    FakeTransport https;
    LightingPlatform seams{&protector, &random, &clock, &wall_clock, &https, nullptr, {}};
};

}  // namespace vellora::lighting::testing
