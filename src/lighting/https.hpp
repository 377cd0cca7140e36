#pragma once
// The HTTPS seam: synchronous requests to a vendor host. TLS with full certificate
// validation, redirects never followed; the Windows build uses WinHTTP, tests a fake.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "base/secret_buffer.hpp"

namespace vellora::lighting {

// Bodies above this size fail the request.
inline constexpr std::size_t kMaxHttpBody = 1048576;
// At most this many Set-Cookie headers are read.
inline constexpr std::size_t kMaxSetCookies = 64;

struct HttpsTimeouts {
    int resolve_ms = 0;
    int connect_ms = 0;
    int send_ms = 0;
    int receive_ms = 0;
};

struct HttpHeader {
    std::string name;
    SecretBuffer value;  // may carry tokens
};

struct HttpsRequest {
    std::string method;  // "GET" or "POST"
    std::string host;
    std::uint16_t port = 443;
    std::string path;
    SecretBuffer user_agent;
    std::vector<HttpHeader> headers;  // sent in this order
    SecretBuffer body;
    HttpsTimeouts timeouts;
    bool decompress = false;    // ask for gzip and deflate decoding of the body
    bool read_headers = false;  // collect "Location" and the Set-Cookie headers
};

struct HttpsReply {
    SecretBuffer body;
    std::vector<SecretBuffer> cookies;  // Set-Cookie texts in header order, at most 64
    std::optional<SecretBuffer> location;
    std::uint32_t status = 0;
};

// The requests of one flow (a login, a refresh, a spec download): one user agent, the
// time-outs of each request set on the session before it is sent, and one cookie store that
// every request and redirect of the flow reads and updates. Used by one thread at a time.
class HttpsSession {
  public:
    virtual ~HttpsSession() = default;
    // As HttpsTransport::send; the request's user agent is the session's.
    virtual Result<HttpsReply> send(const HttpsRequest& request) = 0;
};

class HttpsTransport {
  public:
    virtual ~HttpsTransport() = default;
    // One request on a session of its own. Any status is a reply; an error means nothing
    // usable came back (name resolution, connection, TLS, time-out, a body above
    // kMaxHttpBody, a body that does not decode, a refused header value).
    virtual Result<HttpsReply> send(const HttpsRequest& request) = 0;
    // A session whose requests share a cookie store. An empty user agent sends none.
    virtual Result<std::unique_ptr<HttpsSession>> open_session(const SecretBuffer& user_agent) = 0;
};

// A value that may go into a request line or header: no NUL, CR or LF.
bool header_text_is_safe(std::string_view text) noexcept;

// Refuses a request whose host, path, user agent, header names or values could break the
// request's framing. Every transport checks this before anything is sent.
Result<void> check_request_framing(const HttpsRequest& request);

}  // namespace vellora::lighting
