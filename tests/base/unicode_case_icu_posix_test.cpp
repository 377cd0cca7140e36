// The generated case table against the system's ICU (same Unicode version on Debian 12), for
// every code point.

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/uversion.h>

#include "base/unicode_case.hpp"

namespace vellora {
namespace {

TEST(UnicodeCaseIcu, SimpleLowerMatchesIcuForEveryCodePoint) {
    UVersionInfo version;
    u_getUnicodeVersion(version);
    if (version[0] != 15 || version[1] != 0) {
        GTEST_SKIP() << "ICU carries another Unicode version";
    }
    int mismatches = 0;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            continue;
        }
        const auto expected = static_cast<char32_t>(u_tolower(static_cast<UChar32>(cp)));
        if (simple_lower(cp) != expected && ++mismatches <= 5) {
            ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(cp) << " -> "
                          << static_cast<unsigned>(simple_lower(cp)) << ", ICU "
                          << static_cast<unsigned>(expected);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(UnicodeCaseIcu, WhiteSpaceMatchesIcu) {
    for (char32_t cp = 0; cp <= 0x3000; ++cp) {
        EXPECT_EQ(is_unicode_white_space(cp), static_cast<bool>(u_hasBinaryProperty(
                                                  static_cast<UChar32>(cp), UCHAR_WHITE_SPACE)))
            << std::hex << static_cast<unsigned>(cp);
    }
}

}  // namespace
}  // namespace vellora
