// The generated case table against the system's ICU (same Unicode version on Debian 12), for
// every code point.

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/uversion.h>

#include <string>

#include "base/unicode_case.hpp"
#include "base/utf.hpp"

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

TEST(UnicodeCaseIcu, SimpleUpperAndLettersAndDigitsMatchIcuForEveryCodePoint) {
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
        const auto c = static_cast<UChar32>(cp);
        const auto upper = static_cast<char32_t>(u_toupper(c));
        const auto type = u_charType(c);
        const bool alphanumeric = u_hasBinaryProperty(c, UCHAR_ALPHABETIC) ||
                                  type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER ||
                                  type == U_OTHER_NUMBER;
        if ((simple_upper(cp) != upper || is_unicode_alphanumeric(cp) != alphanumeric) &&
            ++mismatches <= 5) {
            ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(cp) << " -> "
                          << static_cast<unsigned>(simple_upper(cp)) << ", ICU "
                          << static_cast<unsigned>(upper) << "; letter or digit "
                          << is_unicode_alphanumeric(cp) << ", ICU " << alphanumeric;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(UnicodeCaseIcu, FullUpperMatchesIcuForEveryCodePoint) {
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
        UChar in[2];
        int32_t in_len = 0;
        U16_APPEND_UNSAFE(in, in_len, static_cast<UChar32>(cp));
        UChar up[8];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t up_len = u_strToUpper(up, 8, in, in_len, "", &status);
        char expected[32];
        int32_t expected_len = 0;
        u_strToUTF8(expected, 32, &expected_len, up, up_len, &status);
        ASSERT_TRUE(U_SUCCESS(status));
        std::string text;
        append_utf8(text, cp);
        if (unicode_upper(text) != std::string(expected, static_cast<std::size_t>(expected_len)) &&
            ++mismatches <= 5) {
            ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(cp);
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
