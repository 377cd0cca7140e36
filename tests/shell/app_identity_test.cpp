#include "shell/app_identity.hpp"

#include <gtest/gtest.h>

#include "shell/exe_display_cache.hpp"
#include "shell/fake_executable_facts.hpp"

namespace vellora {
namespace {

using testing::FakeExecutableFacts;

App app(std::string id, std::string launch = {}, std::optional<std::string> image = std::nullopt,
        bool background = false) {
    App a;
    a.Id = std::move(id);
    a.Name = a.Id;
    a.LaunchItem = std::move(launch);
    a.ImagePath = std::move(image);
    a.Background = background;
    return a;
}

WindowEntry window(std::optional<std::string> image, std::optional<std::string> program = {},
                   std::optional<std::string> app_id = {}, std::string title = "Title") {
    WindowEntry w;
    w.title = std::move(title);
    w.process_image_path = std::move(image);
    w.program_path = std::move(program);
    w.app_id = std::move(app_id);
    w.window = 0x100;
    w.process_id = 42;
    w.host_process_id = 42;
    return w;
}

TEST(AppIdentity, NormalizeExePath) {
    struct Case {
        const char* in;
        std::optional<std::string> out;
    } cases[] = {
        {"  C:/Program Files/App/App.EXE  ", "c:\\program files\\app\\app.exe"},
        {"shell:AppsFolder\\C:\\Tools\\t.exe", "c:\\tools\\t.exe"},
        {"\\\\?\\C:\\Tools\\T.exe", "c:\\tools\\t.exe"},
        {"\\\\?\\UNC\\Server\\Share\\t.exe", "\\\\server\\share\\t.exe"},
        {"\\\\server\\share\\t.exe", "\\\\server\\share\\t.exe"},
        {"C:\\ÄPPS\\Ä.exe", "c:\\äpps\\ä.exe"},
        {"notepad.exe", std::nullopt},
        {"C:\\docs\\readme.txt", std::nullopt},
        {"C:\\docs\\.exe", std::nullopt},
        {"shell:AppsFolder\\Microsoft.App_8wekyb!App", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normalize_exe_path(c.in), c.out) << c.in;
    }
}

TEST(AppIdentity, FirstLineTrimmed) {
    EXPECT_EQ(first_line_trimmed("\r\n  \nword ##\nsecond"), "word");
    EXPECT_EQ(first_line_trimmed("####"), "");
    EXPECT_EQ(first_line_trimmed(""), "");
    EXPECT_EQ(first_line_trimmed("\u3000 微信 \r\nx"), "微信");
    EXPECT_EQ(first_line_trimmed("a#b#"), "a#b");
}

TEST(AppIdentity, ItemExecutable) {
    // ImagePath wins when it is an executable path.
    EXPECT_EQ(item_executable(app("x", "C:\\b.exe", "C:\\a.exe")), "C:\\a.exe");
    // Any other non-blank ImagePath blocks the launch item.
    EXPECT_EQ(item_executable(app("x", "C:\\b.exe", "C:\\icon.png")), std::nullopt);
    EXPECT_EQ(item_executable(app("x", " C:\\b.exe ", "  ")), "C:\\b.exe");
    EXPECT_EQ(item_executable(app("x", "shell:AppsFolder\\C:\\t\\t.exe")), "C:\\t\\t.exe");
    EXPECT_EQ(item_executable(app("x", "shell:AppsFolder\\App!App")), std::nullopt);
    // An id that is the full path of a program whose launch item is only its file name.
    EXPECT_EQ(item_executable(app("C:\\Tools\\Tool.exe", "tool.EXE")), "C:\\Tools\\Tool.exe");
    EXPECT_EQ(item_executable(app("C:\\Tools\\Tool.exe", "other.exe")), std::nullopt);
}

TEST(AppIdentity, SameExecutableFolderRules) {
    FakeExecutableFacts facts;
    const ExeDisplayName vendor{"Product", "Vendor Inc."};
    for (const char* p :
         {"c:\\program files\\vendor\\a\\a.exe", "c:\\program files\\vendor\\b\\b.exe",
          "c:\\program files\\x.exe", "c:\\program files\\y.exe", "c:\\windows\\sys\\a.exe",
          "c:\\windows\\sys\\b.exe", "c:\\a.exe", "c:\\b.exe", "d:\\games\\g\\a.exe",
          "d:\\games\\g\\sub\\b.exe"}) {
        facts.names[p] = vendor;
    }
    facts.names["d:\\games\\h\\c.exe"] = {"Other", "Vendor Inc."};
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"C:\\Program Files\\Vendor\\A\\a.exe", "C:\\Program Files\\Vendor\\B\\b.exe", false},
        {"C:\\Program Files\\Vendor\\A\\a.exe", "C:\\PROGRAM FILES\\VENDOR\\A\\A.EXE", true},
        {"C:\\Program Files\\x.exe", "C:\\Program Files\\y.exe", false},
        {"C:\\Windows\\Sys\\a.exe", "C:\\Windows\\Sys\\b.exe", false},
        {"C:\\a.exe", "C:\\b.exe", false},
        {"D:\\Games\\G\\a.exe", "D:\\Games\\G\\Sub\\b.exe", true},
        {"D:\\Games\\G\\a.exe", "D:\\Games\\H\\c.exe", false},
        {"a.exe", "b.exe", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(same_executable(c.a, c.b, facts), c.same) << c.a << " | " << c.b;
    }
    // A program folder and its subfolder below a vendor folder inside the program-files folder
    // hold one program when product and company agree.
    facts.names["c:\\program files\\vendor\\launcher\\l.exe"] = vendor;
    facts.names["c:\\program files\\vendor\\launcher\\bin\\g.exe"] = vendor;
    EXPECT_TRUE(same_executable("C:\\Program Files\\Vendor\\Launcher\\l.exe",
                                "C:\\Program Files\\Vendor\\Launcher\\bin\\g.exe", facts));
    // Without the variable the folder is not special any more.
    facts.env.erase("ProgramFiles");
    EXPECT_TRUE(same_executable("C:\\Program Files\\x.exe", "C:\\Program Files\\y.exe", facts));
}

TEST(AppIdentity, SameAppComparesProgramsOnlyForTrayItems) {
    FakeExecutableFacts facts;
    facts.names["d:\\v\\a\\a.exe"] = {"P", "C"};
    facts.names["d:\\v\\a\\b\\b.exe"] = {"P", "C"};
    auto same = [&](const App& a, const App& b) {
        return same_app(
            a, b, [&](const App& x, const App& y) { return items_same_executable(x, y, facts); });
    };
    const App pin_a = app("a", "D:\\v\\a\\a.exe");
    const App pin_b = app("b", "D:\\v\\a\\b\\b.exe");
    EXPECT_FALSE(same(pin_a, pin_b));
    EXPECT_FALSE(same(pin_a, app("c", "D:\\v\\a\\a.exe")));
    EXPECT_TRUE(same(pin_a, app("A", "whatever")));
    App resident = pin_b;
    resident.Background = true;
    EXPECT_TRUE(same(pin_a, resident));
    EXPECT_FALSE(same(app("vellora:tray:x", "D:\\v\\a\\a.exe"),
                      app("vellora:tray:y", "D:\\v\\a\\b\\b.exe")));
    EXPECT_FALSE(same(pin_a, app("vellora:tray:y", "vellora:tray:y")));
}

TEST(AppIdentity, WindowMatchesItem) {
    const App explorer = app("Microsoft.Windows.Explorer");
    EXPECT_TRUE(window_matches_item(explorer, window("C:\\Windows\\EXPLORER.EXE")));
    EXPECT_FALSE(window_matches_item(app("microsoft.windows.explorer"),
                                     window("C:\\Windows\\explorer.exe")));
    EXPECT_TRUE(window_matches_item(app("Vendor.App_abc!App"),
                                    window(std::nullopt, std::nullopt, "vendor.app_ABC!app")));
    EXPECT_TRUE(window_matches_item(app("x", "", "C:\\A\\a.exe"), window("c:\\a\\A.EXE")));
    EXPECT_TRUE(
        window_matches_item(app("x", "", "C:\\Steam\\steam.exe"),
                            window("C:\\Steam\\bin\\steamwebhelper.exe", "C:\\Steam\\steam.exe")));
    EXPECT_TRUE(window_matches_item(app("C:\\Steam\\steam.exe"),
                                    window("C:\\other.exe", "c:\\steam\\steam.exe")));
    EXPECT_FALSE(window_matches_item(app("C:\\A\\a.exe"), window("C:\\A\\a.exe")));
    EXPECT_FALSE(window_matches_item(app("x"), window(std::nullopt)));
}

TEST(AppIdentity, WindowDisplayName) {
    EXPECT_EQ(window_display_name(window("C:\\Steam\\steam.exe")), "steam");
    EXPECT_EQ(window_display_name(window("C:\\Steam\\bin\\cef\\cef.win7x64\\steamwebhelper.exe",
                                         "C:\\Steam\\steam.exe")),
              "steamwebhelper");
    EXPECT_EQ(window_display_name(window("C:\\Windows\\System32\\TaskMgr.EXE")), "任务管理器");
    EXPECT_EQ(window_display_name(window("C:\\Windows\\explorer.exe")), "文件资源管理器");
    EXPECT_EQ(window_display_name(window("C:\\x\\browser.exe", "D:\\WeGame\\wegame.exe")),
              "WeGame");
    EXPECT_EQ(window_display_name(window("C:\\Riot\\League of Legends.exe")), "League of Legends");
    EXPECT_EQ(window_display_name(window(std::nullopt, std::nullopt, std::nullopt, "Only title")),
              "Only title");
}

TEST(AppIdentity, PackagedAppOwnsWindow) {
    App item = app("Vendor.Notes_8wekyb3d8bbwe!App");
    item.Name = "notes";
    const std::string install =
        "C:\\Program Files\\WindowsApps\\Vendor.Notes_1.2.3.0_x64__8wekyb3d8bbwe\\Notes.exe";
    EXPECT_TRUE(packaged_app_owns_window(item, window(install)));
    // Another display name: not this app.
    item.Name = "Other";
    EXPECT_FALSE(packaged_app_owns_window(item, window(install)));
    item.Name = "Notes";
    // An app id decides by its family part.
    EXPECT_TRUE(packaged_app_owns_window(
        item, window(install, std::nullopt, "VENDOR.NOTES_8wekyb3d8bbwe!Other")));
    EXPECT_FALSE(packaged_app_owns_window(
        item, window(install, std::nullopt, "Vendor.Note_8wekyb3d8bbwe!App")));
    EXPECT_FALSE(packaged_app_owns_window(
        item, window("C:\\Apps\\Vendor.Notes_1.0_x64__otherhash\\Notes.exe")));
    App not_app_suffix = item;
    not_app_suffix.Id = "Vendor.Notes_8wekyb3d8bbwe!Main";
    EXPECT_FALSE(packaged_app_owns_window(not_app_suffix, window(install)));
    EXPECT_TRUE(path_has_package_folder("N", "__h", "C:\\x\\N_1_x64__h\\a.exe"));
    EXPECT_FALSE(path_has_package_folder("N", "__h", "C:\\x\\N\\a.exe"));
    EXPECT_FALSE(path_has_package_folder("N", "__h", "C:\\x\\NX_1__h\\a.exe"));
}

TEST(AppIdentity, ItemProcessPaths) {
    DockItem item;
    item.Id = "x";
    item.windows = {window("C:\\Apps\\A.exe"),
                    window("c:\\apps\\a.exe"),
                    window("C:\\Windows\\System32\\notepad.exe"),
                    window("C:\\EdgeHost\\msedgewebview2.exe"),
                    window(std::nullopt),
                    window("C:\\Apps\\readme.txt")};
    item.ImagePath = "C:\\Apps\\B.exe";
    item.state = kStateWindowOpen;
    EXPECT_EQ(item_process_paths(item, std::string("C:\\Windows\\")),
              std::vector<std::string>{"c:\\apps\\a.exe"});
    item.windows.clear();
    item.state = kStateRunningWithoutWindow;
    EXPECT_EQ(item_process_paths(item, std::nullopt), std::vector<std::string>{"c:\\apps\\b.exe"});
}

TEST(AppIdentity, CollectExeFileNames) {
    const std::vector<App> items{app("a", "C:\\X\\ÄPP.exe"), app("b", "notes"),
                                 app("c", "", "D:\\Y\\Tool.EXE")};
    std::unordered_set<std::string> unicode_names;
    std::unordered_set<std::string> ascii_names;
    collect_exe_file_names(items, unicode_names, CaseFold::Unicode);
    collect_exe_file_names(items, ascii_names, CaseFold::Ascii);
    EXPECT_EQ(unicode_names, (std::unordered_set<std::string>{"äpp.exe", "tool.exe"}));
    EXPECT_EQ(ascii_names, (std::unordered_set<std::string>{"Äpp.exe", "tool.exe"}));
}

DockItem dock(std::string id, std::string name, std::string launch = {},
              std::optional<std::string> image = std::nullopt) {
    DockItem d;
    d.Id = std::move(id);
    d.Name = std::move(name);
    d.LaunchItem = std::move(launch);
    d.ImagePath = std::move(image);
    return d;
}

TEST(AppIdentity, DockIdentitySets) {
    DockItem with_window = dock("C:\\Apps\\Chat.exe", "Chat App\nsecond", "C:\\Apps\\Chat.exe");
    with_window.windows.push_back(window("C:\\Apps\\Helper.exe"));
    const std::vector<DockItem> items{
        dock("vellora:settings", "Settings"),
        dock("vellora:tray:Vol", "Vol", "vellora:tray:Vol", "C:\\Sys\\vol.exe"),
        dock("vellora:tray:Net", "Net", "C:\\N\\net.exe", "C:\\N\\Net.exe"),
        dock("vellora:overflow", "Overflow", "C:\\O\\o.exe"),
        dock("Microsoft.Windows.Explorer", "Files", "C:\\Windows\\explorer.exe"),
        with_window,
    };
    const DockIdentitySets sets = dock_identity_sets(items, "C:\\Vellora\\vellora.exe");
    EXPECT_EQ(sets.tray_ids,
              (std::unordered_set<std::string>{"vellora:tray:vol", "vellora:tray:net"}));
    EXPECT_EQ(sets.paths,
              (std::unordered_set<std::string>{"c:\\vellora\\vellora.exe", "c:\\n\\net.exe",
                                               "c:\\apps\\chat.exe", "c:\\apps\\helper.exe"}));
    EXPECT_EQ(sets.names, (std::unordered_set<std::string>{"vellora", "vellora · 桌面美化", "files",
                                                           "chat app"}));
}

TEST(AppIdentity, LineNameRules) {
    EXPECT_TRUE(line_name_equals("qq", " QQ \n second"));
    EXPECT_FALSE(line_name_equals("qq", "QQ Music"));
    EXPECT_TRUE(line_name_matches("qq", "QQ"));
    EXPECT_TRUE(line_name_matches("qq\u3000qq", "QQ"));
    EXPECT_FALSE(line_name_matches("qq music", "QQ"));
    EXPECT_FALSE(line_name_matches("qqx", "QQ"));
    EXPECT_FALSE(line_name_matches("", ""));
    EXPECT_TRUE(is_music_client_record({"网易云音乐\nx", "C:\\M\\CloudMusic.exe"}));
    EXPECT_FALSE(is_music_client_record({"网易云音乐", "C:\\M\\other.exe"}));
}

TEST(AppIdentity, TrayEntryOnDock) {
    DockIdentitySets sets;
    sets.paths = {"c:\\apps\\chat.exe", "c:\\m\\cloudmusic.exe"};
    sets.names = {"vellora · 桌面美化", "volume"};
    using Records = std::vector<std::pair<std::string, std::string>>;
    const Records records{{"Chat", "C:\\Apps\\Chat.exe"},
                          {"Other", "C:\\Apps\\Other.exe"},
                          {"Twin", "C:\\Apps\\Chat.exe"},
                          {"Twin", "C:\\Apps\\Twin2.exe"},
                          {"网易云音乐", "C:\\M\\cloudmusic.exe"}};
    struct Case {
        const char* entry;
        bool on_dock;
    } cases[] = {
        {"Chat", true},                  // pair rule, path on the dock
        {"Other", false},                // pair rule, path not on the dock
        {"Twin", false},                 // a later record names another program
        {"Chat: 3 new messages", true},  // colon rule
        {"Chat：新消息", true},          // full-width colon
        {"网易云音乐 正在播放", true},   // music-client rule
        {"VELLORA · 桌面美化", true},
        {"volume", true},  // name set
        {"Unknown", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tray_entry_on_dock(sets, c.entry, records), c.on_dock) << c.entry;
    }
}

TEST(AppIdentity, DisplayNameCacheEmptiesAtLimit) {
    ExeDisplayNameCache cache;
    for (std::size_t i = 0; i < ExeDisplayNameCache::kLimit; ++i) {
        cache.insert("p" + std::to_string(i), ExeDisplayName{"P", "C"});
    }
    EXPECT_EQ(cache.size(), 256u);
    cache.insert("p0", std::nullopt);  // even a replacement empties a full cache first
    EXPECT_EQ(cache.size(), 1u);
    ASSERT_TRUE(cache.lookup("p0").has_value());
    EXPECT_FALSE(cache.lookup("p0")->has_value());  // an absent name is cached too
    EXPECT_FALSE(cache.lookup("p1").has_value());
}

}  // namespace
}  // namespace vellora
