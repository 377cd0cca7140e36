/*
 * Checks the dock's start sequence without creating a window: StartLog fills DockStartSteps with
 * callbacks that only note their names, start_dock runs them, and the tests compare the noted
 * order. The plan's flags add optional steps, and a failing step ends the start, except for the
 * glass. The last two tests check the helpers that choose folders, titles and the timer period,
 * and the reading of seen notices.
 */
#include "dock/dock_start.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "testing/temp_dir.hpp"

namespace vellora::dock {
namespace {

// Records the steps in the order they ran; a named step fails when scripted to.
struct StartLog {
    std::vector<std::string> steps;
    std::map<std::string, Error> failures;

    // The returned callbacks hold this, so the log must outlive the wiring. failures is looked up
    // when a step runs, not when it is wired, and the name is noted first, so a failing step is
    // the last one in the log.
    std::function<Result<void>()> fallible(std::string name) {
        return [this, name]() -> Result<void> {
            steps.push_back(name);
            if (auto f = failures.find(name); f != failures.end()) {
                return f->second;
            }
            return {};
        };
    }
    std::function<void()> plain(std::string name) {
        return [this, name] { steps.push_back(name); };
    }

    // Plain steps return nothing and so cannot report a failure; fallible ones can.
    DockStartSteps wiring() {
        DockStartSteps s;
        s.load_settings = fallible("settings");
        s.measure_monitor = fallible("monitor");
        s.choose_theme = plain("theme");
        s.collect_items = plain("items");
        s.compute_metrics = plain("metrics");
        s.create_windows = fallible("windows");
        s.create_window_preview = fallible("window preview");
        s.build_renderer = fallible("renderer");
        s.create_glass = fallible("glass");
        s.spawn_pin_resolver = plain("pin resolver");
        s.prepare_frames = plain("frames");
        s.start_workers = plain("workers");
        s.first_passes = fallible("first passes");
        s.note_foreground_app = plain("foreground");
        s.create_runtime_window = fallible("runtime window");
        s.register_messages = plain("messages");
        s.open_settings_page = fallible("settings page");
        s.first_paint = fallible("paint");
        s.open_start_popup = fallible("popup");
        s.start_timer = fallible("timer");
        return s;
    }
};

TEST(DockStart, StepsRunInTheirOrderAndOnlyForTheRunsTheyBelongTo) {
    struct Case {
        const char* name;
        DockStartPlan plan;
        std::vector<std::string> steps;
    };
    // These nine steps run for each plan below; the plan decides only about the tail.
    const std::vector<std::string> head{"settings",       "monitor",  "theme",
                                        "items",          "metrics",  "windows",
                                        "window preview", "renderer", "glass"};
    auto with = [&head](std::vector<std::string> tail) {
        std::vector<std::string> all = head;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    // The plan's flags in order: the first adds the runtime window, the second the pin resolver,
    // the third the settings page and the fourth the popup. With all four false the tail keeps its
    // seven common steps.
    const std::vector<Case> cases{
        {"timed preview",
         {false, false, false, false},
         with({"frames", "workers", "first passes", "foreground", "messages", "paint", "timer"})},
        {"interactive application",
         {true, true, false, false},
         with({"pin resolver", "frames", "workers", "first passes", "foreground", "runtime window",
               "messages", "paint", "timer"})},
        {"application on a settings page with a popup",
         {true, false, true, true},
         with({"frames", "workers", "first passes", "foreground", "runtime window", "messages",
               "settings page", "paint", "popup", "timer"})},
        {"preview on a data folder with a popup",
         {false, true, false, true},
         with({"pin resolver", "frames", "workers", "first passes", "foreground", "messages",
               "paint", "popup", "timer"})},
    };
    for (const Case& c : cases) {
        StartLog log;
        EXPECT_TRUE(start_dock(c.plan, log.wiring()).ok()) << c.name;
        EXPECT_EQ(log.steps, c.steps) << c.name;
    }
}

TEST(DockStart, AFailingStepEndsTheStartWithItsErrorNamedAfterTheStep) {
    struct Case {
        const char* step;
        const char* context;
        std::size_t steps_run;
    };
    // steps_run includes the failing step. This plan skips the pin resolver and the settings page,
    // so the runtime window is 9 + 5 = 14th and the timer 18th.
    for (const Case& c :
         {Case{"windows", "creating the dock windows", 6},
          Case{"renderer", "building the render resources", 8},
          Case{"runtime window", "creating the runtime window", 14},
          Case{"paint", "painting the dock", 16}, Case{"popup", "opening the start-up popup", 17},
          Case{"timer", "starting the frame timer", 18}}) {
        StartLog log;
        log.failures.emplace(c.step, Error(static_cast<HResult>(0x80070005), "Access is denied."));
        const auto started = start_dock({true, false, false, true}, log.wiring());
        ASSERT_FALSE(started.ok()) << c.step;
        EXPECT_EQ(started.error().hresult(), static_cast<HResult>(0x80070005)) << c.step;
        // The step's description is added to the text while the original code stays.
        EXPECT_NE(started.error().text().find(c.context), std::string::npos)
            << started.error().text();
        EXPECT_EQ(log.steps.size(), c.steps_run) << c.step;
        EXPECT_EQ(log.steps.back(), c.step);
    }
}

TEST(DockStart, ADockWithoutGlassStartsAnyway) {
    StartLog log;
    // The glass step is fallible, yet its error is dropped and the start goes on to the timer, its
    // last step.
    log.failures.emplace("glass", Error::message_only("no compositor"));
    EXPECT_TRUE(start_dock({}, log.wiring()).ok());
    EXPECT_EQ(log.steps.back(), "timer");
}

TEST(DockStart, FoldersAndTitlesFollowTheCommandLine) {
    using std::filesystem::path;
    // A folder from the command line is used as it is; the local folder gets Vellora appended;
    // with neither, the path is relative.
    EXPECT_EQ(dock_data_folder(path("D:/data"), path("C:/Users/u/AppData/Local")), path("D:/data"));
    EXPECT_EQ(dock_data_folder(std::nullopt, path("C:/Local")), path("C:/Local") / "Vellora");
    EXPECT_EQ(dock_data_folder(std::nullopt, std::nullopt), path("Vellora"));

    EXPECT_EQ(dock_style_file(path("s.json"), path("C:/bin/vellora.exe")), path("s.json"));
    EXPECT_EQ(dock_style_file(std::nullopt, path("C:/bin/vellora.exe")),
              path("C:/bin") / "dock-style.json");
    EXPECT_EQ(dock_style_file(std::nullopt, std::nullopt), path("dock-style.json"));

    // Only an application run without a data folder of its own gets the plain titles; the other
    // three combinations share the comparison ones.
    EXPECT_EQ(dock_window_titles(true, false).dock, u"Vellora Dock");
    EXPECT_EQ(dock_window_titles(true, false).glass, u"Vellora Dock Glass");
    for (const auto& [app, data] :
         {std::pair{true, true}, std::pair{false, false}, std::pair{false, true}}) {
        EXPECT_EQ(dock_window_titles(app, data).dock, u"Vellora Vesk Dock Comparison");
        EXPECT_EQ(dock_window_titles(app, data).glass, u"Vellora Vesk Dock Comparison Glass");
    }
    EXPECT_EQ(frame_timer_period_ms(true), 16u);
    EXPECT_EQ(frame_timer_period_ms(false), 100u);
}

TEST(DockStart, SeenNoticesThatCannotBeReadAreAnEmptySet) {
    testing::TempDir dir;
    EXPECT_TRUE(read_seen_notices(dir.path()).empty());
    dir.write("dock-notices-seen.json", "{not json");
    EXPECT_TRUE(read_seen_notices(dir.path()).empty());
    // The first read finds no file, the second no valid JSON. Here a UTF-8 byte order mark stands
    // before the array and must be skipped, or the entry would be lost.
    dir.write("dock-notices-seen.json", "\xEF\xBB\xBF[{\"id\":7,\"created\":1234}]");
    const appearance::NoticeKeySet keys = read_seen_notices(dir.path());
    EXPECT_EQ(keys.size(), 1u);
}

}  // namespace
}  // namespace vellora::dock
