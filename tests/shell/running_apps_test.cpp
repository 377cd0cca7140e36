/*
 * Checks how pins, windows and running programs are merged into the dock's ordered items, using
 * made-up facts instead of real processes. A test fills `facts`, `build` derives the pins'
 * executables and passes everything to `build_running_apps`, and `summarize` reduces the result to
 * ids, window handles and states. Facts stay in place between builds in one test, so a later build
 * sees the earlier settings plus what was changed since. In the expected lists, state 0 is not
 * running, 1 running without a window, 2 all windows minimised, 3 open and 4 in the foreground.
 */
#include "shell/running_apps.hpp"

#include <gtest/gtest.h>

#include "shell/entry_builders.hpp"
#include "shell/fake_executable_facts.hpp"

namespace vellora::shell {

using appearance::App;

namespace {

using testing::FakeExecutableFacts;

struct Summary {
    std::string id;
    std::vector<WindowHandle> windows;
    int state;
    // Compares the handles in order as well, so an expected value must list an item's windows in
    // the sequence the item holds them.
    friend bool operator==(const Summary&, const Summary&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Summary& s) {
        os << s.id << " [";
        for (auto h : s.windows) os << h << " ";
        return os << "] " << s.state;
    }
};

std::vector<Summary> summarize(const std::vector<DockItem>& items) {
    std::vector<Summary> out;
    for (const DockItem& i : items) {
        Summary s{i.Id, {}, i.state};
        for (const auto& w : i.windows) s.windows.push_back(w.window);
        out.push_back(s);
    }
    return out;
}

class RunningApps : public ::testing::Test {
  protected:
    std::vector<DockItem> build(const std::vector<App>& pins, bool wallpaper = true) {
        // Recomputed from the pins on each call, so a value a test puts in `pin_executables`
        // itself would be overwritten. The callback returns the path as it is, which keeps the
        // file system out of these tests.
        facts.pin_executables = pin_executable_map(pins, [](const std::string& p) { return p; });
        return build_running_apps(pins, wallpaper, facts, executables);
    }
    RunningAppsFacts facts;
    FakeExecutableFacts executables;
};

// Two items exist even with no pins and no windows: settings comes first and counts as running,
// the recycle bin comes last with state 0.
TEST_F(RunningApps, EmptyDesktop) {
    const auto items = build({});
    EXPECT_EQ(summarize(items),
              (std::vector<Summary>{{"vellora:settings", {}, 1}, {"vellora:recycle-bin", {}, 0}}));
    EXPECT_EQ(items[0].Name, "Vellora · Dock 设置");
    EXPECT_EQ(items[1].LaunchItem, "shell:RecycleBinFolder");
}

// The order is settings, ordinary pins as given, unpinned programs sorted, resident pins, recycle
// bin. Bee therefore precedes Zed although its window comes later, and "res" follows both. Window
// 5 belongs to vellora.exe and goes to the settings item instead of making an unpinned one.
TEST_F(RunningApps, OrderAndStates) {
    const std::vector<App> pins{app("C:\\A\\a.exe", "C:\\A\\a.exe"), app("tray", "C:\\T\\tray.exe"),
                                app("res", "C:\\R\\res.exe", std::nullopt, true)};
    // Paths here are in lower case, while the pin says "C:\\T\\tray.exe"; the match has to ignore
    // case to give "tray" state 1 without a window.
    facts.running_executables = {"c:\\t\\tray.exe"};
    facts.windows = {running_window(1, 10, "C:\\A\\a.exe"), running_window(2, 10, "C:\\A\\a.exe"),
                     running_window(3, 30, "C:\\Z\\zed.exe", "Zed"),
                     running_window(4, 40, "C:\\B\\Bee.exe", "bee"),
                     running_window(5, 50, "C:\\V\\vellora.exe", "Vellora")};
    facts.minimized = {1};
    // Window 1 is minimised but window 2 is in front, and one foreground window is enough to give
    // the whole item state 4.
    facts.foreground = 2;
    EXPECT_EQ(summarize(build(pins)), (std::vector<Summary>{{"vellora:settings", {5}, 3},
                                                            {"C:\\A\\a.exe", {1, 2}, 4},
                                                            {"tray", {}, 1},
                                                            {"C:\\B\\Bee.exe", {4}, 3},
                                                            {"C:\\Z\\zed.exe", {3}, 3},
                                                            {"res", {}, 0},
                                                            {"vellora:recycle-bin", {}, 0}}));
    // The foreground window minimised: the item is only open.
    facts.minimized = {2};
    EXPECT_EQ(build(pins)[1].state, 3);
    // Window 2 is still the foreground window in the facts, but with both windows minimised the
    // item drops to 2.
    facts.minimized = {1, 2};
    EXPECT_EQ(build(pins)[1].state, 2);
}

// Windows 1 and 4 share a program and become one item, as do 5 and 6, which have no path and are
// keyed by their process id 99. Items are sorted by a key with case folded, not by window order:
// a, b, c, locked, pkg. Without folding, "Locked" would come before "b".
TEST_F(RunningApps, UnpinnedItems) {
    facts.windows = {running_window(1, 10, "C:\\B\\b.exe", "b"),
                     running_window(2, 11, "C:\\A\\A.exe", "A"),
                     running_window(3, 12, "C:\\C\\c.exe", "c"),
                     running_window(4, 10, "C:\\B\\b.exe", "second b"),
                     running_window(5, 99, std::nullopt, "Locked"),
                     running_window(6, 99, std::nullopt, "Locked 2"),
                     running_window(7, 13, "C:\\P\\pkg.exe", "P", "Vendor.Pkg_h!App")};
    const auto items = build({});
    EXPECT_EQ(summarize(items), (std::vector<Summary>{{"vellora:settings", {}, 1},
                                                      {"C:\\A\\A.exe", {2}, 3},
                                                      {"C:\\B\\b.exe", {1, 4}, 3},
                                                      {"C:\\C\\c.exe", {3}, 3},
                                                      {"window:99", {5, 6}, 3},      // "locked"
                                                      {"Vendor.Pkg_h!App", {7}, 3},  // "pkg"
                                                      {"vellora:recycle-bin", {}, 0}}));
    EXPECT_EQ(items[1].Name, "A");
    EXPECT_EQ(items[1].LaunchItem, "C:\\A\\A.exe");
    EXPECT_EQ(items[1].ImagePath, "C:\\A\\A.exe");
    // A window with an app id takes that as its item id and is launched through the apps folder,
    // not by its executable path.
    EXPECT_EQ(items[5].LaunchItem, "shell:AppsFolder\\Vendor.Pkg_h!App");
    EXPECT_EQ(items[4].Name, "Locked");
    // With no executable path known there is nothing to launch and no image to show, so the name
    // is the title of the group's first window.
    EXPECT_EQ(items[4].LaunchItem, "");
    EXPECT_EQ(items[4].ImagePath, std::nullopt);
}

TEST_F(RunningApps, FirstMatchingItemTakesTheWindow) {
    // Each pin matches the window by another identity rule; the earlier pin wins whatever the
    // rule, and a resident pin comes before all ordinary ones.
    WindowEntry w = running_window(1, 10, "C:\\Steam\\bin\\steamwebhelper.exe");
    // The window now has three identities: its own image, the program it belongs to and an app id.
    // Each pin in `by_program` matches a different one, so all three could claim it and only their
    // order decides.
    w.program_path = "C:\\Steam\\steam.exe";
    w.app_id = "Valve.Steam";
    facts.windows = {w};
    const std::vector<App> by_program{app("c:\\steam\\STEAM.exe"), app("valve.steam"),
                                      app("img", "", "C:\\Steam\\bin\\steamwebhelper.exe")};
    EXPECT_EQ(summarize(build(by_program))[1].windows, std::vector<WindowHandle>{1});
    const std::vector<App> by_app_id{app("valve.steam"), app("c:\\steam\\steam.exe")};
    EXPECT_EQ(summarize(build(by_app_id))[1].windows, std::vector<WindowHandle>{1});
    const std::vector<App> resident_first{app("valve.steam"),
                                          app("res", "", "C:\\STEAM\\steam.exe", true)};
    const auto items = summarize(build(resident_first));
    // The resident pin is listed second and still shown after the ordinary one, yet it takes the
    // window: claiming order and display order are separate.
    EXPECT_TRUE(items[1].windows.empty());
    EXPECT_EQ(items[2], (Summary{"res", {1}, 3}));
}

TEST_F(RunningApps, ExecutableRulesNeedOneClaimant) {
    // Two pins whose launch items name the same program: neither takes that program's window.
    const std::vector<App> pins{app("one", "C:\\Same\\same.exe"), app("two", "C:\\Same\\same.exe"),
                                app("three", "C:\\Only\\only.exe")};
    facts.windows = {running_window(1, 10, "c:\\same\\same.exe"),
                     running_window(2, 20, "C:\\ONLY\\ONLY.EXE")};
    // The contested window 1 is not lost: it becomes an unpinned item under the path as the window
    // spells it. Pin "three" is the sole claimant of its program and takes window 2 despite the
    // different case.
    EXPECT_EQ(summarize(build(pins)), (std::vector<Summary>{{"vellora:settings", {}, 1},
                                                            {"one", {}, 0},
                                                            {"two", {}, 0},
                                                            {"three", {2}, 3},
                                                            {"c:\\same\\same.exe", {1}, 3},
                                                            {"vellora:recycle-bin", {}, 0}}));
}

TEST_F(RunningApps, ProgramRuleMatchesRelatedExecutables) {
    // The keys are lower-case paths. Both files get the same pair of names, which is what relates
    // the game's window to the launcher's pin although the paths differ.
    executables.names["d:\\game\\launcher.exe"] = {"Game", "Studio"};
    executables.names["d:\\game\\bin\\game.exe"] = {"Game", "Studio"};
    const std::vector<App> pins{app("launcher", "D:\\Game\\launcher.exe")};
    facts.windows = {running_window(1, 10, "D:\\Game\\bin\\game.exe")};
    // A pin that is not running and has no windows takes no window by this rule.
    EXPECT_EQ(build(pins)[2].Id, "D:\\Game\\bin\\game.exe");
    // Marking the launcher as running is the only change, and it is enough for its pin to take the
    // window and reach state 3.
    facts.running_executables = {"d:\\game\\launcher.exe"};
    EXPECT_EQ(summarize(build(pins))[1], (Summary{"launcher", {1}, 3}));
}

TEST_F(RunningApps, WallpaperEngine) {
    // The path alone adds an item, even with no window and no entry in `running_executables`; it
    // then has state 0 and is marked as background.
    facts.wallpaper_path = "C:\\WE\\wallpaper64.exe";
    EXPECT_EQ(summarize(build({})), (std::vector<Summary>{{"vellora:settings", {}, 1},
                                                          {"C:\\WE\\wallpaper64.exe", {}, 0},
                                                          {"vellora:recycle-bin", {}, 0}}));
    EXPECT_TRUE(build({})[1].Background);
    EXPECT_EQ(build({})[1].Name, "Wallpaper Engine");
    // A pin of the same program stands for it and shows as running.
    const std::vector<App> pins{
        app("we", "C:\\WE\\wallpaper64.exe", "C:\\WE\\wallpaper64.exe", true)};
    // The pin replaces the automatic item instead of standing beside it. Its state is 1 although
    // `running_executables` is empty, so the wallpaper path itself counts as proof that the
    // program runs.
    EXPECT_EQ(summarize(build(pins)),
              (std::vector<Summary>{
                  {"vellora:settings", {}, 1}, {"we", {}, 1}, {"vellora:recycle-bin", {}, 0}}));
    // With the flag off only settings and the recycle bin remain, even though the path is still
    // set.
    EXPECT_EQ(summarize(build({}, false)).size(), 2u);
}

TEST_F(RunningApps, PinExecutableMapAndProcessNames) {
    const std::vector<App> pins{app("a", "C:\\A\\A.exe"), app("a", "C:\\B\\b.exe"),
                                app("img", "", "C:\\I\\i.exe"), app("x", "notes")};
    // One entry is left from four pins: the second "a" replaces the first, "img" has no launch
    // item and "notes" names no executable. The ".canon" suffix shows that the set holds both the
    // lower-case path and the lower-case result of the callback.
    const auto map = pin_executable_map(pins, [](const std::string& p) { return p + ".canon"; });
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.at("a"), (std::unordered_set<std::string>{"c:\\b\\b.exe", "c:\\b\\b.exe.canon"}));
    // Unlike the map, this keeps the programs of both "a" pins and also reads image paths, which
    // is where "i.exe" comes from.
    EXPECT_EQ(pinned_exe_file_names(pins),
              (std::unordered_set<std::string>{"a.exe", "b.exe", "i.exe"}));
    EXPECT_TRUE(is_wallpaper_process_name("wallpaper32.exe"));
    EXPECT_FALSE(is_wallpaper_process_name("wallpaper.exe"));
}

}  // namespace
}  // namespace vellora::shell
