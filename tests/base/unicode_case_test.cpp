#include "base/unicode_case.hpp"

#include <gtest/gtest.h>

namespace vellora {
namespace {

TEST(UnicodeCase, AsciiRulesFoldOnlyAsciiLetters) {
    EXPECT_TRUE(equals_ignore_ascii_case("Notepad.EXE", "notepad.exe"));
    EXPECT_FALSE(equals_ignore_ascii_case("ÄPP", "äpp"));
    EXPECT_FALSE(equals_ignore_ascii_case("abc", "abcd"));
    EXPECT_EQ(ascii_lower(std::string_view("ÄBC")), "Äbc");
    EXPECT_TRUE(starts_with_ignore_ascii_case("Shell:AppsFolder\\x", "shell:appsfolder\\"));
    EXPECT_TRUE(ends_with_ignore_ascii_case("a.EXE", ".exe"));
    EXPECT_FALSE(ends_with_ignore_ascii_case("e", ".exe"));
}

TEST(UnicodeCase, FullLowerCasing) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"C:\\PROGRAM FILES\\App.EXE", "c:\\program files\\app.exe"},
        {"ÄÖÜ ÀÉ", "äöü àé"},
        {"ΑΒΓ", "αβγ"},
        {"Привет", "привет"},
        {"İ", "i\xCC\x87"},    // U+0130 lower-cases to two code points
        {"ΟΔΟΣ", "οδος"},      // final sigma at the end of a word
        {"ΣΑ", "σα"},          // sigma at a word start
        {"Σ", "σ"},            // alone: not final
        {"ΑΣ'Β", "ασ'β"},      // case-ignorable apostrophe, cased letter follows
        {"ＡＢＣ", "ａｂｃ"},  // full-width letters
        {"𐐀", "𐐨"},            // Deseret, outside the BMP
        {"微信 QQ", "微信 qq"},
        {"\xFF"
         "A",
         "\xFF"
         "a"},  // invalid bytes stay as they are
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unicode_lower(c.in), c.out) << c.in;
    }
    EXPECT_EQ(simple_lower(U'Ǆ'), U'ǆ');
    EXPECT_EQ(simple_lower(U'ǅ'), U'ǆ');
    EXPECT_EQ(simple_lower(U'a'), U'a');
    EXPECT_EQ(simple_lower(0x10FFFF), 0x10FFFFu);
}

TEST(UnicodeCase, WhiteSpace) {
    EXPECT_EQ(trim_unicode_white_space("\t\u3000 name\u00A0\r\n"), "name");
    EXPECT_EQ(trim_unicode_white_space("\u200B x"), "\u200B x");  // zero width is no space
    EXPECT_EQ(trim_unicode_white_space("   "), "");
    EXPECT_TRUE(is_unicode_white_space(0x2028));
    EXPECT_FALSE(is_unicode_white_space(0x200B));
}

}  // namespace
}  // namespace vellora
