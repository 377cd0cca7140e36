#include "lighting/ipv4_text.hpp"

#include <gtest/gtest.h>

namespace vellora::lighting {
namespace {

TEST(Ipv4Text, TakesOnlyStrictDottedQuads) {
    const struct {
        const char* text;
        std::array<std::uint8_t, 4> octets;
    } accepted[] = {
        {"0.0.0.0", {0, 0, 0, 0}},
        {"255.255.255.255", {255, 255, 255, 255}},
        {"192.168.1.20", {192, 168, 1, 20}},
        {"10.0.100.9", {10, 0, 100, 9}},
    };
    for (const auto& c : accepted) {
        const auto a = parse_ipv4(c.text);
        ASSERT_TRUE(a.has_value()) << c.text;
        EXPECT_EQ(a->octets, c.octets) << c.text;
        EXPECT_EQ(format_ipv4(*a), c.text);
    }
    // Leading zeros are refused because some readers take them as octal.
    for (const char* text :
         {"",          "1.2.3",      "1.2.3.4.5", "1.2.3.",   ".1.2.3",     "1..2.3",   "256.1.1.1",
          "1.2.3.256", "1000.1.1.1", "01.2.3.4",  "1.2.3.00", "0001.2.3.4", " 1.2.3.4", "1.2.3.4 ",
          "1.2.3.4\n", "+1.2.3.4",   "-1.2.3.4",  "a.b.c.d",  "1.2.3.0x4",  "1,2,3,4"}) {
        EXPECT_FALSE(parse_ipv4(text).has_value()) << text;
    }
}

}  // namespace
}  // namespace vellora::lighting
