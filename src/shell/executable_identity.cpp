#include "shell/executable_identity.hpp"

#include <algorithm>

#include "base/path_text.hpp"
#include "base/unicode_case.hpp"
#include "base/utf.hpp"

namespace vellora::shell {

using appearance::App;

std::optional<std::string> normalize_exe_path(std::string_view text) {
    std::string s(trim_unicode_white_space(text));
    std::replace(s.begin(), s.end(), '/', '\\');
    s = unicode_lower(s);
    constexpr std::string_view kLowerAppsFolder = "shell:appsfolder\\";
    if (s.size() > 16 && s.starts_with(kLowerAppsFolder)) {
        s.erase(0, kLowerAppsFolder.size());
    }
    if (s.starts_with("\\\\?\\unc\\")) {
        s.replace(0, 8, "\\\\");
    } else if (s.starts_with("\\\\?\\") && s.size() >= 6 && s[5] == ':') {
        s.erase(0, 4);
    }
    if (!is_executable_path(s)) {
        return std::nullopt;
    }
    return s;
}

std::optional<std::string> item_exe_from_launch(const App& item) {
    if (item.ImagePath && !trim_unicode_white_space(*item.ImagePath).empty()) {
        return std::nullopt;
    }
    std::string_view launch = trim_unicode_white_space(item.LaunchItem);
    if (launch.size() > 16 && launch.starts_with(kAppsFolderPrefix) &&
        is_absolute_path(launch.substr(kAppsFolderPrefix.size()))) {
        launch.remove_prefix(kAppsFolderPrefix.size());
    }
    if (is_executable_path(launch)) {
        return std::string(launch);
    }
    if (is_executable_path(item.Id)) {
        const auto name = path_file_name(item.Id);
        if (name && equals_ignore_ascii_case(*name, launch)) {
            return item.Id;
        }
    }
    return std::nullopt;
}

std::optional<std::string> item_executable(const App& item) {
    if (item.ImagePath && is_executable_path(*item.ImagePath)) {
        return item.ImagePath;
    }
    return item_exe_from_launch(item);
}

namespace {

// The comparable parts of a parsed folder (as path_parts gives them) joined by U+0001.
std::string folder_key_of(const ParsedPath& folder) {
    std::string key;
    std::size_t size = folder.prefix_text.size() + 2;
    for (const std::string_view c : folder.components) {
        size += c.size() + 1;
    }
    key.reserve(size);
    auto add_part = [&](std::string_view part) {
        if (!key.empty()) {
            key += '\x01';
        }
        key += part;
    };
    if (!folder.prefix_text.empty()) {
        const std::size_t start = key.size();
        add_part(folder.prefix_text);
        std::replace(key.begin() + static_cast<std::ptrdiff_t>(start), key.end(), '/', '\\');
    }
    if (folder.has_root) {
        add_part("\\");
    }
    for (const std::string_view c : folder.components) {
        add_part(c);
    }
    return key;
}

std::string folder_key_of(std::string_view folder) {
    return folder_key_of(parse_path(folder));
}

// Component-wise: `path` is `base` or lies below it.
bool key_starts_with(std::string_view path, std::string_view base) {
    return path.starts_with(base) &&
           (path.size() == base.size() || base.empty() || path[base.size()] == '\x01');
}

}  // namespace

PreparedExecutable prepare_executable(std::string_view path) {
    return prepare_executable(path, unicode_lower(path));
}

namespace {

// The folder key of the common drive form "x:\a\b\file" (only "\" as separator), worked out
// in one pass with the results path_parent and parse_path give; false for every other form.
bool prepare_drive_path(PreparedExecutable& p) {
    const std::string_view s = p.lower;
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (s.size() < 3 || !letter(s[0]) || s[1] != ':' || s[2] != '\\' ||
        s.find('/') != std::string_view::npos) {
        return false;
    }
    // Components as lay_out finds them: empty ones and "." dropped.
    std::string key(s.substr(0, 2));
    key += "\x01\\";
    std::size_t last_begin = std::string_view::npos;  // the last component seen so far
    std::size_t count = 0;
    for (std::size_t i = 3; i <= s.size();) {
        std::size_t end = s.find('\\', i);
        if (end == std::string_view::npos) {
            end = s.size();
        }
        const std::string_view c = s.substr(i, end - i);
        if (!c.empty() && c != ".") {
            if (last_begin != std::string_view::npos) {
                // The previous component is not the last one: it belongs to the folder.
                key += '\x01';
                key += s.substr(last_begin, s.find('\\', last_begin) - last_begin);
            }
            last_begin = i;
            ++count;
        }
        i = end + 1;
    }
    if (count == 0) {
        return true;  // a root has no parent folder
    }
    p.folder_key = std::move(key);
    p.folder_has_parent = count >= 2;
    return true;
}

}  // namespace

PreparedExecutable prepare_executable(std::string_view path, std::string lower) {
    PreparedExecutable p;
    p.text = std::string(path);
    p.lower = std::move(lower);
    if (prepare_drive_path(p)) {
        return p;
    }
    if (const auto parent = path_parent(p.lower)) {
        const ParsedPath folder = parse_path(*parent);
        p.folder_key = folder_key_of(folder);
        // path_parent has an answer exactly when the folder has a component to remove.
        p.folder_has_parent = !folder.components.empty();
    }
    return p;
}

SystemFolders read_system_folders(const ExecutableFacts& facts) {
    SystemFolders folders;
    for (const char* name :
         {"SystemRoot", "ProgramFiles", "ProgramFiles(x86)", "LocalAppData", "ProgramData"}) {
        if (const auto value = facts.environment(name)) {
            std::string key = folder_key_of(unicode_lower(*value));
            if (std::string_view(name) == "SystemRoot") {
                folders.system_root = key;
            }
            folders.collective.push_back(std::move(key));
        }
    }
    return folders;
}

bool same_executable(const PreparedExecutable& a, const PreparedExecutable& b,
                     const SystemFolders& folders, ExecutableFacts& facts) {
    if (equals_ignore_ascii_case(a.text, b.text)) {
        return true;
    }
    if (!a.folder_key || !b.folder_key) {
        return false;
    }
    const PreparedExecutable* holder = nullptr;  // the one whose folder is the common one
    if (key_starts_with(*a.folder_key, *b.folder_key)) {
        holder = &b;
    } else if (key_starts_with(*b.folder_key, *a.folder_key)) {
        holder = &a;
    } else {
        return false;
    }
    // The common folder needs a parent of its own: a drive root has none.
    if (!holder->folder_has_parent) {
        return false;
    }
    const std::string& common = *holder->folder_key;
    // A shared folder that is one of the system's collective folders says nothing about a
    // shared vendor; below the Windows folder everything is the system's.
    for (const std::string& folder : folders.collective) {
        if (common == folder) {
            return false;
        }
    }
    if (folders.system_root && key_starts_with(common, *folders.system_root)) {
        return false;
    }
    const auto na = facts.display_name(a.lower);
    const auto nb = facts.display_name(b.lower);
    return na && nb && na->product == nb->product && na->company == nb->company;
}

bool same_executable(std::string_view a, std::string_view b, ExecutableFacts& facts) {
    if (equals_ignore_ascii_case(a, b)) {
        return true;
    }
    return same_executable(prepare_executable(a), prepare_executable(b), read_system_folders(facts),
                           facts);
}

bool same_executable(std::string_view a, std::string_view b) {
    return same_executable(a, b, system_executable_facts());
}

bool items_same_executable(const App& a, const App& b, ExecutableFacts& facts) {
    const auto ea = item_executable(a);
    const auto eb = item_executable(b);
    return ea && eb && same_executable(*ea, *eb, facts);
}

bool same_app(const App& a, const App& b) {
    return appearance::same_app(a, b, [](const App& x, const App& y) {
        return items_same_executable(x, y, system_executable_facts());
    });
}

std::vector<std::string> item_process_paths(const DockItem& item,
                                            const std::optional<std::string>& system_root) {
    std::string root = system_root.value_or("C:\\Windows");
    while (!root.empty() && root.back() == '\\') {
        root.pop_back();
    }
    root = unicode_lower(root) + "\\";

    std::vector<std::string> candidates;
    for (const WindowEntry& w : item.windows) {
        if (w.process_image_path) {
            candidates.push_back(*w.process_image_path);
        }
    }
    if (item.state == kStateRunningWithoutWindow && item.ImagePath) {
        candidates.push_back(*item.ImagePath);
    }
    std::vector<std::string> kept;
    for (const std::string& c : candidates) {
        std::string lower = unicode_lower(c);
        if (!is_absolute_path(lower) || !lower.ends_with(".exe") || lower.starts_with(root) ||
            lower.ends_with("\\msedgewebview2.exe") ||
            std::find(kept.begin(), kept.end(), lower) != kept.end()) {
            continue;
        }
        kept.push_back(std::move(lower));
    }
    return kept;
}

void collect_exe_file_names(std::span<const App> items, std::unordered_set<std::string>& names,
                            CaseFold fold) {
    for (const App& item : items) {
        const auto exe = item_executable(item);
        if (!exe) {
            continue;
        }
        const auto file = path_file_name(*exe);
        if (!file || !is_valid_utf8(*file)) {
            continue;
        }
        names.insert(fold == CaseFold::Unicode ? unicode_lower(*file) : ascii_lower(*file));
    }
}

}  // namespace vellora::shell
