/*
 * Holds the decisions behind the catalogue: which entries are listed, which are system apps, which
 * Start-menu programs collapse into one, which are running and which pins have lost their target.
 * The functions work on texts and on facts or callbacks handed in by the caller, so file checks,
 * display names and presence probes all come from outside. Programs are mainly identified by the
 * executable from catalog_entry_executable, compared lower-cased. classify_system_app writes the
 * id set that is_system_app later reads, and FolderSet answers whether a path lies under a
 * recorded folder.
 */
#include "shell/pin_catalog/catalog_rules.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <tuple>

#include "appearance/app_rules.hpp"
#include "base/path_text.hpp"
#include "base/unicode_case.hpp"
#include "base/utf.hpp"

namespace vellora::shell {

using appearance::App;

namespace {

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.ends_with(suffix);
}

// Quotes are stripped from the ends of a token but do not group words: "a b" /x in quotes and all
// gives a, b and /x. The returned views point into the argument, which must outlive them.
std::vector<std::string_view> split_arguments(std::string_view text) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t start = i;
        char32_t cp = next_code_point(text, i);
        if (is_unicode_white_space(cp)) {
            continue;
        }
        std::size_t end = i;
        while (end < text.size()) {
            // Looks ahead with a copy of the position, so the white space that ends a token is not
            // taken into it.
            std::size_t j = end;
            if (is_unicode_white_space(next_code_point(text, j))) {
                break;
            }
            end = j;
        }
        std::string_view token = text.substr(start, end - start);
        while (!token.empty() && token.front() == '"') token.remove_prefix(1);
        while (!token.empty() && token.back() == '"') token.remove_suffix(1);
        tokens.push_back(token);
        i = end;
    }
    return tokens;
}

// Path parts joined into one comparable key.
std::string path_key(std::string_view path) {
    // The separator follows every part, the last one included. Parts "ab", "c" and "a", "bc"
    // therefore get different keys, and a folder's key is an exact prefix of the key of anything
    // below it.
    std::string key;
    for (const std::string& part : path_parts(path)) {
        key += part;
        key += '\x1f';
    }
    return key;
}

}  // namespace

// A set ImagePath takes precedence; the launch item is parsed only when there is none. The result
// may be none, for example when neither names an executable.
std::optional<std::string> catalog_entry_executable(const App& entry) {
    if (entry.ImagePath) {
        return entry.ImagePath;
    }
    return item_exe_from_launch(entry);
}

// Tokens are compared exactly with lower-case literals, so the caller must lower-case args first.
// The file name is compared without regard to ASCII case.
bool is_helper_command_line(std::string_view args, std::string_view exe_file_name) {
    static constexpr std::array<std::string_view, 10> kAlways = {
        "/uninstall",      "-uninstall",          "--uninstall",        "--show-help",
        "--release-notes", "--check-for-updates", "--squirrel-updated", "--type=utility",
        "--type=renderer", "--type=gpu-process",
    };
    const bool installer = equals_ignore_ascii_case(exe_file_name, "msiexec.exe") ||
                           equals_ignore_ascii_case(exe_file_name, "repair.exe");
    const bool input_updater = equals_ignore_ascii_case(exe_file_name, "wetype_update.exe");
    for (std::string_view token : split_arguments(args)) {
        if (std::find(kAlways.begin(), kAlways.end(), token) != kAlways.end()) {
            return true;
        }
        // These short switches count only for the two installer programs; any other executable may
        // use "-u" or "/x" and still be listed.
        if (installer && (token == "-u" || token == "/x")) {
            return true;
        }
        if (input_updater && (token == "-showfiletransfer" ||
                              (token.size() > 21 && token.starts_with("wetype://voicerecorder")))) {
            return true;
        }
    }
    return false;
}

// Looks at the end of the stem only. "foo_helper" matches, "foohelper" does not because that
// suffix includes the underscore, and "fooupdater" does because "updater" has none.
bool is_helper_exe_name(std::string_view stem) {
    static constexpr std::array<std::string_view, 9> kSuffixes = {
        "renderer", "crashpad_handler", "crashreporter", "miniloader", "updater",
        "_update",  "_helper",          "_service",      "webhelper",
    };
    const std::string lower = unicode_lower(stem);
    return std::any_of(kSuffixes.begin(), kSuffixes.end(),
                       [&](std::string_view s) { return ends_with(lower, s); });
}

bool catalog_entry_passes(const App& entry, const std::optional<std::string>& link_arguments) {
    // Falls back to the id when there is no executable, so that web addresses and documents used
    // as ids are caught as well. Lower-casing here is what lets the checks below compare with
    // plain literals.
    const std::string x = unicode_lower(catalog_entry_executable(entry).value_or(entry.Id));
    const std::string fname(path_file_name(x).value_or(""));
    const std::string stem(path_file_stem(x).value_or(""));
    const std::string ext(path_extension(x).value_or(""));
    const std::string n = unicode_lower(entry.Name);

    if (x.starts_with("http://") || x.starts_with("https://")) {
        return false;
    }
    static constexpr std::array<std::string_view, 9> kDocuments = {
        "md", "html", "chm", "hlp", "txt", "pdf", "htm", "rtf", "url"};
    // The entry opens a document instead of a program, such as a readme or a help file beside the
    // real app.
    if (std::find(kDocuments.begin(), kDocuments.end(), ext) != kDocuments.end()) {
        return false;
    }
    // File name and display name must both agree, so a program is not dropped here for its file
    // name alone.
    if ((ends_with(stem, "bugreporttool") && ends_with(n, " bug report tool")) ||
        (ends_with(stem, "installmanager") && ends_with(n, " install manager")) ||
        (ends_with(stem, "crashreporter") && ends_with(n, " crash reporter"))) {
        return false;
    }
    if (fname == "uninst.exe" || fname == "uninstall.exe" || stem.starts_with("uninstall_") ||
        ends_with(stem, "卸载")) {
        return false;
    }
    // Matches numbered uninstallers: "unins000" leaves "000", all digits, and is dropped. The
    // length test is needed because all_of is true for an empty range, which would make a bare
    // "unins" match.
    if (stem.size() > 5 && stem.starts_with("unins") &&
        std::all_of(stem.begin() + 5, stem.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    // The remaining checks concern executables only; packaged app ids and other targets pass at
    // this point.
    if (ext != "exe") {
        return true;
    }
    if (link_arguments && is_helper_command_line(unicode_lower(*link_arguments), fname)) {
        return false;
    }
    const bool no_arguments = !link_arguments || link_arguments->empty();
    // A helper-like file name is not enough on its own. "foo_helper" is dropped when it is also
    // displayed as "foo_helper" and has no arguments, while the same file shown as "Foo Helper"
    // stays.
    if (no_arguments && equals_ignore_ascii_case(entry.Name, stem) && is_helper_exe_name(stem)) {
        return false;
    }
    return true;
}

void FolderSet::insert(std::string_view folder) {
    keys_.insert(path_key(folder));
}

bool FolderSet::contains(std::string_view folder) const {
    return keys_.contains(path_key(folder));
}

bool FolderSet::contains_path_or_ancestor(std::string_view path) const {
    if (keys_.empty()) {
        return false;
    }
    // Grows the key one part at a time and looks up each prefix, so the cost depends on the depth
    // of the path and not on the size of the set. With a folder ending in "foo" recorded, a file
    // below it matches, but one in the sibling "foobar" does not, since whole parts are compared.
    std::string key;
    for (const std::string& part : path_parts(path)) {
        key += part;
        key += '\x1f';
        if (keys_.contains(key)) {
            return true;
        }
    }
    return false;
}

// Tests run from given facts to outside queries: the inbox flag, the id lists, then the
// executable's location and protection. On success both the id and the executable are recorded, so
// the program is recognised later by either; on failure the set is left unchanged.
bool classify_system_app(std::unordered_set<std::string>& system_ids, const App& entry, bool inbox,
                         const FolderSet& system_package_folders,
                         const std::function<bool(const std::string&)>& file_protected) {
    static constexpr std::array<std::string_view, 29> kInboxFamilies = {
        "microsoft.paint",
        "microsoft.todos",
        "microsoft.people",
        "microsoft.gethelp",
        "microsoft.bingnews",
        "microsoft.zunemusic",
        "microsoft.zunevideo",
        "microsoft.yourphone",
        "microsoft.gamingapp",
        "microsoft.getstarted",
        "microsoft.sechealthui",
        "microsoft.windowsmaps",
        "microsoft.bingweather",
        "microsoft.screensketch",
        "microsoft.windowsstore",
        "microsoft.windowsalarms",
        "microsoft.windowscamera",
        "microsoft.windowsnotepad",
        "microsoft.windows.photos",
        "microsoft.windowsterminal",
        "microsoft.windows.devhome",
        "microsoft.windowscalculator",
        "microsoft.xboxgamingoverlay",
        "microsoft.windowsfeedbackhub",
        "microsoft.windowsreadinglist",
        "microsoft.windowssoundrecorder",
        "microsoft.microsoftstickynotes",
        "microsoft.windowscommunicationsapps",
        "microsoft.microsoftsolitairecollection",
    };
    static constexpr std::array<std::string_view, 5> kSystemIds = {
        "msedge", "microsoft.windows.explorer", "microsoft.windows.controlpanel",
        "microsoft.windows.shell.rundialog", "microsoft.windows.administrativetools"};
    constexpr std::string_view kPublisherSuffix = "_8wekyb3d8bbwe";

    const auto exe = catalog_entry_executable(entry);
    bool system = inbox;
    if (!system) {
        const std::string i = ascii_lower(entry.Id);
        const std::size_t bang = i.find('!');
        if (bang != std::string::npos) {
            // For "microsoft.paint_8wekyb3d8bbwe!app" the family is the text before the '!', and
            // removing the suffix leaves "microsoft.paint", which is listed. The same name with
            // another publisher suffix does not match.
            const std::string_view family = std::string_view(i).substr(0, bang);
            system = family.ends_with(kPublisherSuffix) &&
                     std::find(kInboxFamilies.begin(), kInboxFamilies.end(),
                               family.substr(0, family.size() - kPublisherSuffix.size())) !=
                         kInboxFamilies.end();
        } else {
            system = std::find(kSystemIds.begin(), kSystemIds.end(), i) != kSystemIds.end();
        }
    }
    if (!system) {
        // Without an absolute path neither the folder set nor the protection check has anything to
        // work on.
        if (!exe || !is_absolute_path(*exe)) {
            return false;
        }
        // The folder lookup goes first, so file_protected is called only when no system package
        // contains the executable.
        system = system_package_folders.contains_path_or_ancestor(unicode_lower(*exe)) ||
                 file_protected(*exe);
    }
    if (system) {
        system_ids.insert(unicode_lower(entry.Id));
        if (exe) {
            system_ids.insert(unicode_lower(*exe));
        }
    }
    return system;
}

// An entry joins a group only if four sources agree on the name G: the folder holding its icon
// source, the start of its display name, a folder above its executable, and the product name of
// that executable. For instance "Foo Settings" from a menu folder "Foo", with its program under a
// "Foo" directory and product "Foo", joins the group Foo.
std::vector<App> merge_start_menu_groups(
    std::vector<App> entries, const std::unordered_map<std::string, std::string>& icon_sources,
    std::span<const App> pins,
    const std::function<std::optional<ExeDisplayName>(const std::string&)>& display_name) {
    // Group names come from the icon sources, so without those no entry could join one.
    if (entries.empty() || icon_sources.empty()) {
        return entries;
    }
    struct Group {
        std::string name;  // G, as the folder spells it
        std::vector<std::size_t> members;
    };
    std::map<std::string, Group> groups;  // ordered: deterministic, and groups are few
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const App& e = entries[i];
        const auto source = icon_sources.find(e.Id);
        if (source == icon_sources.end()) {
            continue;
        }
        const auto folder = path_parent(source->second);
        const auto folder_name = folder ? path_file_name(*folder) : std::nullopt;
        if (!folder_name || folder_name->empty() || !is_valid_utf8(*folder_name)) {
            continue;
        }
        const std::string g(*folder_name);
        const std::string n = unicode_lower(e.Name);
        const std::string gl = unicode_lower(g);
        if (!n.starts_with(gl)) {
            continue;
        }
        const std::string_view rest = std::string_view(n).substr(gl.size());
        // The name must continue at a word boundary. In folder "Foo", "Foo - Help" leaves " -
        // help" and qualifies, whereas "Foobar" leaves "bar" and is passed over.
        if (!rest.empty() && !rest.starts_with(" ") && !rest.starts_with("-") &&
            !rest.starts_with(":") && !rest.starts_with("：")) {
            continue;
        }
        if (!e.ImagePath) {
            continue;
        }
        std::optional<std::string> root;
        // Walks upwards from the executable and stops at the nearest folder named G, which becomes
        // the group's root.
        for (auto a = path_parent(*e.ImagePath); a; a = path_parent(*a)) {
            const auto name = path_file_name(*a);
            if (name && equals_ignore_ascii_case(*name, g)) {
                root = std::string(*a);
                break;
            }
        }
        if (!root) {
            continue;
        }
        // Asked last, so display_name is called only for entries that have passed all the checks
        // on text.
        const auto display = display_name(*e.ImagePath);
        if (!display || !equals_ignore_ascii_case(display->product, g)) {
            continue;
        }
        // Root and company are both part of the key, so two installations in different places, or
        // equally named products of different companies, are not merged.
        const std::string key =
            path_key(unicode_lower(*root)) + '\x1e' + unicode_lower(display->company);
        Group& group = groups[key];
        if (group.members.empty()) {
            group.name = g;
        }
        group.members.push_back(i);
    }

    std::vector<bool> dropped(entries.size(), false);
    for (auto& [key, group] : groups) {
        // A lone member has nothing to merge with and keeps its own name.
        if (group.members.size() < 2) {
            continue;
        }
        // The smallest tuple wins: earliest pin first, then a name equal to the group's, then the
        // shallower executable path, then the earlier entry. An unpinned "Foo" at depth 5 thus
        // beats an unpinned "Foo Help" at depth 4, because the name is compared before the depth.
        // The index makes every rank distinct.
        auto rank = [&](std::size_t i) {
            const App& e = entries[i];
            std::size_t pin = std::numeric_limits<std::size_t>::max();
            for (std::size_t p = 0; p < pins.size(); ++p) {
                if (equals_ignore_ascii_case(pins[p].Id, e.Id)) {
                    pin = p;
                    break;
                }
            }
            const bool name_differs = !equals_ignore_ascii_case(e.Name, group.name);
            const std::size_t depth = path_parts(*e.ImagePath).size();
            return std::make_tuple(pin, name_differs, depth, i);
        };
        std::size_t winner = group.members.front();
        for (std::size_t i : group.members) {
            if (rank(i) < rank(winner)) {
                winner = i;
            }
        }
        for (std::size_t i : group.members) {
            dropped[i] = i != winner;
        }
        // The survivor stands for the whole group and takes its name, even if a pin made "Foo
        // Settings" the winner. Its id and launch item stay as they were, so the pin still
        // matches.
        entries[winner].Name = group.name;
    }
    std::vector<App> kept;
    kept.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!dropped[i]) {
            kept.push_back(std::move(entries[i]));
        }
    }
    return kept;
}

// A catalogue app counts as running here only while its executable has no window. Candidates come
// from the icons now in the notification area and from the process list, and the result keeps the
// order of the entries.
std::vector<App> select_running_catalog_apps(std::span<const App> entries,
                                             const RunningCatalogFacts& facts) {
    std::unordered_set<std::string> names;
    collect_exe_file_names(entries, names, CaseFold::Unicode);
    const std::string windows_folder = unicode_lower(facts.windows_folder);

    std::unordered_map<std::string, std::string> candidates;
    for (const auto& [key, path] : facts.tray.present) {
        if (!facts.windowed_executables.contains(key)) {
            candidates.emplace(key, path);
        }
    }
    for (const RunningProcess& process : facts.processes) {
        // Compares bare file names first, so the full image path is requested only for processes
        // of the own session that could belong to an entry.
        if (!names.contains(unicode_lower(process.exe_file_name)) || !process.own_session) {
            continue;
        }
        const auto image = process.image_path ? process.image_path() : std::nullopt;
        if (!image) {
            continue;
        }
        const std::string p = unicode_lower(*image);
        if (facts.windowed_executables.contains(p)) {
            continue;
        }
        // Programs under the Windows folder are ignored unless they have registered with the
        // notification area.
        if (path_starts_with(p, windows_folder) && !facts.tray.registered.contains(p)) {
            continue;
        }
        candidates.emplace(p, *image);
    }

    std::vector<App> running;
    for (const App& e : entries) {
        const auto exe = catalog_entry_executable(e);
        if (exe && candidates.contains(unicode_lower(*exe))) {
            running.push_back(e);
        }
    }
    return running;
}

// Requires the separator after the colon: "C:\x" qualifies, but "C:" and the drive-relative "C:x"
// do not, nor does a network path.
bool is_drive_path(std::string_view text) {
    return text.size() >= 3 &&
           ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')) &&
           text[1] == ':' && is_path_separator(text[2]);
}

// Answers false only when the target is known to be absent. An unknown presence or a missing drive
// root counts as available, so a pin to an unplugged disk is not reported as gone.
bool pin_target_available(const App& pin, const PinTargetProbe& probe) {
    if (appearance::is_tray_key(pin.Id)) {
        return true;
    }
    const std::string s(trim_unicode_white_space(pin.LaunchItem));
    // Two characters or fewer cannot form a drive path, so there is nothing to check.
    if (s.size() <= 2) {
        return true;
    }
    std::string_view target = s;
    if (s.starts_with("shell:AppsFolder") || s.starts_with("shell:appsfolder")) {
        // 16 is the length of "shell:AppsFolder" in either accepted spelling; what follows is the
        // item's id or path, after an optional separator.
        std::string_view rest = std::string_view(s).substr(16);
        if (!rest.empty() && is_path_separator(rest.front())) {
            rest.remove_prefix(1);
        }
        if (!is_drive_path(rest)) {
            const std::string image(trim_unicode_white_space(pin.ImagePath.value_or("")));
            // The image can only confirm the pin. If it is absent from a drive that exists, the
            // shell item still has the final say.
            if (!image.empty() &&
                (!probe.drive_root_exists(image) || probe.path_exists(image) != Presence::Absent)) {
                return true;
            }
            return probe.shell_item_exists(s) != Presence::Absent;
        }
        // An apps-folder entry may name a file directly: "shell:AppsFolder\C:\x\a.exe" leaves
        // "C:\x\a.exe", which is then checked like any other drive path.
        target = rest;
    }
    if (is_drive_path(target)) {
        const std::string path(target);
        return !probe.drive_root_exists(path) || probe.path_exists(path) != Presence::Absent;
    }
    // Other forms, such as a web address or a bare command, cannot be checked by path and are
    // kept.
    return true;
}

// Returns the ids as the pins spell them, in pin order, so the caller can match them exactly.
std::vector<std::string> missing_pin_ids(std::span<const App> pins, const PinTargetProbe& probe) {
    std::vector<std::string> gone;
    for (const App& pin : pins) {
        if (!pin_target_available(pin, probe)) {
            gone.push_back(pin.Id);
        }
    }
    return gone;
}

Presence apps_folder_item_presence(bool parsed, std::string_view item,
                                   const std::optional<std::vector<std::string>>& listing) {
    if (parsed) {
        return Presence::Present;
    }
    // An empty listing is treated like an unreadable folder. Taking it literally would make every
    // item that failed to parse look uninstalled.
    if (!listing || listing->empty()) {
        return Presence::Unknown;
    }
    const bool listed = std::any_of(listing->begin(), listing->end(), [&](const std::string& n) {
        return equals_ignore_ascii_case(n, item);
    });
    // Listed but not parsed: the parse failed for a reason of its own.
    return listed ? Presence::Unknown : Presence::Absent;
}

// Tries the id first and then the executable, so a pin with an id of its own is still recognised
// when it starts a program already recorded as a system app.
bool is_system_app(const AppCatalog& catalog, const appearance::App& app) {
    if (catalog.system_ids.contains(unicode_lower(app.Id))) {
        return true;
    }
    const std::optional<std::string> exe =
        app.ImagePath ? app.ImagePath : item_exe_from_launch(app);
    return exe && catalog.system_ids.contains(unicode_lower(*exe));
}

}  // namespace vellora::shell
