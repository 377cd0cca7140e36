#include "base/base64.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellora {
namespace {

TEST(Base64Test, Rfc4648VectorsBothWays) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(base64_encode(plain), encoded);
        auto decoded = base64_decode(encoded);
        ASSERT_TRUE(decoded.ok()) << decoded.error().text();
        EXPECT_EQ(decoded->view(), plain);
    }
}

TEST(Base64Test, EveryByteValueRoundTripsThroughTheFullAlphabet) {
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    const std::string text = base64_encode(all);
    EXPECT_NE(text.find('+'), std::string::npos);
    EXPECT_NE(text.find('/'), std::string::npos);
    for (std::size_t cut = 0; cut <= 4; ++cut) {  // each tail length: 0, 1 and 2 leftover bytes
        SCOPED_TRACE(cut);
        const std::vector<std::uint8_t> part(all.begin(), all.end() - cut);
        auto back = base64_decode(base64_encode(part));
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(std::vector<std::uint8_t>(back->data(), back->data() + back->size()), part);
    }
    EXPECT_EQ(base64_encode(std::vector<std::uint8_t>{0xfb, 0xff}), "+/8=");
}

TEST(Base64Test, DecodeRefusesNonCanonicalOrForeignText) {
    const std::vector<std::string> bad = {
        "Zg",     // padding missing
        "Zg=",    // padding short
        "Zm9vY",  // length not a multiple of 4
        "Z===",   // too much padding
        "====",
        "Zg==Zg==",  // padding inside the text
        "Zm=v",
        "Zh==",  // non-zero bits under the padding
        "Zm9=",
        " Zg==",  // white space anywhere
        "Zg==\n",   "Zm9v\r\nYmFy",          "Zm9v YmFy",
        "Zm-v",  // URL-safe alphabet
        "Zm_v",     std::string("Zm9\0", 4), "Zm9\xC3",
    };
    for (const auto& text : bad) {
        SCOPED_TRACE(text);
        auto r = base64_decode(text);
        EXPECT_FALSE(r.ok());
        if (!r.ok()) {
            EXPECT_NE(r.error().message().find("Base64"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace vellora
