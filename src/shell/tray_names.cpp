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
    if (wanted.empty() || !starts_with_ignore_ascii_case(name, wanted) ||
        name.size() == wanted.size()) {
        return false;
    }
    // The wanted text must end on a character boundary of the element's name.
    if ((static_cast<unsigned char>(name[wanted.size()]) & 0xC0) == 0x80) {
        return false;
    }
    std::size_t i = wanted.size();
    const char32_t next = next_code_point(name, i);
    return is_unicode_white_space(next) || next == U'(' || next == U':' || next == U'（' ||
           next == U'：';
}

std::string tray_key_for_name(std::string_view name) {
    return std::string(appearance::kTrayKeyPrefix) + unicode_lower(name);
}

std::optional<KnownFolderPath> split_known_folder_path(std::string_view text) {
    if (text.size() < 38 || text[0] != '{' || text[37] != '}') {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < 37; ++i) {
        const char c = text[i];
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (dash ? c != '-' : !hex) {
            return std::nullopt;
        }
    }
    KnownFolderPath out;
    out.guid = std::string(text.substr(0, 38));
    std::string_view rest = text.substr(38);
    if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) {
        rest.remove_prefix(1);
    }
    out.rest = std::string(rest);
    return out;
}

}  // namespace vellora::shell
