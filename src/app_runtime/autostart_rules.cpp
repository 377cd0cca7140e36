/*
 * Turns an executable path into the command line for the logon start, or returns nothing at the
 * first check that fails. The length is checked last because it depends on the finished text.
 */
#include "app_runtime/autostart_rules.hpp"

#include "base/utf.hpp"

namespace vellora::app_runtime {

namespace {

// Changes only A to Z, so the comparison does not depend on the locale.
char16_t ascii_lower(char16_t c) noexcept {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool equals_ignoring_ascii_case(std::u16string_view a, std::u16string_view b) noexcept {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) {
            return false;
        }
    }
    return true;
}

// A path without a separator is returned whole. One that ends in a separator gives an empty name,
// which then fails the name check.
std::u16string_view file_name_of(std::u16string_view path) noexcept {
    const std::size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<std::u16string> autostart_command(std::u16string_view executable_path) {
    if (executable_path.empty() ||
        !equals_ignoring_ascii_case(file_name_of(executable_path), kAutostartExecutableName)) {
        return std::nullopt;
    }
    // The converted text is thrown away; the conversion only shows whether the UTF-16 is valid,
    // for example free of unpaired surrogates.
    if (!utf16_to_utf8(executable_path).has_value()) {
        return std::nullopt;
    }
    // Windows names cannot hold a quote; one here would let the path's text end the quoted
    // part and turn the rest into arguments of the logon start.
    if (executable_path.find(u'"') != std::u16string_view::npos) {
        return std::nullopt;
    }
    std::u16string command;
    // The quotes and the argument add 15 units, so 16 avoids a second allocation.
    command.reserve(executable_path.size() + 16);
    command += u'"';
    command += executable_path;
    command += u'"';
    command += u" --background";
    // A path of 244 units just fits: 244 + 15 + 1 for the NUL is 260.
    if (command.size() + 1 > kAutostartMaxUnits) {
        return std::nullopt;
    }
    return command;
}

}  // namespace vellora::app_runtime
