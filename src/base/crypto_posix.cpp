// OpenSSL libcrypto backend of the crypto interface (native build).

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

#include "base/crypto.hpp"
#include "base/crypto_backend.hpp"

namespace vellora {

namespace {

Error openssl_error(const char* what) {
    std::string message = std::string(what) + " failed";
    const unsigned long code = ERR_get_error();
    if (code != 0) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        message += ": ";
        message += text;
    }
    ERR_clear_error();
    return Error(kEFail, std::move(message));
}

const EVP_MD* evp_digest(HashAlgorithm algorithm) {
    switch (algorithm) {
        case HashAlgorithm::md5:
            return EVP_md5();
        case HashAlgorithm::sha1:
            return EVP_sha1();
        case HashAlgorithm::sha256:
            return EVP_sha256();
    }
    return nullptr;
}

struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const noexcept { EVP_CIPHER_CTX_free(ctx); }
};

}  // namespace

struct Hasher::State {
    explicit State(HashAlgorithm a) : algorithm(a) {}
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() { EVP_MD_CTX_free(ctx); }

    HashAlgorithm algorithm;
    EVP_MD_CTX* ctx = nullptr;
    bool finished = false;
};

Hasher::Hasher(std::unique_ptr<State> state) noexcept : state_(std::move(state)) {}
Hasher::Hasher(Hasher&&) noexcept = default;
Hasher& Hasher::operator=(Hasher&&) noexcept = default;
Hasher::~Hasher() = default;

Result<Hasher> Hasher::create(HashAlgorithm algorithm) {
    auto state = std::make_unique<State>(algorithm);
    state->ctx = EVP_MD_CTX_new();
    if (state->ctx == nullptr) {
        return openssl_error("EVP_MD_CTX_new");
    }
    const EVP_MD* md = evp_digest(algorithm);
    if (md == nullptr) {
        return Error(kEInvalidArg, "unknown hash algorithm");
    }
    if (EVP_DigestInit_ex(state->ctx, md, nullptr) != 1) {
        return openssl_error("EVP_DigestInit_ex");
    }
    return Hasher(std::move(state));
}

Result<void> Hasher::update(ByteView data) {
    if (!state_ || state_->finished) {
        return Error(kEFail, "hasher already finished");
    }
    if (!data.empty() && EVP_DigestUpdate(state_->ctx, data.data(), data.size()) != 1) {
        return openssl_error("EVP_DigestUpdate");
    }
    return ok_result();
}

Result<std::vector<std::uint8_t>> Hasher::finish() {
    if (!state_ || state_->finished) {
        return Error(kEFail, "hasher already finished");
    }
    state_->finished = true;
    std::vector<std::uint8_t> out(EVP_MAX_MD_SIZE);
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(state_->ctx, out.data(), &size) != 1) {
        return openssl_error("EVP_DigestFinal_ex");
    }
    out.resize(size);
    return out;
}

Result<Sha256Digest> hmac_sha256(ByteView key, ByteView data) {
    if (key.size() > static_cast<std::size_t>(INT_MAX)) {
        return Error(kEInvalidArg, "HMAC key is too long");
    }
    // OpenSSL treats a null key pointer differently from an empty key; always pass storage.
    static const std::uint8_t empty_key = 0;
    const std::uint8_t* key_data = key.empty() ? &empty_key : key.data();
    const std::uint8_t* data_ptr = data.empty() ? &empty_key : data.data();
    Sha256Digest out{};
    unsigned int size = 0;
    if (HMAC(EVP_sha256(), key_data, static_cast<int>(key.size()), data_ptr, data.size(),
             out.data(), &size) == nullptr ||
        size != out.size()) {
        return openssl_error("HMAC");
    }
    return out;
}

Result<void> random_bytes(std::span<std::uint8_t> out) {
    constexpr std::size_t kChunk = 1u << 30;
    for (std::size_t done = 0; done < out.size();) {
        const std::size_t n = std::min(kChunk, out.size() - done);
        if (RAND_bytes(out.data() + done, static_cast<int>(n)) != 1) {
            return openssl_error("RAND_bytes");
        }
        done += n;
    }
    return ok_result();
}

namespace crypto_backend {

Result<void> aes128_cbc_blocks(Direction direction, Aes128Key key, AesIv iv, ByteView input,
                               std::uint8_t* output) {
    if (input.size() > static_cast<std::size_t>(INT_MAX) - kAesBlockSize) {
        return Error(kEInvalidArg, "AES-CBC input is too long");
    }
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) {
        return openssl_error("EVP_CIPHER_CTX_new");
    }
    const int enc = direction == Direction::encrypt ? 1 : 0;
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv.data(), enc) != 1) {
        return openssl_error("EVP_CipherInit_ex");
    }
    // Padding is handled by the shared layer.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), output, &written, input.data(),
                         static_cast<int>(input.size())) != 1) {
        return openssl_error("EVP_CipherUpdate");
    }
    int tail = 0;
    if (EVP_CipherFinal_ex(ctx.get(), output + written, &tail) != 1) {
        return openssl_error("EVP_CipherFinal_ex");
    }
    if (static_cast<std::size_t>(written) + static_cast<std::size_t>(tail) != input.size()) {
        return Error(kEFail, "AES-CBC produced an unexpected length");
    }
    return ok_result();
}

}  // namespace crypto_backend

}  // namespace vellora
