#include "base/crypto.hpp"

#include <cstring>
#include <string>

#include "base/crypto_backend.hpp"

namespace vellora {

std::size_t digest_size(HashAlgorithm algorithm) noexcept {
    switch (algorithm) {
        case HashAlgorithm::md5:
            return 16;
        case HashAlgorithm::sha1:
            return 20;
        case HashAlgorithm::sha256:
            return 32;
    }
    return 0;
}

namespace {

template <std::size_t N>
Result<std::array<std::uint8_t, N>> one_shot(HashAlgorithm algorithm, ByteView data) {
    auto hasher = Hasher::create(algorithm);
    if (!hasher) {
        return std::move(hasher).error();
    }
    VELLORA_TRY(hasher->update(data));
    auto digest = hasher->finish();
    if (!digest) {
        return std::move(digest).error();
    }
    if (digest->size() != N) {
        return Error::message_only("digest has an unexpected length");
    }
    std::array<std::uint8_t, N> out{};
    std::memcpy(out.data(), digest->data(), N);
    return out;
}

}  // namespace

Result<Md5Digest> md5(ByteView data) {
    return one_shot<16>(HashAlgorithm::md5, data);
}
Result<Sha1Digest> sha1(ByteView data) {
    return one_shot<20>(HashAlgorithm::sha1, data);
}
Result<Sha256Digest> sha256(ByteView data) {
    return one_shot<32>(HashAlgorithm::sha256, data);
}

Result<std::vector<std::uint8_t>> aes128_cbc_encrypt(Aes128Key key, AesIv iv, ByteView plaintext) {
    const std::size_t pad = kAesBlockSize - plaintext.size() % kAesBlockSize;
    // The padded copy still holds the plaintext, so it lives in a buffer that wipes itself.
    SecretBuffer padded(plaintext.size() + pad);
    if (!plaintext.empty()) {
        std::memcpy(padded.data(), plaintext.data(), plaintext.size());
    }
    std::memset(padded.data() + plaintext.size(), static_cast<int>(pad), pad);
    std::vector<std::uint8_t> out(padded.size());
    VELLORA_TRY(crypto_backend::aes128_cbc_blocks(crypto_backend::Direction::encrypt, key, iv,
                                                  ByteView(padded.data(), padded.size()),
                                                  out.data()));
    return out;
}

Result<SecretBuffer> aes128_cbc_decrypt(Aes128Key key, AesIv iv, ByteView ciphertext) {
    if (ciphertext.empty() || ciphertext.size() % kAesBlockSize != 0) {
        return Error(kEInvalidArg, "AES-CBC ciphertext is not a whole number of blocks");
    }
    SecretBuffer plain(ciphertext.size());
    VELLORA_TRY(crypto_backend::aes128_cbc_blocks(crypto_backend::Direction::decrypt, key, iv,
                                                  ciphertext, plain.data()));
    // Examine the whole last block whatever the pad value, so the time taken does not tell
    // how far the padding was valid.
    const std::uint8_t* last = plain.data() + plain.size() - kAesBlockSize;
    const unsigned pad = last[kAesBlockSize - 1];
    unsigned bad = static_cast<unsigned>(pad == 0) | static_cast<unsigned>(pad > kAesBlockSize);
    for (std::size_t i = 0; i < kAesBlockSize; ++i) {
        const unsigned in_pad = static_cast<unsigned>(kAesBlockSize - i <= pad);
        bad |= in_pad & static_cast<unsigned>(last[i] != pad);
    }
    if (bad != 0) {
        return Error::message_only("AES-CBC padding is not valid");
    }
    return SecretBuffer(plain.data(), plain.size() - pad);
}

}  // namespace vellora
