#include "lighting/cloud/signing.hpp"

#include <chrono>

#include "base/base64.hpp"

namespace vellora::lighting {
namespace {

bool is_unreserved(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

template <typename Out>
void percent_encode_into(Out& out, ByteView bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::size_t run = 0;
    auto flush = [&](std::size_t end) {
        if (end > run) {
            out.append(
                std::string_view(reinterpret_cast<const char*>(bytes.data()) + run, end - run));
        }
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t c = bytes[i];
        if (is_unreserved(c)) {
            continue;
        }
        flush(i);
        const char escaped[3] = {'%', kHex[c >> 4], kHex[c & 15]};
        out.append(std::string_view(escaped, 3));
        run = i + 1;
    }
    flush(bytes.size());
}

}  // namespace

Result<CloudNonce> make_nonce(RandomSource& random, const WallClock& clock) {
    CloudNonce nonce{};
    VELLORA_TRY(random.fill(std::span<std::uint8_t>(nonce.data(), 8)));
    const auto since_epoch = clock.now().time_since_epoch();
    if (since_epoch < std::chrono::system_clock::duration::zero()) {
        return Error(kEFail, "the system clock stands before 1970");
    }
    const auto minutes = static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::minutes>(since_epoch).count());
    nonce[8] = static_cast<std::uint8_t>(minutes >> 24);
    nonce[9] = static_cast<std::uint8_t>(minutes >> 16);
    nonce[10] = static_cast<std::uint8_t>(minutes >> 8);
    nonce[11] = static_cast<std::uint8_t>(minutes);
    return nonce;
}

Result<SecretBuffer> signed_nonce(ByteView ssecurity, const CloudNonce& nonce) {
    SecretBuffer input(ssecurity.data(), ssecurity.size());
    input.append(nonce.data(), nonce.size());
    auto digest = sha256(ByteView(input.data(), input.size()));
    if (!digest) {
        return std::move(digest).error();
    }
    SecretBuffer out(digest->data(), digest->size());
    secure_zero(digest->data(), digest->size());
    return out;
}

SecretBuffer secret_base64(ByteView bytes) {
    std::string text = base64_encode(bytes);
    SecretBuffer out(text);
    secure_zero(text.data(), text.size());
    return out;
}

Result<std::string> sign_request(std::string_view api_path, ByteView signed_nonce,
                                 std::span<const SignEntry> entries) {
    SecretWriter text(256);
    text.append("POST&");
    text.append(api_path);
    for (const auto& e : entries) {
        text.append("&");
        text.append(e.name);
        text.append("=");
        text.append(e.value);
    }
    text.append("&");
    const SecretBuffer nonce_text = secret_base64(signed_nonce);
    text.append(nonce_text.view());
    auto digest = sha1(text.view());
    if (!digest) {
        return std::move(digest).error();
    }
    return base64_encode(ByteView(*digest));
}

void percent_encode(SecretWriter& out, ByteView bytes) {
    percent_encode_into(out, bytes);
}
void percent_encode(std::string& out, ByteView bytes) {
    percent_encode_into(out, bytes);
}

}  // namespace vellora::lighting
