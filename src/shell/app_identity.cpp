#include "shell/app_identity.hpp"

#include <algorithm>

#include "base/path_text.hpp"
#include "base/unicode_case.hpp"
#include "base/utf.hpp"

namespace vellora {
namespace {

constexpr std::string_view kMusicClientName = "网易云音乐";

std::string_view trim(std::string_view s) {
    return trim_unicode_white_space(s);
}

bool is_blank(std::string_view s) {
    return trim(s).empty();
}

std::string lower_first_line(std::string_view text) {
    return unicode_lower(first_line_trimmed(text));
}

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
    return a && b && equals_ignore_ascii_case(*a, *b);
}

}  // namespace

std::optional<std::string> normalize_exe_path(std::string_view text) {
    std::string s(trim(text));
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

std::string first_line_trimmed(std::string_view text) {
    std::string_view line;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view candidate = trim(text.substr(start, end - start));
        if (!candidate.empty()) {
            line = candidate;
            break;
        }
        start = end + 1;
    }
    while (!line.empty() && line.back() == '#') {
        line.remove_suffix(1);
    }
    return std::string(trim(line));
}

std::optional<std::string> item_exe_from_launch(const App& item) {
    if (item.ImagePath && !is_blank(*item.ImagePath)) {
        return std::nullopt;
    }
    std::string_view launch = trim(item.LaunchItem);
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
    return same_app(a, b, [](const App& x, const App& y) {
        return items_same_executable(x, y, system_executable_facts());
    });
}

bool window_matches_item(const App& item, const WindowEntry& window) {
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
    return item.Id == kExplorerAppId && file_name_is(window.process_image_path, "explorer.exe");
}

std::string window_display_name(const WindowEntry& window) {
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
        if (c.size() > name.size() && c.starts_with(name) && c[name.size()] == '_' &&
            c.ends_with(suffix)) {
            return true;
        }
    }
    return false;
}

bool packaged_app_owns_window(const App& item, const WindowEntry& window) {
    const std::size_t bang = item.Id.find('!');
    if (bang == std::string::npos || std::string_view(item.Id).substr(bang) != "!App") {
        return false;
    }
    const std::string_view family = std::string_view(item.Id).substr(0, bang);
    if (!equals_ignore_ascii_case(window_display_name(window), item.Name)) {
        return false;
    }
    if (window.app_id && window.app_id->find('!') != std::string::npos) {
        const std::size_t window_bang = window.app_id->find('!');
        return window_bang == bang &&
               equals_ignore_ascii_case(std::string_view(*window.app_id).substr(0, bang), family);
    }
    const std::size_t underscore = family.rfind('_');
    if (underscore == std::string_view::npos || !window.process_image_path) {
        return false;
    }
    const std::string suffix = "__" + std::string(family.substr(underscore + 1));
    return path_has_package_folder(family.substr(0, underscore), suffix,
                                   *window.process_image_path);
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

DockIdentitySets dock_identity_sets(std::span<const DockItem> items,
                                    std::string_view own_exe_path) {
    DockIdentitySets sets;
    auto add_path = [&](const std::optional<std::string>& text) {
        if (text) {
            if (auto p = normalize_exe_path(*text)) {
                sets.paths.insert(std::move(*p));
            }
        }
    };
    for (const DockItem& item : items) {
        if (is_tray_key(item.Id)) {
            sets.tray_ids.insert(unicode_lower(item.Id));
            if (!is_tray_key(item.LaunchItem)) {
                add_path(item.ImagePath);
            }
        } else if (item.Id == kSettingsItemId) {
            sets.names.insert("vellora");
            sets.names.insert(unicode_lower(kOwnTrayIconName));
            add_path(std::string(own_exe_path));
        } else if (item.Id == kOverflowItemId || item.Id == kRecycleBinItemId) {
            continue;
        } else {
            sets.names.insert(lower_first_line(item.Name));
            if (equals_ignore_ascii_case(item.Id, kExplorerAppId)) {
                continue;
            }
            add_path(item.ImagePath);
            add_path(item.LaunchItem);
            add_path(item.Id);
            for (const WindowEntry& w : item.windows) {
                add_path(w.process_image_path);
            }
        }
    }
    return sets;
}

void add_window_titles_to_identity(
    DockIdentitySets& sets, std::string_view exe_path, std::string_view title,
    const std::optional<std::pair<std::string, std::string>>& media) {
    const auto path = normalize_exe_path(exe_path);
    if (!path || !sets.paths.contains(*path)) {
        return;
    }
    if (std::string t = lower_first_line(title); !t.empty()) {
        sets.names.insert(std::move(t));
    }
    if (media) {
        const std::string a = lower_first_line(media->first);
        const std::string b = lower_first_line(media->second);
        if (!a.empty()) {
            if (!b.empty()) {
                sets.names.insert(a + " - " + b);
            }
            sets.names.insert(a);
        }
    }
}

bool line_name_equals(std::string_view lower_name, std::string_view text) {
    return lower_first_line(text) == lower_name;
}

bool line_name_matches(std::string_view lower_name, std::string_view text) {
    const std::string t = lower_first_line(text);
    if (t.empty()) {
        return false;
    }
    if (lower_name == t) {
        return true;
    }
    if (!lower_name.starts_with(t)) {
        return false;
    }
    std::size_t i = t.size();
    if (i >= lower_name.size() || !is_unicode_white_space(next_code_point(lower_name, i))) {
        return false;
    }
    return trim(lower_name.substr(t.size())) == t;
}

bool is_music_client_record(const std::pair<std::string, std::string>& record) {
    if (first_line_trimmed(record.first) != kMusicClientName) {
        return false;
    }
    const auto file = path_file_name(record.second);
    return file && equals_ignore_ascii_case(*file, "cloudmusic.exe");
}

namespace {

// The first record that `pred` accepts and whose path normalises decides: its path must be on
// the dock and no later accepted record may name a different program. Absent: no decision.
template <typename Pred>
std::optional<bool> decide_by_records(const DockIdentitySets& sets,
                                      std::span<const std::pair<std::string, std::string>> records,
                                      Pred pred) {
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!pred(records[i])) {
            continue;
        }
        const auto path = normalize_exe_path(records[i].second);
        if (!path) {
            continue;
        }
        if (!sets.paths.contains(*path)) {
            return false;
        }
        for (std::size_t j = i + 1; j < records.size(); ++j) {
            if (!pred(records[j])) {
                continue;
            }
            const auto other = normalize_exe_path(records[j].second);
            if (other && *other != *path) {
                return false;
            }
        }
        return true;
    }
    return std::nullopt;
}

}  // namespace

bool tray_entry_on_dock(const DockIdentitySets& sets, std::string_view entry_name,
                        std::span<const std::pair<std::string, std::string>> records) {
    const std::string n = unicode_lower(entry_name);
    if (n.empty()) {
        return false;
    }
    if (equals_ignore_ascii_case(entry_name, kOwnTrayIconName)) {
        return sets.names.contains(n);
    }
    if (auto d = decide_by_records(sets, records,
                                   [&](const auto& r) { return line_name_equals(n, r.first); })) {
        return *d;
    }
    const std::size_t colon = std::min(n.find(':'), n.find("："));
    if (colon != std::string::npos) {
        const std::string p(trim(std::string_view(n).substr(0, colon)));
        if (auto d = decide_by_records(
                sets, records, [&](const auto& r) { return line_name_matches(p, r.first); })) {
            return *d;
        }
    }
    if (n.size() > kMusicClientName.size() && n.starts_with(kMusicClientName)) {
        std::size_t i = kMusicClientName.size();
        if (is_unicode_white_space(next_code_point(n, i))) {
            if (auto d = decide_by_records(
                    sets, records, [](const auto& r) { return is_music_client_record(r); })) {
                return *d;
            }
        }
    }
    return sets.names.contains(n);
}

}  // namespace vellora
