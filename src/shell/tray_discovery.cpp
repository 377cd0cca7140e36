/*
 * Turns the names read from notification-area icons, together with the stored entries about the
 * programs behind them, into app records for the dock. build_tray_icons is the centre:
 * match_tray_entry gives each name an id and, where one program clearly fits, a path, and
 * guess_tray_exe_path supplies a weaker path otherwise. tray_icon_not_on_dock then filters the
 * icons against the dock's identity sets. When a dock item is to be acted on, the choose functions
 * lead back from its id or executable to one icon's raw name and decline when two icons fit.
 */
#include "shell/tray_discovery.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>

#include "appearance/app_rules.hpp"
#include "base/path_text.hpp"
#include "base/unicode_case.hpp"
#include "base/utf.hpp"
#include "shell/tray_names.hpp"

namespace vellora::shell {
namespace {

struct KnownFolder {
    std::string_view guid;  // upper case, without braces
    std::string_view variable;
    std::string_view suffix;                   // appended to the variable's value
    std::optional<std::string_view> fallback;  // when the variable is missing; none: keep
};

// The ids must stay upper case, because the lookup raises the stored text to upper case and
// compares exactly. The two per-user folders have no fallback, since no fixed path would suit
// every user; without the variable the stored text is kept.
constexpr std::array<KnownFolder, 7> kKnownFolders{{
    {"6D809377-6AF0-444B-8957-A3773F02200E", "ProgramFiles", "", "C:\\Program Files"},
    {"905E63B6-C1BF-494E-B29C-65B732D3D21A", "ProgramFiles", "", "C:\\Program Files"},
    {"7C5A40EF-A0FB-4BFC-874A-C0F2E0B9FA8E", "ProgramFiles(x86)", "", "C:\\Program Files (x86)"},
    {"1AC14E77-02E7-4E5D-B744-2EB1AE5198B7", "SystemRoot", "\\System32", "C:\\Windows"},
    {"F38BF404-1D43-42F2-9305-67DE0B28FC23", "SystemRoot", "", "C:\\Windows"},
    {"F1B32785-6FBA-4FCF-9D55-7B8E7F157091", "LOCALAPPDATA", "", std::nullopt},
    {"3EB685DB-65F9-4CF6-A03A-E3EF65729F3D", "APPDATA", "", std::nullopt},
}};

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Gives an empty string when the path has no stem, which the callers' minimum length of three then
// rejects.
std::string lower_stem(std::string_view path) {
    const auto stem = path_file_stem(path);
    return stem ? unicode_lower(*stem) : std::string();
}

// Shell host processes show icons for many programs; their path says nothing about the icon.
bool is_shell_host(std::string_view path) {
    const auto file = path_file_name(path);
    if (!file) {
        return false;
    }
    const std::string lower = ascii_lower(*file);
    return lower == "dllhost.exe" || lower == "svchost.exe" || lower == "explorer.exe" ||
           lower == "rundll32.exe";
}

// The display name continues after a matched program text only with a separator.
bool continues_with_separator(std::string_view name, std::size_t at) {
    // Keeps "foo" from claiming "foobar" or "foo-bar", while "foo", "foo (2)" and "foo: busy"
    // pass.
    if (at == name.size()) {
        return true;
    }
    std::size_t i = at;
    const char32_t next = next_code_point(name, i);
    return next == U'\t' || next == U' ' || next == U'(' || next == U':' || next == U'\uFF1A' ||
           next == U'\uFF08';
}

// Keeps the entries' order and drops none, since the first usable record decides in
// tray_entry_on_dock.
std::vector<std::pair<std::string, std::string>> entry_records(
    std::span<const NotifyIconEntry> entries) {
    std::vector<std::pair<std::string, std::string>> records;
    records.reserve(entries.size());
    for (const NotifyIconEntry& e : entries) {
        records.emplace_back(e.initial_tooltip, e.executable_path);
    }
    return records;
}

}  // namespace

std::string resolve_known_folder_path(std::string_view stored,
                                      const EnvironmentLookup& environment) {
    if (!stored.starts_with('{')) {
        return std::string(stored);
    }
    // The id must fill the 36 characters between the braces, so the closing brace sits at index 37
    // and the rest of the path begins at 39. With SystemRoot missing,
    // "{1AC14E77-02E7-4E5D-B744-2EB1AE5198B7}\a.exe" becomes "C:\Windows\System32\a.exe". Text of
    // another shape, or with an unlisted id, comes back unchanged.
    const std::size_t close = stored.find("}\\", 1);
    if (close == std::string_view::npos || close - 1 != 36) {
        return std::string(stored);
    }
    const std::string guid = ascii_upper(stored.substr(1, close - 1));
    const auto known = std::find_if(kKnownFolders.begin(), kKnownFolders.end(),
                                    [&](const KnownFolder& k) { return k.guid == guid; });
    if (known == kKnownFolders.end()) {
        return std::string(stored);
    }
    std::string folder;
    if (auto value = environment ? environment(known->variable) : std::nullopt) {
        folder = std::move(*value);
    } else if (known->fallback) {
        folder = std::string(*known->fallback);
    } else {
        return std::string(stored);
    }
    folder += known->suffix;
    if (folder.empty()) {
        return std::string(stored);
    }
    return folder + "\\" + std::string(stored.substr(close + 2));
}

std::optional<std::string> registry_text(std::u16string_view units) {
    // Whatever follows the first NUL is dropped before conversion; otherwise terminators would
    // stay in the text and spoil later comparisons.
    const std::size_t nul = units.find(u'\0');
    if (nul != std::u16string_view::npos) {
        units = units.substr(0, nul);
    }
    const std::string text = utf16_to_utf8_lossy(units);
    const std::string_view trimmed = trim_unicode_white_space(text);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    return std::string(trimmed);
}

void collect_tray_icon_name(std::vector<std::string>& names, std::string_view name) {
    const std::string_view trimmed = trim_unicode_white_space(name);
    if (trimmed.empty() || std::find(names.begin(), names.end(), trimmed) != names.end()) {
        return;
    }
    names.emplace_back(trimmed);
}

// The longest program text that begins the display name wins, with bar holding its length in
// bytes. For "Foo Chat: 3 new", a tooltip "Foo" sets bar to 3 and "Foo Chat" then replaces it with
// 8. If another program also offers "Foo Chat", best is emptied but bar stays at 8, so shorter
// texts cannot step in and only a longer one can still win.
appearance::App match_tray_entry(std::string_view display_name,
                                 std::span<const NotifyIconEntry> entries) {
    const std::string n = unicode_lower(display_name);
    std::optional<std::pair<std::string, std::string>> best;  // (text as written, path)
    std::size_t bar = 0;
    for (const NotifyIconEntry& entry : entries) {
        if (!has_extension_ignore_case(entry.executable_path, "exe")) {
            continue;
        }
        const auto stem = path_file_stem(entry.executable_path);
        const std::string candidates[] = {first_line_trimmed(entry.initial_tooltip),
                                          stem ? std::string(*stem) : std::string()};
        for (const std::string& c : candidates) {
            if (c.empty() || c.size() < bar) {
                continue;
            }
            const std::string lower = unicode_lower(c);
            if (!n.starts_with(lower) || !continues_with_separator(n, lower.size())) {
                continue;
            }
            if (c.size() > bar) {
                best.emplace(c, entry.executable_path);
                bar = c.size();
            } else if (!best || !equals_ignore_ascii_case(best->second, entry.executable_path)) {
                // Two programs claim the name equally well: neither gets it.
                best.reset();
            }
        }
    }
    if (!best) {
        // Without a program the launch item is the icon key itself, which is how later checks tell
        // such an icon from one with a path.
        std::string id = tray_key_for_name(display_name);
        std::string launch = id;
        return appearance::new_app_record(std::move(id), std::string(display_name),
                                          std::move(launch));
    }
    auto [text, path] = std::move(*best);
    // The key comes from the matched text, not the whole name, so "Foo: 3 new" and "Foo: 4 new"
    // keep the same id as the counter changes.
    std::string id = tray_key_for_name(text);
    if (is_shell_host(path)) {
        std::string launch = id;
        return appearance::new_app_record(std::move(id), std::move(text), std::move(launch));
    }
    appearance::App app = appearance::new_app_record(std::move(id), std::move(text), path);
    app.ImagePath = std::move(path);
    return app;
}

// Three passes go from stronger to weaker evidence, and the first hit wins: tooltips that begin
// the name or are begun by it, then hints, then the executable's stem or its folder's name found
// anywhere in the name. The result goes only into TrayIcon::executable_path, never into the app
// record, so a wrong guess does not change an icon's id or its filtering by path.
std::optional<std::string> guess_tray_exe_path(std::string_view display_name,
                                               std::span<const NotifyIconEntry> entries,
                                               std::span<const TrayNameHint> hints) {
    const std::string n = unicode_lower(display_name);
    for (const NotifyIconEntry& e : entries) {
        if (e.initial_tooltip.empty()) {
            continue;
        }
        const std::string t = unicode_lower(e.initial_tooltip);
        if (equals_ignore_ascii_case(e.initial_tooltip, display_name) || n.starts_with(t) ||
            t.starts_with(n)) {
            return e.executable_path;
        }
    }
    for (const TrayNameHint& h : hints) {
        const std::string a = unicode_lower(h.text);
        const std::string s = lower_stem(h.executable_path);
        if ((!a.empty() && (contains(n, a) || contains(a, n))) ||
            (s.size() >= 3 && contains(n, s))) {
            return h.executable_path;
        }
    }
    for (const NotifyIconEntry& e : entries) {
        const std::string s = lower_stem(e.executable_path);
        std::string f;
        if (const auto parent = path_parent(e.executable_path)) {
            if (const auto folder = path_file_name(*parent)) {
                f = unicode_lower(*folder);
            }
        }
        // Parts under three bytes would turn up in unrelated names. For "C:\SyncBox\sb.exe" the
        // stem is too short, but the folder still matches "syncbox idle".
        if ((s.size() >= 3 && contains(n, s)) || (f.size() >= 3 && contains(n, f))) {
            return e.executable_path;
        }
    }
    return std::nullopt;
}

bool tray_icon_not_on_dock(const TrayIcon& icon, const DockIdentitySets& sets,
                           std::span<const NotifyIconEntry> entries, ExecutableFacts& facts) {
    const appearance::App& app = icon.app;
    // build_tray_icons leaves ImagePath in place when it gives icons of a shared id their own
    // keys. Testing the launch item keeps such an icon from being dropped here merely because its
    // program is on the dock.
    if (!appearance::is_tray_key(app.LaunchItem) && app.ImagePath) {
        if (const auto exe = normalize_exe_path(*app.ImagePath)) {
            for (const std::string& path : sets.paths) {
                if (same_executable(*exe, path, facts)) {
                    return false;
                }
            }
        }
    }
    // Both keys are tried because an icon may have been put on the dock under its whole name while
    // it shared an id, and carry the shorter matched id now that its twin is gone.
    if (sets.tray_ids.contains(app.Id) ||
        sets.tray_ids.contains(tray_key_for_name(icon.raw_name))) {
        return false;
    }
    const auto records = entry_records(entries);
    return !tray_entry_on_dock(sets, icon.display_name, records);
}

bool tray_icon_not_on_dock(const TrayIcon& icon, const DockIdentitySets& sets,
                           std::span<const NotifyIconEntry> entries) {
    return tray_icon_not_on_dock(icon, sets, entries, system_executable_facts());
}

std::vector<TrayIcon> build_tray_icons(std::span<const std::string> names,
                                       std::span<const NotifyIconEntry> entries,
                                       std::span<const TrayNameHint> hints) {
    std::vector<TrayIcon> icons;
    icons.reserve(names.size());
    std::unordered_map<std::string, std::size_t> id_counts;
    for (const std::string& name : names) {
        TrayIcon icon;
        icon.raw_name = name;
        icon.display_name = first_line_trimmed(name);
        icon.app = match_tray_entry(icon.display_name, entries);
        icon.executable_path = icon.app.ImagePath
                                   ? icon.app.ImagePath
                                   : guess_tray_exe_path(icon.display_name, entries, hints);
        ++id_counts[icon.app.Id];
        icons.push_back(std::move(icon));
    }
    // Icons that would share an id could not be told apart on the dock or in a click: each,
    // the first included, is keyed by its whole name instead.
    for (TrayIcon& icon : icons) {
        // The counts are complete before any id changes, and each icon looks up its old id before
        // replacing it. "Foo: a" and "Foo: b", both matched to "Foo", count 2 and so both get new
        // keys; the raw name also separates icons that differ only after the first line.
        if (id_counts[icon.app.Id] > 1) {
            icon.app.Id = tray_key_for_name(icon.raw_name);
            icon.app.Name = icon.display_name;
            icon.app.LaunchItem = icon.app.Id;
        }
    }
    return icons;
}

const TrayIcon* find_tray_entry(std::span<const TrayIcon> icons, std::string_view key,
                                std::string_view lower_name) {
    for (const TrayIcon& icon : icons) {
        if (icon.app.Id == key || unicode_lower(icon.raw_name) == lower_name) {
            return &icon;
        }
    }
    return nullptr;
}

TrayItemChoice choose_tray_item_entry(std::span<const TrayIcon> icons, std::string_view item_id) {
    TrayItemChoice choice;
    if (!appearance::is_tray_key(item_id)) {
        return choice;
    }
    // The text after the prefix is compared with lowered raw names, so an item keyed by its whole
    // name still finds its icon when that icon's current id is shorter.
    const std::string_view name = item_id.substr(appearance::kTrayKeyPrefix.size());
    const TrayIcon* first = find_tray_entry(icons, item_id, name);
    if (!first) {
        return choice;
    }
    // The search resumes just past the first hit, which points into this same span; a second hit
    // makes the choice ambiguous.
    const auto rest = icons.subspan(static_cast<std::size_t>(first - icons.data()) + 1);
    if (find_tray_entry(rest, item_id, name)) {
        choice.kind = TrayItemChoice::Kind::Ambiguous;
        return choice;
    }
    choice.kind = TrayItemChoice::Kind::Found;
    choice.raw_name = first->raw_name;
    return choice;
}

std::optional<std::string> tray_item_executable(const appearance::App& item) {
    if (item.ImagePath) {
        if (auto exe = normalize_exe_path(*item.ImagePath)) {
            return exe;
        }
    }
    return normalize_exe_path(item.LaunchItem);
}

std::optional<std::string> choose_tray_entry_for_exe(std::span<const TrayIcon> icons,
                                                     std::string_view executable) {
    const TrayIcon* found = nullptr;
    for (const TrayIcon& icon : icons) {
        if (!icon.executable_path) {
            continue;
        }
        // The executable must be passed in normalised form. An icon path that does not normalise
        // gives an empty optional, which equals no text.
        if (normalize_exe_path(*icon.executable_path) == executable) {
            if (found) {
                return std::nullopt;  // two icons of one program: clicking either may be wrong
            }
            found = &icon;
        }
    }
    if (!found) {
        return std::nullopt;
    }
    return found->raw_name;
}

TrayCatalogEntries tray_catalog_entries(std::span<const std::string> names,
                                        std::span<const NotifyIconEntry> entries) {
    TrayCatalogEntries result;
    for (const std::string& name : names) {
        const appearance::App app = match_tray_entry(first_line_trimmed(name), entries);
        if (!app.ImagePath) {
            continue;
        }
        if (auto key = normalize_exe_path(*app.ImagePath)) {
            // Paths that differ only in spelling share one key, and the last icon's spelling is
            // kept.
            result.present.insert_or_assign(std::move(*key), *app.ImagePath);
        }
    }
    for (const NotifyIconEntry& e : entries) {
        if (auto key = normalize_exe_path(e.executable_path)) {
            result.registered.insert(std::move(*key));
        }
    }
    return result;
}

// The whole trimmed text must match, so a longer sentence that merely contains one of these
// phrases does not count.
bool is_attention_text(std::string_view text) {
    const std::string_view t = trim_unicode_white_space(text);
    return equals_ignore_ascii_case(t, "attention requested") ||
           equals_ignore_ascii_case(t, "requested attention") ||
           equals_ignore_ascii_case(t, "requires attention") || t == "已请求注意" ||
           t == "已要求注意" || t == "已要求關注";
}

bool is_chat_taskbar_button(std::string_view name, std::string_view automation_id) {
    if (!automation_id.starts_with("Appid: ")) {
        return false;
    }
    for (const std::string_view app : {"微信", "WeChat", "Weixin"}) {
        if (name == app) {
            return true;
        }
        // "WeChat - 2" passes, while "WeChat Work" does not, as more text must be set off by " -
        // ".
        if (name.starts_with(app) && name.substr(app.size()).starts_with(" - ")) {
            return true;
        }
    }
    return false;
}

// The flag alone is enough; the name is searched for either phrase, so "Show hidden icons" also
// qualifies.
bool opens_hidden_icons(bool overflow_button, std::string_view name) {
    return overflow_button || contains(name, "隐藏的图标") ||
           contains(ascii_lower(name), "hidden icons");
}

}  // namespace vellora::shell
