#include "lighting/cloud/rc4.hpp"

#include <utility>

namespace vellora::lighting {

Rc4::Rc4(ByteView key, std::size_t drop) {
    for (std::size_t n = 0; n < 256; ++n) {
        s_[n] = static_cast<std::uint8_t>(n);
    }
    if (!key.empty()) {
        std::uint8_t j = 0;
        for (std::size_t n = 0; n < 256; ++n) {
            j = static_cast<std::uint8_t>(j + s_[n] + key[n % key.size()]);
            std::swap(s_[n], s_[j]);
        }
    }
    for (std::size_t n = 0; n < drop; ++n) {
        i_ = static_cast<std::uint8_t>(i_ + 1);
        j_ = static_cast<std::uint8_t>(j_ + s_[i_]);
        std::swap(s_[i_], s_[j_]);
    }
}

Rc4::~Rc4() {
    secure_zero(s_.data(), s_.size());
    secure_zero(&i_, 1);
    secure_zero(&j_, 1);
}

void Rc4::apply(std::span<std::uint8_t> bytes) noexcept {
    for (auto& b : bytes) {
        i_ = static_cast<std::uint8_t>(i_ + 1);
        j_ = static_cast<std::uint8_t>(j_ + s_[i_]);
        std::swap(s_[i_], s_[j_]);
        b ^= s_[static_cast<std::uint8_t>(s_[i_] + s_[j_])];
    }
}

SecretBuffer rc4_apply(ByteView signed_nonce, ByteView bytes) {
    SecretBuffer out(bytes.data(), bytes.size());
    Rc4 cipher(signed_nonce, kCloudRc4Drop);
    cipher.apply(std::span<std::uint8_t>(out.data(), out.size()));
    return out;
}

}  // namespace vellora::lighting
