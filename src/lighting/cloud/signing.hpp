#pragma once
// The cloud API's request signing: nonce, signed nonce, the SHA-1 request signature and
// percent-encoding of form fields.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/crypto.hpp"
#include "base/error.hpp"
#include "base/secret_buffer.hpp"
#include "lighting/platform.hpp"
#include "lighting/secret_writer.hpp"

namespace vellora::lighting {

// 8 random bytes, then the whole minutes since 1970-01-01 UTC as a big-endian 32-bit number.
using CloudNonce = std::array<std::uint8_t, 12>;

// Fails when the generator fails or the clock stands before 1970.
Result<CloudNonce> make_nonce(RandomSource& random, const WallClock& clock);

// SHA-256 over the decoded ssecurity bytes followed by the nonce; the RC4 key of the request.
Result<SecretBuffer> signed_nonce(ByteView ssecurity, const CloudNonce& nonce);

struct SignEntry {
    std::string_view name;
    std::string_view value;
};

// Base64 of SHA-1 over "POST&" + path + ("&" + name + "=" + value)... + "&" + Base64(signed
// nonce). The path is the API path without "/app"; values enter as they are.
Result<std::string> sign_request(std::string_view api_path, ByteView signed_nonce,
                                 std::span<const SignEntry> entries);

// Appends the bytes with every byte outside A-Z a-z 0-9 - . _ ~ written as %XX (upper case).
void percent_encode(SecretWriter& out, ByteView bytes);
void percent_encode(std::string& out, ByteView bytes);

// Base64 text of secret bytes, kept in a wiping buffer.
SecretBuffer secret_base64(ByteView bytes);

}  // namespace vellora::lighting
