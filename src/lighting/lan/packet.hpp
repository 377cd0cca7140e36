#pragma once
// The lamps' UDP datagrams: the hello, the encrypted request and the checks on a reply. Every
// multi-byte number is big-endian. Pure functions over bytes.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/crypto.hpp"
#include "base/error.hpp"
#include "base/json.hpp"
#include "base/secret_buffer.hpp"

namespace vellora::lighting {

inline constexpr std::uint16_t kLampPort = 54321;
inline constexpr std::size_t kLanHeaderSize = 32;
inline constexpr std::size_t kLargestLanPayload = 65535 - kLanHeaderSize;  // 65503
inline constexpr std::size_t kLanReceiveBuffer = 8192;

// A lamp's 16-byte token; wiped when released.
struct LanToken {
    std::array<std::uint8_t, 16> bytes{};
    LanToken() = default;
    LanToken(const LanToken&) = default;
    LanToken& operator=(const LanToken&) = default;
    ~LanToken() { secure_zero(bytes.data(), bytes.size()); }
    friend bool operator==(const LanToken&, const LanToken&) = default;
};

// The AES key (MD5 of the token) and IV (MD5 of key then token); wiped when released.
struct LanCipher {
    std::array<std::uint8_t, 16> key{};
    std::array<std::uint8_t, 16> iv{};
    LanCipher() = default;
    LanCipher(const LanCipher&) = default;
    LanCipher& operator=(const LanCipher&) = default;
    ~LanCipher() {
        secure_zero(key.data(), key.size());
        secure_zero(iv.data(), iv.size());
    }
};

Result<LanCipher> derive_lan_cipher(const LanToken& token);

std::array<std::uint8_t, 32> hello_packet();

struct HelloReply {
    std::uint32_t device_id = 0;
    std::uint32_t stamp = 0;
};

// A hello reply: exactly 32 bytes starting 21 31 00 20; anything else is nullopt (skipped).
std::optional<HelloReply> parse_hello_reply(ByteView datagram);

// "id", "method", "params" in that order, compact, followed by one zero byte.
std::string request_plaintext(std::uint32_t request_id, std::string_view method,
                              const json::Value& params);

// Header plus AES-128-CBC ciphertext; fails when the ciphertext would exceed 65503 bytes.
Result<std::vector<std::uint8_t>> build_request_packet(const LanToken& token,
                                                       const LanCipher& cipher,
                                                       std::uint32_t device_id, std::uint32_t stamp,
                                                       ByteView plaintext);

enum class ReplyVerdict {
    Skip,    // not for us (too short, or it answers another request): keep listening
    Fail,    // a damaged or foreign reply: the exchange fails
    Accept,  // the answer, with its "result"
};

struct LanReply {
    ReplyVerdict verdict = ReplyVerdict::Fail;
    std::uint32_t stamp = 0;  // the lamp's stamp (Accept)
    json::Value result;       // the "result" member (Accept)
};

// Checks and decrypts one datagram received for the request.
LanReply check_reply_packet(const LanToken& token, const LanCipher& cipher, std::uint32_t device_id,
                            std::uint32_t request_id, ByteView datagram);

// The checksum of a packet: MD5 over header bytes 0..15, the token and the payload.
Result<Md5Digest> packet_checksum(ByteView header16, const LanToken& token, ByteView payload);

}  // namespace vellora::lighting
