/*
 * Ties windows to dock items and gives them display names. window_matches_item compares app ids
 * and full paths, while packaged_app_owns_window needs an equal display name plus a matching
 * package family, taken from the window's app id or from its process's folder. That check calls
 * window_display_name, so changing a name returned there also changes which packaged windows
 * match.
 */
#include "shell/window_matching.hpp"

#include <optional>

#include "base/path_text.hpp"
#include "base/unicode_case.hpp"
#include "shell/dock_item.hpp"

namespace vellora::shell {
namespace {

std::optional<std::string_view> file_name_of(const std::optional<std::string>& path) {
    if (!path) {
        return std::nullopt;
    }
    return path_file_name(*path);
}

bool file_name_is(const std::optional<std::string>& path, std::string_view name) {
    const auto file = file_name_of(path);
    return file && equals_ignore_ascii_case(*file, name);
}

bool optional_equals_ignore_case(const std::optional<std::string>& a,
                                 const std::optional<std::string>& b) {
    // Two absent paths do not match, otherwise items and windows without paths would all pair up.
    return a && b && equals_ignore_ascii_case(*a, *b);
}

}  // namespace

bool window_matches_item(const appearance::App& item, const WindowEntry& window) {
    if (window.app_id && equals_ignore_ascii_case(*window.app_id, item.Id)) {
        return true;
    }
    if (optional_equals_ignore_case(item.ImagePath, window.process_image_path) ||
        optional_equals_ignore_case(item.ImagePath, window.program_path)) {
        return true;
    }
    if (window.program_path && equals_ignore_ascii_case(item.Id, *window.program_path)) {
        return true;
    }
    // The Explorer item is matched by file name alone, whatever the folder.
    return item.Id == kExplorerAppId && file_name_is(window.process_image_path, "explorer.exe");
}

std::string window_display_name(const WindowEntry& window) {
    // The special names prefer program_path, but the fallback stem comes from the process image:
    // browser.exe with a program path of wegame.exe shows as "WeGame", without one as "browser".
    const auto& source = window.program_path ? window.program_path : window.process_image_path;
    if (const auto file = file_name_of(source)) {
        const std::string lower = ascii_lower(*file);
        if (lower == "wegame.exe") {
            return "WeGame";
        }
        if (lower == "taskmgr.exe") {
            return "任务管理器";
        }
        if (lower == "explorer.exe") {
            return "文件资源管理器";
        }
        if (lower == "league of legends.exe") {
            return "League of Legends";
        }
    }
    if (window.process_image_path) {
        if (const auto stem = path_file_stem(*window.process_image_path)) {
            return std::string(*stem);
        }
    }
    return window.title;
}

bool path_has_package_folder(std::string_view name, std::string_view suffix,
                             std::string_view path) {
    for (const std::string_view c : parse_path(path).components) {
        // Requiring '_' right after the name keeps "Notes" from matching a folder of "NotesPlus".
        if (c.size() > name.size() && c.starts_with(name) && c[name.size()] == '_' &&
            c.ends_with(suffix)) {
            return true;
        }
    }
    return false;
}

bool packaged_app_owns_window(const appearance::App& item, const WindowEntry& window) {
    const std::size_t bang = item.Id.find('!');
    // The text from the first '!' on must be exactly "!App"; other ids are not handled here.
    if (bang == std::string::npos || std::string_view(item.Id).substr(bang) != "!App") {
        return false;
    }
    const std::string_view family = std::string_view(item.Id).substr(0, bang);
    if (!equals_ignore_ascii_case(window_display_name(window), item.Name)) {
        return false;
    }
    // A window with a packaged id of its own is decided by the family alone, with no fallback to
    // the folder.
    if (window.app_id && window.app_id->find('!') != std::string::npos) {
        const std::size_t window_bang = window.app_id->find('!');
        return window_bang == bang &&
               equals_ignore_ascii_case(std::string_view(*window.app_id).substr(0, bang), family);
    }
    const std::size_t underscore = family.rfind('_');
    if (underscore == std::string_view::npos || !window.process_image_path) {
        return false;
    }
    // For the id "Notes_abc!App" the name is "Notes" and the suffix "__abc", which fits the folder
    // "Notes_1.0_x64__abc".
    const std::string suffix = "__" + std::string(family.substr(underscore + 1));
    return path_has_package_folder(family.substr(0, underscore), suffix,
                                   *window.process_image_path);
}

}  // namespace vellora::shell
