/*
 * Builds the app catalogue from scripted shell data held in memory, so the results do not depend
 * on the programs installed on the machine. FakeSources answers the builder's questions from its
 * containers, and FakeItem does the same for the properties of one shell item. The CatalogBuild
 * tests fill these, run build_app_catalog once and check the entries, their order, the system ids
 * and the icon paths. The order in which items are added matters, because it decides which
 * duplicate wins and which package folders are already known.
 */
#include "shell/pin_catalog/catalog_build.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "base/unicode_case.hpp"
#include "base/utf.hpp"

namespace vellora::shell {

using appearance::App;

namespace {

// A scripted shell item: every property given up front.
struct FakeItem final : CatalogShellItem {
    // An empty optional stands for a property the shell does not supply. A new item has none of
    // them, so a test sets just what its case needs.
    std::optional<std::string> name, parsing, aumid, target, arguments, full_name, logo, shortcut;
    // When false, the builder has to take the id from the parsing name instead.
    bool properties = true;
    std::optional<std::string> display_name() override { return name; }
    std::optional<std::string> parsing_name() override { return parsing; }
    bool has_properties() override { return properties; }
    std::optional<std::string> app_user_model_id() override { return aumid; }
    std::optional<std::string> link_target() override { return target; }
    std::optional<std::string> link_arguments() override { return arguments; }
    std::optional<std::string> package_full_name() override { return full_name; }
    std::optional<std::string> package_logo() override { return logo; }
    std::optional<std::string> best_shortcut_path() override { return shortcut; }
};

struct FakeSources final : CatalogSources {
    std::vector<FakeItem> apps_folder;
    std::set<std::string> inbox_packages;
    std::map<std::string, std::string> install_paths;
    std::set<std::string> protected_files;
    std::map<std::string, ExeDisplayName> display_names;
    std::vector<std::string> tray_executables;
    std::map<ShortcutFolder, std::vector<std::string>> folders;
    std::map<std::string, FakeItem> shortcuts;
    int compares = 0;

    void for_each_apps_folder_item(const std::function<void(CatalogShellItem&)>& visit) override {
        // Items are visited in the order they were added, which the duplicate and package folder
        // cases rely on.
        for (FakeItem& item : apps_folder) visit(item);
    }
    bool package_is_inbox(const std::string& n) override { return inbox_packages.contains(n); }
    std::optional<std::string> package_install_path(const std::string& n) override {
        const auto it = install_paths.find(n);
        if (it == install_paths.end()) return std::nullopt;
        return it->second;
    }
    bool file_protected(const std::string& p) override { return protected_files.contains(p); }
    std::optional<ExeDisplayName> display_name(const std::string& p) override {
        const auto it = display_names.find(p);
        if (it == display_names.end()) return std::nullopt;
        return it->second;
    }
    std::vector<std::string> notify_icon_executables() override { return tray_executables; }
    // Indexing creates an empty list for a folder the test never set, so such a folder simply has
    // no entries.
    std::vector<std::string> folder_entries(ShortcutFolder f) override { return folders[f]; }
    // Null for a path that was not scripted. Otherwise the caller owns a copy, and the stored item
    // stays as the test set it.
    std::unique_ptr<CatalogShellItem> shell_item(const std::string& p) override {
        const auto it = shortcuts.find(p);
        if (it == shortcuts.end()) return nullptr;
        return std::make_unique<FakeItem>(it->second);
    }
    // Case-insensitive code-unit order stands in for the locale.
    bool name_less(const std::u16string& a, const std::u16string& b) override {
        ++compares;
        // Names that differ only in case are less in neither direction, so a stable sort leaves
        // them in their earlier order.
        return unicode_lower(utf16_to_utf8_lossy(a)) < unicode_lower(utf16_to_utf8_lossy(b));
    }

    // The reference points into a vector, and the next add_app may move its elements. Finish
    // setting up one item before adding another.
    FakeItem& add_app(std::string name, std::string aumid, std::optional<std::string> target = {}) {
        FakeItem item;
        item.name = name;
        item.parsing = "::{4234D49B-0245-4DF3-B780-3893943456E1}\\" + aumid;
        item.aumid = aumid;
        item.target = std::move(target);
        apps_folder.push_back(item);
        return apps_folder.back();
    }
};

std::vector<std::string> ids_of(const std::vector<App>& apps) {
    std::vector<std::string> ids;
    for (const App& a : apps) ids.push_back(a.Id);
    return ids;
}

TEST(CatalogBuild, AppsFolderEntriesSortedAndUnique) {
    FakeSources s;
    s.add_app("zeta", "Zeta.App");
    s.add_app("Alpha", "Alpha.App", "C:\\Alpha\\alpha.exe");
    s.add_app("Alpha duplicate", "ALPHA.APP");  // same id in another case: the first one wins
    s.add_app("beta", "Beta.App");
    s.add_app("Beta", "Beta2.App");  // equal name ignoring case: keeps enumeration order
    // With no properties to read, the id is what follows the last backslash of the parsing name:
    // C:\Programs\Tool.App gives Tool.App.
    FakeItem& fallback = s.add_app("From parsing name", "");
    fallback.properties = false;
    fallback.parsing = "C:\\Programs\\Tool.App";
    // A name of nothing but spaces counts as no name, and the entry is dropped.
    FakeItem& no_name = s.add_app("  ", "Blank.App");
    (void)no_name;
    // With no backslash there is nothing to cut an id from, so this entry is dropped too.
    FakeItem& no_slash = s.add_app("Loose", "");
    no_slash.properties = false;
    no_slash.parsing = "NoSeparator";
    s.add_app("Readme", "Readme.Doc", "C:\\Alpha\\readme.txt");  // filtered, but its id is seen
    // An .exe target would pass the filter by itself. It is dropped because its id, ignoring case,
    // was already taken by the filtered text file.
    s.add_app("Readme again", "readme.doc", "C:\\Alpha\\readme2.exe");

    const AppCatalog c = build_app_catalog(s, {});
    // Ten items go in and five come out, ordered by name and not by id: Tool.App stands before
    // Zeta.App because its name starts with "From".
    EXPECT_EQ(ids_of(c.apps), (std::vector<std::string>{"Alpha.App", "Beta.App", "Beta2.App",
                                                        "Tool.App", "Zeta.App"}));
    const App& alpha = c.apps[0];
    EXPECT_EQ(alpha.LaunchItem, "shell:AppsFolder\\Alpha.App");
    EXPECT_EQ(alpha.ImagePath, "C:\\Alpha\\alpha.exe");
    EXPECT_FALSE(alpha.Background);
}

TEST(CatalogBuild, PackagesSystemAppsAndIconSources) {
    FakeSources s;
    // Not in the inbox set and without an install path, so only its package family can make it a
    // system app.
    FakeItem& calc = s.add_app("Calculator", "Microsoft.WindowsCalculator_8wekyb3d8bbwe!App");
    calc.full_name = "Microsoft.WindowsCalculator_1.0_x64__8wekyb3d8bbwe";
    calc.logo = "c:\\pkgs\\calc\\Assets\\logo.png";
    FakeItem& terminal = s.add_app("Terminal", "Contoso.Term_abc!App");
    terminal.full_name = "Contoso.Term_1.0_x64__abc";
    s.inbox_packages.insert("Contoso.Term_1.0_x64__abc");
    // The folder is stored in lower case while the helper's path starts with C:, so the match has
    // to ignore case.
    s.install_paths["Contoso.Term_1.0_x64__abc"] = "c:\\pkgs\\term";
    // A program inside the system package's folder counts as a system app too.
    FakeItem& helper = s.add_app("Term Helper", "term.helper", "C:\\pkgs\\term\\helper.exe");
    helper.shortcut = "C:\\Start\\Term Helper.lnk";
    FakeItem& editor = s.add_app("Editor", "editor", "D:\\Editor\\editor.exe");
    editor.shortcut = "C:\\Start\\Editor\\Editor.lnk";

    const AppCatalog c = build_app_catalog(s, {});
    // This set holds ids in lower case, so look-ups must be lowered first. The icon source keys
    // below keep the id's own case.
    EXPECT_TRUE(c.system_ids.contains("microsoft.windowscalculator_8wekyb3d8bbwe!app"));
    EXPECT_TRUE(c.system_ids.contains("contoso.term_abc!app"));
    EXPECT_FALSE(c.system_ids.contains("editor"));
    // A package logo serves as the icon source where there is one; the unpackaged editor gets its
    // Start menu shortcut.
    EXPECT_EQ(c.icon_sources.at("Microsoft.WindowsCalculator_8wekyb3d8bbwe!App"),
              "c:\\pkgs\\calc\\Assets\\logo.png");
    EXPECT_EQ(c.icon_sources.at("editor"), "C:\\Start\\Editor\\Editor.lnk");
    // The terminal came first in enumeration, so its package folder was known for the helper.
    EXPECT_TRUE(c.system_ids.contains("term.helper"));
    // The executable path is recorded beside the id, so the program can also be recognised by its
    // file.
    EXPECT_TRUE(c.system_ids.contains("c:\\pkgs\\term\\helper.exe"));
}

TEST(CatalogBuild, NotificationAreaShortcuts) {
    FakeSources s;
    s.add_app("Editor", "editor", "D:\\Editor\\editor.exe");
    FakeItem& packaged = s.add_app("Store App", "Store.App_abc!App");
    packaged.full_name = "Store.App_1.0__abc";
    s.install_paths["Store.App_1.0__abc"] = "c:\\program files\\windowsapps\\store.app_1.0__abc";
    // Only the chat program is new. The editor is already an entry, and tray.exe lies inside the
    // install folder of a package that is one.
    s.tray_executables = {"C:\\Chat\\chat.exe", "D:\\Editor\\editor.exe",
                          "C:\\Program Files\\WindowsApps\\Store.App_1.0__abc\\tray.exe"};
    // Adds a path to a folder listing and scripts the item found at it. The item has no name, so
    // an entry's name can only come from the file name.
    auto shortcut = [&](ShortcutFolder f, std::string path, std::string target) {
        s.folders[f].push_back(path);
        FakeItem item;
        item.target = std::move(target);
        item.arguments = "";
        s.shortcuts[path] = item;
    };
    shortcut(ShortcutFolder::Desktop, "C:\\Users\\u\\Desktop\\Chat.lnk", "C:\\Chat\\chat.exe");
    // Its target is a tray program, but the file is not a .lnk and is ignored.
    shortcut(ShortcutFolder::Desktop, "C:\\Users\\u\\Desktop\\notes.txt", "C:\\Chat\\chat.exe");
    // A real shortcut whose target is not among the tray programs adds nothing.
    shortcut(ShortcutFolder::Desktop, "C:\\Users\\u\\Desktop\\Other.lnk", "C:\\Other\\other.exe");
    // Same executable in another case. The desktop shortcut was found first and stays the one that
    // is launched.
    shortcut(ShortcutFolder::Startup, "C:\\Startup\\Chat again.lnk", "C:\\CHAT\\chat.exe");
    shortcut(ShortcutFolder::PublicDesktop, "C:\\Public\\Editor.lnk", "D:\\Editor\\editor.exe");
    shortcut(ShortcutFolder::CommonStartup, "C:\\Common\\Store tray.lnk",
             "C:\\Program Files\\WindowsApps\\Store.App_1.0__abc\\tray.exe");

    const AppCatalog c = build_app_catalog(s, {});
    // Shortcut entries follow the sorted ones: by name, Chat would stand before Editor. Their id
    // is the executable path.
    ASSERT_EQ(ids_of(c.apps),
              (std::vector<std::string>{"editor", "Store.App_abc!App", "C:\\Chat\\chat.exe"}));
    const App& chat = c.apps.back();
    EXPECT_EQ(chat.Name, "Chat");
    EXPECT_EQ(chat.LaunchItem, "C:\\Users\\u\\Desktop\\Chat.lnk");
    EXPECT_EQ(chat.ImagePath, "C:\\Chat\\chat.exe");
    // Background marks an entry that came from a tray program's shortcut. InTray is a separate
    // flag and stays false here.
    EXPECT_TRUE(chat.Background);
    EXPECT_FALSE(chat.InTray);
}

TEST(CatalogBuild, PinsOnlyAddToTheSystemSet) {
    FakeSources s;
    s.add_app("Editor", "editor", "D:\\Editor\\editor.exe");
    App calc;
    calc.Id = "Microsoft.WindowsCalculator_8wekyb3d8bbwe!App";
    calc.Name = "Calculator";
    calc.LaunchItem = "shell:AppsFolder\\" + calc.Id;
    // The pinned app is absent from the apps folder. It is classified as a system app but must not
    // appear as a catalogue entry.
    const std::vector<App> pins = {calc};
    const AppCatalog c = build_app_catalog(s, pins);
    EXPECT_TRUE(c.system_ids.contains("microsoft.windowscalculator_8wekyb3d8bbwe!app"));
    EXPECT_EQ(ids_of(c.apps), std::vector<std::string>{"editor"});
}

TEST(CatalogBuild, StartMenuGroupsAreMergedBeforeShortcutsAreAdded) {
    FakeSources s;
    FakeItem& main = s.add_app("Foo", "foo.main", "C:\\Apps\\Foo\\foo.exe");
    main.shortcut = "C:\\Start\\Foo\\Foo.lnk";
    FakeItem& settings = s.add_app("Foo Settings", "foo.settings", "C:\\Apps\\Foo\\cfg.exe");
    settings.shortcut = "C:\\Start\\Foo\\Foo Settings.lnk";
    // Equal product and company names, one Start menu folder and a shared name prefix let these
    // two entries merge.
    s.display_names["C:\\Apps\\Foo\\foo.exe"] = {"Foo", "Foo Corp"};
    s.display_names["C:\\Apps\\Foo\\cfg.exe"] = {"Foo", "Foo Corp"};
    // The merged-away entry's executable still counts as known: its shortcut adds nothing.
    s.tray_executables = {"C:\\Apps\\Foo\\cfg.exe"};
    s.folders[ShortcutFolder::Desktop] = {"C:\\Desktop\\Foo Settings.lnk"};
    FakeItem link;
    link.target = "C:\\Apps\\Foo\\cfg.exe";
    s.shortcuts["C:\\Desktop\\Foo Settings.lnk"] = link;

    const AppCatalog c = build_app_catalog(s, {});
    // If the known executables were collected from the merged list, cfg.exe would look new and
    // come back as a second entry through its desktop shortcut.
    EXPECT_EQ(ids_of(c.apps), std::vector<std::string>{"foo.main"});
    EXPECT_EQ(c.apps[0].Name, "Foo");
}

TEST(CatalogSort, StableThroughTheLocaleComparison) {
    std::vector<App> entries(4);
    entries[0].Name = "b";
    entries[0].Id = "1";
    entries[1].Name = "A";
    entries[1].Id = "2";
    entries[2].Name = "B";
    entries[2].Id = "3";
    entries[3].Name = "a";
    entries[3].Id = "4";
    int conversions_seen = 0;
    sort_catalog_entries(entries, [&](const std::u16string& x, const std::u16string& y) {
        ++conversions_seen;
        return unicode_lower(utf16_to_utf8_lossy(x)) < unicode_lower(utf16_to_utf8_lossy(y));
    });
    // "A" and "a" are equal and keep their order, 2 then 4, as do "b" and "B", 1 then 3. A plain
    // code-unit order would give 2, 3, 4, 1.
    EXPECT_EQ(ids_of(entries), (std::vector<std::string>{"2", "4", "1", "3"}));
    // Shows that the sort really went through the comparison passed in.
    EXPECT_GT(conversions_seen, 0);
}

}  // namespace
}  // namespace vellora::shell
