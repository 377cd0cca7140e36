/*
 * Tests the catalogue's decision rules one at a time, with plain values and lambdas standing in
 * for the shell, the disk and the process list. The rules decide which entries are listed, which
 * are system apps, which Start menu entries merge into one, which programs count as running in the
 * background, and when a pinned target is gone. Many tests are tables whose neighbouring rows
 * differ in one detail, so a failing row points at the edge of a rule. Two ideas recur: ids and
 * paths match regardless of case, and a pin is reported missing only on a definite answer.
 */
#include "shell/pin_catalog/catalog_rules.hpp"

#include <gtest/gtest.h>

namespace vellora::shell {

using appearance::App;

namespace {

App entry(std::string name, std::optional<std::string> exe, std::string id = "") {
    App a;
    // The name is read here before the next line moves it away, so these two lines must keep their
    // order.
    a.Id = id.empty() ? name : id;
    a.Name = std::move(name);
    a.LaunchItem = "shell:AppsFolder\\" + a.Id;
    a.ImagePath = std::move(exe);
    return a;
}

TEST(CatalogFilter, HelpersDocumentsAndLinksAreLeftOut) {
    struct Row {
        const char* name;
        std::optional<std::string> exe;
        // No value and an empty string both mean a bare start, as the app_helper row shows.
        std::optional<std::string> args;
        bool passes;
    };
    // Near-twin rows mark where a rule ends. unins000.exe is left out, but unins.exe has no digits
    // and unins0a.exe has a letter after them, so both pass. msiexec.exe is left out with /x and
    // kept with /i. "App Bug Report Tool" equals its file name once the spaces are gone, while
    // "Bug Report Tool" does not and is kept.
    const Row rows[] = {
        {"Site", "https://example.com/", std::nullopt, false},
        {"Readme", "C:\\App\\README.md", std::nullopt, false},
        {"Manual", "C:\\App\\Manual.PDF", std::nullopt, false},
        {"Web link", "C:\\App\\site.url", std::nullopt, false},
        {"App Bug Report Tool", "C:\\App\\AppBugReportTool.exe", std::nullopt, false},
        {"Bug Report Tool", "C:\\App\\AppBugReportTool.exe", std::nullopt, true},
        {"App Install Manager", "C:\\App\\appinstallmanager.exe", std::nullopt, false},
        {"App Crash Reporter", "C:\\App\\AppCrashReporter.exe", std::nullopt, false},
        {"Uninstall", "C:\\App\\uninst.exe", std::nullopt, false},
        {"Remove", "C:\\App\\Uninstall.exe", std::nullopt, false},
        {"Remove App", "C:\\App\\uninstall_app.exe", std::nullopt, false},
        {"卸载程序", "C:\\App\\应用卸载.exe", std::nullopt, false},
        {"Setup", "C:\\App\\unins000.exe", std::nullopt, false},
        {"Unins", "C:\\App\\unins.exe", std::nullopt, true},
        {"Unins X", "C:\\App\\unins0a.exe", std::nullopt, true},
        {"Product", "C:\\Windows\\System32\\msiexec.exe", "/x {1234-5678}", false},
        {"Product", "C:\\Windows\\System32\\msiexec.exe", "/i {1234-5678}", true},
        {"Repair", "C:\\App\\repair.exe", "\"-u\"", false},
        {"Editor", "C:\\App\\editor.exe", "--type=renderer --lang", false},
        {"Editor", "C:\\App\\editor.exe", "--new-window", true},
        {"Voice", "C:\\App\\WeType_Update.exe", "wetype://voicerecorder/start", false},
        {"Voice", "C:\\App\\WeType_Update.exe", "--silent", true},
        {"Voice", "C:\\App\\WeType_Update.exe", "-showfiletransfer", false},
        {"updater", "C:\\App\\updater.exe", std::nullopt, false},
        {"updater", "C:\\App\\updater.exe", "--now", true},  // arguments: not the bare helper
        {"My Updater", "C:\\App\\updater.exe", std::nullopt, true},
        {"app_helper", "C:\\App\\App_Helper.exe", "", false},
        {"Calculator", std::nullopt, std::nullopt, true},  // a packaged app, no executable
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.exe.value_or(r.name));
        EXPECT_EQ(catalog_entry_passes(entry(r.name, r.exe), r.args), r.passes);
    }
    EXPECT_TRUE(is_helper_command_line("--check-for-updates", "x.exe"));
    // The uninstall switch counts with msiexec.exe, as in the table, but not with any other
    // program, where it may mean something else.
    EXPECT_FALSE(is_helper_command_line("/x", "setup.exe"));
    // Names are passed without their extension. A plain "update" is too general to mark a helper.
    EXPECT_TRUE(is_helper_exe_name("crashpad_handler"));
    EXPECT_FALSE(is_helper_exe_name("update"));
}

TEST(SystemApps, ClassificationRules) {
    FolderSet system_packages;
    system_packages.insert(
        "c:\\program files\\windowsapps\\microsoft.windowsterminal_1.0_x64__8wekyb3d8bbwe");
    // Records every path the classifier asks about, for the count at the end of the test.
    std::vector<std::string> asked;
    auto sfc = [&](const std::string& p) {
        asked.push_back(p);
        // The comparison is exact, so the classifier must pass the path on in its original
        // spelling and not in lower case.
        return p == "C:\\Windows\\System32\\mspaint.exe";
    };
    struct Row {
        const char* name;
        App app;
        bool inbox;
        bool system;
    };
    // A package family includes the publisher part after the underscore: the same app name with
    // _abcdefgh is not a system app. A relative executable such as editor.exe has no folder to
    // judge by and is not one either.
    const Row rows[] = {
        {"inbox package", entry("X", std::nullopt, "Contoso.App_abc!App"), true, true},
        {"calculator family",
         entry("Calc", std::nullopt, "Microsoft.WindowsCalculator_8wekyb3d8bbwe!App"), false, true},
        {"family from another publisher",
         entry("Calc", std::nullopt, "Microsoft.WindowsCalculator_abcdefgh!App"), false, false},
        {"edge", entry("Edge", std::nullopt, "MSEdge"), false, true},
        {"explorer", entry("Explorer", std::nullopt, "Microsoft.Windows.Explorer"), false, true},
        {"inside a system package",
         entry("Terminal",
               "C:\\Program "
               "Files\\WindowsApps\\Microsoft.WindowsTerminal_1.0_x64__8wekyb3d8bbwe\\wt.exe",
               "wt"),
         false, true},
        {"protected file", entry("Paint", "C:\\Windows\\System32\\mspaint.exe"), false, true},
        {"ordinary program", entry("Editor", "D:\\Editor\\editor.exe"), false, false},
        {"relative executable", entry("Rel", "editor.exe"), false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A fresh set for each row, so that an id left by an earlier row cannot satisfy the check.
        std::unordered_set<std::string> ids;
        EXPECT_EQ(classify_system_app(ids, r.app, r.inbox, system_packages, sfc), r.system);
        // The returned verdict and the set must agree: nothing is added for an app that is not a
        // system app.
        EXPECT_EQ(ids.contains(unicode_lower(r.app.Id)), r.system);
    }
    std::unordered_set<std::string> ids;
    // Here the id differs from the path, which shows that both are stored, each in lower case.
    classify_system_app(ids, entry("Paint", "C:\\Windows\\System32\\mspaint.exe", "Paint.App"),
                        false, system_packages, sfc);
    EXPECT_TRUE(ids.contains("paint.app"));
    EXPECT_TRUE(ids.contains("c:\\windows\\system32\\mspaint.exe"));
    // Windows Resource Protection is asked only when nothing else decided.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "D:\\Editor\\editor.exe"), 1);
}

// Collects the three inputs of a merge: the entries, the shortcut of each entry by id, and the
// product and company name of each executable by path.
struct MergeFixture {
    std::unordered_map<std::string, std::string> sources;
    std::unordered_map<std::string, ExeDisplayName> names;
    std::vector<App> entries;
    // The default product and company put an entry in the Foo family, so a test spells them out
    // only for an entry that should stay apart.
    void add(std::string id, std::string name, std::string exe, std::string group,
             ExeDisplayName display = {"Foo", "Foo Corp"}) {
        entries.push_back(entry(std::move(name), exe, id));
        // The group becomes the Start menu folder that holds the shortcut; entries are grouped by
        // that folder.
        sources[id] = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\" + group + "\\" +
                      id + ".lnk";
        names[exe] = std::move(display);
    }
    // The entries have to survive the call, because one test merges the same list twice with
    // different pins.
    std::vector<App> merge(std::span<const App> pins = {}) {
        return merge_start_menu_groups(entries, sources, pins,
                                       [&](const std::string& p) -> std::optional<ExeDisplayName> {
                                           const auto it = names.find(p);
                                           if (it == names.end()) return std::nullopt;
                                           return it->second;
                                       });
    }
};

// Joins name and id, so that one comparison shows both which member won and what it is now called.
std::vector<std::string> names_of(const std::vector<App>& apps) {
    std::vector<std::string> out;
    for (const App& a : apps) out.push_back(a.Name + "|" + a.Id);
    return out;
}

TEST(StartMenuMerge, OneEntryPerProduct) {
    MergeFixture f;
    f.add("settings", "Foo Settings", "C:\\Apps\\Foo\\bin\\settings.exe", "Foo");
    f.add("main", "Foo", "C:\\Apps\\Foo\\bin\\foo.exe", "Foo");
    f.add("shallow", "Foo - Tools", "C:\\Apps\\Foo\\tools.exe", "Foo");
    f.add("other", "Bar", "C:\\Apps\\Bar\\bar.exe", "Bar", {"Bar", "Bar Inc"});
    // The member named exactly Foo wins; the winner is called Foo.
    EXPECT_EQ(names_of(f.merge()), (std::vector<std::string>{"Foo|main", "Bar|other"}));

    // A pinned member wins over the exactly named one.
    std::vector<App> pins = {entry("x", std::nullopt, "SETTINGS")};
    // The pin's id matches regardless of case, SETTINGS for settings. The winner still takes the
    // product name and not its own "Foo Settings".
    EXPECT_EQ(names_of(f.merge(pins)), (std::vector<std::string>{"Foo|settings", "Bar|other"}));
}

TEST(StartMenuMerge, ShallowestWinsAmongEquals) {
    // Neither entry is named exactly Foo and none is pinned, so folder depth decides. deep.exe
    // lies two folders below tools.exe and loses although it was added first.
    MergeFixture f;
    f.add("deep", "Foo: Tools", "C:\\Apps\\Foo\\bin\\x\\deep.exe", "Foo");
    f.add("shallow", "Foo - Tools", "C:\\Apps\\Foo\\tools.exe", "Foo");
    EXPECT_EQ(names_of(f.merge()), (std::vector<std::string>{"Foo|shallow"}));
}

TEST(StartMenuMerge, WhoDoesNotJoin) {
    MergeFixture f;
    f.add("main", "Foo", "C:\\Apps\\Foo\\foo.exe", "Foo");
    f.add("foobar", "Foobar", "C:\\Apps\\Foo\\foobar.exe", "Foo");          // a letter follows
    f.add("elsewhere", "Foo Viewer", "C:\\Apps\\Viewer\\view.exe", "Foo");  // no folder named Foo
    // Same product name, but another company.
    f.add("vendor", "Foo Helper", "C:\\Apps\\Foo\\helper.exe", "Foo", {"Foo", "Other Corp"});
    // Same company, but another product name.
    f.add("product", "Foo Lite", "C:\\Apps\\Foo\\lite.exe", "Foo", {"Foo Lite", "Foo Corp"});
    f.add("fullwidth", "Foo：工具", "C:\\Apps\\Foo\\tool.exe", "Foo");  // joins
    const auto merged = names_of(f.merge());
    // Five of the six remain. The full-width colon separates words as an ASCII one does, so only
    // that entry is absorbed into Foo.
    EXPECT_EQ(merged, (std::vector<std::string>{"Foo|main", "Foobar|foobar", "Foo Viewer|elsewhere",
                                                "Foo Helper|vendor", "Foo Lite|product"}));
}

TEST(RunningCatalog, WindowlessAndTrayProgramsOnly) {
    std::vector<App> entries = {
        entry("Sync", "C:\\Apps\\Sync\\sync.exe"),
        entry("Editor", "C:\\Apps\\Editor\\editor.exe"),
        entry("Chat", "C:\\Apps\\Chat\\chat.exe"),
        entry("Notepad", "C:\\Windows\\notepad.exe"),
        entry("Tray Tool", "C:\\Windows\\System32\\traytool.exe"),
        entry("Other session", "C:\\Apps\\Other\\other.exe"),
    };
    RunningCatalogFacts facts;
    facts.windows_folder = "C:\\Windows";
    // A window rules a program out, even one that also has a tray icon, as the editor does below.
    facts.windowed_executables = {"c:\\apps\\editor\\editor.exe"};
    // The keys are lower-case paths, the values the original spelling. Chat has no process in this
    // test, so its tray icon alone must be enough to list it.
    facts.tray.present = {{"c:\\apps\\chat\\chat.exe", "C:\\Apps\\Chat\\chat.exe"},
                          {"c:\\apps\\editor\\editor.exe", "C:\\Apps\\Editor\\editor.exe"}};
    // Registered but not present now. Together with a running process this lets a program from the
    // Windows folder in, while notepad.exe, which has no tray entry, stays out.
    facts.tray.registered = {"c:\\windows\\system32\\traytool.exe"};
    int reads = 0;
    auto process = [&](std::string exe, std::string image, bool own) {
        RunningProcess p;
        p.exe_file_name = std::move(exe);
        p.own_session = own;
        // The callback is stored and called after this lambda has returned, so the image path is
        // captured by value. The counter is captured by reference to add up all calls.
        p.image_path = [&reads, image] {
            ++reads;
            return std::optional<std::string>(image);
        };
        facts.processes.push_back(std::move(p));
    };
    // The upper-case file name must still match sync.exe.
    process("SYNC.EXE", "C:\\Apps\\Sync\\sync.exe", true);
    process("editor.exe", "C:\\Apps\\Editor\\editor.exe", true);  // has a window
    process("notepad.exe", "C:\\Windows\\notepad.exe", true);     // Windows folder, no tray
    process("traytool.exe", "C:\\Windows\\System32\\traytool.exe", true);
    process("other.exe", "C:\\Apps\\Other\\other.exe", false);  // another session
    process("unrelated.exe", "C:\\x\\unrelated.exe", true);     // not a catalogue program
    EXPECT_EQ(names_of(select_running_catalog_apps(entries, facts)),
              (std::vector<std::string>{"Sync|Sync", "Chat|Chat", "Tray Tool|Tray Tool"}));
    // The four are sync, editor, notepad and traytool. other.exe is ruled out by its session and
    // unrelated.exe by its file name, before the image path is read.
    EXPECT_EQ(reads, 4);  // only processes of catalogue programs in this session are opened
}

TEST(PinTargets, Availability) {
    PinTargetProbe probe;
    // Only drive C: exists in this test. A path without a drive letter counts as having its root.
    probe.drive_root_exists = [](const std::string& p) {
        return !(p.size() >= 2 && p[1] == ':') || p[0] == 'C' || p[0] == 'c';
    };
    // This probe knows one existing file and otherwise gives a definite Absent; unclear answers
    // have a test of their own.
    probe.path_exists = [](const std::string& p) {
        return p == "C:\\Apps\\here.exe" ? Presence::Present : Presence::Absent;
    };
    probe.shell_item_exists = [](const std::string& p) {
        return p == "shell:AppsFolder\\Contoso.App_abc!App" ? Presence::Present : Presence::Absent;
    };
    auto pin = [](std::string id, std::string launch, std::optional<std::string> image = {}) {
        App a;
        a.Id = std::move(id);
        a.LaunchItem = std::move(launch);
        a.ImagePath = std::move(image);
        return a;
    };
    struct Row {
        const char* name;
        App pin;
        bool available;
    };
    // A pin is unavailable only when its target is definitely gone. Q:\Apps\tool.exe stays because
    // its drive may only be unplugged, while C:\Apps\gone.exe goes because C: is there. For an
    // apps-folder item that no longer exists, the image path decides in the same way. Launch items
    // that are neither, such as a URL or another shell name, are kept without a check, and " C: "
    // is too short to be a file path once trimmed.
    const Row rows[] = {
        {"tray key", pin("vellora:tray:qq", "C:\\gone.exe"), true},
        {"short launch item", pin("x", " C: "), true},
        {"file on an absent drive", pin("x", "Q:\\Apps\\tool.exe"), true},
        {"file missing on a present drive", pin("x", "C:\\Apps\\gone.exe"), false},
        {"file present", pin("x", "C:\\Apps\\here.exe"), true},
        {"apps folder, drive path after it", pin("x", "shell:AppsFolder\\C:\\Apps\\gone.exe"),
         false},
        {"apps folder item that exists", pin("x", "shell:AppsFolder\\Contoso.App_abc!App"), true},
        {"apps folder item gone", pin("x", "shell:appsfolder\\Gone.App_abc!App"), false},
        {"gone item, image on absent drive", pin("x", "shell:AppsFolder\\Gone!App", "Q:\\x.exe"),
         true},
        {"gone item, image present", pin("x", "shell:AppsFolder\\Gone!App", "C:\\Apps\\here.exe"),
         true},
        {"gone item, image missing", pin("x", "shell:AppsFolder\\Gone!App", "C:\\Apps\\gone.exe"),
         false},
        {"a shell name", pin("x", "shell:RecycleBinFolder"), true},
        {"a URL", pin("x", "https://example.com"), true},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(pin_target_available(r.pin, probe), r.available) << r.name;
    }
}

TEST(PinTargets, ATargetThatCouldNotBeCheckedStays) {
    // Every look fails without telling whether the thing is there: no access, a network
    // error, a shell that cannot list its apps.
    PinTargetProbe probe;
    // Every drive is present, so the absent-drive rule cannot be what keeps these pins.
    probe.drive_root_exists = [](const std::string&) { return true; };
    probe.path_exists = [](const std::string& p) {
        return p.starts_with("C:\\Gone") ? Presence::Absent : Presence::Unknown;
    };
    probe.shell_item_exists = [](const std::string&) { return Presence::Unknown; };
    auto pin = [](std::string id, std::string launch, std::optional<std::string> image = {}) {
        App a;
        a.Id = std::move(id);
        a.LaunchItem = std::move(launch);
        a.ImagePath = std::move(image);
        return a;
    };
    // The third pin mixes both answers: its image is definitely gone but its apps-folder item is
    // Unknown, and one Unknown is enough to keep it. Only the last pin has nothing but a definite
    // Absent.
    const std::vector<App> pins = {
        pin("locked", "C:\\Locked\\tool.exe"),
        pin("store app", "shell:AppsFolder\\Gone.App_abc!App"),
        pin("store app, image gone", "shell:AppsFolder\\Gone!App", "C:\\Gone\\x.exe"),
        pin("apps folder path", "shell:AppsFolder\\C:\\Locked\\x.exe"),
        pin("gone", "C:\\Gone\\tool.exe"),
    };
    EXPECT_EQ(missing_pin_ids(pins, probe), std::vector<std::string>{"gone"});
}

// An empty optional means the folder could not be listed, which is not the same as a listing with
// no items.
TEST(PinTargets, OnlyAListingWithoutTheItemShowsAnAppsFolderItemGone) {
    using Listing = std::optional<std::vector<std::string>>;
    const Listing listing = std::vector<std::string>{"Contoso.App_abc!App", "Microsoft.Edge"};
    struct Case {
        const char* name;
        bool parsed;
        const char* item;
        Listing listing;
        Presence presence;
    };
    // A successful parse settles the matter without a listing. After a failed parse, an item
    // missing from a non-empty listing is Absent. contoso.app_ABC!app is in the listing when case
    // is ignored, which contradicts the failed parse and gives Unknown. An empty listing proves
    // nothing about one item, so it gives Unknown as well.
    const Case cases[] = {
        {"parsed", true, "Contoso.App_abc!App", std::nullopt, Presence::Present},
        {"not listed", false, "Gone.App_abc!App", listing, Presence::Absent},
        {"listed, parse failed", false, "contoso.app_ABC!app", listing, Presence::Unknown},
        {"folder cannot be listed", false, "Gone.App_abc!App", std::nullopt, Presence::Unknown},
        {"folder lists nothing", false, "Gone.App_abc!App", std::vector<std::string>{},
         Presence::Unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(apps_folder_item_presence(c.parsed, c.item, c.listing), c.presence) << c.name;
    }
}

TEST(FolderSets, ComparedAsPaths) {
    FolderSet set;
    set.insert("c:\\program files\\windowsapps\\pkg_1");
    // Forward slashes and a trailing separator make no difference.
    EXPECT_TRUE(set.contains("c:/program files/windowsapps/pkg_1/"));
    EXPECT_TRUE(set.contains_path_or_ancestor("c:\\program files\\windowsapps\\pkg_1\\app.exe"));
    // pkg_10 begins with the text pkg_1 but is another folder, so a match has to end at a
    // separator.
    EXPECT_FALSE(set.contains_path_or_ancestor("c:\\program files\\windowsapps\\pkg_10\\app.exe"));
    // The check goes upwards only: a parent of a stored folder is not covered by it.
    EXPECT_FALSE(set.contains_path_or_ancestor("c:\\program files"));
}

}  // namespace
}  // namespace vellora::shell
