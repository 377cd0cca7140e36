#pragma once
// The placeholder an app shows while its icon has not been read: the first letter or digit of
// its name, upper-cased.

#include <string>
#include <string_view>

namespace vellora::app_window {

// The first code point of `name` that is a letter or a digit, upper-cased by the full Unicode
// rules (so it may become up to three characters: "ß" gives "SS"); empty when the name has none.
// Bytes that are not UTF-8 are skipped.
std::string letter_tile_text(std::string_view name);

}  // namespace vellora::app_window
