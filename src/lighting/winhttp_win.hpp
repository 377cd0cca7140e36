#pragma once
// WinHTTP pieces shared by the cloud transport and the account service's requests.

#include <windows.h>
#include <winhttp.h>

#include <cstdint>
#include <optional>

#include "base/error.hpp"
#include "base/secret_buffer.hpp"
#include "base/unique_handle_win.hpp"

namespace vellora::lighting {

struct WinHttpHandleTraits {
    using Handle = HINTERNET;
    static Handle invalid() noexcept { return nullptr; }
    static void close(Handle h) noexcept { WinHttpCloseHandle(h); }
};
using WinHttpHandle = UniqueHandle<WinHttpHandleTraits>;

// The numeric status code.
Result<std::uint32_t> http_status(HINTERNET request);
// The whole body, read in chunks of 4096 bytes; a body above 1 MiB fails.
Result<SecretBuffer> read_http_body(HINTERNET request);
// One response header as UTF-8 text (unpaired surrogates become U+FFFD, trailing NULs dropped);
// none when it is absent, empty, oddly sized or above max_bytes of UTF-16.
std::optional<SecretBuffer> query_header_text(HINTERNET request, DWORD query, DWORD index,
                                              std::size_t max_bytes = 65536);

}  // namespace vellora::lighting
