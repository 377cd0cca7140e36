#pragma once
// Local-network exchanges over real UDP sockets with a fake lamp on 127.0.0.1. The including
// file supplies LoopbackLamp (a UDP server thread on the platform's sockets); the program's
// own socket code is used unchanged, only the lamp's private address is redirected to the
// loopback port.

#include <gtest/gtest.h>

#include "fake_lamp.hpp"
#include "lighting/ipv4_text.hpp"
#include "lighting/lan/sessions.hpp"
#include "lighting/records_json.hpp"
#include "lighting_fakes.hpp"

namespace vellora::lighting {
namespace {

class RedirectToLoopback final : public UdpNetwork {
  public:
    explicit RedirectToLoopback(std::uint16_t port) : port_(port) {}
    Result<std::unique_ptr<UdpSocket>> open(const Ipv4Address& address, std::uint16_t port,
                                            std::uint32_t send_timeout_ms) override {
        EXPECT_EQ(format_ipv4(address), "192.168.31.7");
        EXPECT_EQ(port, 54321);
        return system_udp_network().open(*parse_ipv4("127.0.0.1"), port_, send_timeout_ms);
    }

  private:
    std::uint16_t port_;
};

class LightingLanLoopback : public ::testing::Test {
  protected:
    LightingLanLoopback()
        : brain(77, "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf"), lamp(brain), network(lamp.port()) {
        brain.answer = [](const std::string&, const json::Value& params) {
            json::Value out = json::Value::array();
            for (const auto& item : params.items()) {
                json::Value reply = item;
                reply.set("code", json::Value::number_u64(0));
                reply.set("value", json::Value::number_u64(42));
                out.push_back(std::move(reply));
            }
            return out;
        };
        seams.udp = &network;
        seams.clock = &system_clock();
        seams.protector = &protector;
        sessions = load_lan_sessions(seams, "/no-such-lighting-folder");
        add_lan_hint(sessions, "77", "192.168.31.7", "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");
    }

    std::optional<json::Value> call() {
        return lan_request(sessions, "77", "get_properties",
                           *json::parse(R"([{"did":"77","siid":2,"piid":2}])"));
    }

    testing::FakeLampBrain brain;
    LoopbackLamp lamp;
    RedirectToLoopback network;
    testing::FakeProtector protector;
    LightingPlatform seams;
    LanSessions sessions;
};

TEST_F(LightingLanLoopback, HelloAndPropertyCallOverRealSockets) {
    const auto result = call();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(json::to_compact(*result), R"([{"did":"77","piid":2,"siid":2,"code":0,"value":42}])");
    const auto again = call();
    ASSERT_TRUE(again.has_value());
    const auto seen = lamp.counts();
    EXPECT_EQ(seen.hellos, 1);
    EXPECT_EQ(seen.calls, 2);
    EXPECT_EQ(seen.undecodable, 0);
}

TEST_F(LightingLanLoopback, SilentLampFailsThenPauses) {
    lamp.set_mode(testing::LampMode::SilentAfterHello);
    EXPECT_FALSE(call().has_value());
    const int received = lamp.counts().datagrams;
    EXPECT_EQ(received, 2);  // the hello and the call, each sent once
    EXPECT_FALSE(call().has_value());
    EXPECT_EQ(lamp.counts().datagrams, received);  // paused: nothing sent
}

TEST_F(LightingLanLoopback, GarbageAndLateRepliesFail) {
    lamp.set_mode(testing::LampMode::Garbage);
    EXPECT_FALSE(call().has_value());

    sessions.sessions.at(77).retry_after.reset();
    lamp.set_mode(testing::LampMode::Normal);
    lamp.set_delay(std::chrono::milliseconds(1200));
    EXPECT_FALSE(call().has_value());
}

}  // namespace
}  // namespace vellora::lighting
