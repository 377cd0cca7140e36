#pragma once
// What every HTTPS transport does around the bytes it moves: the headers a session adds to a
// request (its cookies, the accepted encodings) and the reading of a reply once it is in (the
// header block, the session's cookie store, the body cap, gzip and deflate decoding). The
// transports only move bytes, so all of this is the same code on every build.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/crypto.hpp"
#include "base/error.hpp"
#include "base/secret_buffer.hpp"
#include "lighting/https.hpp"
#include "lighting/secret_writer.hpp"

namespace vellora::lighting {

// A session keeps at most this many cookies; further new ones are ignored.
inline constexpr std::size_t kMaxSessionCookies = 128;

// The cookies one session has been given, matched to later requests by domain and path.
class CookieJar {
  public:
    using TimePoint = std::chrono::system_clock::time_point;

    // Takes the cookie of a Set-Cookie text from a reply of `host` to a request for `path`.
    // A cookie for a domain that `host` does not belong to is ignored; one that has already
    // expired (Max-Age at most 0, or Expires in the past) removes the stored one.
    void take(std::string_view host, std::string_view path, std::string_view set_cookie,
              TimePoint now);

    // The "name=value" pairs for a request to `host` and `path`, joined by "; ", longer paths
    // first; empty when none applies.
    SecretBuffer cookie_header(std::string_view host, std::string_view path, TimePoint now) const;

    std::size_t size() const noexcept { return cookies_.size(); }

  private:
    struct Cookie {
        std::string name;
        SecretBuffer value;
        std::string domain;  // lower case, no leading dot
        bool host_only = true;
        std::string path;
        std::optional<TimePoint> expires;
    };
    std::vector<Cookie> cookies_;
};

// The headers a request goes out with on a session: its own, then "Accept-Encoding: gzip,
// deflate" when it asks for decoding. The jar's cookies for its host and path join the
// request's own "Cookie" header (leaving out names that header already sets) or, without one,
// go into a "Cookie" header of their own at the end.
std::vector<HttpHeader> wire_headers(const HttpsRequest& request, const CookieJar* jar,
                                     CookieJar::TimePoint now);

// Gathers a body piece by piece as it is read and refuses one above kMaxHttpBody bytes. Every
// block it lets go of is wiped.
class HttpBodyCollector {
  public:
    Result<void> add(ByteView piece);
    SecretBuffer take();

  private:
    SecretWriter block_{4096};
};

// A reply as the transport received it: the status, the header block (one header per line,
// CRLF or LF; a leading status line is skipped) and the body as it came off the wire.
// Every Set-Cookie header (at most kMaxSetCookies) updates the session's jar, when there is
// one; Location and the Set-Cookie texts go into the reply when the request asked for
// headers; a body sent with a gzip or deflate Content-Encoding is decoded when the request
// asked for decoding. Redirects are never followed: a 3xx reply is returned with its Location
// for the caller to judge. Fails for a body, received or decoded, above kMaxHttpBody bytes and
// for a body that does not decode.
Result<HttpsReply> finish_https_reply(const HttpsRequest& request, std::uint32_t status,
                                      std::string_view header_block, SecretBuffer body,
                                      CookieJar* jar, CookieJar::TimePoint now);

}  // namespace vellora::lighting
