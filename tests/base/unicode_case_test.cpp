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

TEST(UnicodeCase, FullUpperCasing) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"notepad.exe 7-zip", "NOTEPAD.EXE 7-ZIP"},
        {"äöü àé ÿ", "ÄÖÜ ÀÉ Ÿ"},     // ÿ leaves Latin-1 for U+0178
        {"µ", "Μ"},                   // micro sign becomes Greek capital mu
        {"straße", "STRASSE"},        // sharp s becomes two letters
        {"ﬃ", "FFI"},                 // a ligature becomes three
        {"ΐ", "\u0399\u0308\u0301"},  // iota with dialytika and tonos: three code points
        {"οδος ς", "ΟΔΟΣ Σ"},         // final sigma has no upper form of its own
        {"привет ѐ", "ПРИВЕТ Ѐ"},
        {"ǆ ǅ", "Ǆ Ǆ"},  // the title-case digraph goes to upper too
        {"ａｂｃ", "ＡＢＣ"},
        {"𐐨", "𐐀"},  // Deseret, outside the BMP
        {"微信 qq ١٢", "微信 QQ ١٢"},
        {"i ı", "I I"},  // no Turkish rules: dotless i still upper-cases to I
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unicode_upper(c.in), c.out) << c.in;
    }
    EXPECT_EQ(simple_upper(U'ß'), U'ß');  // the one-to-one mapping keeps it
    EXPECT_EQ(simple_upper(U'ǅ'), U'Ǆ');
    EXPECT_EQ(simple_upper(0x10FFFF), 0x10FFFFu);
}

TEST(UnicodeCase, UpperCasingCopiesBytesThatAreNotUtf8) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"\xFF"
         "a",
         "\xFF"
         "A"},
        {"a\xC3", "A\xC3"},  // a sequence cut short at the end
        {"\xED\xA0\x80"
         "b",
         "\xED\xA0\x80"
         "B"},                                       // an encoded lone surrogate
        {"\xC0\xAFz", "\xC0\xAFZ"},                  // an overlong slash
        {"\xF4\x90\x80\x80é", "\xF4\x90\x80\x80É"},  // above U+10FFFF
        {std::string("a\0b", 3), std::string("A\0B", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unicode_upper(c.in), c.out);
    }
}

TEST(UnicodeCase, LettersAndDigits) {
    struct Case {
        char32_t cp;
        bool alphanumeric;
    } cases[] = {
        {U'a', true},    {U'Z', true},      {U'0', true},   {U'9', true},  {U'_', false},
        {U' ', false},   {U'!', false},     {U'é', true},   {U'ß', true},  {U'Ж', true},
        {U'微', true},   {U'の', true},     {U'٣', true},   {U'Ⅻ', true},  {U'½', true},
        {U'²', true},    {U'·', false},     {U'（', false}, {U'—', false}, {0x1F600, false},
        {0x20000, true},  // a CJK extension block given as a range
        {0xD800, false}, {0x10FFFF, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_unicode_alphanumeric(c.cp), c.alphanumeric) << std::hex << +c.cp;
    }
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
