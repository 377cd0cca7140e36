#include "lighting/lan/sessions.hpp"

#include <cstring>
#include <string>
#include <vector>

#include "lighting/ipv4_text.hpp"
#include "lighting/records_json.hpp"
#include "lighting/storage.hpp"

namespace vellora::lighting {
namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::optional<std::uint32_t> parse_lan_device_id(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > 0xFFFFFFFFu) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(value);
}

std::optional<LanToken> parse_lan_token(std::string_view text) {
    if (text.size() != 32) {
        return std::nullopt;
    }
    LanToken token;
    for (std::size_t i = 0; i < 16; ++i) {
        const int hi = hex_digit(text[2 * i]);
        const int lo = hex_digit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            return std::nullopt;
        }
        token.bytes[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    bool all_zero = true;
    bool all_ones = true;
    for (const auto b : token.bytes) {
        all_zero = all_zero && b == 0x00;
        all_ones = all_ones && b == 0xFF;
    }
    if (all_zero || all_ones) {
        return std::nullopt;
    }
    return token;
}

bool is_private_ipv4(const Ipv4Address& a) {
    const auto& o = a.octets;
    return o[0] == 10 || (o[0] == 172 && (o[1] & 0xF0) == 16) || (o[0] == 192 && o[1] == 168) ||
           (o[0] == 169 && o[1] == 254);
}

void append_hex(SecretBuffer& out, ByteView bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (const auto b : bytes) {
        const char pair[2] = {kDigits[b >> 4], kDigits[b & 15]};
        out.append(pair, 2);
    }
}

void add_lan_hint(LanSessions& sessions, std::string_view device_id, std::string_view address,
                  std::string_view token_text) {
    const auto id = parse_lan_device_id(device_id);
    if (!id || address.size() >= 16) {
        return;
    }
    const auto ip = parse_ipv4(address);
    if (!ip) {
        return;
    }
    auto token = parse_lan_token(token_text);
    if (!token || !is_private_ipv4(*ip)) {
        return;
    }
    const auto existing = sessions.sessions.find(*id);
    if (existing != sessions.sessions.end() && existing->second.address == *ip &&
        existing->second.token == *token) {
        return;  // same lamp, same access: keep its socket, stamps and pause
    }
    LanSession fresh;
    fresh.address = *ip;
    fresh.token = *token;
    // Assigning drops the replaced session's open exchange, which closes its socket.
    sessions.sessions.insert_or_assign(*id, std::move(fresh));
    sessions.dirty = true;
}

Hint lan_session_hint(std::uint32_t device_id, const LanSession& session) {
    Hint h;
    h.device_id = std::to_string(device_id);
    h.address = session.address;
    append_hex(h.token, ByteView(session.token.bytes));
    return h;
}

LanSessions load_lan_sessions(const LightingPlatform& platform,
                              const std::filesystem::path& folder) {
    LanSessions sessions;
    sessions.network = platform.udp;
    sessions.clock = platform.clock;
    sessions.protector = platform.protector;

    std::vector<Hint> hints;
    if (platform.protector != nullptr) {
        if (auto plain = read_unprotected(*platform.protector,
                                          folder / std::filesystem::path(kLanFileName))) {
            if (auto read = hints_from_text(plain->view())) {
                hints = std::move(*read);
            }
            wipe_buffer(*plain);
        }
    }

    std::uint8_t seed[4] = {};
    if (platform.random != nullptr && platform.random->fill(seed)) {
        std::uint32_t n = 0;
        std::memcpy(&n, seed, sizeof n);
        sessions.next_request_id = n % 10000;
    }

    for (auto& hint : hints) {
        add_lan_hint(sessions, hint.device_id, format_ipv4(hint.address), hint.token.view());
        wipe_buffer(hint.token);
    }
    sessions.dirty = false;
    return sessions;
}

void save_lan_sessions(LanSessions& sessions, DataProtector& protector,
                       const std::filesystem::path& folder) {
    if (!sessions.dirty) {
        return;
    }
    std::vector<Hint> hints;
    hints.reserve(sessions.sessions.size());
    for (const auto& [id, session] : sessions.sessions) {
        hints.push_back(lan_session_hint(id, session));
    }
    SecretBuffer text = hints_to_text(hints);
    sessions.dirty =
        !protect_and_write(protector, folder / std::filesystem::path(kLanFileName), text.view())
             .ok();
    wipe_buffer(text);
}

void save_lan_sessions(LanSessions& sessions, const std::filesystem::path& folder) {
    if (sessions.protector == nullptr) {
        return;  // never loaded through a platform: nothing to protect the file with
    }
    save_lan_sessions(sessions, *sessions.protector, folder);
}

}  // namespace vellora::lighting
