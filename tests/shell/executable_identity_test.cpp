#include "shell/executable_identity.hpp"

#include <gtest/gtest.h>

#include "shell/entry_builders.hpp"
#include "shell/fake_executable_facts.hpp"

namespace vellora::shell {

using appearance::App;

namespace {

using testing::FakeExecutableFacts;

TEST(ExecutableIdentity, NormalizeExePath) {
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

TEST(ExecutableIdentity, ItemExecutable) {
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

TEST(ExecutableIdentity, SameExecutableFolderRules) {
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

TEST(ExecutableIdentity, SameAppComparesProgramsOnlyForTrayItems) {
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

TEST(ExecutableIdentity, ItemProcessPaths) {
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

TEST(ExecutableIdentity, CollectExeFileNames) {
    const std::vector<App> items{app("a", "C:\\X\\ÄPP.exe"), app("b", "notes"),
                                 app("c", "", "D:\\Y\\Tool.EXE")};
    std::unordered_set<std::string> unicode_names;
    std::unordered_set<std::string> ascii_names;
    collect_exe_file_names(items, unicode_names, CaseFold::Unicode);
    collect_exe_file_names(items, ascii_names, CaseFold::Ascii);
    EXPECT_EQ(unicode_names, (std::unordered_set<std::string>{"äpp.exe", "tool.exe"}));
    EXPECT_EQ(ascii_names, (std::unordered_set<std::string>{"Äpp.exe", "tool.exe"}));
}

}  // namespace
}  // namespace vellora::shell
