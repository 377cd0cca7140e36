#pragma once
// Standard Base64 (RFC 4648 section 4: "+", "/", "=" padding).
//
// Decoding is strict: the text must be the canonical encoding of some bytes. That means its
// length is a multiple of 4, "=" appears only as one or two final padding characters, the
// unused low bits of the last character before the padding are zero, and nothing else (no
// white space, no line breaks, no URL-safe letters) is accepted. Callers that receive text
// with surrounding white space trim it first.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/secret_buffer.hpp"

namespace vellora {

std::string base64_encode(std::span<const std::uint8_t> bytes);
inline std::string base64_encode(std::string_view text) {
    return base64_encode(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The decoded bytes are often key material, so they come back in a buffer that wipes itself.
Result<SecretBuffer> base64_decode(std::string_view text);

}  // namespace vellora
