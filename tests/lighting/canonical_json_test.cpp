#include "lighting/canonical_json.hpp"

#include <gtest/gtest.h>

namespace vellora::lighting {
namespace {

TEST(CanonicalJson, SortsEveryObjectKeepsArrayOrderAndTheLastOfARepeatedKey) {
    const struct {
        const char* text;
        const char* canonical;
    } cases[] = {
        {R"({"z":1,"a":{"y":2,"b":3}})", R"({"a":{"b":3,"y":2},"z":1})"},
        {R"([{"b":1,"a":2},[3,1,2]])", R"([{"a":2,"b":1},[3,1,2]])"},
        {R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},
        {R"({"B":1,"a":2,"\u00e9":3,"A":4})", R"({"A":4,"B":1,"a":2,"é":3})"},
        {"1.50", "1.50"},
        {R"("text")", R"("text")"},
        {"null", "null"},
    };
    for (const auto& c : cases) {
        const auto v = json::parse(c.text);
        ASSERT_TRUE(v.ok()) << c.text;
        EXPECT_EQ(json::to_compact(canonical_json(*v)), c.canonical) << c.text;
    }
}

}  // namespace
}  // namespace vellora::lighting
