// A cloud reply is outside input: however deeply it nests, decoding it must refuse it as a
// malformed reply instead of building a value whose recursive handling runs out of stack.

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "base/base64.hpp"
#include "base/crypto.hpp"
#include "base/json.hpp"
#include "lighting/canonical_json.hpp"
#include "lighting/cloud/cloud_post.hpp"
#include "lighting/cloud/rc4.hpp"
#include "lighting/records_json.hpp"
#include "lighting/secret_json.hpp"
#include "testing/deflate_bytes.hpp"

namespace vellora::lighting {
namespace {

const std::vector<std::uint8_t> kSignedNonce{0x3a, 0xf4, 0xd8, 0x77, 0xe9, 0x0f, 0x1d, 0xb4,
                                             0x35, 0xc9, 0xd4, 0x90, 0x93, 0xe0, 0x5f, 0xcc};

// A reply whose "result" holds arrays nested so that the whole text nests `depth` levels.
std::string reply_nested(std::size_t depth) {
    const std::size_t inner = depth - 1;
    return R"({"code":0,"result":)" + std::string(inner, '[') + std::string(inner, ']') + "}";
}

std::string sealed(std::string_view bytes) {
    const SecretBuffer encrypted = rc4_apply(ByteView(kSignedNonce), as_bytes(bytes));
    return base64_encode(ByteView(encrypted.data(), encrypted.size()));
}

std::string sealed_gzip(std::string_view text) {
    return sealed(vellora::testing::compress_with(31, text));
}

Result<json::Value> decode(const std::string& body) {
    return decode_cloud_reply(body, ByteView(kSignedNonce));
}

TEST(CloudReplyNesting, ReplyAtTheLimitDecodesInEveryForm) {
    const std::string text = reply_nested(json::kMaxDepth);
    for (const std::string& body : {text, sealed(text), sealed_gzip(text)}) {
        auto reply = decode(body);
        ASSERT_TRUE(reply.ok()) << reply.error().text();
        auto result = cloud_reply_result(*reply);
        ASSERT_TRUE(result.ok()) << result.error().text();
        // Everything that walks the tree recursively copes with it.
        json::Value canonical = canonical_json(*reply);
        EXPECT_EQ(json::to_compact(canonical), text);
        EXPECT_TRUE(canonical == *reply);
        wipe_json(canonical);
    }
}

TEST(CloudReplyNesting, DeeperReplyIsMalformedInEveryForm) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"one level over", reply_nested(json::kMaxDepth + 1)},
        {"65 KB of brackets", std::string(65000, '[') + std::string(65000, ']')},
        {"unclosed brackets", std::string(65000, '[')},
        {"deep objects",
         [] {
             std::string s;
             for (int i = 0; i < 20000; ++i) {
                 s += R"({"a":)";
             }
             return s + "1" + std::string(20000, '}');
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(decode(c.text).ok());
        EXPECT_FALSE(decode(sealed(c.text)).ok());
        EXPECT_FALSE(decode(sealed_gzip(c.text)).ok());
    }
}

}  // namespace
}  // namespace vellora::lighting
