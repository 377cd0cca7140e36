// One request/reply exchange with a lamp: a handshake (reused for up to 120 s) that learns the
// lamp's clock stamp, then the encrypted request and its reply, all within 850 ms.
#include <array>
#include <limits>

#include "lighting/lan/sessions.hpp"

namespace vellora::lighting {
namespace {

std::optional<json::Value> exchange(LanSessions& sessions, LanSession& session,
                                    std::uint32_t device_id, std::uint32_t request_id,
                                    std::string_view plaintext) {
    Clock& clock = *sessions.clock;
    const Instant start = clock.now();
    const Instant deadline = start + kLanDeadline;
    std::array<std::uint8_t, kLanReceiveBuffer> buffer{};

    const bool reusable =
        session.open && start - session.open->handshake_time <= kLanHandshakeReuse;
    if (!reusable) {
        if (sessions.network == nullptr) {
            return std::nullopt;
        }
        auto socket = sessions.network->open(session.address, kLampPort, kLanSendTimeoutMs);
        if (!socket) {
            return std::nullopt;
        }
        const auto hello = hello_packet();
        if (!(*socket)->send(ByteView(hello))) {
            return std::nullopt;
        }
        for (;;) {
            const auto datagram = recv_until_deadline(**socket, clock, deadline, buffer);
            if (!datagram) {
                return std::nullopt;
            }
            const auto reply = parse_hello_reply(*datagram);
            if (!reply) {
                continue;
            }
            if (reply->device_id != device_id) {
                return std::nullopt;
            }
            session.open.reset();
            const Instant now = clock.now();
            session.open = LanExchange{std::move(*socket), now, now, reply->stamp};
            break;
        }
    }

    LanExchange& open = *session.open;
    const auto cipher = derive_lan_cipher(session.token);
    if (!cipher) {
        return std::nullopt;
    }
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::seconds>(clock.now() - open.stamp_base).count();
    const std::uint32_t stamp = open.device_stamp + static_cast<std::uint32_t>(elapsed) + 1u;
    const auto packet =
        build_request_packet(session.token, *cipher, device_id, stamp, as_bytes(plaintext));
    if (!packet) {
        return std::nullopt;
    }
    if (!open.socket->send(ByteView(*packet))) {
        return std::nullopt;
    }
    for (;;) {
        const auto datagram = recv_until_deadline(*open.socket, clock, deadline, buffer);
        if (!datagram) {
            return std::nullopt;
        }
        LanReply reply =
            check_reply_packet(session.token, *cipher, device_id, request_id, *datagram);
        switch (reply.verdict) {
            case ReplyVerdict::Skip:
                continue;
            case ReplyVerdict::Fail:
                return std::nullopt;
            case ReplyVerdict::Accept:
                open.device_stamp = reply.stamp;
                open.stamp_base = clock.now();
                return std::move(reply.result);
        }
    }
}

}  // namespace

std::optional<ByteView> recv_until_deadline(UdpSocket& socket, const Clock& clock, Instant deadline,
                                            std::span<std::uint8_t> buffer) {
    const Instant now = clock.now();
    if (now >= deadline) {
        return std::nullopt;  // no time left
    }
    // The time left, rounded up to whole milliseconds, between 1 ms and the largest 32-bit value.
    const auto left = deadline - now;
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    ms = std::max<decltype(ms)>(ms, 1);
    ms = std::min<decltype(ms)>(ms, std::numeric_limits<std::uint32_t>::max());
    const auto n = socket.receive(buffer, static_cast<std::uint32_t>(ms));
    if (!n) {
        return std::nullopt;
    }
    return ByteView(buffer.data(), *n);
}

std::optional<json::Value> lan_request(LanSessions& sessions, std::string_view device_id,
                                       std::string_view method, const json::Value& params) {
    const auto id = parse_lan_device_id(device_id);
    if (!id || sessions.clock == nullptr) {
        return std::nullopt;
    }
    const auto found = sessions.sessions.find(*id);
    if (found == sessions.sessions.end()) {
        return std::nullopt;
    }
    LanSession& session = found->second;
    if (session.retry_after && sessions.clock->now() < *session.retry_after) {
        return std::nullopt;
    }
    const std::uint32_t request_id = sessions.next_request_id + 1u;
    sessions.next_request_id = request_id;
    const std::string plaintext = request_plaintext(request_id, method, params);

    auto result = exchange(sessions, session, *id, request_id, plaintext);
    if (!result) {
        session.open.reset();
        session.retry_after = sessions.clock->now() + kLanPause;
    }
    return result;
}

}  // namespace vellora::lighting
