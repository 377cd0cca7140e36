#include "shell/running_apps.hpp"

#include <gtest/gtest.h>

#include "shell/fake_executable_facts.hpp"

namespace vellora::shell {

using appearance::App;

namespace {

using testing::FakeExecutableFacts;

App pin(std::string id, std::string launch = {}, std::optional<std::string> image = std::nullopt,
        bool background = false) {
    App a;
    a.Id = std::move(id);
    a.Name = a.Id;
    a.LaunchItem = std::move(launch);
    a.ImagePath = std::move(image);
    a.Background = background;
    return a;
}

WindowEntry win(WindowHandle h, std::uint32_t pid, std::optional<std::string> image,
                std::string title = "Window", std::optional<std::string> app_id = {}) {
    WindowEntry w;
    w.title = std::move(title);
    w.window = h;
    w.process_id = pid;
    w.host_process_id = pid;
    w.process_image_path = std::move(image);
    w.app_id = std::move(app_id);
    return w;
}

struct Summary {
    std::string id;
    std::vector<WindowHandle> windows;
    int state;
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
        facts.pin_executables = pin_executable_map(pins, [](const std::string& p) { return p; });
        return build_running_apps(pins, wallpaper, facts, executables);
    }
    RunningAppsFacts facts;
    FakeExecutableFacts executables;
};

TEST_F(RunningApps, EmptyDesktop) {
    const auto items = build({});
    EXPECT_EQ(summarize(items),
              (std::vector<Summary>{{"vellora:settings", {}, 1}, {"vellora:recycle-bin", {}, 0}}));
    EXPECT_EQ(items[0].Name, "Vellora · Dock 设置");
    EXPECT_EQ(items[1].LaunchItem, "shell:RecycleBinFolder");
}

TEST_F(RunningApps, OrderAndStates) {
    const std::vector<App> pins{pin("C:\\A\\a.exe", "C:\\A\\a.exe"), pin("tray", "C:\\T\\tray.exe"),
                                pin("res", "C:\\R\\res.exe", std::nullopt, true)};
    facts.running_executables = {"c:\\t\\tray.exe"};
    facts.windows = {win(1, 10, "C:\\A\\a.exe"), win(2, 10, "C:\\A\\a.exe"),
                     win(3, 30, "C:\\Z\\zed.exe", "Zed"), win(4, 40, "C:\\B\\Bee.exe", "bee"),
                     win(5, 50, "C:\\V\\vellora.exe", "Vellora")};
    facts.minimized = {1};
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
    facts.minimized = {1, 2};
    EXPECT_EQ(build(pins)[1].state, 2);
}

TEST_F(RunningApps, UnpinnedItems) {
    facts.windows = {win(1, 10, "C:\\B\\b.exe", "b"),
                     win(2, 11, "C:\\A\\A.exe", "A"),
                     win(3, 12, "C:\\C\\c.exe", "c"),
                     win(4, 10, "C:\\B\\b.exe", "second b"),
                     win(5, 99, std::nullopt, "Locked"),
                     win(6, 99, std::nullopt, "Locked 2"),
                     win(7, 13, "C:\\P\\pkg.exe", "P", "Vendor.Pkg_h!App")};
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
    EXPECT_EQ(items[5].LaunchItem, "shell:AppsFolder\\Vendor.Pkg_h!App");
    EXPECT_EQ(items[4].Name, "Locked");
    EXPECT_EQ(items[4].LaunchItem, "");
    EXPECT_EQ(items[4].ImagePath, std::nullopt);
}

TEST_F(RunningApps, FirstMatchingItemTakesTheWindow) {
    // Each pin matches the window by another identity rule; the earlier pin wins whatever the
    // rule, and a resident pin comes before all ordinary ones.
    WindowEntry w = win(1, 10, "C:\\Steam\\bin\\steamwebhelper.exe");
    w.program_path = "C:\\Steam\\steam.exe";
    w.app_id = "Valve.Steam";
    facts.windows = {w};
    const std::vector<App> by_program{pin("c:\\steam\\STEAM.exe"), pin("valve.steam"),
                                      pin("img", "", "C:\\Steam\\bin\\steamwebhelper.exe")};
    EXPECT_EQ(summarize(build(by_program))[1].windows, std::vector<WindowHandle>{1});
    const std::vector<App> by_app_id{pin("valve.steam"), pin("c:\\steam\\steam.exe")};
    EXPECT_EQ(summarize(build(by_app_id))[1].windows, std::vector<WindowHandle>{1});
    const std::vector<App> resident_first{pin("valve.steam"),
                                          pin("res", "", "C:\\STEAM\\steam.exe", true)};
    const auto items = summarize(build(resident_first));
    EXPECT_TRUE(items[1].windows.empty());
    EXPECT_EQ(items[2], (Summary{"res", {1}, 3}));
}

TEST_F(RunningApps, ExecutableRulesNeedOneClaimant) {
    // Two pins whose launch items name the same program: neither takes that program's window.
    const std::vector<App> pins{pin("one", "C:\\Same\\same.exe"), pin("two", "C:\\Same\\same.exe"),
                                pin("three", "C:\\Only\\only.exe")};
    facts.windows = {win(1, 10, "c:\\same\\same.exe"), win(2, 20, "C:\\ONLY\\ONLY.EXE")};
    EXPECT_EQ(summarize(build(pins)), (std::vector<Summary>{{"vellora:settings", {}, 1},
                                                            {"one", {}, 0},
                                                            {"two", {}, 0},
                                                            {"three", {2}, 3},
                                                            {"c:\\same\\same.exe", {1}, 3},
                                                            {"vellora:recycle-bin", {}, 0}}));
}

TEST_F(RunningApps, ProgramRuleMatchesRelatedExecutables) {
    executables.names["d:\\game\\launcher.exe"] = {"Game", "Studio"};
    executables.names["d:\\game\\bin\\game.exe"] = {"Game", "Studio"};
    const std::vector<App> pins{pin("launcher", "D:\\Game\\launcher.exe")};
    facts.windows = {win(1, 10, "D:\\Game\\bin\\game.exe")};
    // A pin that is not running and has no windows takes no window by this rule.
    EXPECT_EQ(build(pins)[2].Id, "D:\\Game\\bin\\game.exe");
    facts.running_executables = {"d:\\game\\launcher.exe"};
    EXPECT_EQ(summarize(build(pins))[1], (Summary{"launcher", {1}, 3}));
}

TEST_F(RunningApps, WallpaperEngine) {
    facts.wallpaper_path = "C:\\WE\\wallpaper64.exe";
    EXPECT_EQ(summarize(build({})), (std::vector<Summary>{{"vellora:settings", {}, 1},
                                                          {"C:\\WE\\wallpaper64.exe", {}, 0},
                                                          {"vellora:recycle-bin", {}, 0}}));
    EXPECT_TRUE(build({})[1].Background);
    EXPECT_EQ(build({})[1].Name, "Wallpaper Engine");
    // A pin of the same program stands for it and shows as running.
    const std::vector<App> pins{
        pin("we", "C:\\WE\\wallpaper64.exe", "C:\\WE\\wallpaper64.exe", true)};
    EXPECT_EQ(summarize(build(pins)),
              (std::vector<Summary>{
                  {"vellora:settings", {}, 1}, {"we", {}, 1}, {"vellora:recycle-bin", {}, 0}}));
    EXPECT_EQ(summarize(build({}, false)).size(), 2u);
}

TEST_F(RunningApps, PinExecutableMapAndProcessNames) {
    const std::vector<App> pins{pin("a", "C:\\A\\A.exe"), pin("a", "C:\\B\\b.exe"),
                                pin("img", "", "C:\\I\\i.exe"), pin("x", "notes")};
    const auto map = pin_executable_map(pins, [](const std::string& p) { return p + ".canon"; });
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.at("a"), (std::unordered_set<std::string>{"c:\\b\\b.exe", "c:\\b\\b.exe.canon"}));
    EXPECT_EQ(pinned_exe_file_names(pins),
              (std::unordered_set<std::string>{"a.exe", "b.exe", "i.exe"}));
    EXPECT_TRUE(is_wallpaper_process_name("wallpaper32.exe"));
    EXPECT_FALSE(is_wallpaper_process_name("wallpaper.exe"));
}

}  // namespace
}  // namespace vellora::shell
