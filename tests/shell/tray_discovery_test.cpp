/*
 * Checks the pure steps that turn tray icon names and registered notification entries into dock
 * records. Stored paths and texts are cleaned first, then each visible name is matched to a
 * registered program, or a path is guessed for it from entries and hints. The resulting icons are
 * filtered against the dock's identity sets and later found again by key, name or executable.
 * Lookups refuse to choose when two icons fit equally well. Environment and program facts are
 * passed in, so the results do not depend on the machine.
 */
#include "shell/tray_discovery.hpp"

#include <gtest/gtest.h>

#include <map>

#include "shell/fake_executable_facts.hpp"

namespace vellora::shell {
namespace {

using appearance::App;

// The returned lookup owns the map, so it can outlive the call. A missing name gives nullopt,
// which the resolver treats differently from a variable that is set but empty.
EnvironmentLookup env_of(std::map<std::string, std::string> values) {
    return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
        // The map compares std::string keys only, so the view has to be copied into a string for
        // the search.
        const auto it = values.find(std::string(name));
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
}

TEST(TrayDiscovery, KnownFolderPrefixes) {
    // All folders lie on D:, so a result on C: can only come from a built-in fallback.
    const auto set = env_of({{"ProgramFiles", "D:\\PF"},
                             {"ProgramFiles(x86)", "D:\\PF86"},
                             {"SystemRoot", "D:\\Win"},
                             {"LOCALAPPDATA", "D:\\Local"},
                             {"APPDATA", "D:\\Roaming"}});
    const auto unset = env_of({});
    const auto empty = env_of({{"ProgramFiles", ""}});
    // The braces and GUID are replaced by the folder and the rest is kept: with SystemRoot as
    // D:\Win, the System32 GUID followed by \a.exe gives D:\Win\System32\a.exe. Where no folder
    // results, the stored text comes back unchanged, which is also how a caller sees that nothing
    // was resolved.
    struct Case {
        const char* stored;
        const EnvironmentLookup* env;
        const char* resolved;
    } cases[] = {
        {"{6D809377-6AF0-444B-8957-A3773F02200E}\\Vendor\\app.exe", &set,
         "D:\\PF\\Vendor\\app.exe"},
        {"{905E63B6-C1BF-494E-B29C-65B732D3D21A}\\a.exe", &set, "D:\\PF\\a.exe"},
        {"{7C5A40EF-A0FB-4BFC-874A-C0F2E0B9FA8E}\\a.exe", &set, "D:\\PF86\\a.exe"},
        {"{1AC14E77-02E7-4E5D-B744-2EB1AE5198B7}\\a.exe", &set, "D:\\Win\\System32\\a.exe"},
        {"{F38BF404-1D43-42F2-9305-67DE0B28FC23}\\a.exe", &set, "D:\\Win\\a.exe"},
        {"{F1B32785-6FBA-4FCF-9D55-7B8E7F157091}\\a.exe", &set, "D:\\Local\\a.exe"},
        {"{3EB685DB-65F9-4CF6-A03A-E3EF65729F3D}\\a.exe", &set, "D:\\Roaming\\a.exe"},
        // The GUID is compared after upper-casing; the variables have fallbacks.
        {"{f38bf404-1d43-42f2-9305-67de0b28fc23}\\notepad.exe", &unset, "C:\\Windows\\notepad.exe"},
        {"{1ac14e77-02e7-4e5d-b744-2eb1ae5198b7}\\a.exe", &unset, "C:\\Windows\\System32\\a.exe"},
        {"{6D809377-6AF0-444B-8957-A3773F02200E}\\a.exe", &unset, "C:\\Program Files\\a.exe"},
        {"{7C5A40EF-A0FB-4BFC-874A-C0F2E0B9FA8E}\\a.exe", &unset, "C:\\Program Files (x86)\\a.exe"},
        // The user folders have none: the path stays as stored.
        {"{F1B32785-6FBA-4FCF-9D55-7B8E7F157091}\\a.exe", &unset,
         "{F1B32785-6FBA-4FCF-9D55-7B8E7F157091}\\a.exe"},
        {"{3EB685DB-65F9-4CF6-A03A-E3EF65729F3D}\\a.exe", &unset,
         "{3EB685DB-65F9-4CF6-A03A-E3EF65729F3D}\\a.exe"},
        // A variable that is set but empty gives an empty folder.
        {"{6D809377-6AF0-444B-8957-A3773F02200E}\\a.exe", &empty,
         "{6D809377-6AF0-444B-8957-A3773F02200E}\\a.exe"},
        // Unknown GUIDs, other lengths, no "}\", no brace: unchanged.
        {"{6D809377-6AF0-444B-8957-A3773F02200X}\\a", &set,
         "{6D809377-6AF0-444B-8957-A3773F02200X}\\a"},
        {"{6D809377-6AF0-444B-8957-A3773F02200E0}\\a", &set,
         "{6D809377-6AF0-444B-8957-A3773F02200E0}\\a"},
        {"{6D809377-6AF0-444B-8957-A3773F02200E}/a.exe", &set,
         "{6D809377-6AF0-444B-8957-A3773F02200E}/a.exe"},
        {"C:\\Vendor\\app.exe", &set, "C:\\Vendor\\app.exe"},
        {"", &set, ""},
        // Only the first "}\" ends the GUID.
        {"{6D809377-6AF0-444B-8957-A3773F02200E}\\x}\\a.exe", &set, "D:\\PF\\x}\\a.exe"},
        {"{6D809377-6AF0-444B-8957-A3773F02200E}\\", &set, "D:\\PF\\"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolve_known_folder_path(c.stored, *c.env), c.resolved) << c.stored;
    }
}

TEST(TrayDiscovery, RegistryText) {
    // Texts with a NUL are built with an explicit length, as a plain literal would stop there. Of
    // the 7 units in "QQ\0junk" only "QQ" is left, and a leading NUL leaves no text at all. A lone
    // surrogate does not reject the value; it turns into U+FFFD.
    struct Case {
        std::u16string units;
        std::optional<std::string> text;
    } cases[] = {
        {u"  C:\\a.exe \t", "C:\\a.exe"},
        {std::u16string(u"QQ\0junk", 7), "QQ"},  // only what comes before the NUL
        {std::u16string(u"\0QQ", 3), std::nullopt},
        {u" \u3000 ", std::nullopt},
        {u"", std::nullopt},
        {std::u16string{u'a', static_cast<char16_t>(0xD800), u'b'}, "a\uFFFDb"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(registry_text(c.units), c.text);
    }
}

TEST(TrayDiscovery, CollectedNamesAreTrimmedAndUnique) {
    std::vector<std::string> names;
    for (const char* n :
         {" QQ ", "QQ", "qq", "", "\u3000", "微信\n3 条新消息 ", "微信\n3 条新消息"}) {
        collect_tray_icon_name(names, n);
    }
    // Seven inputs leave three names. " QQ " and "QQ" are one after trimming, "qq" stays because
    // case counts, blank names are dropped, and the two-line name is kept whole, with only its
    // trailing space cut.
    EXPECT_EQ(names, (std::vector<std::string>{"QQ", "qq", "微信\n3 条新消息"}));
}

// A pure tray item launches its own tray key and has no image, while an item matched to a program
// carries that program's path in both fields. Tests mix the two on purpose to see which field
// decides.
App tray_app(std::string id, std::string name, std::string launch,
             std::optional<std::string> image = std::nullopt) {
    App app = appearance::new_app_record(std::move(id), std::move(name), std::move(launch));
    app.ImagePath = std::move(image);
    return app;
}

TEST(TrayDiscovery, MatchTrayEntry) {
    using Entries = std::vector<NotifyIconEntry>;
    // An entry's text has to be followed by a separator or the end: "QQ" fits "QQ: 3 new messages"
    // but not "QQMusic". The longest fitting text wins, so "Vol Control" beats "Vol". Two programs
    // with equally long texts cancel each other, and the icon stays a pure tray item; the same
    // path in another case is no second program. Without a tooltip the file stem is used, as for
    // "Everything 1.4". The name comes from the entry as written, and the id from its lower-case
    // form.
    struct Case {
        const char* label;
        const char* display;
        Entries entries;
        App app;
    } cases[] = {
        {"tooltip then colon",
         "QQ: 3 new messages",
         {{"QQ", "C:\\Tencent\\QQ.exe"}},
         tray_app("vellora:tray:qq", "QQ", "C:\\Tencent\\QQ.exe", "C:\\Tencent\\QQ.exe")},
        {"tooltip then a letter",
         "QQMusic",
         {{"QQ", "C:\\Tencent\\QQ.exe"}},
         tray_app("vellora:tray:qqmusic", "QQMusic", "vellora:tray:qqmusic")},
        {"full-width separators",
         "微信（2）",
         {{"微信", "C:\\W\\WeChat.exe"}},
         tray_app("vellora:tray:微信", "微信", "C:\\W\\WeChat.exe", "C:\\W\\WeChat.exe")},
        {"tab",
         "Steam\tx",
         {{"Steam", "C:\\S\\steam.exe"}},
         tray_app("vellora:tray:steam", "Steam", "C:\\S\\steam.exe", "C:\\S\\steam.exe")},
        {"file stem",
         "Everything 1.4",
         {{"", "C:\\E\\Everything.exe"}},
         tray_app("vellora:tray:everything", "Everything", "C:\\E\\Everything.exe",
                  "C:\\E\\Everything.exe")},
        {"tooltip's first line",
         "Clash",
         {{"\n Clash ##\nrunning", "C:\\C\\cfw.exe"}},
         tray_app("vellora:tray:clash", "Clash", "C:\\C\\cfw.exe", "C:\\C\\cfw.exe")},
        {"longer text wins",
         "Vol Control",
         {{"Vol", "C:\\A\\a.exe"}, {"Vol Control", "C:\\B\\b.exe"}},
         tray_app("vellora:tray:vol control", "Vol Control", "C:\\B\\b.exe", "C:\\B\\b.exe")},
        {"equal texts of two programs cancel",
         "Sync",
         {{"Sync", "C:\\A\\a.exe"}, {"Sync", "C:\\B\\b.exe"}},
         tray_app("vellora:tray:sync", "Sync", "vellora:tray:sync")},
        {"a shorter later text cannot win back",
         "Sync",
         {{"Sync", "C:\\A\\a.exe"}, {"Sync", "C:\\B\\b.exe"}, {"Syn", "C:\\C\\c.exe"}},
         tray_app("vellora:tray:sync", "Sync", "vellora:tray:sync")},
        {"equal texts of one program, case aside",
         "Sync",
         {{"Sync", "C:\\A\\a.exe"}, {"Sync", "c:\\a\\A.EXE"}},
         tray_app("vellora:tray:sync", "Sync", "C:\\A\\a.exe", "C:\\A\\a.exe")},
        {"host processes give no path",
         "Safely Remove Hardware",
         {{"Safely Remove Hardware", "C:\\Windows\\System32\\RunDLL32.exe"}},
         tray_app("vellora:tray:safely remove hardware", "Safely Remove Hardware",
                  "vellora:tray:safely remove hardware")},
        {"only .exe programs",
         "Tool",
         {{"Tool", "C:\\T\\tool.bat"}, {"Tool", "C:\\T\\.exe"}},
         tray_app("vellora:tray:tool", "Tool", "vellora:tray:tool")},
        {"matched case-insensitively, named as written",
         "qq",
         {{"QQ", "C:\\Q\\QQ.exe"}},
         tray_app("vellora:tray:qq", "QQ", "C:\\Q\\QQ.exe", "C:\\Q\\QQ.exe")},
        {"no entries", "Ünity", {}, tray_app("vellora:tray:ünity", "Ünity", "vellora:tray:ünity")},
    };
    for (const auto& c : cases) {
        // Compares records as a whole, so a right path under a wrong id or name fails too.
        EXPECT_EQ(match_tray_entry(c.display, c.entries), c.app) << c.label;
    }
}

TEST(TrayDiscovery, GuessTrayExePath) {
    // Three entries have no tooltip, so only their folder or file stem can lead to them.
    const std::vector<NotifyIconEntry> entries{
        {"Cloud Drive", "C:\\CD\\drive.exe"},
        {"", "C:\\Programs\\Snipaste\\sp.exe"},
        {"", "C:\\Tools\\Clash.exe"},
        {"", "C:\\X\\ab.exe"},
    };
    // The second hint has no text and can be hit only through its file stem, "wechat".
    const std::vector<TrayNameHint> hints{
        {"Song - Artist", "C:\\Music\\player.exe"},
        {"", "C:\\Chat\\wechat.exe"},
    };
    // Looser than the match above, since a text may be contained either way round: "Song" lies
    // within "Song - Artist", which itself lies within "Now: Song - Artist". For "Snipaste 2.8"
    // the stem "sp" is too short, but the folder name fits. "tab" contains the stem "ab", which
    // has 2 bytes, under the minimum of 3, so there is no guess.
    struct Case {
        const char* display;
        std::optional<std::string> path;
    } cases[] = {
        {"cloud drive", "C:\\CD\\drive.exe"},                // tooltip, ASCII case aside
        {"Cloud Drive - syncing", "C:\\CD\\drive.exe"},      // tooltip is a prefix
        {"Cloud", "C:\\CD\\drive.exe"},                      // the name is a prefix of it
        {"Now: Song - Artist", "C:\\Music\\player.exe"},     // a hint's text in the name
        {"Song", "C:\\Music\\player.exe"},                   // the name in a hint's text
        {"WeChat (3)", "C:\\Chat\\wechat.exe"},              // a hint's file stem
        {"Snipaste 2.8", "C:\\Programs\\Snipaste\\sp.exe"},  // the entry's folder
        {"clash for windows", "C:\\Tools\\Clash.exe"},       // the entry's file stem
        {"tab", std::nullopt},                               // stems under 3 bytes never hit
        {"Unrelated", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(guess_tray_exe_path(c.display, entries, hints), c.path) << c.display;
    }
}

TrayIcon icon_of(std::string raw, App app) {
    TrayIcon icon;
    // Has to come before the move in the next statement, which leaves raw without its text.
    icon.display_name = first_line_trimmed(raw);
    icon.raw_name = std::move(raw);
    icon.app = std::move(app);
    return icon;
}

TEST(TrayDiscovery, IconsAlreadyOnTheDockAreDropped) {
    testing::FakeExecutableFacts facts;
    // The dock holds bin\app.exe, not helper.exe. The two count as related because both report the
    // same product and company.
    facts.names["c:\\program files\\vendor\\app\\helper.exe"] = {"Vendor App", "Vendor"};
    facts.names["c:\\program files\\vendor\\app\\bin\\app.exe"] = {"Vendor App", "Vendor"};
    DockIdentitySets sets;
    sets.paths = {"c:\\apps\\chat.exe", "c:\\program files\\vendor\\app\\bin\\app.exe"};
    sets.names = {"volume"};
    // The second id contains a line break: it was made from an icon's whole raw name and not from
    // its first line.
    sets.tray_ids = {"vellora:tray:pinned", "vellora:tray:full name\nsecond"};
    // Ties the name "Backup" to a program on the dock, although the Backup icon itself carries no
    // path.
    const std::vector<NotifyIconEntry> entries{{"Backup", "C:\\Apps\\Chat.exe"}};
    // Each row isolates one reason for dropping an icon. Chat2 has a dock program as its image but
    // launches a tray key, so the program test does not apply and the icon is kept. Full Name has
    // no dock item under its short key; the key of "Full Name\nsecond" is the one that hits.
    struct Case {
        const char* label;
        TrayIcon icon;
        bool kept;
    } cases[] = {
        {"its program is a dock app",
         icon_of("Chat",
                 tray_app("vellora:tray:chat", "Chat", "C:\\Apps\\CHAT.exe", "C:\\Apps\\CHAT.exe")),
         false},
        {"a related program of the same product",
         icon_of("Helper", tray_app("vellora:tray:helper", "Helper",
                                    "C:\\Program Files\\Vendor\\App\\helper.exe",
                                    "C:\\Program Files\\Vendor\\App\\helper.exe")),
         false},
        {"the program test needs a launchable path",
         icon_of("Chat2", tray_app("vellora:tray:chat2", "Chat2", "vellora:tray:chat2",
                                   "C:\\Apps\\Chat.exe")),
         true},
        {"its key is a dock item",
         icon_of("Pinned", tray_app("vellora:tray:pinned", "Pinned", "vellora:tray:pinned")),
         false},
        {"its full name's key is a dock item",
         icon_of("Full Name\nsecond",
                 tray_app("vellora:tray:full name", "Full Name", "vellora:tray:full name")),
         false},
        {"its name is a dock name",
         icon_of("Volume", tray_app("vellora:tray:volume", "Volume", "vellora:tray:volume")),
         false},
        {"a registered program of that name is on the dock",
         icon_of("Backup", tray_app("vellora:tray:backup", "Backup", "vellora:tray:backup")),
         false},
        {"nothing of it on the dock",
         icon_of("Other", tray_app("vellora:tray:other", "Other", "C:\\O\\o.exe", "C:\\O\\o.exe")),
         true},
    };
    for (const auto& c : cases) {
        // The function answers whether to keep the icon, so true means that nothing of it was
        // found on the dock.
        EXPECT_EQ(tray_icon_not_on_dock(c.icon, sets, entries, facts), c.kept) << c.label;
    }
}

TEST(TrayDiscovery, BuildTrayIcons) {
    const std::vector<NotifyIconEntry> entries{{"QQ", "C:\\Q\\QQ.exe"}};
    const std::vector<TrayNameHint> hints{{"Player", "C:\\P\\player.exe"}};
    // The first and third names both match the "QQ" entry, "Player" is known only from a hint, and
    // "Wi-Fi" from neither.
    const std::vector<std::string> names{"QQ: Alice", "Player", "QQ: Bob\nonline", "Wi-Fi"};
    const auto icons = build_tray_icons(names, entries, hints);
    // There is one icon per name, in the same order, and the indexes below rely on that.
    ASSERT_EQ(icons.size(), names.size());
    // Both QQ icons would be "vellora:tray:qq": each is keyed by its whole raw name, and its
    // program stays.
    EXPECT_EQ(icons[0].app, tray_app("vellora:tray:qq: alice", "QQ: Alice",
                                     "vellora:tray:qq: alice", "C:\\Q\\QQ.exe"));
    EXPECT_EQ(icons[0].executable_path, "C:\\Q\\QQ.exe");
    // The raw name keeps its second line, because it is what the icon is found by and keyed with;
    // only the display name is cut to "QQ: Bob".
    EXPECT_EQ(icons[2].raw_name, "QQ: Bob\nonline");
    EXPECT_EQ(icons[2].display_name, "QQ: Bob");
    EXPECT_EQ(icons[2].app, tray_app("vellora:tray:qq: bob\nonline", "QQ: Bob",
                                     "vellora:tray:qq: bob\nonline", "C:\\Q\\QQ.exe"));
    // An unmatched icon takes a guessed path but stays a pure tray item.
    EXPECT_EQ(icons[1].app, tray_app("vellora:tray:player", "Player", "vellora:tray:player"));
    EXPECT_EQ(icons[1].executable_path, "C:\\P\\player.exe");
    // No match and no guess leaves the path absent, not empty.
    EXPECT_EQ(icons[3].executable_path, std::nullopt);
    for (const TrayIcon& icon : icons) {
        // Building the icons does not decide about badges, so the mark starts out false on all of
        // them.
        EXPECT_FALSE(icon.badge_mark);
    }
    // A single QQ icon keeps the program's key.
    const std::vector<std::string> one{"QQ: Alice"};
    EXPECT_EQ(build_tray_icons(one, entries, {})[0].app.Id, "vellora:tray:qq");
}

TEST(TrayDiscovery, FindTrayEntryAndChoices) {
    // The first icon has matching key and name, the last one does not. The two twins differ in key
    // but share a name once case is ignored.
    const std::vector<TrayIcon> icons{
        icon_of("Alpha", tray_app("vellora:tray:alpha", "Alpha", "vellora:tray:alpha")),
        icon_of("Twin", tray_app("vellora:tray:twin", "Twin", "C:\\T\\a.exe", "C:\\T\\a.exe")),
        icon_of("TWIN", tray_app("vellora:tray:twin 2", "TWIN", "C:\\T\\b.exe", "C:\\T\\b.exe")),
        icon_of("Named", tray_app("vellora:tray:other", "Named", "vellora:tray:other")),
    };
    // The key is tried first and the name is the fallback. The result points into the given icons,
    // so it is valid only as long as they are.
    EXPECT_EQ(find_tray_entry(icons, "vellora:tray:alpha", "x"), &icons[0]);
    EXPECT_EQ(find_tray_entry(icons, "vellora:tray:none", "named"), &icons[3]);
    // The caller must pass the name in lower case: the icon's name is lowered for the comparison,
    // but the argument is taken as it is.
    EXPECT_EQ(find_tray_entry(icons, "vellora:tray:none", "Named"), nullptr);
    EXPECT_EQ(find_tray_entry({}, "vellora:tray:alpha", "alpha"), nullptr);

    using Kind = TrayItemChoice::Kind;
    // "vellora:tray:twin" hits the second icon by key and the third by its lowered name TWIN, so
    // the choice is ambiguous and no raw name is given out. "vellora:tray:named" is no icon's key
    // but still finds one by name. The tray prefix itself is matched with case, so the upper-case
    // form is missing.
    struct Case {
        const char* id;
        Kind kind;
        const char* raw_name;
    } cases[] = {
        {"vellora:tray:alpha", Kind::Found, "Alpha"},
        {"vellora:tray:named", Kind::Found, "Named"},
        {"vellora:tray:twin", Kind::Ambiguous, ""},  // by key and by another's name
        {"vellora:tray:gone", Kind::Missing, ""},
        {"C:\\T\\a.exe", Kind::Missing, ""},  // no tray key
        {"VELLORA:TRAY:alpha", Kind::Missing, ""},
    };
    for (const auto& c : cases) {
        const TrayItemChoice choice = choose_tray_item_entry(icons, c.id);
        EXPECT_EQ(choice.kind, c.kind) << c.id;
        EXPECT_EQ(choice.raw_name, c.raw_name) << c.id;
    }
}

TEST(TrayDiscovery, TrayEntryForExecutable) {
    // The image path wins over the launch item. " C:/Apps/App.exe " is trimmed, gets backslashes
    // and is lowered to "c:\apps\app.exe".
    App image = tray_app("x", "X", "C:\\Other\\launch.exe", " C:/Apps/App.exe ");
    App launch_only = tray_app("x", "X", "C:\\Apps\\App.exe");
    // Neither a web address nor a .txt file is an executable, so there is nothing to look for.
    App no_exe = tray_app("x", "X", "https://example.com", "C:\\Apps\\readme.txt");
    EXPECT_EQ(tray_item_executable(image), "c:\\apps\\app.exe");
    EXPECT_EQ(tray_item_executable(launch_only), "c:\\apps\\app.exe");
    EXPECT_EQ(tray_item_executable(no_exe), std::nullopt);

    TrayIcon a = icon_of("App", tray_app("vellora:tray:app", "App", "C:\\Apps\\app.exe"));
    // Differs in case from the path searched for; the search must ignore that, though its argument
    // is already lower-case.
    a.executable_path = "C:\\Apps\\APP.exe";
    TrayIcon other = icon_of("Other", tray_app("vellora:tray:o", "O", "vellora:tray:o"));
    other.executable_path = "C:\\O\\o.exe";
    TrayIcon none = icon_of("None", tray_app("vellora:tray:n", "N", "vellora:tray:n"));
    // A second icon of the same program under another raw name.
    TrayIcon twin = a;
    twin.raw_name = "App 2";
    EXPECT_EQ(choose_tray_entry_for_exe(std::vector<TrayIcon>{none, other, a}, "c:\\apps\\app.exe"),
              "App");
    // Two icons run the wanted program, and nothing tells which one to click, so neither is
    // chosen.
    EXPECT_EQ(choose_tray_entry_for_exe(std::vector<TrayIcon>{a, other, twin}, "c:\\apps\\app.exe"),
              std::nullopt);
    EXPECT_EQ(choose_tray_entry_for_exe(std::vector<TrayIcon>{none, other}, "c:\\apps\\app.exe"),
              std::nullopt);
}

TEST(TrayDiscovery, CatalogueEntries) {
    const std::vector<NotifyIconEntry> entries{
        {"QQ", "C:\\Q\\QQ.exe"},
        {"Safely Remove", "C:\\Windows\\System32\\rundll32.exe"},
        {"", "C:\\Tools\\Idle.exe"},
        {"Doc", "C:\\D\\readme.txt"},
    };
    // The first and last names lead to the same program, and "Unknown" leads to none.
    const std::vector<std::string> names{"\nQQ: Alice\nmore", "Safely Remove", "Unknown", "QQ"};
    const TrayCatalogEntries result = tray_catalog_entries(names, entries);
    // The key is the lowered path and the value the path as written. "\nQQ: Alice\nmore" is cut to
    // "QQ: Alice" and matches "QQ", as does the plain "QQ", giving one element. rundll32.exe only
    // hosts other programs' icons, so it is never the program behind one.
    EXPECT_EQ(result.present,
              (std::unordered_map<std::string, std::string>{{"c:\\q\\qq.exe", "C:\\Q\\QQ.exe"}}));
    // Holds every .exe of the entries, whether or not its icon is showing: the host program and
    // Idle.exe count, readme.txt does not.
    EXPECT_EQ(result.registered,
              (std::unordered_set<std::string>{
                  "c:\\q\\qq.exe", "c:\\windows\\system32\\rundll32.exe", "c:\\tools\\idle.exe"}));
    EXPECT_TRUE(tray_catalog_entries({}, {}).present.empty());
}

TEST(TrayDiscovery, AttentionAndButtonTexts) {
    // The whole text has to be one of the known phrases after trimming, with ASCII case ignored;
    // one extra "!" is enough to fail. The Chinese phrases are compared character by character, so
    // the traditional form of one is accepted while its simplified spelling is not.
    struct Case {
        const char* text;
        bool attention;
    } cases[] = {
        {"Attention Requested ", true},
        {" requested ATTENTION", true},
        {"requires attention", true},
        {"已请求注意", true},
        {" 已要求注意\u3000", true},
        {"已要求關注", true},
        {"已要求关注", false},
        {"attention", false},
        {"", false},
        {"attention requested!", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_attention_text(c.text), c.attention) << c.text;
    }

    // Both parts have to fit. The automation id must begin with "Appid: " in exactly that case,
    // though nothing need follow it. The name must be a known one, alone or followed by " - ", so
    // "WeChat - 3 running windows" passes and "WeChat -x" does not.
    struct Button {
        const char* name;
        const char* automation_id;
        bool chat;
    } buttons[] = {
        {"微信", "Appid: Tencent.WeChat", true},
        {"WeChat - 3 running windows", "Appid: x", true},
        {"Weixin", "Appid: ", true},
        {"WeChatX", "Appid: x", false},
        {"WeChat -x", "Appid: x", false},
        {"wechat", "Appid: x", false},
        {"WeChat", "appid: x", false},
        {"WeChat", "", false},
    };
    for (const auto& b : buttons) {
        EXPECT_EQ(is_chat_taskbar_button(b.name, b.automation_id), b.chat) << b.name;
    }

    // A true flag is enough without any text; otherwise the button's text must be a known one, and
    // "Notification Chevron" is not.
    EXPECT_TRUE(opens_hidden_icons(true, ""));
    EXPECT_TRUE(opens_hidden_icons(false, "显示隐藏的图标"));
    EXPECT_TRUE(opens_hidden_icons(false, "Show Hidden Icons"));
    EXPECT_FALSE(opens_hidden_icons(false, "Notification Chevron"));
    EXPECT_EQ(tray_search_attempts(true), 4);
    EXPECT_EQ(tray_search_attempts(false), 1);
}

}  // namespace
}  // namespace vellora::shell
