#pragma once
// UTF-8 / UTF-16 conversion. The strict forms refuse malformed input (unpaired surrogates,
// overlong or truncated sequences); the lossy forms put U+FFFD in place of each bad unit.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vellora {

std::optional<std::u16string> utf8_to_utf16(std::string_view text);
std::optional<std::string> utf16_to_utf8(std::u16string_view text);
std::u16string utf8_to_utf16_lossy(std::string_view text);
std::string utf16_to_utf8_lossy(std::u16string_view text);
bool is_valid_utf8(std::string_view text);

// One code point at a time, for scanners of their own: decodes the well-formed sequence at
// text[i] into cp and its length (1..4), or returns false on a malformed one.
bool decode_utf8_at(std::string_view text, std::size_t i, char32_t& cp, std::size_t& len) noexcept;
void append_utf8(std::string& out, char32_t cp);

// Native path text (UTF-16 as Windows hands it over) to a path. On Windows the units are kept
// unchanged, so names with unpaired surrogates still open the right file; natively the text is
// converted to UTF-8.
std::filesystem::path path_from_native(std::u16string_view text);
std::u16string native_from_path(const std::filesystem::path& path);
std::filesystem::path path_from_utf8(std::string_view text);
std::string utf8_from_path(const std::filesystem::path& path);

#ifdef _WIN32
inline std::wstring to_wide(std::u16string_view s) {
    return std::wstring(s.begin(), s.end());
}
inline std::u16string from_wide(std::wstring_view s) {
    return std::u16string(s.begin(), s.end());
}
std::wstring utf8_to_wide(std::string_view text);
std::string wide_to_utf8(std::wstring_view text);
#endif

}  // namespace vellora
