#include "lighting/secret_json.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vellora::lighting {
namespace {

using namespace std::string_literals;

json::Value parsed(std::string_view text) {
    auto v = json::parse(text);
    EXPECT_TRUE(v.ok()) << text;
    return v.ok() ? *v : json::Value();
}

// The literal must read back as the same text, whatever bytes the text holds.
TEST(SecretJson, StringLiteralsReadBackAsTheirText) {
    const std::string cases[] = {
        "",
        "plain 0011aabb",
        "quote \" and backslash \\",
        "line\nfeed\rreturn\ttab",
        "nul \0 bell \x07 escape \x1b unit \x1f"s,
        "non-ASCII \xE7\x81\xAF \x7F",
    };
    for (const std::string& text : cases) {
        SecretBuffer out;
        append_json_string(out, text);
        const auto back = json::parse(out.view());
        ASSERT_TRUE(back.ok()) << out.view();
        ASSERT_NE(back->as_string(), nullptr) << out.view();
        EXPECT_EQ(*back->as_string(), text) << out.view();
    }
    SecretBuffer out;
    append_json_string(out, std::string_view("a\"\\\n\x01", 5));
    EXPECT_EQ(out.view(), R"("a\"\\\n\u0001")");
}

TEST(SecretJson, WipeGuardWipesTheTreeOnEveryWayOut) {
    auto v = parsed(R"({"device_info":[{"did":"1","token":"0011aabb"}],"max_did":"9"})");
    auto read_until = [&](bool fail_early) -> Result<std::string> {
        const WipeJsonOnExit wipe(v);
        if (fail_early) {
            return Error(kEFail, "early");
        }
        return std::string(*v.find("max_did")->as_string());
    };
    auto got = read_until(false);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(*got, "9");  // the reader's own copy survives
    EXPECT_EQ(json::to_compact(v).find("0011aabb"), std::string::npos);
    v = parsed(R"({"token":"0011aabb"})");
    EXPECT_FALSE(read_until(true).ok());
    EXPECT_EQ(json::to_compact(v).find("0011aabb"), std::string::npos);
}

TEST(SecretJson, WipeJsonLeavesNoSecretText) {
    auto v = parsed(R"({"serviceToken":"very-secret","list":["abc"],"n":12345})");
    wipe_json(v);
    const std::string text = json::to_compact(v);
    EXPECT_EQ(text.find("very-secret"), std::string::npos);
    EXPECT_EQ(text.find("abc"), std::string::npos);
    EXPECT_EQ(text.find("serviceToken"), std::string::npos);
}

}  // namespace
}  // namespace vellora::lighting
