#pragma once
// A lamp's side of the local-network protocol, written apart from the program's own packet
// code (only the digest and AES primitives are shared), so that the two sides check each
// other. It answers hellos and encrypted calls, and misbehaves on request.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.hpp"
#include "base/crypto.hpp"
#include "base/json.hpp"
#include "lighting/lan/udp.hpp"

namespace vellora::lighting::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes hex_bytes(std::string_view hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(
            static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

inline std::string to_hex(ByteView bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const auto b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

enum class LampMode {
    Normal,
    Silent,            // never answers anything
    SilentAfterHello,  // answers the hello, never a call
    Garbage,           // answers calls with random-looking bytes
    WrongChecksum,     // a reply whose checksum is off by one bit
    WrongDevice,       // a reply that names another lamp
    HelloWrongDevice,  // a hello reply that names another lamp
    StaleFirst,        // first a reply to the previous request id, then the right one
    NoResult,          // an error object without "result"
    ShortFirst,        // a stray short datagram before the reply
};

class FakeLampBrain {
  public:
    FakeLampBrain(std::uint32_t device_id, std::string_view token_hex) : device_id(device_id) {
        const Bytes t = hex_bytes(token_hex);
        std::memcpy(token.data(), t.data(), 16);
        const auto k = md5(ByteView(token));
        std::memcpy(key.data(), k->data(), 16);
        Bytes kt(key.begin(), key.end());
        kt.insert(kt.end(), token.begin(), token.end());
        const auto v = md5(ByteView(kt));
        std::memcpy(iv.data(), v->data(), 16);
    }

    // The datagrams the lamp sends back for one it received.
    std::vector<Bytes> respond(ByteView in) {
        ++datagrams_in;
        if (mode == LampMode::Silent) {
            return {};
        }
        if (in.size() == 32 && in[0] == 0x21 && in[1] == 0x31 && in[2] == 0 && in[3] == 0x20 &&
            std::all_of(in.begin() + 4, in.end(), [](std::uint8_t b) { return b == 0xFF; })) {
            ++hellos;
            Bytes hello(32, 0);
            hello[0] = 0x21;
            hello[1] = 0x31;
            hello[3] = 0x20;
            put32(&hello[8], mode == LampMode::HelloWrongDevice ? device_id + 1 : device_id);
            put32(&hello[12], stamp);
            return {hello};
        }
        const auto request = open_request(in);
        if (!request) {
            ++undecodable;
            return {};
        }
        ++calls;
        last_request_stamp = get32(&in[12]);
        last_request = *request;
        if (mode == LampMode::SilentAfterHello) {
            return {};
        }
        const json::Value* id = request->find("id");
        const std::uint64_t request_id = id ? id->as_u64().value_or(0) : 0;
        const json::Value* method = request->find("method");
        const json::Value* params = request->find("params");
        json::Value result = answer
                                 ? answer(method && method->as_string() ? *method->as_string() : "",
                                          params ? *params : json::Value())
                                 : json::Value::array();
        auto reply_for = [&](std::uint64_t rid) {
            json::Value obj = json::Value::object({{"id", json::Value::number_u64(rid)}});
            if (mode == LampMode::NoResult) {
                obj.set("error", json::Value::object({{"code", json::Value::number_i64(-5001)}}));
            } else {
                obj.set("result", result);
            }
            // Lamps end their JSON with NULs; the program must strip them.
            return seal(json::to_compact(obj) + std::string("\0\0", 2), device_id);
        };
        switch (mode) {
            case LampMode::Garbage: {
                Bytes junk(80);
                for (std::size_t i = 0; i < junk.size(); ++i) {
                    junk[i] = static_cast<std::uint8_t>(i * 37 + 11);
                }
                return {junk};
            }
            case LampMode::WrongChecksum: {
                Bytes r = reply_for(request_id);
                r[20] ^= 0x01;
                return {r};
            }
            case LampMode::WrongDevice:
                return {seal("{\"id\":" + std::to_string(request_id) + ",\"result\":[]}",
                             device_id + 1)};
            case LampMode::StaleFirst:
                return {reply_for(request_id - 1), reply_for(request_id)};
            case LampMode::ShortFirst:
                return {Bytes(20, 0x21), reply_for(request_id)};
            default:
                return {reply_for(request_id)};
        }
    }

    // A packet from this lamp carrying the text.
    Bytes seal(const std::string& text, std::uint32_t as_device) const {
        const auto ct = aes128_cbc_encrypt(Aes128Key(key), AesIv(iv), as_bytes(text));
        Bytes p(32 + ct->size(), 0);
        p[0] = 0x21;
        p[1] = 0x31;
        p[2] = static_cast<std::uint8_t>(p.size() >> 8);
        p[3] = static_cast<std::uint8_t>(p.size());
        put32(&p[8], as_device);
        put32(&p[12], stamp + 7);
        std::memcpy(&p[32], ct->data(), ct->size());
        Bytes summed(p.begin(), p.begin() + 16);
        summed.insert(summed.end(), token.begin(), token.end());
        summed.insert(summed.end(), ct->begin(), ct->end());
        const auto sum = md5(ByteView(summed));
        std::memcpy(&p[16], sum->data(), 16);
        return p;
    }

    // Opens a request the program sent; nullopt when anything about it is wrong.
    std::optional<json::Value> open_request(ByteView in) const {
        if (in.size() <= 32 || in[0] != 0x21 || in[1] != 0x31 ||
            ((in[2] << 8) | in[3]) != static_cast<int>(in.size()) || get32(&in[4]) != 0 ||
            get32(&in[8]) != device_id) {
            return std::nullopt;
        }
        Bytes summed(in.begin(), in.begin() + 16);
        summed.insert(summed.end(), token.begin(), token.end());
        summed.insert(summed.end(), in.begin() + 32, in.end());
        const auto sum = md5(ByteView(summed));
        if (std::memcmp(sum->data(), &in[16], 16) != 0) {
            return std::nullopt;
        }
        auto plain = aes128_cbc_decrypt(Aes128Key(key), AesIv(iv), in.subspan(32));
        if (!plain || plain->empty() || plain->data()[plain->size() - 1] != 0) {
            return std::nullopt;  // the program ends its JSON with one zero byte
        }
        auto v = json::parse(plain->view().substr(0, plain->size() - 1));
        if (!v || !v->is_object()) {
            return std::nullopt;
        }
        return std::move(*v);
    }

    static void put32(std::uint8_t* p, std::uint32_t v) {
        p[0] = static_cast<std::uint8_t>(v >> 24);
        p[1] = static_cast<std::uint8_t>(v >> 16);
        p[2] = static_cast<std::uint8_t>(v >> 8);
        p[3] = static_cast<std::uint8_t>(v);
    }
    static std::uint32_t get32(const std::uint8_t* p) {
        return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
               (std::uint32_t{p[2]} << 8) | p[3];
    }

    std::uint32_t device_id;
    std::array<std::uint8_t, 16> token{};
    std::array<std::uint8_t, 16> key{};
    std::array<std::uint8_t, 16> iv{};
    std::uint32_t stamp = 5000;
    LampMode mode = LampMode::Normal;
    std::function<json::Value(const std::string& method, const json::Value& params)> answer;

    int datagrams_in = 0;
    int hellos = 0;
    int calls = 0;
    int undecodable = 0;
    std::uint32_t last_request_stamp = 0;
    json::Value last_request;
};

// The lamp on a simulated network driven by a ManualClock: replies arrive after reply_delay;
// waiting for one that is not there moves the clock by the whole time-out.
class SimulatedLampNetwork final : public UdpNetwork {
  public:
    SimulatedLampNetwork(FakeLampBrain& lamp, ManualClock& clock) : lamp_(lamp), clock_(clock) {}

    Result<std::unique_ptr<UdpSocket>> open(const Ipv4Address& address, std::uint16_t port,
                                            std::uint32_t send_timeout_ms) override {
        ++opens;
        last_address = address;
        last_port = port;
        last_send_timeout_ms = send_timeout_ms;
        if (fail_open) {
            return Error(kEFail, "no socket");
        }
        return std::unique_ptr<UdpSocket>(std::make_unique<Socket>(*this));
    }

    int opens = 0;
    int sent = 0;
    bool fail_open = false;
    std::chrono::milliseconds reply_delay{3};
    Ipv4Address last_address;
    std::uint16_t last_port = 0;
    std::uint32_t last_send_timeout_ms = 0;
    std::vector<std::uint32_t> receive_timeouts;

  private:
    class Socket final : public UdpSocket {
      public:
        explicit Socket(SimulatedLampNetwork& net) : net_(net) {}
        Result<void> send(ByteView datagram) override {
            ++net_.sent;
            for (auto& reply : net_.lamp_.respond(datagram)) {
                queue_.push_back({net_.clock_.now() + net_.reply_delay, std::move(reply)});
            }
            return {};
        }
        std::optional<std::size_t> receive(std::span<std::uint8_t> buffer,
                                           std::uint32_t timeout_ms) override {
            net_.receive_timeouts.push_back(timeout_ms);
            const Instant now = net_.clock_.now();
            const Instant limit = now + std::chrono::milliseconds(timeout_ms);
            if (queue_.empty() || queue_.front().first > limit) {
                net_.clock_.advance(limit - now);
                return std::nullopt;
            }
            auto [ready, bytes] = std::move(queue_.front());
            queue_.pop_front();
            if (ready > now) {
                net_.clock_.advance(ready - now);
            }
            if (bytes.size() > buffer.size()) {
                return std::nullopt;
            }
            std::memcpy(buffer.data(), bytes.data(), bytes.size());
            return bytes.size();
        }

      private:
        SimulatedLampNetwork& net_;
        std::deque<std::pair<Instant, Bytes>> queue_;
    };

    FakeLampBrain& lamp_;
    ManualClock& clock_;
};

}  // namespace vellora::lighting::testing
