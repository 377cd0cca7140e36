#pragma once
// The table of lamps reachable over the local network ("lan.dat" holds its hints) and one
// request/reply exchange with a lamp. Nothing here reports an error text: a failure only sends
// the caller to the cloud and pauses the lamp's local path for 10 s.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

#include "base/clock.hpp"
#include "base/json.hpp"
#include "lighting/lan/packet.hpp"
#include "lighting/lan/udp.hpp"
#include "lighting/platform.hpp"
#include "lighting/records.hpp"

namespace vellora::lighting {

inline constexpr std::string_view kLanFileName = "lan.dat";
inline constexpr std::chrono::milliseconds kLanDeadline{850};
inline constexpr std::uint32_t kLanSendTimeoutMs = 200;
inline constexpr std::chrono::seconds kLanHandshakeReuse{120};
inline constexpr std::chrono::seconds kLanPause{10};

// A handshake with a lamp that is still usable.
struct LanExchange {
    std::unique_ptr<UdpSocket> socket;
    Instant handshake_time{};
    Instant stamp_base{};
    std::uint32_t device_stamp = 0;
};

struct LanSession {
    Ipv4Address address;
    LanToken token;
    std::optional<LanExchange> open;
    std::optional<Instant> retry_after;
};

struct LanSessions {
    std::unordered_map<std::uint32_t, LanSession> sessions;
    std::uint32_t next_request_id = 0;
    bool dirty = false;
    // Seams the exchanges and the file use.
    UdpNetwork* network = nullptr;
    Clock* clock = nullptr;
    DataProtector* protector = nullptr;
};

// Reads "lan.dat" (an unreadable or damaged file gives an empty table), seeds the request ids
// from the platform's random source and leaves the table clean. Never fails.
LanSessions load_lan_sessions(const LightingPlatform& platform,
                              const std::filesystem::path& folder);

// Writes "lan.dat" when the table is dirty; the flag stays set when the write failed. The
// first form uses the protector the table was loaded with.
void save_lan_sessions(LanSessions& sessions, const std::filesystem::path& folder);
void save_lan_sessions(LanSessions& sessions, DataProtector& protector,
                       const std::filesystem::path& folder);

// Adds or replaces a lamp's session when the id, address and token are valid and the address
// is private; otherwise nothing changes.
void add_lan_hint(LanSessions& sessions, std::string_view device_id, std::string_view address,
                  std::string_view token);

Hint lan_session_hint(std::uint32_t device_id, const LanSession& session);

// One request/reply exchange; the reply's "result", or nullopt on any failure.
std::optional<json::Value> lan_request(LanSessions& sessions, std::string_view device_id,
                                       std::string_view method, const json::Value& params);

// One datagram before the deadline, or nullopt. The returned view lies in the buffer.
std::optional<ByteView> recv_until_deadline(UdpSocket& socket, const Clock& clock, Instant deadline,
                                            std::span<std::uint8_t> buffer);

// Validation pieces, shared with the cloud listing of lamps.
std::optional<std::uint32_t> parse_lan_device_id(std::string_view text);
std::optional<LanToken> parse_lan_token(std::string_view text);
bool is_private_ipv4(const Ipv4Address& address);
// Appends each byte as two lower-case hexadecimal digits.
void append_hex(SecretBuffer& out, ByteView bytes);

}  // namespace vellora::lighting
