#include "base/utf.hpp"

#include <cstdint>

namespace vellora {
namespace {

// Decodes one code point at text[i]; returns false on a malformed sequence, consuming one byte.
bool decode_utf8(std::string_view text, std::size_t& i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
        cp = b0;
        ++i;
        return true;
    }
    int len = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        ++i;
        return false;
    }
    if (i + static_cast<std::size_t>(len) > text.size()) {
        ++i;
        return false;
    }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return false;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return false;
    }
    i += static_cast<std::size_t>(len);
    return true;
}

void append_utf8_impl(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void append_utf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// Decodes one code point of UTF-16; false on an unpaired surrogate (one unit consumed).
bool decode_utf16(std::u16string_view text, std::size_t& i, char32_t& cp) {
    const char16_t u = text[i];
    if (u < 0xD800 || u > 0xDFFF) {
        cp = u;
        ++i;
        return true;
    }
    if (u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
             (static_cast<char32_t>(text[i + 1]) - 0xDC00);
        i += 2;
        return true;
    }
    ++i;
    return false;
}

}  // namespace

std::optional<std::u16string> utf8_to_utf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    char32_t cp = 0;
    while (i < text.size()) {
        if (!decode_utf8(text, i, cp)) {
            return std::nullopt;
        }
        append_utf16(out, cp);
    }
    return out;
}

std::u16string utf8_to_utf16_lossy(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    char32_t cp = 0;
    while (i < text.size()) {
        append_utf16(out, decode_utf8(text, i, cp) ? cp : 0xFFFD);
    }
    return out;
}

std::optional<std::string> utf16_to_utf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    char32_t cp = 0;
    while (i < text.size()) {
        if (!decode_utf16(text, i, cp)) {
            return std::nullopt;
        }
        append_utf8_impl(out, cp);
    }
    return out;
}

std::string utf16_to_utf8_lossy(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    char32_t cp = 0;
    while (i < text.size()) {
        append_utf8_impl(out, decode_utf16(text, i, cp) ? cp : 0xFFFD);
    }
    return out;
}

bool decode_utf8_at(std::string_view text, std::size_t i, char32_t& cp, std::size_t& len) noexcept {
    std::size_t next = i;
    if (i >= text.size() || !decode_utf8(text, next, cp)) {
        return false;
    }
    len = next - i;
    return true;
}

void append_utf8(std::string& out, char32_t cp) {
    append_utf8_impl(out, cp);
}

bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    char32_t cp = 0;
    while (i < text.size()) {
        if (!decode_utf8(text, i, cp)) {
            return false;
        }
    }
    return true;
}

std::filesystem::path path_from_native(std::u16string_view text) {
#ifdef _WIN32
    return std::filesystem::path(std::wstring(text.begin(), text.end()));
#else
    return std::filesystem::path(utf16_to_utf8_lossy(text));
#endif
}

std::u16string native_from_path(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::wstring& w = path.native();
    return std::u16string(w.begin(), w.end());
#else
    return utf8_to_utf16_lossy(path.native());
#endif
}

std::filesystem::path path_from_utf8(std::string_view text) {
#ifdef _WIN32
    const std::u16string w = utf8_to_utf16_lossy(text);
    return std::filesystem::path(std::wstring(w.begin(), w.end()));
#else
    return std::filesystem::path(std::string(text));
#endif
}

std::string utf8_from_path(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::wstring& w = path.native();
    return utf16_to_utf8_lossy(
        std::u16string_view(reinterpret_cast<const char16_t*>(w.data()), w.size()));
#else
    return path.native();
#endif
}

#ifdef _WIN32
std::wstring utf8_to_wide(std::string_view text) {
    return to_wide(utf8_to_utf16_lossy(text));
}
std::string wide_to_utf8(std::wstring_view text) {
    return utf16_to_utf8_lossy(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}
#endif

}  // namespace vellora
