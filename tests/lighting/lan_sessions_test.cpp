#include <gtest/gtest.h>

#include "fake_lamp.hpp"
#include "lighting/ipv4_text.hpp"
#include "lighting/lan/sessions.hpp"
#include "lighting/records_json.hpp"
#include "lighting/storage.hpp"
#include "lighting_fakes.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::lighting {
namespace {

using namespace std::chrono_literals;
using testing::FakeLampBrain;
using testing::LampMode;
using testing::SimulatedLampNetwork;

constexpr std::string_view kToken = "00112233445566778899aabbccddeeff";

TEST(LightingLanHints, IdAddressAndTokenAreValidated) {
    EXPECT_EQ(parse_lan_device_id("+42"), 42u);
    EXPECT_EQ(parse_lan_device_id("4294967295"), 4294967295u);
    for (const char* bad : {"", "+", "-1", "4294967296", "12a", " 1", "++1"}) {
        EXPECT_FALSE(parse_lan_device_id(bad).has_value()) << bad;
    }

    struct Case {
        const char* address;
        bool accepted;
    };
    for (const Case c :
         {Case{"172.31.255.255", true}, Case{"172.16.0.1", true}, Case{"169.254.1.1", true},
          Case{"10.1.2.3", true}, Case{"192.168.0.9", true}, Case{"172.32.0.1", false},
          Case{"172.15.255.255", false}, Case{"8.8.8.8", false}, Case{"127.0.0.1", false},
          Case{"192.169.0.1", false}}) {
        LanSessions s;
        add_lan_hint(s, "7", c.address, kToken);
        EXPECT_EQ(s.sessions.size(), c.accepted ? 1u : 0u) << c.address;
    }

    for (const char* bad :
         {"00000000000000000000000000000000", "ffffffffffffffffffffffffffffffff",
          "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "0011223344556677889900aabbccddee0",
          "0011223344556677889900aabbccdde", "0011223344556677889900aabbccddeg"}) {
        LanSessions s;
        add_lan_hint(s, "7", "10.0.0.2", bad);
        EXPECT_TRUE(s.sessions.empty()) << bad;
    }
    LanSessions upper;
    add_lan_hint(upper, "7", "10.0.0.2", "00112233445566778899AABBCCDDEEFF");
    ASSERT_EQ(upper.sessions.size(), 1u);
    EXPECT_EQ(upper.sessions.at(7).token, *parse_lan_token(kToken));
}

TEST(LightingLanHints, SameHintTwiceChangesNothing) {
    LanSessions s;
    add_lan_hint(s, "7", "10.0.0.2", kToken);
    EXPECT_TRUE(s.dirty);
    s.dirty = false;
    s.sessions.at(7).retry_after = Instant{} + 5s;
    add_lan_hint(s, "7", "10.0.0.2", kToken);
    EXPECT_FALSE(s.dirty);
    EXPECT_TRUE(s.sessions.at(7).retry_after.has_value());  // the pause stands

    add_lan_hint(s, "7", "10.0.0.3", kToken);  // a new address resets the session
    EXPECT_TRUE(s.dirty);
    EXPECT_FALSE(s.sessions.at(7).retry_after.has_value());
    EXPECT_EQ(format_ipv4(s.sessions.at(7).address), "10.0.0.3");
}

TEST(LightingLanFile, SavesWhenDirtyAndLoadsClean) {
    vellora::testing::TempDir dir;
    testing::FakePlatform fake;
    fake.random.pattern = {0x39, 0x30, 0x00, 0x00};  // 12345 read little-endian

    LanSessions s = load_lan_sessions(fake.seams, dir.path());
    EXPECT_TRUE(s.sessions.empty());
    EXPECT_FALSE(s.dirty);
    EXPECT_EQ(s.next_request_id, 12345u % 10000u);
    add_lan_hint(s, "123", "192.168.1.20", "00112233445566778899AABBCCDDEEFF");
    add_lan_hint(s, "9", "10.0.0.5", "0f0e0d0c0b0a09080706050403020100");
    save_lan_sessions(s, dir.path());
    EXPECT_FALSE(s.dirty);
    EXPECT_EQ(dir.read("lan.dat").find("00112233"), std::string::npos);  // nothing in the clear

    const auto plain = read_unprotected(fake.protector, dir.path() / "lan.dat");
    ASSERT_TRUE(plain.has_value());
    const auto hints = hints_from_text(plain->view());
    ASSERT_TRUE(hints.ok());
    ASSERT_EQ(hints->size(), 2u);
    for (const auto& h : *hints) {
        if (h.device_id == "123") {
            EXPECT_EQ(h.token.view(), "00112233445566778899aabbccddeeff");  // written in lower case
            EXPECT_EQ(format_ipv4(h.address), "192.168.1.20");
        }
    }

    const LanSessions loaded = load_lan_sessions(fake.seams, dir.path());
    EXPECT_EQ(loaded.sessions.size(), 2u);
    EXPECT_FALSE(loaded.dirty);

    // A failed write keeps the table dirty for the next save.
    fake.protector.fail_protect = true;
    add_lan_hint(s, "10", "10.0.0.6", kToken);
    save_lan_sessions(s, dir.path());
    EXPECT_TRUE(s.dirty);
}

TEST(LightingLanFile, OneBadEntrySpoilsTheFileAndInvalidHintsAreDropped) {
    vellora::testing::TempDir dir;
    testing::FakePlatform fake;
    const auto path = dir.path() / "lan.dat";
    ASSERT_TRUE(
        protect_and_write(
            fake.protector, path,
            R"([{"DeviceId":"1","Address":"10.0.0.1","Token":"00112233445566778899aabbccddeeff"},)"
            R"({"DeviceId":"2","Address":"10.0.0.2"}])")
            .ok());
    EXPECT_TRUE(load_lan_sessions(fake.seams, dir.path()).sessions.empty());

    ASSERT_TRUE(
        protect_and_write(
            fake.protector, path,
            R"([{"DeviceId":"1","Address":"10.0.0.1","Token":"00112233445566778899aabbccddeeff"},)"
            R"({"DeviceId":"2","Address":"8.8.8.8","Token":"00112233445566778899aabbccddeeff"},)"
            R"({"DeviceId":"3","Address":"10.0.0.3","Token":"short"}])")
            .ok());
    const LanSessions s = load_lan_sessions(fake.seams, dir.path());
    EXPECT_EQ(s.sessions.size(), 1u);
    EXPECT_TRUE(s.sessions.count(1));
    EXPECT_FALSE(s.dirty);

    testing::FakeProtector other_user(0x11);
    fake.seams.protector = &other_user;
    EXPECT_TRUE(load_lan_sessions(fake.seams, dir.path()).sessions.empty());
    fake.random.fail = true;
    EXPECT_EQ(load_lan_sessions(fake.seams, dir.path()).next_request_id, 0u);
}

// The exchange state machine against the independent lamp on a simulated network.
class LightingLanExchange : public ::testing::Test {
  protected:
    LightingLanExchange() : lamp(123, kToken), network(lamp, fake.clock) {
        fake.seams.udp = &network;
        sessions = load_lan_sessions(fake.seams, "/nonexistent-lighting-folder");
        add_lan_hint(sessions, "123", "192.168.1.50", kToken);
        lamp.answer = [](const std::string& method, const json::Value& params) {
            return json::Value::array({json::Value::string(method), params});
        };
    }

    std::optional<json::Value> call() {
        return lan_request(sessions, "123", "get_properties",
                           *json::parse(R"([{"did":"123","siid":2,"piid":1}])"));
    }

    testing::FakePlatform fake;
    FakeLampBrain lamp;
    SimulatedLampNetwork network;
    LanSessions sessions;
};

TEST_F(LightingLanExchange, HandshakeThenCallReturnsTheResult) {
    const std::uint32_t seed = sessions.next_request_id;
    const auto result = call();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(json::to_compact(*result), R"(["get_properties",[{"did":"123","piid":1,"siid":2}]])");
    EXPECT_EQ(lamp.hellos, 1);
    EXPECT_EQ(lamp.calls, 1);
    EXPECT_EQ(network.last_port, 54321);
    EXPECT_EQ(network.last_send_timeout_ms, 200u);
    EXPECT_EQ(format_ipv4(network.last_address), "192.168.1.50");
    // Within the same second of the handshake the stamp is the lamp's plus one.
    EXPECT_EQ(lamp.last_request_stamp, lamp.stamp + 1);
    EXPECT_EQ(lamp.last_request.find("id")->as_u64(), seed + 1);
    EXPECT_LT(seed, 10000u);
    // Every wait is bounded by what is left of the 850 ms.
    for (const auto ms : network.receive_timeouts) {
        EXPECT_GE(ms, 1u);
        EXPECT_LE(ms, 850u);
    }
}

TEST_F(LightingLanExchange, HandshakeIsReusedForUpTo120Seconds) {
    ASSERT_TRUE(call().has_value());
    fake.clock.advance(119s);
    ASSERT_TRUE(call().has_value());
    EXPECT_EQ(lamp.hellos, 1);
    EXPECT_EQ(network.opens, 1);
    // The stamp follows the lamp's last reply (its stamp + 7 in the fake) plus elapsed seconds.
    EXPECT_EQ(lamp.last_request_stamp, lamp.stamp + 7 + 119 + 1);

    fake.clock.advance(3s);  // now more than 120 s after the handshake
    ASSERT_TRUE(call().has_value());
    EXPECT_EQ(lamp.hellos, 2);
    EXPECT_EQ(network.opens, 2);
}

TEST_F(LightingLanExchange, StampCountsWholeSecondsSinceTheLastReply) {
    // Slow replies move the clock during the first exchange (the hello's reply, then the
    // call's); the next stamp counts from the call's reply, not from the handshake.
    struct Case {
        std::chrono::milliseconds reply_delay;
        std::chrono::milliseconds pause;
        std::uint32_t seconds;
    } cases[] = {
        {3ms, 2500ms, 2},
        {400ms, 700ms, 0},   // 1.1 s after the handshake
        {400ms, 1700ms, 1},  // 2.1 s after the handshake
    };
    for (const auto& c : cases) {
        sessions.sessions.at(123).open.reset();
        network.reply_delay = c.reply_delay;
        ASSERT_TRUE(call().has_value()) << c.reply_delay.count();
        network.reply_delay = 3ms;
        fake.clock.advance(c.pause);
        ASSERT_TRUE(call().has_value()) << c.reply_delay.count();
        EXPECT_EQ(lamp.last_request_stamp, lamp.stamp + 7 + c.seconds + 1)
            << c.reply_delay.count() << " ms replies, " << c.pause.count() << " ms pause";
    }
}

TEST_F(LightingLanExchange, SilenceFailsAtTheDeadlineAndPausesTenSeconds) {
    lamp.mode = LampMode::Silent;
    const Instant start = fake.clock.now();
    EXPECT_FALSE(call().has_value());
    EXPECT_EQ(fake.clock.now() - start, 850ms);
    EXPECT_EQ(network.sent, 1);  // the hello is sent once, not repeated

    lamp.mode = LampMode::Normal;
    fake.clock.advance(9s);
    const std::uint32_t ids_before = sessions.next_request_id;
    EXPECT_FALSE(call().has_value());
    EXPECT_EQ(network.sent, 1);                       // nothing sent during the pause
    EXPECT_EQ(sessions.next_request_id, ids_before);  // and no request id used

    fake.clock.advance(1s);
    ASSERT_TRUE(call().has_value());
    EXPECT_EQ(network.sent, 3);  // a fresh hello after the pause, then the call
    EXPECT_EQ(network.opens, 2);
}

TEST_F(LightingLanExchange, LateReplyCountsAsSilence) {
    network.reply_delay = 900ms;
    EXPECT_FALSE(call().has_value());
    EXPECT_TRUE(sessions.sessions.at(123).retry_after.has_value());
}

TEST_F(LightingLanExchange, ReplyAfterTheHandshakeMustComeWithinTheSameDeadline) {
    network.reply_delay = 400ms;  // hello reply at 400 ms, the call's reply would come at 800 ms
    ASSERT_TRUE(call().has_value());
    network.reply_delay = 500ms;  // reused handshake: one reply at 500 ms
    ASSERT_TRUE(call().has_value());
    fake.clock.advance(121s);
    EXPECT_FALSE(call().has_value());  // hello at 500 ms + reply at 1000 ms misses the deadline
}

TEST_F(LightingLanExchange, DamagedRepliesFailAtOnce) {
    for (const LampMode mode : {LampMode::Garbage, LampMode::WrongChecksum, LampMode::WrongDevice,
                                LampMode::NoResult, LampMode::HelloWrongDevice}) {
        sessions.sessions.at(123).retry_after.reset();
        lamp.mode = mode;
        const Instant start = fake.clock.now();
        EXPECT_FALSE(call().has_value()) << static_cast<int>(mode);
        EXPECT_LT(fake.clock.now() - start, 850ms)
            << static_cast<int>(mode);  // no waiting out the deadline
        EXPECT_FALSE(sessions.sessions.at(123).open.has_value());
        ASSERT_TRUE(sessions.sessions.at(123).retry_after.has_value());
        EXPECT_EQ(*sessions.sessions.at(123).retry_after, fake.clock.now() + 10s);
    }
}

TEST_F(LightingLanExchange, StaleAndShortDatagramsAreSkipped) {
    lamp.mode = LampMode::StaleFirst;
    EXPECT_TRUE(call().has_value());
    lamp.mode = LampMode::ShortFirst;
    EXPECT_TRUE(call().has_value());
}

TEST_F(LightingLanExchange, UnknownOrBadIdsNeverTouchTheNetwork) {
    EXPECT_FALSE(lan_request(sessions, "124", "get_properties", json::Value::array()).has_value());
    EXPECT_FALSE(lan_request(sessions, "-123", "get_properties", json::Value::array()).has_value());
    EXPECT_EQ(network.opens, 0);
    network.fail_open = true;
    EXPECT_FALSE(call().has_value());
    EXPECT_TRUE(sessions.sessions.at(123).retry_after.has_value());
}

TEST_F(LightingLanExchange, RequestIdsWrapAround) {
    sessions.next_request_id = 0xFFFFFFFFu;
    ASSERT_TRUE(call().has_value());
    EXPECT_EQ(sessions.next_request_id, 0u);
    EXPECT_EQ(lamp.last_request.find("id")->as_u64(), 0u);
}

}  // namespace
}  // namespace vellora::lighting
