#include "base/json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace vellora::json {
namespace {

TEST(JsonRead, KeepsMemberOrderDuplicatesAndNumberText) {
    auto v = parse(R"({"b":1,"a":2.50,"b":3e2,"big":18446744073709551616})");
    ASSERT_TRUE(v.ok()) << v.error().text();
    ASSERT_EQ(v->members().size(), 4u);
    EXPECT_EQ(v->members()[0].first, "b");
    EXPECT_EQ(v->members()[1].second.number_text(), "2.50");
    EXPECT_EQ(v->count("b"), 2u);
    EXPECT_TRUE(v->has_duplicate_keys());
    EXPECT_EQ(v->find("b")->as_i64(), 1);
    EXPECT_EQ(v->members()[2].second.number_text(), "3e2");
    EXPECT_EQ(v->members()[3].second.number_text(), "18446744073709551616");
    EXPECT_FALSE(v->members()[3].second.as_u64().has_value());
}

TEST(JsonRead, SkipsEveryLeadingByteOrderMark) {
    auto v = parse("\xEF\xBB\xBF\xEF\xBB\xBF [true]");
    ASSERT_TRUE(v.ok());
    EXPECT_EQ(v->items().at(0).as_bool(), true);
}

TEST(JsonRead, RejectsBadInput) {
    const char* bad[] = {"",      "   ",     "{",   "[1,]",         "{\"a\":1,}",
                         "01",    "1 2",     "tru", "\"\xC3\x28\"", "{\"a\" 1}",
                         "[1] x", "// c\n1", "NaN", "\"\\ud800\"x", "\xFF"};
    for (const char* text : bad) {
        EXPECT_FALSE(parse(text).ok()) << text;
    }
    EXPECT_FALSE(parse(std::string_view("{}\0\0", 4)).ok());
    EXPECT_FALSE(parse(std::string_view("[\"a\0\"]", 6)).ok());
}

std::string nested_arrays(std::size_t depth, std::string_view inner = "1") {
    return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

std::string nested_objects(std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) {
        text += "{\"k\":";
    }
    text += "null";
    return text + std::string(depth, '}');
}

// Values are destroyed, copied, compared and written recursively, so the reader must never
// build one deeper than the limit: at the limit every one of those works, one level more is
// malformed text.
TEST(JsonRead, NestingIsLimited) {
    struct Case {
        const char* name;
        std::string text;
        bool accepted;
    };
    const std::string mixed_at_limit = std::string(kMaxDepth / 2, '[') +
                                       nested_objects(kMaxDepth / 2) +
                                       std::string(kMaxDepth / 2, ']');
    const Case cases[] = {
        {"arrays at the limit", nested_arrays(kMaxDepth), true},
        {"empty arrays at the limit", nested_arrays(kMaxDepth, ""), true},
        {"objects at the limit", nested_objects(kMaxDepth), true},
        {"mixed at the limit", mixed_at_limit, true},
        {"arrays one deeper", nested_arrays(kMaxDepth + 1), false},
        {"objects one deeper", nested_objects(kMaxDepth + 1), false},
        {"mixed one deeper", "[" + mixed_at_limit + "]", false},
        {"deep inside a wide value", "[1,{\"a\":[]}," + nested_arrays(kMaxDepth) + "]", false},
        {"unclosed and very deep", std::string(100000, '['), false},
        {"closed and very deep", nested_arrays(100000), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = parse(c.text);
        ASSERT_EQ(v.ok(), c.accepted);
        if (!c.accepted) {
            continue;
        }
        EXPECT_EQ(to_compact(*v), c.text);
        EXPECT_FALSE(to_pretty(*v).empty());
        const Value copy = *v;
        EXPECT_TRUE(copy == *v);
    }
    // Siblings do not add up: many values at the limit side by side are fine.
    std::string wide = "[";
    for (int i = 0; i < 50; ++i) {
        wide += (i > 0 ? "," : "") + nested_arrays(kMaxDepth - 1);
    }
    EXPECT_TRUE(parse(wide + "]").ok());
}

TEST(JsonRead, ReadsStringsWithEscapesAndUnicode) {
    auto v = parse(R"(["a\"b\\\n", "\u4e2d\u6587", "\ud83d\ude00", "中"])");
    ASSERT_TRUE(v.ok());
    EXPECT_EQ(*v->items()[0].as_string(), "a\"b\\\n");
    EXPECT_EQ(*v->items()[1].as_string(), "中文");
    EXPECT_EQ(*v->items()[2].as_string(), "\xF0\x9F\x98\x80");
    EXPECT_EQ(*v->items()[3].as_string(), "中");
}

TEST(JsonNumbers, IntegerWidthsAreExact) {
    struct Case {
        const char* text;
        std::optional<std::uint8_t> u8;
        std::optional<std::int32_t> i32;
    };
    const Case cases[] = {
        {"255", 255, 255},
        {"256", std::nullopt, 256},
        {"-1", std::nullopt, -1},
        {"1.5", std::nullopt, std::nullopt},
        {"1e2", std::nullopt, std::nullopt},
        {"1.0", std::nullopt, std::nullopt},
        {"2147483648", std::nullopt, std::nullopt},
        {"-2147483648", std::nullopt, INT32_MIN},
    };
    for (const auto& c : cases) {
        auto v = parse(c.text);
        ASSERT_TRUE(v.ok()) << c.text;
        EXPECT_EQ(v->as_int<std::uint8_t>(), c.u8) << c.text;
        EXPECT_EQ(v->as_int<std::int32_t>(), c.i32) << c.text;
    }
    // Like other strict readers, a number beyond double's range is refused, not turned to inf.
    EXPECT_FALSE(parse("1e400").ok());
}

// A number too small for a double is a legal number that reads as the nearest double (zero
// below the smallest subnormal); only numbers too large for a double are refused.
TEST(JsonNumbers, UnderflowReadsAsTheNearestDoubleOverflowIsRefused) {
    const std::string zeros(400, '0');
    struct Case {
        std::string text;
        double value;
    };
    const Case cases[] = {
        {"0." + zeros + "1", 0.0},
        {"-0." + zeros + "1", -0.0},
        {"0." + zeros + "1e+5", 0.0},
        {"0." + zeros + "1e300", 1e-101},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"1" + zeros + "e-800", 0.0},
        {"1" + zeros + "e-500", 1e-100},
        {"0." + zeros + "1e400", 1e-1},
        {"1e-320", 1e-320},
        {"4.9e-324", 4.9e-324},
        {"2e-324", 0.0},
        {"1e-99999999999999999999", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size() > 40 ? c.text.substr(c.text.size() - 40) : c.text);
        auto v = parse(c.text);
        ASSERT_TRUE(v.ok()) << v.error().text();
        const auto d = v->as_f64();
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(*d, c.value);
        EXPECT_EQ(std::signbit(*d), std::signbit(c.value));
    }
    for (const std::string& text :
         std::vector<std::string>{"1e400", "-1e400", "1" + zeros, "0.1e99999999999999999999"}) {
        EXPECT_FALSE(parse(text).ok()) << text;
    }
    // Text that did not come from the reader still never reads a huge number as zero.
    EXPECT_EQ(Value::number_raw("1e400").as_f64(), HUGE_VAL);
    EXPECT_EQ(Value::number_raw("0.0001e-99999999999999999999").as_f64(), 0.0);
    EXPECT_EQ(Value::number_raw("10e99999999999999999999").as_f64(), HUGE_VAL);
}

TEST(JsonWrite, DoubleFormsRoundTripWithPointZero) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{32.0, "32.0"},
                          {1.1, "1.1"},
                          {0.0, "0.0"},
                          {-2.5, "-2.5"},
                          {1e20, "1e20"},
                          {1.5e-7, "1.5e-7"},
                          {0.001, "0.001"},
                          {123456.0, "123456.0"},
                          {1e15, "1000000000000000.0"},
                          {1e16, "1e16"},
                          {0.1 + 0.2, "0.30000000000000004"}};
    for (const auto& c : cases) {
        EXPECT_EQ(format_f64(c.value), c.text);
        EXPECT_EQ(std::stod(format_f64(c.value)), c.value);
    }
    EXPECT_TRUE(Value::number_f64(NAN).is_null());
    EXPECT_TRUE(Value::number_f64(INFINITY).is_null());
}

TEST(JsonWrite, CompactAndPrettyWithKeyOrder) {
    Value v = Value::object();
    v.set("b", Value::number_i64(1));
    v.set("a", Value::array({Value::string("x\ty"), Value::null(), Value::boolean(false)}));
    v.set("c", Value::object());
    EXPECT_EQ(to_compact(v), R"({"b":1,"a":["x\ty",null,false],"c":{}})");
    EXPECT_EQ(to_compact(v, KeyOrder::Sorted), R"({"a":["x\ty",null,false],"b":1,"c":{}})");
    EXPECT_EQ(
        to_pretty(v, KeyOrder::Sorted),
        "{\n  \"a\": [\n    \"x\\ty\",\n    null,\n    false\n  ],\n  \"b\": 1,\n  \"c\": {}\n}");
    // Sorting is by bytes, so upper-case keys come first.
    Value w = Value::object({{"b", Value()}, {"B", Value()}, {"\xC3\xA9", Value()}});
    EXPECT_EQ(to_compact(w, KeyOrder::Sorted), "{\"B\":null,\"b\":null,\"\xC3\xA9\":null}");
    EXPECT_EQ(quote(std::string("\x01", 1)), "\"\\u0001\"");
}

TEST(JsonWrite, ReadWriteRoundTripKeepsText) {
    const char* text = R"({"z":[1,2.50,-0,1E+2],"a":"中文","n":null})";
    auto v = parse(text);
    ASSERT_TRUE(v.ok());
    EXPECT_EQ(to_compact(*v), text);
}

// Secrets are written into a wiping buffer, in exactly the text the plain writer gives.
TEST(JsonWrite, SecretFormIsTheCompactFormInAWipingBuffer) {
    const char* texts[] = {
        R"({"serviceToken":"st-\"quoted\"\\","passToken":"V1:abc/+=","ssecurity":"c3M="})",
        R"({"z":[1,2.50,-0,1E+2],"a":"中文\u0001\n","n":null,"t":true,"o":{"b":{},"a":[]}})",
        R"([])",
        R"("")",
        R"(12)",
    };
    for (const char* text : texts) {
        auto v = parse(text);
        ASSERT_TRUE(v.ok()) << text;
        for (KeyOrder order : {KeyOrder::AsStored, KeyOrder::Sorted}) {
            const SecretBuffer secret = to_compact_secret(*v, order);
            EXPECT_EQ(secret.view(), to_compact(*v, order)) << text;
        }
    }
    // A long value grows the buffer many times over and still comes out whole.
    Value big = Value::object();
    for (int i = 0; i < 2000; ++i) {
        big.set("key" + std::to_string(i),
                Value::string(std::string(static_cast<std::size_t>(i % 37), 'x')));
    }
    EXPECT_EQ(to_compact_secret(big, KeyOrder::Sorted).view(), to_compact(big, KeyOrder::Sorted));
}

}  // namespace
}  // namespace vellora::json
