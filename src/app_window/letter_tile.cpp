#include "app_window/letter_tile.hpp"

#include "base/unicode_case.hpp"
#include "base/utf.hpp"

namespace vellora::app_window {

std::string letter_tile_text(std::string_view name) {
    for (std::size_t i = 0; i < name.size();) {
        // Invalid bytes decode as U+FFFD, which is neither letter nor digit.
        const char32_t cp = next_code_point(name, i);
        if (is_unicode_alphanumeric(cp)) {
            std::string letter;
            append_utf8(letter, cp);
            return unicode_upper(letter);
        }
    }
    return {};
}

}  // namespace vellora::app_window
