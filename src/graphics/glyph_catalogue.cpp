#include "graphics/glyph_catalogue.hpp"

namespace vellora::graphics {
namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

Result<std::string> find_glyph_path_text(std::string_view catalogue, std::string_view name) {
    const std::string key = "Geometry " + std::string(name) + " = Parse(";
    const std::size_t at = catalogue.find(key);
    if (at == std::string_view::npos) {
        return Error(kEInvalidArg, "Missing Dock glyph " + std::string(name));
    }
    const Error invalid(kEInvalidArg, "Invalid Dock glyph " + std::string(name));
    const std::string_view rest = catalogue.substr(at + key.size());
    constexpr std::string_view kBlock = "\"\"\"";
    if (rest.starts_with(kBlock)) {
        const std::size_t end = rest.find(kBlock, kBlock.size());
        if (end == std::string_view::npos) {
            return invalid;
        }
        return std::string(trim(rest.substr(kBlock.size(), end - kBlock.size())));
    }
    if (!rest.empty() && rest.front() == '"') {
        const std::size_t end = rest.find('"', 1);
        if (end == std::string_view::npos) {
            return invalid;
        }
        return std::string(trim(rest.substr(1, end - 1)));
    }
    return invalid;
}

}  // namespace vellora::graphics
