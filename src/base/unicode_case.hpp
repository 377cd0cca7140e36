#pragma once
// Case rules for UTF-8 text. Identity comparisons of ids, paths and file names fold only the
// ASCII letters A-Z; set keys and sort keys use full Unicode lower-casing (including the
// multi-character and final-sigma rules), generated from the Unicode character database.

#include <string>
#include <string_view>

namespace vellora {

constexpr char ascii_lower(char c) noexcept {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string ascii_lower(std::string_view text);
bool equals_ignore_ascii_case(std::string_view a, std::string_view b) noexcept;
bool starts_with_ignore_ascii_case(std::string_view text, std::string_view prefix) noexcept;
bool ends_with_ignore_ascii_case(std::string_view text, std::string_view suffix) noexcept;

// Full Unicode lower-casing. Bytes that are not valid UTF-8 are copied unchanged.
std::string unicode_lower(std::string_view text);

// Simple (one code point to one code point) lower-case mapping.
char32_t simple_lower(char32_t cp) noexcept;

// Full Unicode upper-casing: one code point may become up to three ("ß" gives "SS"); the
// language-specific rules (Turkish, Lithuanian) are not applied. Bytes that are not valid UTF-8
// are copied unchanged.
std::string unicode_upper(std::string_view text);

// Simple (one code point to one code point) upper-case mapping.
char32_t simple_upper(char32_t cp) noexcept;

// A letter or a digit: the Unicode Alphabetic property, or a numeric general category.
bool is_unicode_alphanumeric(char32_t cp) noexcept;

// The Unicode White_Space property.
bool is_unicode_white_space(char32_t cp) noexcept;

// Trims leading and trailing White_Space characters.
std::string_view trim_unicode_white_space(std::string_view text) noexcept;

// Decodes the code point at text[i] and advances i; invalid bytes decode as U+FFFD (one byte).
char32_t next_code_point(std::string_view text, std::size_t& i) noexcept;

}  // namespace vellora
