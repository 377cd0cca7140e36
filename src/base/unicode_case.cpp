#include "base/unicode_case.hpp"

#include <algorithm>
#include <cstdint>

#include "base/unicode_case_table.hpp"
#include "base/unicode_upper_table.hpp"
#include "base/utf.hpp"

namespace vellora {
namespace {

using namespace unicode_tables;

constexpr char32_t kReplacement = 0xFFFD;

bool decode(std::string_view text, std::size_t i, char32_t& cp, std::size_t& len) noexcept {
    return decode_utf8_at(text, i, cp, len);
}

bool in_ranges(const CodeRange* ranges, std::size_t count, char32_t cp) noexcept {
    const auto* end = ranges + count;
    const auto* it =
        std::upper_bound(ranges, end, static_cast<std::uint32_t>(cp),
                         [](std::uint32_t v, const CodeRange& r) { return v < r.first; });
    if (it == ranges) {
        return false;
    }
    --it;
    return cp <= it->last;
}

// The simple mapping of cp through a table of runs sorted by their first code point.
template <typename Run>
char32_t mapped_by_runs(const Run* runs, std::size_t count, char32_t cp) noexcept {
    const auto* end = runs + count;
    const auto* it = std::upper_bound(runs, end, static_cast<std::uint32_t>(cp),
                                      [](std::uint32_t v, const Run& r) { return v < r.first; });
    if (it == runs) {
        return cp;
    }
    --it;
    if (cp > it->last || (cp - it->first) % it->stride != 0) {
        return cp;
    }
    return static_cast<char32_t>(static_cast<std::int64_t>(cp) + it->delta);
}

bool is_cased(char32_t cp) noexcept {
    return in_ranges(kCased, kCasedCount, cp);
}
bool is_case_ignorable(char32_t cp) noexcept {
    return in_ranges(kCaseIgnorable, kCaseIgnorableCount, cp);
}

// Decodes the code point that ends just before byte end; invalid bytes read as U+FFFD.
char32_t previous_code_point(std::string_view text, std::size_t& end) noexcept {
    std::size_t start = end - 1;
    std::size_t back = 0;
    while (start > 0 && back < 3 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
        --start;
        ++back;
    }
    char32_t cp = 0;
    std::size_t len = 0;
    if (decode(text, start, cp, len) && start + len == end) {
        end = start;
        return cp;
    }
    end -= 1;
    return kReplacement;
}

// The final-sigma condition: a cased letter before (skipping case-ignorable characters) and
// none after.
bool sigma_is_word_final(std::string_view text, std::size_t at, std::size_t len) noexcept {
    bool cased_before = false;
    for (std::size_t end = at; end > 0;) {
        const char32_t cp = previous_code_point(text, end);
        if (!is_case_ignorable(cp)) {
            cased_before = is_cased(cp);
            break;
        }
    }
    if (!cased_before) {
        return false;
    }
    for (std::size_t i = at + len; i < text.size();) {
        const char32_t cp = next_code_point(text, i);
        if (!is_case_ignorable(cp)) {
            return !is_cased(cp);
        }
    }
    return true;
}

}  // namespace

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = ascii_lower(c);
    }
    return out;
}

bool equals_ignore_ascii_case(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) {
        return false;
    }
    // Backwards: paths and ids that differ mostly differ near their ends (the file name), and
    // share long prefixes ("C:\Program Files\").
    for (std::size_t i = a.size(); i-- > 0;) {
        if (a[i] != b[i] && ascii_lower(a[i]) != ascii_lower(b[i])) {
            return false;
        }
    }
    return true;
}

bool starts_with_ignore_ascii_case(std::string_view text, std::string_view prefix) noexcept {
    return text.size() >= prefix.size() &&
           equals_ignore_ascii_case(text.substr(0, prefix.size()), prefix);
}

bool ends_with_ignore_ascii_case(std::string_view text, std::string_view suffix) noexcept {
    return text.size() >= suffix.size() &&
           equals_ignore_ascii_case(text.substr(text.size() - suffix.size()), suffix);
}

char32_t simple_lower(char32_t cp) noexcept {
    if (cp < 0x80) {
        return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    }
    return mapped_by_runs(kLowerRuns, kLowerRunCount, cp);
}

char32_t simple_upper(char32_t cp) noexcept {
    if (cp < 0x80) {
        return (cp >= 'a' && cp <= 'z') ? cp - 32 : cp;
    }
    return mapped_by_runs(kUpperRuns, kUpperRunCount, cp);
}

bool is_unicode_alphanumeric(char32_t cp) noexcept {
    if (cp < 0x80) {
        return (cp >= '0' && cp <= '9') || (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
    }
    return in_ranges(kAlphanumeric, kAlphanumericCount, cp);
}

std::string unicode_upper(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out.push_back(b >= 'a' && b <= 'z' ? static_cast<char>(b - 32) : static_cast<char>(b));
            ++i;
            continue;
        }
        char32_t cp = 0;
        std::size_t len = 0;
        if (!decode(text, i, cp, len)) {
            out.push_back(text[i]);
            ++i;
            continue;
        }
        const auto* end = kSpecialUpper + kSpecialUpperCount;
        const auto* sp =
            std::lower_bound(kSpecialUpper, end, static_cast<std::uint32_t>(cp),
                             [](const SpecialUpper& s, std::uint32_t v) { return s.cp < v; });
        if (sp != end && sp->cp == cp) {
            for (std::uint32_t v : sp->upper) {
                if (v != 0) {
                    append_utf8(out, v);
                }
            }
        } else {
            append_utf8(out, simple_upper(cp));
        }
        i += len;
    }
    return out;
}

std::string unicode_lower(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    // Most paths and ids are plain ASCII: fold that run without decoding.
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) {
        ++i;
    }
    out.resize(i);
    for (std::size_t k = 0; k < i; ++k) {
        out[k] = ascii_lower(text[k]);
    }
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out.push_back(ascii_lower(static_cast<char>(b)));
            ++i;
            continue;
        }
        char32_t cp = 0;
        std::size_t len = 0;
        if (!decode(text, i, cp, len)) {
            out.push_back(text[i]);
            ++i;
            continue;
        }
        if (cp == 0x03A3) {
            append_utf8(out, sigma_is_word_final(text, i, len) ? 0x03C2 : 0x03C3);
        } else {
            const auto* sp = std::find_if(kSpecialLower, kSpecialLower + kSpecialLowerCount,
                                          [&](const SpecialLower& s) { return s.cp == cp; });
            if (sp != kSpecialLower + kSpecialLowerCount) {
                for (std::uint32_t v : sp->lower) {
                    if (v != 0) {
                        append_utf8(out, v);
                    }
                }
            } else {
                append_utf8(out, simple_lower(cp));
            }
        }
        i += len;
    }
    return out;
}

bool is_unicode_white_space(char32_t cp) noexcept {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
           cp == 0x205F || cp == 0x3000;
}

char32_t next_code_point(std::string_view text, std::size_t& i) noexcept {
    char32_t cp = 0;
    std::size_t len = 0;
    if (decode(text, i, cp, len)) {
        i += len;
        return cp;
    }
    i += 1;
    return kReplacement;
}

std::string_view trim_unicode_white_space(std::string_view text) noexcept {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = begin;
        if (!is_unicode_white_space(next_code_point(text, next))) {
            break;
        }
        begin = next;
    }
    std::size_t end = text.size();
    while (end > begin) {
        std::size_t prev = end;
        if (!is_unicode_white_space(previous_code_point(text, prev))) {
            break;
        }
        end = prev;
    }
    return text.substr(begin, end - begin);
}

}  // namespace vellora
