#pragma once
// WinHTTP pieces shared by the cloud transport and the account service's requests.

#include <windows.h>
#include <winhttp.h>

#include <cstdint>
#include <optional>

#include "base/error.hpp"
#include "base/secret_buffer.hpp"

namespace vellora::lighting {

class WinHttpHandle {
  public:
    explicit WinHttpHandle(HINTERNET h = nullptr) noexcept : h_(h) {}
    ~WinHttpHandle() {
        if (h_ != nullptr) {
            WinHttpCloseHandle(h_);
        }
    }
    WinHttpHandle(const WinHttpHandle&) = delete;
    WinHttpHandle& operator=(const WinHttpHandle&) = delete;
    WinHttpHandle(WinHttpHandle&& other) noexcept : h_(other.h_) { other.h_ = nullptr; }
    WinHttpHandle& operator=(WinHttpHandle&&) = delete;
    HINTERNET get() const noexcept { return h_; }
    explicit operator bool() const noexcept { return h_ != nullptr; }

  private:
    HINTERNET h_;
};

// The numeric status code.
Result<std::uint32_t> http_status(HINTERNET request);
// The whole body, read in chunks of 4096 bytes; a body above 1 MiB fails.
Result<SecretBuffer> read_http_body(HINTERNET request);
// One response header as UTF-8 text (unpaired surrogates become U+FFFD, trailing NULs dropped);
// none when it is absent, empty, oddly sized or above max_bytes of UTF-16.
std::optional<SecretBuffer> query_header_text(HINTERNET request, DWORD query, DWORD index,
                                             std::size_t max_bytes = 65536);

}  // namespace vellora::lighting
