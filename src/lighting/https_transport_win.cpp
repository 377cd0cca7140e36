// The HTTPS seam on WinHTTP: certificate validation always on (no security flags are ever
// relaxed), redirects never followed, the request's own time-outs, and every header checked
// before anything is sent. Cookies, the body cap and decoding are the portable reply
// handling's; this file only moves the bytes.
#include <windows.h>
#include <winhttp.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "base/utf.hpp"
#include "base/win_error_win.hpp"
#include "lighting/https.hpp"
#include "lighting/https_reply.hpp"
#include "lighting/platform.hpp"
#include "lighting/winhttp_win.hpp"

namespace vellora::lighting {
namespace {

// A NUL-terminated UTF-16 copy of secret text, wiped when released and when it grows.
class SecretWide {
  public:
    explicit SecretWide(std::string_view utf8) : text_(1, L'\0') { append(utf8); }
    ~SecretWide() { wipe(text_); }
    SecretWide(const SecretWide&) = delete;
    SecretWide& operator=(const SecretWide&) = delete;

    void append(std::string_view utf8) {
        if (utf8.empty()) {
            return;
        }
        std::u16string piece = utf8_to_utf16_lossy(utf8);
        std::vector<wchar_t> grown;
        grown.reserve(text_.size() + piece.size());
        grown.insert(grown.end(), text_.begin(), text_.end() - 1);
        grown.insert(grown.end(), piece.begin(), piece.end());
        grown.push_back(L'\0');
        SecureZeroMemory(piece.data(), piece.size() * sizeof(char16_t));
        wipe(text_);
        text_.swap(grown);
    }
    const wchar_t* c_str() const noexcept { return text_.data(); }
    std::size_t length() const noexcept { return text_.size() - 1; }
    bool empty() const noexcept { return length() == 0; }

  private:
    static void wipe(std::vector<wchar_t>& v) noexcept {
        if (!v.empty()) {
            SecureZeroMemory(v.data(), v.size() * sizeof(wchar_t));
        }
    }
    std::vector<wchar_t> text_;
};

Error transport_error(const char* step) {
    Error e = last_error();
    return Error(e.hresult(), std::string(step) + ": " + e.message());
}

// One WinHTTP session handle: the flow's user agent, the time-outs of each request set on it,
// and the cookie store its requests share. WinHTTP's own cookie handling is switched off so
// that the cookies sent are exactly the ones the portable store chose.
class WinHttpSession final : public HttpsSession {
  public:
    static Result<std::unique_ptr<WinHttpSession>> open(const SecretBuffer& user_agent) {
        SecretWide agent(user_agent.view());
        WinHttpHandle handle(WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                         WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
        if (!handle) {
            return transport_error("WinHttpOpen");
        }
        return std::make_unique<WinHttpSession>(std::move(handle));
    }

    explicit WinHttpSession(WinHttpHandle handle) : handle_(std::move(handle)) {}

    Result<HttpsReply> send(const HttpsRequest& r) override { return exchange(r, &jar_); }

    // One request; the store is none for a request outside a flow.
    Result<HttpsReply> exchange(const HttpsRequest& r, CookieJar* jar) {
        VELLORA_TRY(check_request_framing(r));
        if (r.body.size() > 0xFFFFFFFFu) {
            return Error(kEInvalidArg, "request body too large");
        }
        if (!WinHttpSetTimeouts(handle_.get(), r.timeouts.resolve_ms, r.timeouts.connect_ms,
                                r.timeouts.send_ms, r.timeouts.receive_ms)) {
            return transport_error("WinHttpSetTimeouts");
        }
        const std::wstring host = utf8_to_wide(r.host);
        WinHttpHandle connection(WinHttpConnect(handle_.get(), host.c_str(), r.port, 0));
        if (!connection) {
            return transport_error("WinHttpConnect");
        }
        const std::wstring method = utf8_to_wide(r.method);
        SecretWide path(r.path);
        WinHttpHandle request(WinHttpOpenRequest(
            connection.get(), method.c_str(), path.c_str(), nullptr, WINHTTP_NO_REFERER,
            WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
        if (!request) {
            return transport_error("WinHttpOpenRequest");
        }
        DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
        if (!WinHttpSetOption(request.get(), WINHTTP_OPTION_REDIRECT_POLICY, &policy,
                              sizeof policy)) {
            return transport_error("redirect policy");
        }
        DWORD no_cookies = WINHTTP_DISABLE_COOKIES;
        if (!WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &no_cookies,
                              sizeof no_cookies)) {
            return transport_error("cookie policy");
        }

        const auto now = std::chrono::system_clock::now();
        SecretWide headers("");
        for (const auto& h : wire_headers(r, jar, now)) {
            headers.append(h.name);
            headers.append(": ");
            headers.append(h.value.view());
            headers.append("\r\n");
        }
        const BOOL sent = WinHttpSendRequest(
            request.get(), headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
            headers.empty() ? 0 : static_cast<DWORD>(headers.length()),
            r.body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<std::uint8_t*>(r.body.data()),
            static_cast<DWORD>(r.body.size()), static_cast<DWORD>(r.body.size()), 0);
        if (!sent) {
            return transport_error("WinHttpSendRequest");
        }
        if (!WinHttpReceiveResponse(request.get(), nullptr)) {
            return transport_error("WinHttpReceiveResponse");
        }

        auto status = http_status(request.get());
        if (!status) {
            return std::move(status).error();
        }
        const auto header_block =
            query_header_text(request.get(), WINHTTP_QUERY_RAW_HEADERS_CRLF, 0, kMaxHeaderBlock);
        auto body = read_http_body(request.get());
        if (!body) {
            return std::move(body).error();
        }
        return finish_https_reply(r, *status, header_block ? header_block->view() : "",
                                  std::move(*body), jar, now);
    }

  private:
    // Room for the largest header block read: 64 Set-Cookie headers of 4 KiB, in UTF-16.
    static constexpr std::size_t kMaxHeaderBlock = 1048576;

    WinHttpHandle handle_;
    CookieJar jar_;
};

class WinHttpTransport final : public HttpsTransport {
  public:
    Result<HttpsReply> send(const HttpsRequest& r) override {
        VELLORA_TRY(check_request_framing(r));
        auto session = WinHttpSession::open(r.user_agent);
        if (!session) {
            return std::move(session).error();
        }
        return (*session)->exchange(r, nullptr);
    }

    Result<std::unique_ptr<HttpsSession>> open_session(const SecretBuffer& user_agent) override {
        auto session = WinHttpSession::open(user_agent);
        if (!session) {
            return std::move(session).error();
        }
        return std::unique_ptr<HttpsSession>(std::move(*session));
    }
};

}  // namespace

Result<std::uint32_t> http_status(HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                             WINHTTP_NO_HEADER_INDEX)) {
        return transport_error("status");
    }
    return static_cast<std::uint32_t>(status);
}

Result<SecretBuffer> read_http_body(HINTERNET request) {
    std::vector<std::uint8_t> chunk(4096);
    HttpBodyCollector body;
    for (;;) {
        DWORD n = 0;
        if (!WinHttpReadData(request, chunk.data(), static_cast<DWORD>(chunk.size()), &n)) {
            Error e = transport_error("WinHttpReadData");
            SecureZeroMemory(chunk.data(), chunk.size());
            return e;
        }
        if (n == 0) {
            break;
        }
        auto added = body.add(ByteView(chunk.data(), n));
        if (!added) {
            SecureZeroMemory(chunk.data(), chunk.size());
            return std::move(added).error();
        }
    }
    SecureZeroMemory(chunk.data(), chunk.size());
    return body.take();
}

std::optional<SecretBuffer> query_header_text(HINTERNET request, DWORD query, DWORD index,
                                              std::size_t max_bytes) {
    DWORD size = 0;
    DWORD at = index;
    (void)WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX,
                              WINHTTP_NO_OUTPUT_BUFFER, &size, &at);
    if (size == 0 || size % 2 != 0 || size > max_bytes) {
        return std::nullopt;
    }
    std::vector<char16_t> wide(size / 2, u'\0');
    at = index;
    if (!WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, wide.data(), &size,
                             &at)) {
        SecureZeroMemory(wide.data(), wide.size() * sizeof(char16_t));
        return std::nullopt;
    }
    std::size_t length = wide.size();
    while (length > 0 && wide[length - 1] == u'\0') {
        --length;
    }
    std::string text = utf16_to_utf8_lossy(std::u16string_view(wide.data(), length));
    SecureZeroMemory(wide.data(), wide.size() * sizeof(char16_t));
    SecretBuffer out(text);
    SecureZeroMemory(text.data(), text.size());
    return out;
}

HttpsTransport& system_https_transport() {
    static WinHttpTransport transport;
    return transport;
}

}  // namespace vellora::lighting
