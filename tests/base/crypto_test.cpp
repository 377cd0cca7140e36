#include "base/crypto.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vellora {
namespace {

std::vector<std::uint8_t> from_hex(std::string_view hex) {
    std::vector<std::uint8_t> out;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return c - 'A' + 10;
    };
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(nibble(hex[i]) * 16 + nibble(hex[i + 1])));
    }
    return out;
}

std::string to_hex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (auto b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

template <typename R>
std::string hex_of(const R& result) {
    EXPECT_TRUE(result.ok()) << result.error().text();
    return result.ok() ? to_hex(*result) : std::string();
}

const std::string kMillionA(1000000, 'a');
const std::string k448Bits = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";

struct DigestCase {
    std::string input;
    const char* md5;
    const char* sha1;
    const char* sha256;
};

TEST(CryptoTest, DigestsMatchPublishedVectors) {
    // MD5: the RFC 1321 test suite. SHA: the FIPS 180 examples (nullptr where none is
    // published for that input).
    const std::vector<DigestCase> cases = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"a", "0cc175b9c0f1b6a831c399e269772661", nullptr, nullptr},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", nullptr, nullptr},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b", nullptr, nullptr},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f", nullptr, nullptr},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a", nullptr, nullptr},
        {k448Bits, nullptr, "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {kMillionA, nullptr, "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 64));
        if (c.md5) {
            EXPECT_EQ(hex_of(md5(c.input)), c.md5);
        }
        if (c.sha1) {
            EXPECT_EQ(hex_of(sha1(c.input)), c.sha1);
        }
        if (c.sha256) {
            EXPECT_EQ(hex_of(sha256(c.input)), c.sha256);
        }
    }
}

TEST(CryptoTest, HasherFedInPiecesMatchesOneShot) {
    // Uneven pieces cross the 64-byte block boundary at every offset.
    for (auto [algorithm, expected] :
         {std::pair{HashAlgorithm::sha256,
                    "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
          std::pair{HashAlgorithm::sha1, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
          std::pair{HashAlgorithm::md5, "7707d6ae4e027c70eea2a935c2296f21"}}) {
        auto hasher = Hasher::create(algorithm);
        ASSERT_TRUE(hasher.ok()) << hasher.error().text();
        const ByteView all = as_bytes(kMillionA);
        std::size_t pos = 0;
        for (std::size_t piece = 0; pos < all.size(); piece = (piece * 7 + 13) % 997) {
            const std::size_t n = std::min(piece, all.size() - pos);
            ASSERT_TRUE(hasher->update(all.subspan(pos, n)).ok());
            pos += n;
        }
        auto digest = hasher->finish();
        EXPECT_EQ(hex_of(digest), expected);
        EXPECT_EQ(digest->size(), digest_size(algorithm));
        // A spent hasher refuses more work instead of returning a wrong digest.
        EXPECT_FALSE(hasher->update(as_bytes("x")).ok());
        EXPECT_FALSE(hasher->finish().ok());
    }
}

TEST(CryptoTest, HmacSha256MatchesRfc4231) {
    struct Case {
        std::vector<std::uint8_t> key;
        std::string data;
        const char* mac;  // test case 5 publishes only the first 128 bits
    };
    std::vector<std::uint8_t> key_25;
    for (int i = 1; i <= 25; ++i) key_25.push_back(static_cast<std::uint8_t>(i));
    const std::vector<std::uint8_t> key_131(131, 0xaa);
    const std::string jefe = "Jefe";
    const std::vector<Case> cases = {
        {std::vector<std::uint8_t>(20, 0x0b), "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {{jefe.begin(), jefe.end()},
         "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::vector<std::uint8_t>(20, 0xaa), std::string(50, '\xdd'),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {key_25, std::string(50, '\xcd'),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {std::vector<std::uint8_t>(20, 0x0c), "Test With Truncation",
         "a3b6167473100ee06e0c796c2955552b"},
        {key_131, "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {key_131,
         "This is a test using a larger than block-size key and a larger than block-size data. "
         "The key needs to be hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("RFC 4231 test case " + std::to_string(i + 1));
        const std::string mac = hex_of(hmac_sha256(cases[i].key, as_bytes(cases[i].data)));
        const std::string expected = cases[i].mac;
        EXPECT_EQ(mac.substr(0, expected.size()), expected);
    }
}

// NIST SP 800-38A F.2.1 / F.2.2 (CBC-AES128).
const auto kKey = from_hex("2b7e151628aed2a6abf7158809cf4f3c");
const auto kIv = from_hex("000102030405060708090a0b0c0d0e0f");
const auto kPlain = from_hex(
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
const auto kCipher = from_hex(
    "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
    "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");
// E(K, 16 bytes of 0x10 XOR the vector's last ciphertext block): the block PKCS#7 appends.
const auto kPaddingBlock = from_hex("8cb82807230e1321d3fae00d18cc2012");

Aes128Key key_of(const std::vector<std::uint8_t>& v) {
    return Aes128Key(v.data(), 16);
}
AesIv iv_of(const std::vector<std::uint8_t>& v) {
    return AesIv(v.data(), 16);
}

std::vector<std::uint8_t> concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(CryptoTest, AesCbcEncryptMatchesSp80038aPlusPaddingBlock) {
    auto out = aes128_cbc_encrypt(key_of(kKey), iv_of(kIv), kPlain);
    ASSERT_TRUE(out.ok()) << out.error().text();
    EXPECT_EQ(to_hex(*out), to_hex(concat(kCipher, kPaddingBlock)));
}

TEST(CryptoTest, AesCbcDecryptMatchesSp80038aAndStripsPadding) {
    auto out = aes128_cbc_decrypt(key_of(kKey), iv_of(kIv), concat(kCipher, kPaddingBlock));
    ASSERT_TRUE(out.ok()) << out.error().text();
    EXPECT_EQ(to_hex(std::span(out->data(), out->size())), to_hex(kPlain));

    // The bare vector ends in a plaintext byte 0x10 without fifteen more: not valid padding.
    EXPECT_FALSE(aes128_cbc_decrypt(key_of(kKey), iv_of(kIv), kCipher).ok());
}

TEST(CryptoTest, AesCbcRoundTripsEveryLengthAroundTheBlockSize) {
    for (std::size_t n = 0; n <= 33; ++n) {
        SCOPED_TRACE(n);
        std::vector<std::uint8_t> plain(n);
        for (std::size_t i = 0; i < n; ++i) plain[i] = static_cast<std::uint8_t>(i * 37 + 5);
        auto cipher = aes128_cbc_encrypt(key_of(kKey), iv_of(kIv), plain);
        ASSERT_TRUE(cipher.ok());
        EXPECT_EQ(cipher->size(), (n / 16 + 1) * 16);
        auto back = aes128_cbc_decrypt(key_of(kKey), iv_of(kIv), *cipher);
        ASSERT_TRUE(back.ok()) << back.error().text();
        EXPECT_EQ(to_hex(std::span(back->data(), back->size())), to_hex(plain));
    }
}

TEST(CryptoTest, AesCbcDecryptRejectsBadPaddingAndPartialBlocks) {
    // A chosen last plaintext block: the first block of encrypt(X) is the plain CBC of X, so
    // decrypting those 16 bytes alone yields X and exposes its padding to the check.
    auto cipher_of_block = [](const std::vector<std::uint8_t>& block) {
        auto c = aes128_cbc_encrypt(key_of(kKey), iv_of(kIv), block);
        EXPECT_TRUE(c.ok());
        return std::vector<std::uint8_t>(c->begin(), c->begin() + 16);
    };
    auto block_ending = [](std::vector<std::uint8_t> tail) {
        std::vector<std::uint8_t> b(16 - tail.size(), 0x41);
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    struct Case {
        std::vector<std::uint8_t> block;
        bool valid;
        std::size_t plain_size;
    };
    std::vector<std::uint8_t> sixteen_but_one(16, 0x10);
    sixteen_but_one[0] = 0x0f;
    const std::vector<Case> cases = {
        {block_ending({0x01}), true, 15},
        {block_ending({0x03, 0x03, 0x03}), true, 13},
        {std::vector<std::uint8_t>(16, 0x10), true, 0},
        {block_ending({0x00}), false, 0},
        {block_ending({0x11}), false, 0},
        {block_ending({0xff}), false, 0},
        {block_ending({0x01, 0x02}), false, 0},
        {block_ending({0x02, 0x03, 0x03}), false, 0},
        {sixteen_but_one, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(to_hex(c.block));
        auto out = aes128_cbc_decrypt(key_of(kKey), iv_of(kIv), cipher_of_block(c.block));
        ASSERT_EQ(out.ok(), c.valid);
        if (c.valid) {
            EXPECT_EQ(out->size(), c.plain_size);
        }
    }

    for (std::size_t n : {0, 1, 15, 17, 31}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(
            aes128_cbc_decrypt(key_of(kKey), iv_of(kIv), std::vector<std::uint8_t>(n, 7)).ok());
    }
}

TEST(CryptoTest, RandomBytesFillsAndDiffersBetweenCalls) {
    std::vector<std::uint8_t> a(64, 0), b(64, 0);
    ASSERT_TRUE(random_bytes(a).ok());
    ASSERT_TRUE(random_bytes(b).ok());
    // 512 random bits: equal or all-zero output would mean the buffer was not filled.
    EXPECT_NE(a, b);
    EXPECT_NE(a, std::vector<std::uint8_t>(64, 0));
    EXPECT_TRUE(random_bytes(std::span<std::uint8_t>()).ok());
}

}  // namespace
}  // namespace vellora
