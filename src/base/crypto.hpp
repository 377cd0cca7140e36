#pragma once
// Digests, HMAC, AES-128-CBC and system random bytes behind one interface. The Windows build
// uses CNG (bcrypt); the native build uses OpenSSL's libcrypto. Both pass the same vectors.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "base/secret_buffer.hpp"

namespace vellora {

using ByteView = std::span<const std::uint8_t>;

inline ByteView as_bytes(std::string_view text) noexcept {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

using Md5Digest = std::array<std::uint8_t, 16>;
using Sha1Digest = std::array<std::uint8_t, 20>;
using Sha256Digest = std::array<std::uint8_t, 32>;

inline constexpr std::size_t kAesBlockSize = 16;
using Aes128Key = std::span<const std::uint8_t, 16>;
using AesIv = std::span<const std::uint8_t, kAesBlockSize>;

Result<Md5Digest> md5(ByteView data);
Result<Sha1Digest> sha1(ByteView data);
Result<Sha256Digest> sha256(ByteView data);
inline Result<Md5Digest> md5(std::string_view text) {
    return md5(as_bytes(text));
}
inline Result<Sha1Digest> sha1(std::string_view text) {
    return sha1(as_bytes(text));
}
inline Result<Sha256Digest> sha256(std::string_view text) {
    return sha256(as_bytes(text));
}

Result<Sha256Digest> hmac_sha256(ByteView key, ByteView data);

enum class HashAlgorithm { md5, sha1, sha256 };

std::size_t digest_size(HashAlgorithm algorithm) noexcept;

// Incremental digest for input that arrives in pieces (a file read in chunks). After finish()
// the hasher is spent; further calls fail.
class Hasher {
  public:
    static Result<Hasher> create(HashAlgorithm algorithm);

    Hasher(Hasher&&) noexcept;
    Hasher& operator=(Hasher&&) noexcept;
    ~Hasher();

    Result<void> update(ByteView data);
    // digest_size(algorithm) bytes.
    Result<std::vector<std::uint8_t>> finish();

    struct State;

  private:
    explicit Hasher(std::unique_ptr<State> state) noexcept;
    std::unique_ptr<State> state_;
};

// PKCS#7 padding is always added: the ciphertext is the plaintext length rounded up to the next
// whole block (a full padding block when the length is already a multiple of 16).
Result<std::vector<std::uint8_t>> aes128_cbc_encrypt(Aes128Key key, AesIv iv, ByteView plaintext);

// Fails for a ciphertext that is empty or not whole blocks, and for padding that is not valid
// PKCS#7 (pad byte 1..16, every pad byte equal to it).
Result<SecretBuffer> aes128_cbc_decrypt(Aes128Key key, AesIv iv, ByteView ciphertext);

// Fills the buffer from the system's preferred generator.
Result<void> random_bytes(std::span<std::uint8_t> out);

}  // namespace vellora
