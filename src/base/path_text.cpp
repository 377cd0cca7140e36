#include "base/path_text.hpp"

#include <array>

#include "base/unicode_case.hpp"

namespace vellora {
namespace {

bool is_drive_letter(char c) noexcept {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Length of the text up to (not including) the next separator at or after `from`.
std::size_t find_separator(std::string_view s, std::size_t from, bool verbatim) noexcept {
    for (std::size_t i = from; i < s.size(); ++i) {
        if (s[i] == '\\' || (!verbatim && s[i] == '/')) {
            return i;
        }
    }
    return s.size();
}

struct PrefixScan {
    PathPrefix kind = PathPrefix::None;
    std::size_t length = 0;
};

// "\\server\share" style: two names after `from`, separated by a separator.
std::size_t scan_server_share(std::string_view s, std::size_t from, bool verbatim) noexcept {
    const std::size_t server_end = find_separator(s, from, verbatim);
    if (server_end >= s.size()) {
        return s.size();
    }
    return find_separator(s, server_end + 1, verbatim);
}

PrefixScan scan_prefix(std::string_view s) noexcept {
    if (s.size() >= 2 && is_path_separator(s[0]) && is_path_separator(s[1])) {
        if (s.size() >= 4 && s[2] == '?' && s[3] == '\\') {
            const std::string_view rest = s.substr(4);
            if (rest.size() >= 4 && equals_ignore_ascii_case(rest.substr(0, 3), "UNC") &&
                rest[3] == '\\') {
                return {PathPrefix::VerbatimUnc, scan_server_share(s, 8, true)};
            }
            if (rest.size() >= 2 && is_drive_letter(rest[0]) && rest[1] == ':') {
                return {PathPrefix::VerbatimDisk, 6};
            }
            return {PathPrefix::Verbatim, find_separator(s, 4, true)};
        }
        if (s.size() >= 4 && s[2] == '.' && is_path_separator(s[3])) {
            return {PathPrefix::Device, find_separator(s, 4, false)};
        }
        if (s.size() > 2) {
            return {PathPrefix::Unc, scan_server_share(s, 2, false)};
        }
        return {};
    }
    if (s.size() >= 2 && is_drive_letter(s[0]) && s[1] == ':') {
        return {PathPrefix::Disk, 2};
    }
    return {};
}

bool is_verbatim(PathPrefix p) noexcept {
    return p == PathPrefix::Verbatim || p == PathPrefix::VerbatimUnc ||
           p == PathPrefix::VerbatimDisk;
}

struct Span {
    std::size_t begin;
    std::size_t end;
};

// Component spans without a heap allocation for ordinary paths (up to 40 components).
class SpanList {
  public:
    void push_back(Span s) {
        if (count_ < inline_.size()) {
            inline_[count_] = s;
        } else {
            overflow_.push_back(s);
        }
        ++count_;
    }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const Span& operator[](std::size_t i) const {
        return i < inline_.size() ? inline_[i] : overflow_[i - inline_.size()];
    }
    const Span& back() const { return (*this)[count_ - 1]; }

  private:
    std::array<Span, 40> inline_{};
    std::vector<Span> overflow_;
    std::size_t count_ = 0;
};

struct Layout {
    PrefixScan prefix;
    bool has_root = false;
    std::size_t body = 0;  // where components start
    SpanList components;
};

Layout lay_out(std::string_view s) {
    Layout l;
    l.prefix = scan_prefix(s);
    const bool verbatim = is_verbatim(l.prefix.kind);
    std::size_t i = l.prefix.length;
    if (i < s.size() && (s[i] == '\\' || (!verbatim && s[i] == '/'))) {
        l.has_root = true;
        ++i;
    } else if (l.prefix.kind != PathPrefix::None && l.prefix.kind != PathPrefix::Disk) {
        l.has_root = true;
    }
    l.body = i;
    while (i < s.size()) {
        const std::size_t end = find_separator(s, i, verbatim);
        const std::string_view c = s.substr(i, end - i);
        // A leading "." of a relative path stays (it is the whole meaning of "."); others go.
        const bool keep_dot =
            l.components.empty() && !l.has_root && l.prefix.kind == PathPrefix::None;
        if (!c.empty() && (verbatim || c != "." || keep_dot)) {
            l.components.push_back({i, end});
        }
        i = end + 1;
    }
    return l;
}

}  // namespace

ParsedPath parse_path(std::string_view path) {
    const Layout l = lay_out(path);
    ParsedPath p;
    p.prefix = l.prefix.kind;
    p.prefix_text = path.substr(0, l.prefix.length);
    p.has_root = l.has_root;
    for (std::size_t i = 0; i < l.components.size(); ++i) {
        const Span& c = l.components[i];
        p.components.push_back(path.substr(c.begin, c.end - c.begin));
    }
    return p;
}

bool is_absolute_path(std::string_view path) noexcept {
    const PrefixScan p = scan_prefix(path);
    switch (p.kind) {
        case PathPrefix::None:
            return false;
        case PathPrefix::Disk:
            return path.size() > 2 && is_path_separator(path[2]);
        default:
            return true;
    }
}

std::optional<std::string_view> path_file_name(std::string_view path) {
    const Layout l = lay_out(path);
    if (l.components.empty()) {
        return std::nullopt;
    }
    const Span last = l.components.back();
    const std::string_view name = path.substr(last.begin, last.end - last.begin);
    if (!is_verbatim(l.prefix.kind) && (name == ".." || name == ".")) {
        return std::nullopt;
    }
    return name;
}

std::optional<std::string_view> path_extension(std::string_view path) {
    const auto name = path_file_name(path);
    if (!name) {
        return std::nullopt;
    }
    const std::size_t dot = name->rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return std::nullopt;
    }
    return name->substr(dot + 1);
}

std::optional<std::string_view> path_file_stem(std::string_view path) {
    const auto name = path_file_name(path);
    if (!name) {
        return std::nullopt;
    }
    const std::size_t dot = name->rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return name;
    }
    return name->substr(0, dot);
}

std::optional<std::string_view> path_parent(std::string_view path) {
    const Layout l = lay_out(path);
    if (l.components.empty()) {
        return std::nullopt;
    }
    if (l.components.size() == 1) {
        return path.substr(0, l.body);
    }
    return path.substr(0, l.components[l.components.size() - 2].end);
}

std::vector<std::string> path_parts(std::string_view path) {
    const Layout l = lay_out(path);
    std::vector<std::string> parts;
    if (l.prefix.length > 0) {
        std::string prefix(path.substr(0, l.prefix.length));
        for (char& c : prefix) {
            if (c == '/') {
                c = '\\';
            }
        }
        parts.push_back(std::move(prefix));
    }
    if (l.has_root) {
        parts.emplace_back("\\");
    }
    for (std::size_t i = 0; i < l.components.size(); ++i) {
        const Span& c = l.components[i];
        parts.emplace_back(path.substr(c.begin, c.end - c.begin));
    }
    return parts;
}

bool path_starts_with(std::string_view path, std::string_view base) {
    const auto p = path_parts(path);
    const auto b = path_parts(base);
    if (b.size() > p.size()) {
        return false;
    }
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (p[i] != b[i]) {
            return false;
        }
    }
    return true;
}

bool path_equals(std::string_view a, std::string_view b) {
    return path_parts(a) == path_parts(b);
}

bool has_extension_ignore_case(std::string_view path, std::string_view extension) {
    const auto ext = path_extension(path);
    return ext && equals_ignore_ascii_case(*ext, extension);
}

bool is_executable_path(std::string_view path) {
    return is_absolute_path(path) && has_extension_ignore_case(path, "exe");
}

std::string_view strip_verbatim_disk_prefix(std::string_view path) noexcept {
    if (path.size() >= 6 && path.substr(0, 4) == "\\\\?\\" && is_drive_letter(path[4]) &&
        path[5] == ':') {
        return path.substr(4);
    }
    return path;
}

std::string join_path(std::string_view folder, std::string_view name) {
    std::string out(folder);
    if (!out.empty() && !is_path_separator(out.back())) {
        out.push_back('\\');
    }
    out.append(name);
    return out;
}

}  // namespace vellora
