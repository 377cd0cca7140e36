// The HTTPS seam on WinHTTP: certificate validation always on (no security flags are ever
// relaxed), redirects never followed, the request's own time-outs, and every header checked
// before anything is sent.
#include <windows.h>
#include <winhttp.h>

#include <string>
#include <vector>

#include "base/utf.hpp"
#include "base/win_error_win.hpp"
#include "lighting/https.hpp"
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

class WinHttpTransport final : public HttpsTransport {
  public:
    Result<HttpsReply> send(const HttpsRequest& r) override {
        VELLORA_TRY(check_request_framing(r));
        if (r.body.size() > 0xFFFFFFFFu) {
            return Error(kEInvalidArg, "request body too large");
        }

        SecretWide agent(r.user_agent.view());
        WinHttpHandle session(WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                          WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
        if (!session) {
            return transport_error("WinHttpOpen");
        }
        if (!WinHttpSetTimeouts(session.get(), r.timeouts.resolve_ms, r.timeouts.connect_ms,
                                r.timeouts.send_ms, r.timeouts.receive_ms)) {
            return transport_error("WinHttpSetTimeouts");
        }
        const std::wstring host = utf8_to_wide(r.host);
        WinHttpHandle connection(WinHttpConnect(session.get(), host.c_str(), r.port, 0));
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
        if (r.decompress) {
            DWORD flags = WINHTTP_DECOMPRESSION_FLAG_GZIP | WINHTTP_DECOMPRESSION_FLAG_DEFLATE;
            (void)WinHttpSetOption(request.get(), WINHTTP_OPTION_DECOMPRESSION, &flags,
                                   sizeof flags);
        }

        SecretWide headers("");
        for (const auto& h : r.headers) {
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

        HttpsReply reply;
        auto status = http_status(request.get());
        if (!status) {
            return std::move(status).error();
        }
        reply.status = *status;
        if (r.read_headers) {
            reply.location = query_header_text(request.get(), WINHTTP_QUERY_LOCATION, 0);
            for (DWORD index = 0; index < kMaxSetCookies; ++index) {
                auto cookie = query_header_text(request.get(), WINHTTP_QUERY_SET_COOKIE, index);
                if (!cookie) {
                    break;
                }
                reply.cookies.push_back(std::move(*cookie));
            }
        }
        auto body = read_http_body(request.get());
        if (!body) {
            return std::move(body).error();
        }
        reply.body = std::move(*body);
        return reply;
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
    SecretBuffer body;
    std::vector<std::uint8_t> block;  // grows by doubling; wiped before every release
    std::size_t used = 0;
    auto wipe_block = [&] {
        if (!block.empty()) {
            SecureZeroMemory(block.data(), block.size());
        }
    };
    for (;;) {
        DWORD n = 0;
        if (!WinHttpReadData(request, chunk.data(), static_cast<DWORD>(chunk.size()), &n)) {
            Error e = transport_error("WinHttpReadData");
            wipe_block();
            SecureZeroMemory(chunk.data(), chunk.size());
            return e;
        }
        if (n == 0) {
            break;
        }
        if (used + n > kMaxHttpBody) {
            wipe_block();
            SecureZeroMemory(chunk.data(), chunk.size());
            return Error(kEFail, "response body too large");
        }
        if (used + n > block.size()) {
            std::vector<std::uint8_t> grown(
                std::max<std::size_t>(used + n, block.size() * 2 + 4096));
            std::copy(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(used),
                      grown.begin());
            wipe_block();
            block.swap(grown);
        }
        std::copy(chunk.begin(), chunk.begin() + n,
                  block.begin() + static_cast<std::ptrdiff_t>(used));
        used += n;
    }
    body = SecretBuffer(block.data(), used);
    wipe_block();
    SecureZeroMemory(chunk.data(), chunk.size());
    return body;
}

std::optional<SecretBuffer> query_header_text(HINTERNET request, DWORD query, DWORD index) {
    DWORD size = 0;
    DWORD at = index;
    (void)WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX,
                              WINHTTP_NO_OUTPUT_BUFFER, &size, &at);
    if (size == 0 || size % 2 != 0 || size > 65536) {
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
