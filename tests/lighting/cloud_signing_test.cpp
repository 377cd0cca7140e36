#include <gtest/gtest.h>

#include "base/base64.hpp"
#include "fake_lamp.hpp"
#include "lighting/cloud/rc4.hpp"
#include "lighting/cloud/signing.hpp"
#include "lighting_fakes.hpp"

namespace vellora::lighting {
namespace {

using testing::hex_bytes;
using testing::to_hex;

std::string keystream(std::string_view key_hex, std::size_t drop, std::size_t n) {
    const auto key = hex_bytes(key_hex);
    std::vector<std::uint8_t> zeros(n, 0);
    Rc4 cipher(ByteView(key), drop);
    cipher.apply(zeros);
    return to_hex(ByteView(zeros));
}

// RFC 6229 keystreams at offsets 0, 1024 and 3072.
TEST(LightingRc4, MatchesPublishedKeystreams) {
    EXPECT_EQ(keystream("0102030405", 0, 16), "b2396305f03dc027ccc3524a0a1118a8");
    EXPECT_EQ(keystream("0102030405", 1024, 32),
              "30abbcc7c20b01609f23ee2d5f6bb7df73262dec31a8a8ff5f9f977001c90b72");
    EXPECT_EQ(keystream("0102030405", 3072, 16), "ec0e11c479dc329dc8da7968fe965681");
    EXPECT_EQ(
        keystream("0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20", 1024, 32),
        "7fec5bfd9f9b89ce6548309092d7e9584e999521d382dbde5afddb09f570cbd2");
}

TEST(LightingRc4, EveryValueGetsAFreshCipher) {
    const auto key = hex_bytes("0102030405");
    const SecretBuffer once = rc4_apply(ByteView(key), as_bytes("same text"));
    const SecretBuffer twice = rc4_apply(ByteView(key), as_bytes("same text"));
    EXPECT_EQ(once, twice);
    EXPECT_EQ(rc4_apply(ByteView(key), ByteView(once.data(), once.size())).view(), "same text");
}

TEST(LightingSigning, PercentEncodingKeepsOnlyUnreservedBytes) {
    std::string out;
    percent_encode(out, as_bytes("a+b/c="));
    EXPECT_EQ(out, "a%2Bb%2Fc%3D");
    out.clear();
    percent_encode(out, as_bytes("A-z.0_9~"));
    EXPECT_EQ(out, "A-z.0_9~");
    out.clear();
    percent_encode(out, as_bytes("\xC3\xA9 %\n"));
    EXPECT_EQ(out, "%C3%A9%20%25%0A");
    SecretWriter secret;
    percent_encode(secret, as_bytes("x y"));
    EXPECT_EQ(secret.view(), "x%20y");
}

TEST(LightingSigning, NonceIsRandomBytesThenMinutes) {
    testing::FakeRandom random;
    random.pattern = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    testing::FakeWallClock clock;
    const auto first = make_nonce(random, clock);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(to_hex(ByteView(*first)),
              "0102030405060708"
              "01ba8140");                 // 29000000 minutes
    clock.at += std::chrono::seconds(42);  // same minute
    const auto second = make_nonce(random, clock);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(to_hex(ByteView(*second).subspan(8)), "01ba8140");
    EXPECT_NE(to_hex(ByteView(*second).first(8)), "0102030405060708");
    clock.at += std::chrono::minutes(1);
    EXPECT_EQ(to_hex(ByteView(*make_nonce(random, clock)).subspan(8)), "01ba8141");

    clock.at = std::chrono::system_clock::time_point(-std::chrono::minutes(1));
    EXPECT_FALSE(make_nonce(random, clock).ok());
    clock.at = std::chrono::system_clock::time_point(std::chrono::minutes(1));
    random.fail = true;
    EXPECT_FALSE(make_nonce(random, clock).ok());
}

// Values computed with Python's hashlib and base64 modules.
TEST(LightingSigning, SignedNonceAndSignatureMatchIndependentValues) {
    const auto ssecurity = base64_decode("AAECAwQFBgcICQoLDA0ODw==");
    const CloudNonce nonce = {1, 2, 3, 4, 5, 6, 7, 8, 0x01, 0xba, 0x81, 0x40};
    const auto key = signed_nonce(ByteView(ssecurity->data(), ssecurity->size()), nonce);
    ASSERT_TRUE(key.ok());
    EXPECT_EQ(to_hex(ByteView(key->data(), key->size())),
              "3af4d877e90f1db435c9d49093e05fccf4486fa1c545585b6e8a2e3d53e036ba");

    const std::string data = R"({"params":[{"did":"123","piid":1,"siid":2}]})";
    const auto signature = sign_request("/miotspec/prop/get", ByteView(key->data(), key->size()),
                                        std::array{SignEntry{"data", data}});
    ASSERT_TRUE(signature.ok());
    EXPECT_EQ(*signature, "hw5U/0veV8Pv/tpAgGjMW3GvSmE=");
}

}  // namespace
}  // namespace vellora::lighting
