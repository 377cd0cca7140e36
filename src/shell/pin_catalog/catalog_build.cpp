/*
 * Builds the catalogue in stages: Applications-folder items are read, filtered, classified and
 * sorted, programs of one Start-menu group are merged, shortcuts to notification-area programs are
 * appended, and finally pins that match no entry are classified. The stages depend on their order,
 * because the first one fills the package folder sets that the later ones test paths against. Ids
 * and executables are compared lower-cased throughout, while icon_sources is keyed by the id in
 * its exact case.
 */
#include "shell/pin_catalog/catalog_build.hpp"

#include <algorithm>
#include <numeric>
#include <unordered_set>

#include "base/path_text.hpp"
#include "base/unicode_case.hpp"
#include "base/utf.hpp"

namespace vellora::shell {

using appearance::App;

namespace {

bool blank(std::string_view text) {
    return trim_unicode_white_space(text).empty();
}

}  // namespace

void sort_catalog_entries(
    std::vector<App>& entries,
    const std::function<bool(const std::u16string&, const std::u16string&)>& less) {
    std::vector<std::u16string> keys;
    keys.reserve(entries.size());
    for (const App& e : entries) {
        keys.push_back(utf8_to_utf16_lossy(e.Name));
    }
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    // Indices are sorted instead of the entries, so keys[i] keeps belonging to entries[i] during
    // the sort. Items whose names compare equal stay in their incoming order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return less(keys[a], keys[b]); });
    std::vector<App> sorted;
    sorted.reserve(entries.size());
    // Each index occurs once in the order, so no entry is moved from twice.
    for (std::size_t i : order) {
        sorted.push_back(std::move(entries[i]));
    }
    entries = std::move(sorted);
}

std::vector<App> list_apps_folder(CatalogSources& sources, AppCatalog& catalog,
                                  FolderSet& system_package_folders, FolderSet& package_folders) {
    std::vector<App> entries;
    std::unordered_set<std::string> seen;
    auto file_protected = [&](const std::string& p) { return sources.file_protected(p); };

    sources.for_each_apps_folder_item([&](CatalogShellItem& item) {
        const auto name = item.display_name();
        const auto parsing = item.parsing_name();
        if (!name || !parsing) {
            return;
        }
        const bool has_properties = item.has_properties();
        std::optional<std::string> id = has_properties ? item.app_user_model_id() : std::nullopt;
        if (!id || blank(*id)) {
            // Without a usable id, the text after the last backslash of the parsing name serves as
            // one: a parsing name ending in "\Foo!App" yields "Foo!App". A name with no backslash
            // gives nothing to launch by, and the item is skipped.
            const std::size_t slash = parsing->rfind('\\');
            if (slash == std::string::npos) {
                return;
            }
            id = parsing->substr(slash + 1);
        }
        // The insert comes last in the condition, so blank items never reserve an id. The first of
        // two ids that differ only in case wins, and an id stays reserved even when the filter
        // below rejects its entry.
        if (blank(*name) || blank(*id) || !seen.insert(unicode_lower(*id)).second) {
            return;
        }
        App entry;
        entry.Id = *id;
        entry.Name = *name;
        entry.LaunchItem = std::string(kAppsFolderPrefix) + *id;
        if (has_properties) {
            // A target that is not an absolute path is ignored; the executable is then derived
            // from LaunchItem when a rule needs one.
            if (auto target = item.link_target(); target && is_absolute_path(*target)) {
                entry.ImagePath = std::move(*target);
            }
        }
        const std::optional<std::string> arguments =
            has_properties ? std::optional<std::string>(item.link_arguments().value_or(""))
                           : std::nullopt;
        if (!catalog_entry_passes(entry, arguments)) {
            return;
        }
        std::optional<std::string> full_name;
        bool inbox = false;
        // Packaged apps have ids of the form family!app, so the package is queried only when the
        // id holds a '!'.
        if (has_properties && id->find('!') != std::string::npos) {
            full_name = item.package_full_name();
            inbox = full_name && sources.package_is_inbox(*full_name);
        }
        // Must run before the folder sets are updated, since its result decides whether this
        // package's folder joins system_package_folders.
        const bool system = classify_system_app(catalog.system_ids, entry, inbox,
                                                system_package_folders, file_protected);
        std::optional<std::string> icon_source;
        if (full_name) {
            if (const auto folder = sources.package_install_path(*full_name)) {
                // Every package folder found is recorded, system or not; the shortcut stage uses
                // the set to skip programs that live inside a package.
                package_folders.insert(*folder);
                if (system) {
                    system_package_folders.insert(*folder);
                }
            }
            icon_source = item.package_logo();
        } else if (has_properties) {
            icon_source = item.best_shortcut_path();
        }
        if (icon_source) {
            catalog.icon_sources[entry.Id] = std::move(*icon_source);
        }
        entries.push_back(std::move(entry));
    });

    sort_catalog_entries(entries, [&](const std::u16string& a, const std::u16string& b) {
        return sources.name_less(a, b);
    });
    return entries;
}

AppCatalog build_app_catalog(CatalogSources& sources, std::span<const App> pins) {
    AppCatalog catalog;
    FolderSet system_package_folders;
    FolderSet package_folders;
    auto file_protected = [&](const std::string& p) { return sources.file_protected(p); };

    std::vector<App> list =
        list_apps_folder(sources, catalog, system_package_folders, package_folders);

    // Collected before the merge so that entries merged away still count as known. Otherwise a
    // shortcut to a dropped program would bring it back as an entry of its own.
    std::unordered_set<std::string> known_ids;
    std::unordered_set<std::string> known_executables;
    for (const App& e : list) {
        known_ids.insert(unicode_lower(e.Id));
        if (const auto exe = catalog_entry_executable(e)) {
            known_executables.insert(unicode_lower(*exe));
        }
    }

    // Runs before the shortcuts are appended, so those never join a group or lose their own name.
    list = merge_start_menu_groups(std::move(list), catalog.icon_sources, pins,
                                   [&](const std::string& p) { return sources.display_name(p); });

    std::unordered_set<std::string> tray_executables;
    for (const std::string& path : sources.notify_icon_executables()) {
        tray_executables.insert(unicode_lower(path));
    }

    std::vector<App> shortcuts;
    for (ShortcutFolder folder : {ShortcutFolder::Desktop, ShortcutFolder::PublicDesktop,
                                  ShortcutFolder::Startup, ShortcutFolder::CommonStartup}) {
        for (const std::string& path : sources.folder_entries(folder)) {
            const auto stem = path_file_stem(path);
            if (!has_extension_ignore_case(path, "lnk") || !stem || !is_valid_utf8(path)) {
                continue;
            }
            auto item = sources.shell_item(path);
            if (!item || !item->has_properties()) {
                continue;
            }
            const auto target = item->link_target();
            // A desktop or startup shortcut matters only when its target is among the
            // notification-area executables; others are left out.
            if (!target || !tray_executables.contains(unicode_lower(*target))) {
                continue;
            }
            App entry;
            // The target path doubles as the id, which is why one lower-cased text can be checked
            // against both known sets below.
            entry.Id = *target;
            entry.Name = std::string(*stem);
            entry.LaunchItem = path;
            entry.ImagePath = *target;
            entry.Background = true;
            if (catalog_entry_passes(entry, item->link_arguments().value_or(""))) {
                shortcuts.push_back(std::move(entry));
            }
        }
    }
    for (App& s : shortcuts) {
        const std::string t = unicode_lower(s.Id);
        if (package_folders.contains_path_or_ancestor(t)) {
            continue;  // the program lives inside a packaged app
        }
        // Inserting also removes duplicates among the shortcuts: with the same target on the
        // desktop and in the startup folder, the desktop one is kept because that folder is
        // searched first.
        if (!known_executables.insert(t).second || !known_ids.insert(t).second) {
            continue;
        }
        classify_system_app(catalog.system_ids, s, false, system_package_folders, file_protected);
        list.push_back(std::move(s));
    }

    for (const App& pin : pins) {
        // Called for its effect on system_ids alone. Pins with a known id were classified along
        // with their entry, while the rest would otherwise go unmarked when is_system_app looks
        // them up.
        if (!known_ids.contains(unicode_lower(pin.Id))) {
            classify_system_app(catalog.system_ids, pin, false, system_package_folders,
                                file_protected);
        }
    }
    catalog.apps = std::move(list);
    return catalog;
}

}  // namespace vellora::shell
