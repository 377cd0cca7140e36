#include "lighting/lan/packet.hpp"

#include <algorithm>
#include <cstring>

#include "base/utf.hpp"
#include "lighting/records_json.hpp"

namespace vellora::lighting {
namespace {

constexpr std::uint8_t kMagic0 = 0x21;
constexpr std::uint8_t kMagic1 = 0x31;

void put_u16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}

void put_u32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

std::uint16_t get_u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::uint32_t get_u32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

LanReply fail() {
    return LanReply{ReplyVerdict::Fail, 0, {}};
}
LanReply skip() {
    return LanReply{ReplyVerdict::Skip, 0, {}};
}

}  // namespace

Result<LanCipher> derive_lan_cipher(const LanToken& token) {
    LanCipher cipher;
    auto key = md5(ByteView(token.bytes));
    if (!key) {
        return std::move(key).error();
    }
    std::memcpy(cipher.key.data(), key->data(), 16);
    secure_zero(key->data(), key->size());
    std::array<std::uint8_t, 32> key_token{};
    std::memcpy(key_token.data(), cipher.key.data(), 16);
    std::memcpy(key_token.data() + 16, token.bytes.data(), 16);
    auto iv = md5(ByteView(key_token));
    secure_zero(key_token.data(), key_token.size());
    if (!iv) {
        return std::move(iv).error();
    }
    std::memcpy(cipher.iv.data(), iv->data(), 16);
    secure_zero(iv->data(), iv->size());
    return cipher;
}

std::array<std::uint8_t, 32> hello_packet() {
    std::array<std::uint8_t, 32> p{};
    p.fill(0xFF);
    p[0] = kMagic0;
    p[1] = kMagic1;
    put_u16(&p[2], 32);
    return p;
}

std::optional<HelloReply> parse_hello_reply(ByteView d) {
    if (d.size() != 32 || d[0] != kMagic0 || d[1] != kMagic1 || d[2] != 0x00 || d[3] != 0x20) {
        return std::nullopt;
    }
    return HelloReply{get_u32(&d[8]), get_u32(&d[12])};
}

std::string request_plaintext(std::uint32_t request_id, std::string_view method,
                              const json::Value& params) {
    const json::Value request = json::Value::object({
        {"id", json::Value::number_u64(request_id)},
        {"method", json::Value::string(std::string(method))},
        {"params", params},
    });
    // The three keys are already in byte order, so sorting keeps them and orders every item
    // object inside "params" the way the lamps' own clients write them.
    std::string text = json::to_compact(request, json::KeyOrder::Sorted);
    text.push_back('\0');
    return text;
}

Result<Md5Digest> packet_checksum(ByteView header16, const LanToken& token, ByteView payload) {
    auto hasher = Hasher::create(HashAlgorithm::md5);
    if (!hasher) {
        return std::move(hasher).error();
    }
    VELLORA_TRY(hasher->update(header16.first(16)));
    VELLORA_TRY(hasher->update(ByteView(token.bytes)));
    VELLORA_TRY(hasher->update(payload));
    auto digest = hasher->finish();
    if (!digest) {
        return std::move(digest).error();
    }
    Md5Digest out{};
    std::memcpy(out.data(), digest->data(), out.size());
    return out;
}

Result<std::vector<std::uint8_t>> build_request_packet(const LanToken& token,
                                                       const LanCipher& cipher,
                                                       std::uint32_t device_id, std::uint32_t stamp,
                                                       ByteView plaintext) {
    if ((plaintext.size() / 16 + 1) * 16 > kLargestLanPayload) {
        return Error(kEInvalidArg, "request too large for one datagram");
    }
    auto ciphertext = aes128_cbc_encrypt(Aes128Key(cipher.key), AesIv(cipher.iv), plaintext);
    if (!ciphertext) {
        return std::move(ciphertext).error();
    }
    std::vector<std::uint8_t> packet(kLanHeaderSize + ciphertext->size());
    std::uint8_t* p = packet.data();
    p[0] = kMagic0;
    p[1] = kMagic1;
    put_u16(p + 2, static_cast<std::uint16_t>(packet.size()));
    put_u32(p + 4, 0);
    put_u32(p + 8, device_id);
    put_u32(p + 12, stamp);
    std::memcpy(p + kLanHeaderSize, ciphertext->data(), ciphertext->size());
    auto sum = packet_checksum(ByteView(p, 16), token, ByteView(*ciphertext));
    if (!sum) {
        return std::move(sum).error();
    }
    std::memcpy(p + 16, sum->data(), 16);
    return packet;
}

LanReply check_reply_packet(const LanToken& token, const LanCipher& cipher, std::uint32_t device_id,
                            std::uint32_t request_id, ByteView d) {
    if (d.size() < kLanHeaderSize + 1) {
        return skip();
    }
    if (d[0] != kMagic0 || d[1] != kMagic1 || get_u16(&d[2]) != d.size() ||
        get_u32(&d[8]) != device_id) {
        return fail();
    }
    const ByteView payload = d.subspan(kLanHeaderSize);
    const auto sum = packet_checksum(d.first(16), token, payload);
    if (!sum || !std::equal(sum->begin(), sum->end(), d.begin() + 16)) {
        return fail();
    }
    if (payload.size() % kAesBlockSize != 0) {
        return fail();
    }
    auto plain = aes128_cbc_decrypt(Aes128Key(cipher.key), AesIv(cipher.iv), payload);
    if (!plain || !is_valid_utf8(plain->view())) {
        return fail();
    }
    std::string_view text = plain->view();
    while (!text.empty() && text.back() == '\0') {
        text.remove_suffix(1);
    }
    auto reply = parse_record_text(text);
    if (!reply) {
        return fail();
    }
    const json::Value* id = reply->is_object() ? reply->find("id") : nullptr;
    const auto id_value = id != nullptr && id->is_integer_text() ? id->as_u64() : std::nullopt;
    if (!id_value || *id_value != request_id) {
        return skip();  // an answer to an older request
    }
    LanReply out;
    out.stamp = get_u32(&d[12]);
    json::Value* result = reply->find("result");
    if (result == nullptr) {
        out.verdict = ReplyVerdict::Fail;
        return out;
    }
    out.verdict = ReplyVerdict::Accept;
    out.result = std::move(*result);
    return out;
}

}  // namespace vellora::lighting
