#pragma once
// Windows path rules applied to UTF-8 path text, identical in the native and the Windows
// build: drive paths ("C:\x"), UNC paths ("\\server\share\x"), verbatim paths ("\\?\C:\x",
// "\\?\UNC\server\share\x") and device paths ("\\.\x"). "\" and "/" both separate components
// except inside verbatim paths, where only "\" does and "." and ".." are ordinary names.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellora {

constexpr bool is_path_separator(char c) noexcept {
    return c == '\\' || c == '/';
}

enum class PathPrefix { None, Disk, Unc, Verbatim, VerbatimUnc, VerbatimDisk, Device };

struct ParsedPath {
    PathPrefix prefix = PathPrefix::None;
    std::string_view prefix_text;  // "C:", "\\server\share", "\\?\C:", ...
    bool has_root = false;         // a separator follows the prefix (implied for UNC/verbatim)
    // Every component after the prefix and root, "." removed (outside verbatim paths).
    std::vector<std::string_view> components;
};

ParsedPath parse_path(std::string_view path);

// A drive letter with a root, a UNC path, a verbatim path or a device path.
bool is_absolute_path(std::string_view path) noexcept;

// The last component unless it is ".."; none for a root or an empty path.
std::optional<std::string_view> path_file_name(std::string_view path);
// Text after the last "." of the file name; a name that begins with its only "." (".exe") has
// no extension.
std::optional<std::string_view> path_extension(std::string_view path);
// The file name without its extension.
std::optional<std::string_view> path_file_stem(std::string_view path);
// The path without its last component, as written (trailing separators of the rest kept only
// for a root, "C:\"); none when the path has no component to remove.
std::optional<std::string_view> path_parent(std::string_view path);

// Prefix, root and components as comparable parts ("\" stands for the root; the prefix with
// "/" turned into "\").
std::vector<std::string> path_parts(std::string_view path);
// Component-wise: every part of base is the same part of path (exact comparison).
bool path_starts_with(std::string_view path, std::string_view base);
bool path_equals(std::string_view a, std::string_view b);

// An absolute path whose file name has the extension "exe" (ASCII case ignored).
bool is_executable_path(std::string_view path);
// The file name has the given extension, ASCII case ignored.
bool has_extension_ignore_case(std::string_view path, std::string_view extension);

// "\\?\C:\x" -> "C:\x"; every other form unchanged.
std::string_view strip_verbatim_disk_prefix(std::string_view path) noexcept;

// Joins a folder and a name with one "\".
std::string join_path(std::string_view folder, std::string_view name);

}  // namespace vellora
