/*
 * Compares icon names with a wanted text and builds dock keys; only the element's name is trimmed,
 * so `wanted` must arrive without outer white space.
 */
#include "shell/tray_names.hpp"

#include "appearance/app_rules.hpp"
#include "base/unicode_case.hpp"

namespace vellora::shell {

bool tray_name_matches_exact(std::string_view element_name, std::string_view wanted) {
    return equals_ignore_ascii_case(trim_unicode_white_space(element_name), wanted);
}

bool tray_name_matches_prefix(std::string_view element_name, std::string_view wanted) {
    const std::string_view name = trim_unicode_white_space(element_name);
    if (equals_ignore_ascii_case(name, wanted)) {
        return true;
    }
    // An empty wanted text can match only an empty name, in the test above. The size check keeps
    // the index below in range.
    if (wanted.empty() || !starts_with_ignore_ascii_case(name, wanted) ||
        name.size() == wanted.size()) {
        return false;
    }
    // The wanted text must end on a character boundary of the element's name.
    if ((static_cast<unsigned char>(name[wanted.size()]) & 0xC0) == 0x80) {
        return false;
    }
    std::size_t i = wanted.size();
    // For "QQ", the name "QQ: 3 new" passes on its colon and "QQMusic" fails on the M.
    const char32_t next = next_code_point(name, i);
    return is_unicode_white_space(next) || next == U'(' || next == U':' || next == U'（' ||
           next == U'：';
}

std::string tray_key_for_name(std::string_view name) {
    return std::string(appearance::kTrayKeyPrefix) + unicode_lower(name);
}

}  // namespace vellora::shell
