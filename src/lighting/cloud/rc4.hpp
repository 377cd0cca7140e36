#pragma once
// RC4 with the first 1024 keystream bytes dropped, as the vendor's cloud API uses it. The
// cipher state is wiped when the cipher is released.

#include <array>
#include <cstdint>
#include <span>

#include "base/crypto.hpp"
#include "base/secret_buffer.hpp"

namespace vellora::lighting {

class Rc4 {
  public:
    // Keys are 1..256 bytes; the keystream starts after `drop` bytes.
    Rc4(ByteView key, std::size_t drop);
    ~Rc4();
    Rc4(const Rc4&) = delete;
    Rc4& operator=(const Rc4&) = delete;

    // XORs the keystream into the bytes in place.
    void apply(std::span<std::uint8_t> bytes) noexcept;

  private:
    std::array<std::uint8_t, 256> s_{};
    std::uint8_t i_ = 0;
    std::uint8_t j_ = 0;
};

inline constexpr std::size_t kCloudRc4Drop = 1024;

// A fresh cipher keyed with the signed nonce, applied to a copy of the bytes.
SecretBuffer rc4_apply(ByteView signed_nonce, ByteView bytes);

}  // namespace vellora::lighting
