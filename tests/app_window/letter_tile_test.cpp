#include "app_window/letter_tile.hpp"

#include <gtest/gtest.h>

namespace vellora::app_window {
namespace {

TEST(LetterTile, FirstLetterOrDigitUpperCased) {
    struct Case {
        const char* name;
        const char* tile;
    } cases[] = {
        {"notepad", "N"},
        {"Visual Studio Code", "V"},
        {"7-Zip", "7"},
        {"(1Password)", "1"},  // punctuation is skipped
        {"  .éclair", "É"},
        {"ßeta", "SS"},    // a sharp s becomes two capitals
        {"ﬁrefox", "FI"},  // a ligature becomes two
        {"ǆungla", "Ǆ"},
        {"微信", "微"},       // CJK has no case
        {"【QQ音乐】", "Q"},  // full-width brackets are not letters
        {"ящик", "Я"},
        {"٣ أرقام", "٣"},  // Arabic-Indic digit
        {"½ price", "½"},  // a numeric fraction counts as a digit
        {"😀 smile", "S"},  // an emoji is neither
        {"", ""},
        {"-- ... --", ""},
        {"\xFF\xFE"
         "abc",
         "A"},                   // bytes that are not UTF-8 are skipped
        {"\xED\xA0\x80z", "Z"},  // an encoded lone surrogate too
    };
    for (const auto& c : cases) {
        EXPECT_EQ(letter_tile_text(c.name), c.tile) << c.name;
    }
}

}  // namespace
}  // namespace vellora::app_window
