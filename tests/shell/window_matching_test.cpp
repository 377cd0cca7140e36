/*
 * Builds small App items and windows by hand and checks three decisions: whether a window belongs
 * to an item, which name a window shows, and whether a packaged app owns a window. The arguments
 * of window() are its own image path, a second executable path, an app id and a title. Each case
 * leaves some of them out, so that a single rule decides the result.
 */
#include "shell/window_matching.hpp"

#include <gtest/gtest.h>

#include "shell/entry_builders.hpp"

namespace vellora::shell {

using appearance::App;

namespace {

TEST(WindowMatching, WindowMatchesItem) {
    const App explorer = app("Microsoft.Windows.Explorer");
    EXPECT_TRUE(window_matches_item(explorer, window("C:\\Windows\\EXPLORER.EXE")));
    // Paths ignore case, but the Explorer id does not: the lower-cased id fails on the same
    // explorer.exe that matched above.
    EXPECT_FALSE(window_matches_item(app("microsoft.windows.explorer"),
                                     window("C:\\Windows\\explorer.exe")));
    // With no path on either side the app id alone decides, and it ignores case.
    EXPECT_TRUE(window_matches_item(app("Vendor.App_abc!App"),
                                    window(std::nullopt, std::nullopt, "vendor.app_ABC!app")));
    EXPECT_TRUE(window_matches_item(app("x", "", "C:\\A\\a.exe"), window("c:\\a\\A.EXE")));
    EXPECT_TRUE(
        window_matches_item(app("x", "", "C:\\Steam\\steam.exe"),
                            window("C:\\Steam\\bin\\steamwebhelper.exe", "C:\\Steam\\steam.exe")));
    // An id that is itself a path is compared with the window's second path. The next check shows
    // that it is not compared with the window's own image.
    EXPECT_TRUE(window_matches_item(app("C:\\Steam\\steam.exe"),
                                    window("C:\\other.exe", "c:\\steam\\steam.exe")));
    EXPECT_FALSE(window_matches_item(app("C:\\A\\a.exe"), window("C:\\A\\a.exe")));
    // Values missing on both sides do not count as equal.
    EXPECT_FALSE(window_matches_item(app("x"), window(std::nullopt)));
}

TEST(WindowMatching, WindowDisplayName) {
    EXPECT_EQ(window_display_name(window("C:\\Steam\\steam.exe")), "steam");
    EXPECT_EQ(window_display_name(window("C:\\Steam\\bin\\cef\\cef.win7x64\\steamwebhelper.exe",
                                         "C:\\Steam\\steam.exe")),
              "steamwebhelper");
    EXPECT_EQ(window_display_name(window("C:\\Windows\\System32\\TaskMgr.EXE")), "任务管理器");
    EXPECT_EQ(window_display_name(window("C:\\Windows\\explorer.exe")), "文件资源管理器");
    // Here the second path supplies the name, while steamwebhelper above keeps the name of its own
    // image.
    EXPECT_EQ(window_display_name(window("C:\\x\\browser.exe", "D:\\WeGame\\wegame.exe")),
              "WeGame");
    EXPECT_EQ(window_display_name(window("C:\\Riot\\League of Legends.exe")), "League of Legends");
    // The title is the last resort, used when there is no path and no id.
    EXPECT_EQ(window_display_name(window(std::nullopt, std::nullopt, std::nullopt, "Only title")),
              "Only title");
}

TEST(WindowMatching, PackagedAppOwnsWindow) {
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
    // The install folder still fits, yet one letter missing from the family refuses the window: a
    // present app id overrules the folder.
    EXPECT_FALSE(packaged_app_owns_window(
        item, window(install, std::nullopt, "Vendor.Note_8wekyb3d8bbwe!App")));
    // The package name fits but the folder ends in another publisher hash, so the name alone is
    // not enough.
    EXPECT_FALSE(packaged_app_owns_window(
        item, window("C:\\Apps\\Vendor.Notes_1.0_x64__otherhash\\Notes.exe")));
    App not_app_suffix = item;
    not_app_suffix.Id = "Vendor.Notes_8wekyb3d8bbwe!Main";
    EXPECT_FALSE(packaged_app_owns_window(not_app_suffix, window(install)));
    EXPECT_TRUE(path_has_package_folder("N", "__h", "C:\\x\\N_1_x64__h\\a.exe"));
    EXPECT_FALSE(path_has_package_folder("N", "__h", "C:\\x\\N\\a.exe"));
    // The name must be followed directly by an underscore, so NX_1__h does not pass for N.
    EXPECT_FALSE(path_has_package_folder("N", "__h", "C:\\x\\NX_1__h\\a.exe"));
}

}  // namespace
}  // namespace vellora::shell
