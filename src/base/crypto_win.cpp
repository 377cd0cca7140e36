// Windows CNG backend of the crypto interface (the product build).

// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "base/crypto.hpp"
#include "base/crypto_backend.hpp"

namespace vellora {

namespace {

Error nt_error(const char* what, NTSTATUS status) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
    return Error(static_cast<HResult>(HRESULT_FROM_NT(status)),
                 std::string(what) + " failed with NTSTATUS " + code);
}

struct AlgorithmCloser {
    void operator()(void* handle) const noexcept { BCryptCloseAlgorithmProvider(handle, 0); }
};
struct HashDestroyer {
    void operator()(void* handle) const noexcept { BCryptDestroyHash(handle); }
};
struct KeyDestroyer {
    void operator()(void* handle) const noexcept { BCryptDestroyKey(handle); }
};
using UniqueAlgorithm = std::unique_ptr<void, AlgorithmCloser>;
using UniqueHash = std::unique_ptr<void, HashDestroyer>;
using UniqueKey = std::unique_ptr<void, KeyDestroyer>;

constexpr std::size_t kMaxChunk = 0x40000000;  // well inside a ULONG

Result<UniqueAlgorithm> open_algorithm(const wchar_t* id, ULONG flags) {
    BCRYPT_ALG_HANDLE handle = nullptr;
    const NTSTATUS status = BCryptOpenAlgorithmProvider(&handle, id, nullptr, flags);
    if (!BCRYPT_SUCCESS(status)) {
        return nt_error("BCryptOpenAlgorithmProvider", status);
    }
    return UniqueAlgorithm(handle);
}

const wchar_t* algorithm_id(HashAlgorithm algorithm) {
    switch (algorithm) {
        case HashAlgorithm::md5:
            return BCRYPT_MD5_ALGORITHM;
        case HashAlgorithm::sha1:
            return BCRYPT_SHA1_ALGORITHM;
        case HashAlgorithm::sha256:
            return BCRYPT_SHA256_ALGORITHM;
    }
    return nullptr;
}

// CNG never writes through its input pointers, but declares them non-const.
PUCHAR mutable_bytes(const std::uint8_t* data) {
    return const_cast<PUCHAR>(data);
}

Result<UniqueHash> create_hash(BCRYPT_ALG_HANDLE algorithm, ByteView secret) {
    if (secret.size() > kMaxChunk) {
        return Error(kEInvalidArg, "HMAC key is too long");
    }
    BCRYPT_HASH_HANDLE handle = nullptr;
    // With no object buffer CNG allocates the hash state itself.
    const NTSTATUS status = BCryptCreateHash(
        algorithm, &handle, nullptr, 0, secret.empty() ? nullptr : mutable_bytes(secret.data()),
        static_cast<ULONG>(secret.size()), 0);
    if (!BCRYPT_SUCCESS(status)) {
        return nt_error("BCryptCreateHash", status);
    }
    return UniqueHash(handle);
}

Result<void> hash_data(BCRYPT_HASH_HANDLE hash, ByteView data) {
    for (std::size_t done = 0; done < data.size();) {
        const std::size_t n = std::min(kMaxChunk, data.size() - done);
        const NTSTATUS status =
            BCryptHashData(hash, mutable_bytes(data.data() + done), static_cast<ULONG>(n), 0);
        if (!BCRYPT_SUCCESS(status)) {
            return nt_error("BCryptHashData", status);
        }
        done += n;
    }
    return ok_result();
}

Result<void> finish_hash(BCRYPT_HASH_HANDLE hash, std::uint8_t* out, std::size_t size) {
    const NTSTATUS status = BCryptFinishHash(hash, out, static_cast<ULONG>(size), 0);
    if (!BCRYPT_SUCCESS(status)) {
        return nt_error("BCryptFinishHash", status);
    }
    return ok_result();
}

}  // namespace

struct Hasher::State {
    HashAlgorithm algorithm = HashAlgorithm::sha256;
    // Declared before the hash so the hash is destroyed first.
    UniqueAlgorithm provider;
    UniqueHash hash;
    bool finished = false;
};

Hasher::Hasher(std::unique_ptr<State> state) noexcept : state_(std::move(state)) {}
Hasher::Hasher(Hasher&&) noexcept = default;
Hasher& Hasher::operator=(Hasher&&) noexcept = default;
Hasher::~Hasher() = default;

Result<Hasher> Hasher::create(HashAlgorithm algorithm) {
    const wchar_t* id = algorithm_id(algorithm);
    if (id == nullptr) {
        return Error(kEInvalidArg, "unknown hash algorithm");
    }
    auto provider = open_algorithm(id, 0);
    if (!provider) {
        return std::move(provider).error();
    }
    auto hash = create_hash(provider->get(), {});
    if (!hash) {
        return std::move(hash).error();
    }
    auto state = std::make_unique<State>();
    state->algorithm = algorithm;
    state->provider = std::move(provider).value();
    state->hash = std::move(hash).value();
    return Hasher(std::move(state));
}

Result<void> Hasher::update(ByteView data) {
    if (!state_ || state_->finished) {
        return Error(kEFail, "hasher already finished");
    }
    return hash_data(state_->hash.get(), data);
}

Result<std::vector<std::uint8_t>> Hasher::finish() {
    if (!state_ || state_->finished) {
        return Error(kEFail, "hasher already finished");
    }
    state_->finished = true;
    std::vector<std::uint8_t> out(digest_size(state_->algorithm));
    VELLORA_TRY(finish_hash(state_->hash.get(), out.data(), out.size()));
    return out;
}

Result<Sha256Digest> hmac_sha256(ByteView key, ByteView data) {
    auto provider = open_algorithm(BCRYPT_SHA256_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG);
    if (!provider) {
        return std::move(provider).error();
    }
    auto hash = create_hash(provider->get(), key);
    if (!hash) {
        return std::move(hash).error();
    }
    VELLORA_TRY(hash_data(hash->get(), data));
    Sha256Digest out{};
    VELLORA_TRY(finish_hash(hash->get(), out.data(), out.size()));
    return out;
}

Result<void> random_bytes(std::span<std::uint8_t> out) {
    for (std::size_t done = 0; done < out.size();) {
        const std::size_t n = std::min(kMaxChunk, out.size() - done);
        const NTSTATUS status = BCryptGenRandom(nullptr, out.data() + done, static_cast<ULONG>(n),
                                                BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        if (!BCRYPT_SUCCESS(status)) {
            return nt_error("BCryptGenRandom", status);
        }
        done += n;
    }
    return ok_result();
}

namespace crypto_backend {

Result<void> aes128_cbc_blocks(Direction direction, Aes128Key key, AesIv iv, ByteView input,
                               std::uint8_t* output) {
    if (input.size() > kMaxChunk) {
        return Error(kEInvalidArg, "AES-CBC input is too long");
    }
    auto provider = open_algorithm(BCRYPT_AES_ALGORITHM, 0);
    if (!provider) {
        return std::move(provider).error();
    }
    NTSTATUS status =
        BCryptSetProperty(provider->get(), BCRYPT_CHAINING_MODE,
                          reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_CBC)),
                          sizeof(BCRYPT_CHAIN_MODE_CBC), 0);
    if (!BCRYPT_SUCCESS(status)) {
        return nt_error("BCryptSetProperty(ChainingMode)", status);
    }
    BCRYPT_KEY_HANDLE key_handle = nullptr;
    status =
        BCryptGenerateSymmetricKey(provider->get(), &key_handle, nullptr, 0,
                                   mutable_bytes(key.data()), static_cast<ULONG>(key.size()), 0);
    if (!BCRYPT_SUCCESS(status)) {
        return nt_error("BCryptGenerateSymmetricKey", status);
    }
    UniqueKey owned_key(key_handle);
    // CNG advances the IV buffer in place; work on a copy.
    std::uint8_t chain[kAesBlockSize];
    std::memcpy(chain, iv.data(), sizeof chain);
    ULONG written = 0;
    const auto size = static_cast<ULONG>(input.size());
    if (direction == Direction::encrypt) {
        status = BCryptEncrypt(key_handle, mutable_bytes(input.data()), size, nullptr, chain,
                               sizeof chain, output, size, &written, 0);
    } else {
        status = BCryptDecrypt(key_handle, mutable_bytes(input.data()), size, nullptr, chain,
                               sizeof chain, output, size, &written, 0);
    }
    secure_zero(chain, sizeof chain);
    if (!BCRYPT_SUCCESS(status)) {
        return nt_error(direction == Direction::encrypt ? "BCryptEncrypt" : "BCryptDecrypt",
                        status);
    }
    if (written != size) {
        return Error(kEFail, "AES-CBC produced an unexpected length");
    }
    return ok_result();
}

}  // namespace crypto_backend

}  // namespace vellora
