/*
 * Checks the text rules of launching: how a launch item string splits into a target, an
 * apps-folder flag and an app id, and how command lines and argument strings are assembled. The
 * tests compare strings and flags only and start no process. Where a text cannot be turned into
 * safe arguments, an empty optional is expected instead of a string.
 */
#include "shell/launch_plan.hpp"

#include <gtest/gtest.h>

namespace vellora::shell {
namespace {

TEST(LaunchPlan, ReadsLaunchItems) {
    struct Case {
        const char* launch;
        const char* target;
        bool apps_folder;
        // Filled only when the text after the exact prefix has the form with a '!'.
        // Microsoft.Windows.Explorer has none, so it sets the flag but yields no id.
        std::optional<std::string> aumid;
    } cases[] = {
        {"shell:AppsFolder\\Vendor.App_h!App", "shell:AppsFolder\\Vendor.App_h!App", true,
         "Vendor.App_h!App"},
        {"shell:AppsFolder\\C:\\Tools\\t.exe", "C:\\Tools\\t.exe", true, std::nullopt},
        {"shell:AppsFolder\\Microsoft.Windows.Explorer",
         "shell:AppsFolder\\Microsoft.Windows.Explorer", true, std::nullopt},
        {"shell:appsfolder\\X!App", "shell:appsfolder\\X!App", false, std::nullopt},  // exact case
        {"shell:AppsFolder\\", "shell:AppsFolder\\", true, std::nullopt},  // nothing after it
        {"C:\\Tools\\t.exe", "C:\\Tools\\t.exe", false, std::nullopt},
        {"ms-settings:display", "ms-settings:display", false, std::nullopt},
    };
    for (const auto& c : cases) {
        const LaunchTarget t = read_launch_target(c.launch);
        EXPECT_EQ(t.target, c.target) << c.launch;
        EXPECT_EQ(t.from_apps_folder, c.apps_folder) << c.launch;
        EXPECT_EQ(t.app_user_model_id, c.aumid) << c.launch;
    }
    // The prefix goes only when a drive path follows it; an app id is meaningless to the shell
    // without it.
    EXPECT_EQ(strip_apps_folder_path("shell:AppsFolder\\D:\\a.exe"), "D:\\a.exe");
    EXPECT_EQ(strip_apps_folder_path("shell:AppsFolder\\X!App"), "shell:AppsFolder\\X!App");
}

TEST(LaunchPlan, CommandTexts) {
    // The quoted path and one space, also without arguments.
    EXPECT_EQ(process_command_line("C:\\A B\\a.exe", ""), "\"C:\\A B\\a.exe\" ");
    EXPECT_EQ(process_command_line("C:\\a.exe", "-x \"y\""), "\"C:\\a.exe\" -x \"y\"");
    EXPECT_EQ(open_location_arguments("C:\\Docs\\a b.txt"), "/select,\"C:\\Docs\\a b.txt\"");
    // A quote inside the path would close the quoted part early, and the rest would be read as a
    // further switch, here /root,C:\.
    EXPECT_EQ(open_location_arguments("C:\\x\" /root,C:\\"), std::nullopt);
    EXPECT_EQ(wallpaper_engine_arguments("open"), "");
    EXPECT_EQ(wallpaper_engine_arguments("pause"), "-control pause");
    EXPECT_TRUE(exe_launch_candidate("C:\\x\\A.EXE"));
    // A bare extension with no name before it does not count, nor does a relative path.
    EXPECT_FALSE(exe_launch_candidate("C:\\x\\.exe"));
    EXPECT_FALSE(exe_launch_candidate("a.exe"));
}

}  // namespace
}  // namespace vellora::shell
