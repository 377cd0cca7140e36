#include <gtest/gtest.h>

#include "fake_lamp.hpp"
#include "lighting/lan/packet.hpp"
#include "lighting/lan/sessions.hpp"

namespace vellora::lighting {
namespace {

using testing::Bytes;
using testing::FakeLampBrain;
using testing::hex_bytes;
using testing::to_hex;

constexpr std::string_view kToken = "00112233445566778899aabbccddeeff";

LanToken token() {
    return *parse_lan_token(kToken);
}

// Vectors computed with an independent implementation (Python hashlib and the cryptography
// package's AES) for the token above.
TEST(LightingLanPacket, KeyAndIvComeFromTheToken) {
    const auto cipher = derive_lan_cipher(token());
    ASSERT_TRUE(cipher.ok());
    EXPECT_EQ(to_hex(ByteView(cipher->key)), "6e8311168ee16d6aa1aa48c64145003c");
    EXPECT_EQ(to_hex(ByteView(cipher->iv)), "6f434fa9acd75da73e5fb999f641cda2");
}

TEST(LightingLanPacket, RequestPacketMatchesTheWorkedExampleByteForByte) {
    const json::Value params = *json::parse(R"([{"siid":2,"did":"123","piid":1}])");
    const std::string plain = request_plaintext(5, "get_properties", params);
    EXPECT_EQ(
        plain,
        std::string(
            R"({"id":5,"method":"get_properties","params":[{"did":"123","piid":1,"siid":2}]})") +
            std::string(1, '\0'));
    const auto packet = build_request_packet(token(), *derive_lan_cipher(token()), 123, 0x12345678,
                                             as_bytes(plain));
    ASSERT_TRUE(packet.ok());
    EXPECT_EQ(to_hex(ByteView(*packet)),
              "21310070000000000000007b12345678c2fa0170833039f136b11d5834ab2c72e732996966bedf40a2d7"
              "94da44d7403d"
              "76ed7ac4fdade8ffcefbab1d5dd95b54fe3451498c4fa7532e2902d1eacbe775c5676d41ad3002a67e90"
              "cfb963a30e93"
              "df483f17dba5a711532012bc4fcf79c2");
}

TEST(LightingLanPacket, HeaderAndPaddingSizes) {
    const auto cipher = *derive_lan_cipher(token());
    // A 96-byte ciphertext: header 21 31 00 80, four zero bytes, device id 123.
    const auto p96 = build_request_packet(token(), cipher, 123, 0, as_bytes(std::string(90, 'a')));
    ASSERT_TRUE(p96.ok());
    EXPECT_EQ(to_hex(ByteView(*p96).first(12)), "21310080000000000000007b");
    // Exactly 16 bytes of plaintext take a whole padding block.
    EXPECT_EQ(build_request_packet(token(), cipher, 1, 0, as_bytes(std::string(16, 'x')))->size(),
              32u + 32u);
    // The largest payload fits; one more block does not.
    EXPECT_TRUE(
        build_request_packet(token(), cipher, 1, 0, as_bytes(std::string(65503 - 16 - 15, 'x')))
            .ok());
    EXPECT_FALSE(
        build_request_packet(token(), cipher, 1, 0, as_bytes(std::string(65503 - 15, 'x'))).ok());

    const auto hello = hello_packet();
    EXPECT_EQ(to_hex(ByteView(hello)), "21310020" + std::string(56, 'f'));
}

TEST(LightingLanPacket, HelloRepliesAreAcceptedOnlyWhole) {
    Bytes reply(32, 0xAA);
    reply[0] = 0x21;
    reply[1] = 0x31;
    reply[2] = 0x00;
    reply[3] = 0x20;
    FakeLampBrain::put32(&reply[8], 123);
    FakeLampBrain::put32(&reply[12], 0xDEADBEEF);
    const auto ok = parse_hello_reply(ByteView(reply));
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->device_id, 123u);
    EXPECT_EQ(ok->stamp, 0xDEADBEEFu);

    Bytes longer = reply;
    longer.push_back(0);
    EXPECT_FALSE(parse_hello_reply(ByteView(longer)).has_value());
    Bytes wrong_length = reply;
    wrong_length[3] = 0x21;
    EXPECT_FALSE(parse_hello_reply(ByteView(wrong_length)).has_value());
    EXPECT_FALSE(parse_hello_reply(ByteView(reply).first(31)).has_value());
}

TEST(LightingLanPacket, AcceptsAReplySealedByAnIndependentImplementation) {
    // Built with Python for token 00112233..eeff, device 123, stamp 0x1234; bytes 4..7 are
    // FF FF FF FF, which a reply may carry (they are not examined).
    const Bytes reply = hex_bytes(
        "21310070ffffffff0000007b000012347568a08a16a764ebfe2ea7425ffd23991532de0c21b33e603424268c68"
        "4d481d878a5cbc"
        "6335bfeca0de35d845582bf0c92bd9112d1500b5b3877fff9b214cffb60ee747c5cbb06cc56daf3d1a94f540d8"
        "2a471e97960049551d"
        "0f0077f14817");
    const LanReply r =
        check_reply_packet(token(), *derive_lan_cipher(token()), 123, 9, ByteView(reply));
    ASSERT_EQ(r.verdict, ReplyVerdict::Accept);
    EXPECT_EQ(r.stamp, 0x1234u);
    EXPECT_EQ(json::to_compact(r.result),
              R"([{"did":"123","siid":2,"piid":1,"code":0,"value":true}])");
}

// Replies sealed by the independent lamp, then damaged in the ways a network or another lamp
// can damage them.
TEST(LightingLanPacket, RepliesAreCheckedBeforeTheyAreBelieved) {
    FakeLampBrain lamp(123, kToken);
    const LanToken t = token();
    const auto cipher = *derive_lan_cipher(t);
    const Bytes good =
        lamp.seal(std::string(R"({"id":9,"result":["ok"]})") + std::string(3, '\0'), 123);

    const LanReply accepted = check_reply_packet(t, cipher, 123, 9, ByteView(good));
    ASSERT_EQ(accepted.verdict, ReplyVerdict::Accept);
    EXPECT_EQ(json::to_compact(accepted.result), R"(["ok"])");
    EXPECT_EQ(accepted.stamp, lamp.stamp + 7);

    struct Case {
        const char* name;
        Bytes datagram;
        std::uint32_t request_id;
        ReplyVerdict verdict;
    };
    auto changed = [&](std::size_t at, std::uint8_t bits) {
        Bytes b = good;
        b[at] ^= bits;
        return b;
    };
    const std::vector<Case> cases = {
        {"empty", {}, 9, ReplyVerdict::Skip},
        {"header only", Bytes(good.begin(), good.begin() + 32), 9, ReplyVerdict::Skip},
        {"bad magic", changed(0, 0x01), 9, ReplyVerdict::Fail},
        {"length differs", changed(3, 0x01), 9, ReplyVerdict::Fail},
        {"other device", changed(11, 0x01), 9, ReplyVerdict::Fail},
        {"checksum", changed(16, 0x80), 9, ReplyVerdict::Fail},
        {"payload bit", changed(40, 0x04), 9, ReplyVerdict::Fail},
        {"stale id", good, 10, ReplyVerdict::Skip},
        {"no result", lamp.seal(R"({"id":9,"error":{"code":-1}})", 123), 9, ReplyVerdict::Fail},
        {"not an object", lamp.seal("[1,2]", 123), 9, ReplyVerdict::Skip},
        {"fractional id", lamp.seal(R"({"id":9.0,"result":1})", 123), 9, ReplyVerdict::Skip},
        {"not json", lamp.seal("{\"id\":9,", 123), 9, ReplyVerdict::Fail},
        {"not utf-8", lamp.seal("{\"id\":9,\"result\":\"\xC3\"}", 123), 9, ReplyVerdict::Fail},
        {"json then junk", lamp.seal(std::string("{\"id\":9,\"result\":1}\0x", 21), 123), 9,
         ReplyVerdict::Fail},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(check_reply_packet(t, cipher, 123, c.request_id, ByteView(c.datagram)).verdict,
                  c.verdict)
            << c.name;
    }

    // A payload that is not whole blocks, with a checksum that matches it.
    Bytes ragged = good;
    ragged.pop_back();
    ragged[2] = static_cast<std::uint8_t>(ragged.size() >> 8);
    ragged[3] = static_cast<std::uint8_t>(ragged.size());
    const auto sum = packet_checksum(ByteView(ragged).first(16), t, ByteView(ragged).subspan(32));
    std::memcpy(&ragged[16], sum->data(), 16);
    EXPECT_EQ(check_reply_packet(t, cipher, 123, 9, ByteView(ragged)).verdict, ReplyVerdict::Fail);
}

TEST(LightingLanPacket, TheLampAcceptsWhatTheProgramBuilds) {
    FakeLampBrain lamp(4000000000u, kToken);
    const json::Value params =
        *json::parse(R"([{"did":"4000000000","siid":2,"piid":1,"value":true}])");
    const auto packet =
        build_request_packet(token(), *derive_lan_cipher(token()), 4000000000u, 77,
                             as_bytes(request_plaintext(4242, "set_properties", params)));
    const auto opened = lamp.open_request(ByteView(*packet));
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(
        json::to_compact(*opened),
        R"({"id":4242,"method":"set_properties","params":[{"did":"4000000000","piid":1,"siid":2,"value":true}]})");
}

}  // namespace
}  // namespace vellora::lighting
