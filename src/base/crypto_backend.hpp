#pragma once
// Block-level AES that each crypto backend supplies; padding and its checks are shared so both
// builds accept and refuse exactly the same inputs. Internal to the base module.

#include <cstdint>

#include "base/crypto.hpp"

namespace vellora::crypto_backend {

enum class Direction { encrypt, decrypt };

// CBC over whole blocks, no padding. input.size() is a non-zero multiple of kAesBlockSize and
// output has room for input.size() bytes.
Result<void> aes128_cbc_blocks(Direction direction, Aes128Key key, AesIv iv, ByteView input,
                               std::uint8_t* output);

}  // namespace vellora::crypto_backend
