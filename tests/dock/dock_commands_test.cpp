/*
 * Checks what the dock does for each command, settings-window action and panel result, by running
 * them against a fake host. The functions under test reach the outside through CommandHost alone,
 * so RecordingHost can log side effects in order, while preferences, sizes and pins really go to
 * files in a temporary folder and are read back. Failures of single actions mostly do not come
 * back as errors: the call returns ok, and the failure appears as a dock notice, a settings notice
 * with a kind, or a stored error text. Tests therefore check the log, the notices and the reloaded
 * store together. Several of them depend on order, such as writing one preference before another
 * or saving pending sizes before the window closes.
 */
#include "dock/dock_commands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "testing/temp_dir.hpp"

namespace vellora::dock {
namespace {

using appearance::Controls;

// Windows built from the same two arguments compare equal, which the close-mode tests rely on. The
// host process is the window's own process, so these windows look like ordinary ones and not like
// hosted ones.
shell::WindowEntry window(shell::WindowHandle handle, std::uint32_t pid) {
    shell::WindowEntry w;
    w.title = "Window";
    w.window = handle;
    w.process_id = pid;
    w.host_process_id = pid;
    return w;
}

// Name and launch item derive from the id, and the image path is left unset. The pin tests also
// assign the result to an appearance::App, so tests that match by image path have to fill it in
// themselves.
shell::DockItem item(std::string id, std::vector<shell::WindowEntry> windows = {}) {
    shell::DockItem i;
    i.Id = std::move(id);
    i.Name = i.Id;
    i.LaunchItem = "C:\\apps\\" + i.Id + ".exe";
    i.windows = std::move(windows);
    return i;
}

// A host over a real settings store in a temporary folder, so preference writes and size saves
// reach files and the store reloads itself after each write, as it does in the dock. Every side
// effect is written to `log`; switches make single steps fail.
class RecordingHost final : public CommandHost {
  public:
    // The folder is declared before the store, so it exists when the store is opened and is
    // removed after the store is gone.
    RecordingHost() { store = appearance::new_settings_store(dir.path(), dir / "style.json"); }

    testing::TempDir dir;
    appearance::SettingsStore store;
    CommandState state;
    std::optional<std::string> error;
    // Three states matter here: no value means the window chooser is not in close mode, while a
    // list holds the windows it offers for closing.
    std::optional<std::vector<shell::WindowEntry>> close_mode;
    std::vector<shell::DockItem> all;
    std::vector<shell::DockItem> visible;
    bool is_interactive = true;
    bool is_application_run = true;
    bool is_data_dir_given = false;
    bool enabled = true;
    bool light = false;
    bool login = false;
    bool guard = false;
    bool settings_window = false;
    bool modifiers = false;
    bool quick_drag = false;
    bool shown_taskbar = true;
    // Preference names whose write is to fail. Other keys still reach the file, so a test can
    // break the second of two writes.
    std::set<std::string> failing_keys;
    bool controls_save_fails = false;
    bool relayout_fails = false;
    bool pins_save_fails = false;
    bool actions_fail = false;  // every bool action reports failure
    bool running = false;       // toggle_running_item reaches the app's windows
    // A window without an entry here gets default facts, so tests that close windows have to fill
    // in what they expect to be found.
    std::map<shell::WindowHandle, CloseTargetFacts> window_facts;
    std::vector<std::string> log;
    std::vector<std::string> notices;
    std::vector<std::uint16_t> keys;
    std::vector<MainWindowSync> syncs;
    // The icon size in force at each relayout, which shows the sizes that were on screen in
    // between and not just the last one.
    std::vector<double> relayout_icon_sizes;
    int controls_saves = 0;

    appearance::SettingsStore& settings() override { return store; }
    CommandState& commands() override { return state; }
    std::optional<std::string>& settings_error() override { return error; }
    std::optional<std::vector<shell::WindowEntry>>& close_mode_windows() override {
        return close_mode;
    }
    std::span<const shell::DockItem> all_items() const override { return all; }
    std::span<const shell::DockItem> visible_items() const override { return visible; }
    bool interactive() const override { return is_interactive; }
    bool application_run() const override { return is_application_run; }
    bool data_dir_given() const override { return is_data_dir_given; }
    bool dock_enabled() const override { return enabled; }
    bool light_theme() const override { return light; }
    void set_light_theme(bool l) override { light = l; }
    bool launch_at_login() const override { return login; }
    void set_launch_at_login(bool on) override { login = on; }
    bool taskbar_guard_running() const override { return guard; }

    void show_dock_notice(std::string_view text) override { notices.emplace_back(text); }
    Result<void> write_preference(std::string_view key, json::Value value) override {
        // Logged before the failure check, so writes() lists attempts. A key that fails still
        // appears there, and a missing line means the write was not tried.
        log.push_back("write " + std::string(key) + "=" + json::to_compact(value));
        if (failing_keys.contains(std::string(key))) {
            return Error::message_only("disk full");
        }
        return appearance::patch_preferences(store, key, std::move(value));
    }
    Result<void> save_dock_controls(const Controls& c) override {
        // Counts attempts, including those that are set to fail.
        ++controls_saves;
        log.push_back("save controls");
        if (controls_save_fails) {
            return Error::message_only("dock-settings.json is locked");
        }
        return appearance::save_dock_controls(store, c);
    }
    Result<void> save_pins(std::span<const appearance::App> pins) override {
        log.push_back("save pins");
        if (pins_save_fails) {
            return Error::message_only("pins.json is locked");
        }
        return appearance::save_pins(store, pins);
    }
    void reload_settings() override {
        log.push_back("reload");
        (void)appearance::reload_settings(store);
    }
    Result<void> relayout() override {
        log.push_back("relayout");
        // Recorded even when the relayout is about to fail, so the list shows which sizes a
        // failing layout was given.
        relayout_icon_sizes.push_back(store.appearance.iconSize);
        if (relayout_fails) {
            return Error::message_only("no monitor");
        }
        return {};
    }
    void place_dock_windows() override { log.push_back("place"); }
    void sample_backdrop_colors() override { log.push_back("sample"); }
    // 0 stands for a dark system, the answer that theme choices without a fixed colour fall back
    // to.
    std::optional<std::uint32_t> apps_use_light_theme() override { return 0u; }
    void reveal_dock() override { log.push_back("reveal"); }
    // Takes effect at once and ignores actions_fail, so a test that needs this step to fail has to
    // add a switch.
    Result<void> set_dock_enabled(bool on) override {
        log.push_back(on ? "enable dock" : "disable dock");
        enabled = on;
        return {};
    }
    Result<bool> set_taskbar_hidden(bool hide) override {
        log.push_back(hide ? "hide taskbar" : "show taskbar");
        // A refused change is an ok result that carries false, not an error. The code under test
        // has to look at the value as well as at the result.
        return !actions_fail;
    }
    bool taskbar_shown() override { return shown_taskbar; }
    void post_quit() override { log.push_back("quit"); }
    Result<void> open_main_window(std::uint8_t page) override {
        log.push_back("settings page " + std::to_string(page));
        return {};
    }
    Result<void> open_background_apps() override {
        log.push_back("background apps");
        return {};
    }
    void open_window_chooser(std::size_t frame) override {
        log.push_back("chooser " + std::to_string(frame));
    }
    void close_quick_controls() override { log.push_back("close quick controls"); }
    bool quick_slider_drag() override { return quick_drag; }
    bool modifier_keys_held() override { return modifiers; }
    bool send_keys(std::span<const std::uint16_t> k) override {
        keys.insert(keys.end(), k.begin(), k.end());
        return !actions_fail;
    }
    // Shared by the simple actions: the attempt is logged first and the outcome comes from
    // actions_fail, so success and failure leave the same log line.
    bool action(std::string what) {
        log.push_back(std::move(what));
        return !actions_fail;
    }
    bool start_shell_execute(const std::string& file, const std::string&,
                             const std::string& verb) override {
        return action("shell " + verb + " " + file);
    }
    bool start_open_location(const std::string& p) override { return action("location " + p); }
    bool start_jump_item(const shell::JumpListEntry& e) override {
        return action("jump " + e.target);
    }
    bool start_tray_click(const std::string& n) override { return action("tray " + n); }
    bool start_tray_flyout() override { return action("flyout"); }
    bool toggle_running_item(const shell::DockItem& i) override {
        log.push_back("toggle " + i.Id);
        // Answers from running and not from actions_fail, so a test can say "the app has no
        // windows to show" without making the launch that follows fail too.
        return running;
    }
    bool launch_item(const shell::DockItem& i) override { return action("launch " + i.Id); }
    bool set_item_in_tray(std::string_view id, bool in_tray) override {
        return action("tray " + std::string(id) + (in_tray ? " in" : " out"));
    }
    void spawn_window_scan() override { log.push_back("scan"); }
    // Logs the id to change and the id of the record separately. They can differ when a panel's
    // app is matched to a stored pin with another id.
    bool set_item_pinned(const std::optional<appearance::App>& app, std::string_view id,
                         bool pinned) override {
        return action(std::string(pinned ? "pin " : "unpin ") + std::string(id) +
                      (app ? " with " + app->Id : " without app"));
    }
    CloseTargetFacts close_target_facts(shell::WindowHandle w) override {
        const auto found = window_facts.find(w);
        // An unknown window is answered with default facts instead of ending the test.
        return found == window_facts.end() ? CloseTargetFacts{} : found->second;
    }
    bool post_close(shell::WindowHandle w) override { return action("close " + std::to_string(w)); }
    bool request_app_exit(const shell::DockItem& i) override { return action("exit " + i.Id); }
    bool copy_text_to_clipboard(std::string_view t) override {
        return action("copy " + std::string(t));
    }
    bool open_properties(std::string_view p) override {
        return action("properties " + std::string(p));
    }
    bool empty_recycle_bin() override { return action("empty bin"); }
    bool wallpaper_engine_control(const std::string& exe, std::string_view verb) override {
        return action("we " + exe + " " + std::string(verb));
    }
    bool set_input_mode(const input_method::FocusTarget&, std::uint8_t mode) override {
        return action("input mode " + std::to_string(mode));
    }
    bool activate_input_profile(const input_method::FocusTarget&,
                                const input_method::InputProfile& p) override {
        return action("profile " + p.display_name);
    }
    bool sleep() override { return action("sleep"); }
    bool settings_window_exists() override { return settings_window; }
    void apply_main_window_sync(const MainWindowSync& sync) override { syncs.push_back(sync); }
    void invalidate_settings_window() override { log.push_back("invalidate settings"); }
    void destroy_settings_window() override {
        log.push_back("destroy settings");
        // Cleared here so that settings_window_exists() answers no afterwards, as it would once
        // the window is gone.
        settings_window = false;
    }
    bool set_autostart(bool on) override { return action(on ? "autostart on" : "autostart off"); }
    void cancel_all_recipe_runs() override { log.push_back("cancel recipes"); }
    void restart_season_animation() override { log.push_back("season restart"); }

    // Keeps the order of the log, so tests can check which preference was written first.
    std::vector<std::string> writes() const {
        std::vector<std::string> w;
        for (const std::string& line : log) {
            if (line.starts_with("write ")) {
                w.push_back(line);
            }
        }
        return w;
    }
    // Compares whole lines; a prefix such as "write " does not match.
    bool logged(std::string_view line) const {
        return std::find(log.begin(), log.end(), line) != log.end();
    }
};

// An ok result means the command was handled, not that it succeeded. Tests look for failures in
// the host's notices.
Result<void> run(RecordingHost& host, DockCommand::Value value) {
    return run_dock_command(host, DockCommand{std::move(value)});
}

// The notices of a host after exactly one failed command.
const std::vector<std::string> kFailed{std::string(kCommandFailedNotice)};

// --- Commands ---------------------------------------------------------------------------------

TEST(DockCommands, TaskManagerIsRefusedWhileAModifierIsHeld) {
    RecordingHost held;
    held.modifiers = true;
    // The refusal still returns ok. It shows as a notice, and no key is sent at all, because keys
    // sent now would combine with the modifier the user is holding down.
    ASSERT_TRUE(run(held, command::OpenTaskManager{}).ok());
    EXPECT_EQ(held.notices, kFailed);
    EXPECT_TRUE(held.keys.empty());

    RecordingHost free;
    ASSERT_TRUE(run(free, command::OpenTaskManager{}).ok());
    EXPECT_TRUE(free.notices.empty());
    EXPECT_EQ(free.keys, (std::vector<std::uint16_t>{0xA2, 0xA0, 0x1B}));
}

TEST(DockCommands, AutoHideTurnsSmartHideOffAndWritesItFirst) {
    RecordingHost host;
    ASSERT_TRUE(
        appearance::patch_preferences(host.store, "SmartHideDock", json::Value::boolean(true))
            .ok());
    // Makes sure the patch went through. With smart hide already off, the first write expected
    // below would prove nothing.
    ASSERT_TRUE(host.store.preferences.SmartHideDock);
    ASSERT_TRUE(run(host, command::ToggleAutoHide{}).ok());
    // Smart hide goes off before auto hide goes on, so the file does not have both modes on at any
    // point, even if the second write were to fail.
    EXPECT_EQ(host.writes(),
              (std::vector<std::string>{"write SmartHideDock=false", "write AutoHideDock=true"}));
    EXPECT_TRUE(host.store.preferences.AutoHideDock);
    EXPECT_FALSE(host.store.preferences.SmartHideDock);
    EXPECT_TRUE(host.logged("relayout"));
    EXPECT_FALSE(host.logged("reveal"));  // the mode was off before
    EXPECT_TRUE(host.notices.empty());

    // And back: the dock comes out of hiding, smart hide stays off.
    host.log.clear();
    ASSERT_TRUE(run(host, command::ToggleAutoHide{}).ok());
    EXPECT_FALSE(host.store.preferences.AutoHideDock);
    // The reveal belongs to leaving the mode. Without it a dock that is hidden at this moment
    // could stay out of sight with nothing left to bring it back.
    EXPECT_TRUE(host.logged("reveal"));
}

TEST(DockCommands, SmartHideWritesAutoHideFirstAndAFailedWriteKeepsTheToggle) {
    RecordingHost host;
    // Just the second of the two writes fails. AutoHideDock goes through and reloads the store, so
    // the toggled value has to survive that reload.
    host.failing_keys = {"SmartHideDock"};
    ASSERT_TRUE(run(host, command::ToggleSmartHide{}).ok());
    EXPECT_EQ(host.writes(),
              (std::vector<std::string>{"write AutoHideDock=false", "write SmartHideDock=true"}));
    // Stays toggled in memory although the file still says off (and the first write's reload
    // read that file), and the failure shows after the relayout.
    EXPECT_TRUE(host.store.preferences.SmartHideDock);
    EXPECT_EQ(host.notices, kFailed);
    // The relayout runs in spite of the failed write, so what is on screen follows the value kept
    // in memory.
    EXPECT_EQ(host.log.back(), "relayout");
}

TEST(DockCommands, TogglesOutsideInteractiveRunsWriteNothing) {
    RecordingHost host;
    host.is_interactive = false;
    ASSERT_TRUE(run(host, command::ToggleFollowCursor{}).ok());
    ASSERT_TRUE(run(host, command::SetTheme{2}).ok());
    // The toggle works for the length of the run: memory and theme change while the file does not,
    // and leaving out the write is not reported as a failure.
    EXPECT_TRUE(host.store.preferences.FollowCursorMonitor);
    EXPECT_TRUE(host.light);
    EXPECT_TRUE(host.writes().empty());
    EXPECT_TRUE(host.notices.empty());
    // Hiding Wallpaper Engine is nothing but a write: without one it fails.
    ASSERT_TRUE(run(host, command::HideWallpaperEngine{}).ok());
    EXPECT_EQ(host.notices, kFailed);
    EXPECT_TRUE(host.store.preferences.ShowWallpaperEngine);
}

TEST(DockCommands, ThemeFollowsThePayloadOrTheSystem) {
    struct Case {
        std::uint8_t theme;
        bool light;
    };
    // 1 and 2 choose dark and light directly. 0 and the unknown value 9 ask the system, which says
    // dark on this host.
    for (const Case c : {Case{1, false}, Case{2, true}, Case{0, false}, Case{9, false}}) {
        RecordingHost host;  // the system says dark (0)
        // Starts from the opposite theme, so the expected value can only come from the command.
        host.light = !c.light;
        ASSERT_TRUE(run(host, command::SetTheme{c.theme}).ok());
        EXPECT_EQ(host.light, c.light) << int(c.theme);
        // The payload is stored as given, even 9, which is then treated like "follow the system".
        EXPECT_EQ(host.store.preferences.Theme, c.theme);
        EXPECT_EQ(host.writes(),
                  std::vector<std::string>{"write Theme=" + std::to_string(c.theme)});
    }
}

TEST(DockCommands, CloseDockTurnsTheDockOffInTheApplicationRunAndEndsOtherRuns) {
    RecordingHost app;
    ASSERT_TRUE(run(app, command::CloseDock{}).ok());
    // The application outlives its dock, so the command neither quits nor writes DockEnabled
    // itself here; it leaves the change to set_dock_enabled.
    EXPECT_EQ(app.log, std::vector<std::string>{"disable dock"});

    RecordingHost preview;
    preview.is_application_run = false;
    preview.is_data_dir_given = true;
    ASSERT_TRUE(run(preview, command::CloseDock{}).ok());
    // The write has to come before the quit, since the run ends with it.
    EXPECT_EQ(preview.log, (std::vector<std::string>{"write DockEnabled=false", "quit"}));

    RecordingHost timed;
    timed.is_application_run = false;
    timed.is_interactive = false;
    timed.failing_keys = {"DockEnabled"};
    ASSERT_TRUE(run(timed, command::CloseDock{}).ok());
    // Attempts are logged even for a key that fails, so the single line shows that a run that is
    // not interactive quits without trying to write.
    EXPECT_EQ(timed.log, std::vector<std::string>{"quit"});
}

TEST(DockCommands, ChooseWindowForAMissingItemLeavesTheCloseModeListAlone) {
    RecordingHost host;
    host.visible = {item("a"), item("b", {window(7, 70), window(8, 70)})};
    // A leftover close-mode list. A request for a missing item must fail before it touches this,
    // or the chooser would lose the windows it is working on.
    host.close_mode = std::vector<shell::WindowEntry>{window(1, 10)};
    ASSERT_TRUE(run(host, command::ChooseWindow{"gone", true}).ok());
    EXPECT_EQ(host.notices, kFailed);
    ASSERT_TRUE(host.close_mode);
    EXPECT_EQ(*host.close_mode, std::vector<shell::WindowEntry>{window(1, 10)});
    EXPECT_FALSE(host.logged("chooser 0"));

    host.notices.clear();
    ASSERT_TRUE(run(host, command::ChooseWindow{"b", true}).ok());
    // Item "b" has index 1 among the visible items, and the Start button takes frame 0, so its
    // frame is 1 + 1 = 2.
    EXPECT_TRUE(host.logged("chooser 2"));  // frame 0 is the Start button
    EXPECT_EQ(host.close_mode, host.visible[1].windows);

    ASSERT_TRUE(run(host, command::ChooseWindow{"b", false}).ok());
    // Opening the chooser without close mode has to drop the list from the call before, otherwise
    // a choice would still close windows.
    EXPECT_FALSE(host.close_mode);
    EXPECT_TRUE(host.notices.empty());
}

// Handles can be reused by Windows after a window is gone, so the process that owns a handle now
// is compared with the one recorded in the item before anything is closed.
TEST(DockCommands, CloseWindowsSkipsShellHostsAndWindowsThatChangedHands) {
    struct Case {
        const char* name;
        // For each window, the process that owns it now and whether it is a shell host. The item's
        // own record says process 70 for all of them.
        std::vector<std::pair<shell::WindowHandle, CloseTargetFacts>> facts;
        std::vector<std::string> closed;
        bool failed;
    };
    // Two kinds of skipping differ in outcome. A shell window is passed over silently and is a
    // failure only if nothing else was closed: the desktop beside window 2 is fine, the desktop
    // alone is not. A window whose process is no longer 70 is reported even though window 2 was
    // closed. Process 0 means the window no longer exists and counts as changed too.
    const std::vector<Case> cases = {
        {"two app windows", {{1, {70, false}}, {2, {70, false}}}, {"close 1", "close 2"}, false},
        {"only the desktop", {{1, {70, true}}}, {}, true},
        {"desktop beside an app window", {{1, {70, true}}, {2, {70, false}}}, {"close 2"}, false},
        {"a window that changed hands", {{1, {71, false}}, {2, {70, false}}}, {"close 2"}, true},
        {"a window that is gone", {{1, {0, false}}}, {}, true},
    };
    for (const Case& c : cases) {
        RecordingHost host;
        std::vector<shell::WindowEntry> windows;
        for (const auto& [handle, facts] : c.facts) {
            windows.push_back(window(handle, 70));
            host.window_facts[handle] = facts;
        }
        host.visible = {item("app", windows)};
        ASSERT_TRUE(run(host, command::CloseWindows{"app"}).ok());
        // Compares the whole log, so a close request to a skipped window would show up here.
        EXPECT_EQ(host.log, c.closed) << c.name;
        EXPECT_EQ(host.notices.empty(), !c.failed) << c.name;
    }
    RecordingHost missing;
    ASSERT_TRUE(run(missing, command::CloseWindows{"app"}).ok());
    EXPECT_EQ(missing.notices, kFailed);
}

TEST(DockCommands, ActivateItemShowsItsWindowsOrLaunchesIt) {
    RecordingHost host;
    // Just the full list is filled, not the visible one, so the command has to find items that are
    // not on the dock at the moment.
    host.all = {item("vellora:settings"), item("app")};
    host.running = true;
    ASSERT_TRUE(run(host, command::ActivateItem{"app"}).ok());
    EXPECT_EQ(host.log, std::vector<std::string>{"toggle app"});

    host.log.clear();
    host.running = false;
    ASSERT_TRUE(run(host, command::ActivateItem{"app"}).ok());
    // Showing the app's windows is tried first; the launch follows when no window was reached. The
    // other order would start a second copy of a running app.
    EXPECT_EQ(host.log, (std::vector<std::string>{"toggle app", "launch app"}));

    // Ids compare as exact bytes.
    host.log.clear();
    ASSERT_TRUE(run(host, command::ActivateItem{"APP"}).ok());
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(host.notices, kFailed);
}

// Commands that hand their payload to one action and fail with it.
TEST(DockCommands, ActionsThatFailShowTheNotice) {
    // Each command with the log line its action leaves behind, which shows that the payload
    // arrives unchanged.
    const std::vector<std::pair<DockCommand::Value, std::string>> cases = {
        {command::ShellExecute{"wt.exe", "", "runas"}, "shell runas wt.exe"},
        {command::OpenLocation{"C:\\a.exe"}, "location C:\\a.exe"},
        {command::ShowProperties{"C:\\a.exe"}, "properties C:\\a.exe"},
        {command::EmptyRecycleBin{}, "empty bin"},
        {command::OpenJumpItem{shell::JumpListEntry{"t", "C:\\doc.txt", "", "", {}, 0}},
         "jump C:\\doc.txt"},
        {command::WallpaperEngineVerb{"C:\\we.exe", "-control pause"},
         "we C:\\we.exe -control pause"},
        {command::ClickTrayIcon{"音量"}, "tray 音量"},
        {command::OpenTrayFlyout{}, "flyout"},
        {command::SetInputMode{{}, 1}, "input mode 1"},
        {command::Sleep{}, "sleep"},
        {command::QuitItemApp{"app"}, "exit app"},
        {command::SetInTray{"app", true}, "tray app in"},
        {command::SetPinned{"app", false}, "unpin app with app"},
    };
    for (const auto& [value, line] : cases) {
        for (const bool failing : {false, true}) {
            RecordingHost host;
            // The item is in both lists, so commands that look up an id find it whichever list
            // they use, and a failure can only come from the action.
            host.all = host.visible = {item("app")};
            host.actions_fail = failing;
            ASSERT_TRUE(run(host, value).ok()) << line;
            EXPECT_TRUE(host.logged(line)) << line;
            // Success is silent for these commands, so an empty notice list is part of the
            // expectation.
            EXPECT_EQ(host.notices, failing ? kFailed : std::vector<std::string>{}) << line;
        }
    }
}

TEST(DockCommands, CopyPathConfirmsWithItsOwnNotice) {
    RecordingHost host;
    ASSERT_TRUE(run(host, command::CopyPath{"C:\\a.exe"}).ok());
    // Copying has no visible effect of its own, so unlike the commands above it reports success as
    // well.
    EXPECT_EQ(host.notices, std::vector<std::string>{"已复制文件地址"});
}

TEST(DockCommands, SetInTrayRescansEvenWhenTheSaveFailed) {
    RecordingHost host;
    host.actions_fail = true;
    ASSERT_TRUE(run(host, command::SetInTray{"app", false}).ok());
    // The order counts: the scan comes after the attempt to save, so it sees the result of a save
    // that worked.
    EXPECT_EQ(host.log, (std::vector<std::string>{"tray app out", "scan"}));
}

TEST(DockCommands, PinningAnItemThatIsNotVisibleGoesWithoutItsRecord) {
    RecordingHost host;
    ASSERT_TRUE(run(host, command::SetPinned{"gone", true}).ok());
    // The id alone is enough to go on. The host is told that there is no record and decides what
    // to do, instead of the command failing early.
    EXPECT_TRUE(host.logged("pin gone without app"));
}

TEST(DockCommands, TaskbarHidingHidesAShownTaskbarAndShowsAHiddenOne) {
    RecordingHost host;
    ASSERT_TRUE(run(host, command::ToggleTaskbarHiding{}).ok());
    // The fake does not change this flag when the taskbar is hidden, so the test sets it to get
    // the opposite direction.
    host.shown_taskbar = false;
    ASSERT_TRUE(run(host, command::ToggleTaskbarHiding{}).ok());
    EXPECT_EQ(host.log, (std::vector<std::string>{"hide taskbar", "show taskbar"}));
    host.actions_fail = true;
    ASSERT_TRUE(run(host, command::ToggleTaskbarHiding{}).ok());
    EXPECT_EQ(host.notices, kFailed);
}

TEST(DockCommands, PressWinKeySendsTheWindowsKeyWithThePayload) {
    RecordingHost host;
    ASSERT_TRUE(run(host, command::PressWinKey{0x53}).ok());
    // The order is the shortcut: the Windows key comes first, and the payload is pressed while it
    // is down.
    EXPECT_EQ(host.keys, (std::vector<std::uint16_t>{0x5B, 0x53}));
}

TEST(DockCommands, AnExitRequestWhoseWorkerNeverStartedIsAFailure) {
    {
        // Destroying the sender without a value closes the channel, which is how a worker that was
        // not started looks from the receiving side.
        auto [sender, receiver] = make_channel<bool>(1);
        { auto dropped = std::move(sender); }  // the worker's body went without running
        EXPECT_FALSE(started_exit_request(std::move(receiver)));
    }
    {
        auto [sender, receiver] = make_channel<bool>(1);
        auto kept = started_exit_request(std::move(receiver));
        ASSERT_TRUE(kept);
        // No answer yet, but the sender is alive, so the request counts as started and the
        // receiver is kept for later polling.
        EXPECT_EQ(kept->try_recv(), std::nullopt);
        ASSERT_TRUE(sender.send(false));
        // false is a real answer from the worker and has to stay distinct from "nothing received
        // yet".
        EXPECT_EQ(kept->try_recv(), false);
    }
    {
        // A worker that answered at once, and has gone: its answer still reaches the tick.
        auto [sender, receiver] = make_channel<bool>(1);
        // The value is sent before the sender goes away, so the channel is closed but not empty.
        // Testing for closure alone would take this worker for one that was not started, and
        // checking must not use up the answer.
        ASSERT_TRUE(sender.send(true));
        { auto dropped = std::move(sender); }
        auto kept = started_exit_request(std::move(receiver));
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->try_recv(), true);
    }
}

// --- Size controls ----------------------------------------------------------------------------

TEST(SizeControls, EqualValuesChangeNothing) {
    RecordingHost host;
    // The request is compared with the live values. On a match the function returns false before
    // any relayout and leaves nothing pending to save.
    host.store.live_controls = Controls{40, 1.2, 8};
    auto changed = apply_live_controls(host, Controls{40, 1.2, 8}, false);
    ASSERT_TRUE(changed.ok());
    EXPECT_FALSE(changed.value());
    EXPECT_TRUE(host.log.empty());
    EXPECT_FALSE(host.state.pending_controls);
}

TEST(SizeControls, ADragWritesOnceAfterTheRelease) {
    RecordingHost host;
    host.quick_drag = true;
    // The sizes before the first step, needed to go back to if the save fails.
    const Controls before = host.store.appearance.controls();
    for (int i = 0; i < 10; ++i) {
        // Icon sizes run from 20 to 29. Each step differs from the one before, so each reports a
        // change and causes a relayout, which makes ten in total.
        auto changed = apply_live_controls(host, Controls{20.0 + i, 1.3, 6}, false);
        ASSERT_TRUE(changed.ok());
        EXPECT_TRUE(changed.value());
        // The tick saves only while no slider drag is in progress; here nothing asks it to.
    }
    EXPECT_EQ(host.controls_saves, 0);
    EXPECT_EQ(host.store.appearance.iconSize, 29);  // shown live
    // Set at the first step and kept through the other nine. Overwriting it on each step would
    // leave 28 here.
    EXPECT_EQ(host.state.pre_drag_controls, before);
    EXPECT_EQ(host.state.settings_notice, "正在保存…");
    EXPECT_EQ(host.relayout_icon_sizes.size(), 10u);

    // The release commits the last value.
    ASSERT_TRUE(apply_live_controls(host, Controls{29, 1.3, 6}, true).ok());
    EXPECT_EQ(host.controls_saves, 1);
    // After the save the file's values take over, and the live override has to go, or it would
    // hide later changes to the file.
    EXPECT_FALSE(host.store.live_controls);
    EXPECT_EQ(host.store.file_controls, (Controls{29, 1.3, 6}));
    EXPECT_EQ(host.state.settings_notice, "已保存");
    EXPECT_EQ(host.state.settings_notice_kind, kNoticeNeutral);
    EXPECT_FALSE(host.error);
    // Nothing left for the tick.
    ASSERT_TRUE(save_appearance_if_dirty(host).ok());
    // The commit cleared the pending sizes, so a later tick finds nothing to do and does not write
    // a second time.
    EXPECT_EQ(host.controls_saves, 1);
}

TEST(SizeControls, AFailedSavePutsTheStoredSizesBackOnScreen) {
    RecordingHost host;
    // Known stored sizes, different from the ones applied below in all three fields, so a partial
    // restore would be noticed.
    host.dir.write("dock-settings.json", R"({"iconSize":40,"hoverScale":1.2,"bottomGap":8})");
    (void)appearance::reload_settings(host.store);
    ASSERT_EQ(host.store.appearance.iconSize, 40);
    host.settings_window = true;
    host.controls_save_fails = true;

    // Returns ok although the save fails: the failure has been dealt with by going back, and is
    // reported through the notice and the error text.
    ASSERT_TRUE(apply_live_controls(host, Controls{44, 1.5, 12}, true).ok());
    EXPECT_EQ(host.controls_saves, 1);
    EXPECT_EQ(host.store.appearance.controls(), (Controls{40, 1.2, 8}));
    EXPECT_FALSE(host.store.live_controls);
    // The last layout used the stored sizes, after the live preview's.
    EXPECT_EQ(host.relayout_icon_sizes, (std::vector<double>{44, 40}));
    // The technical reason is kept here, while the settings window gets a general sentence.
    EXPECT_EQ(host.error, "dock-settings.json is locked");
    EXPECT_EQ(host.state.settings_notice, "无法保存外观设置，已恢复上次保存的值。");
    EXPECT_EQ(host.state.settings_notice_kind, kNoticeFailure);
    ASSERT_FALSE(host.syncs.empty());
    // The open settings window has to hear about the failure in the last sync, since its sliders
    // still show the rejected values until then.
    EXPECT_EQ(host.syncs.back().notice_kind, kNoticeFailure);
}

TEST(SizeControls, NonInteractiveRunsPreviewButNeverWrite) {
    RecordingHost host;
    host.is_interactive = false;
    // Even a committed change stays a preview in such a run: the size applies to the screen, and
    // no settings file comes into being.
    ASSERT_TRUE(apply_live_controls(host, Controls{44, 1.5, 12}, true).ok());
    EXPECT_EQ(host.store.appearance.iconSize, 44);
    EXPECT_EQ(host.controls_saves, 0);
    EXPECT_FALSE(host.dir.exists("dock-settings.json"));
}

// --- Settings window and quick controls -------------------------------------------------------

MainWindowAction action(MainWindowAction::Value v) {
    // Shortens the tests below; it has nothing to do with RecordingHost::action.
    return MainWindowAction{std::move(v)};
}

TEST(MainWindowActions, PinsSaveReportsSavedWithTheNeutralKind) {
    RecordingHost host;
    host.settings_window = true;
    appearance::App a = item("notepad");
    auto repaint = apply_main_window_action(host, action(main_window_action::Pins{{a}}));
    ASSERT_TRUE(repaint.ok());
    // True asks the caller to repaint the settings window, which now has a new notice to show.
    EXPECT_TRUE(repaint.value());
    EXPECT_EQ(host.state.settings_notice, "已保存");
    EXPECT_EQ(host.state.settings_notice_kind, kNoticeNeutral);
    // One action leads to one sync, and that sync already carries the notice. It is sent because
    // the settings window exists on this host.
    ASSERT_EQ(host.syncs.size(), 1u);
    EXPECT_EQ(host.syncs[0].notice, "已保存");

    host.pins_save_fails = true;
    ASSERT_TRUE(apply_main_window_action(host, action(main_window_action::Pins{{a}})).ok());
    EXPECT_EQ(host.state.settings_notice, "无法保存固定应用，请重试。");
    // A failed save still returns ok. The outcome is in the text and the kind, and both are
    // replaced, so nothing of the earlier success remains.
    EXPECT_EQ(host.state.settings_notice_kind, kNoticeFailure);
}

TEST(MainWindowActions, WritesHappenInEveryRunAndReportTheirKind) {
    struct Case {
        MainWindowAction::Value value;
        std::string key;
        // The text expected after the action in both outcomes. The kind tells success from
        // failure, so code that shows the text has to look at the kind.
        std::string notice;
    };
    const std::vector<Case> cases = {
        {main_window_action::DesktopClock{{true, 2, 10, 20}}, "DesktopClock",
         "未能保存桌面时钟设置。"},
        {main_window_action::Theme{2}, "Theme", "未能保存主题设置。"},
        {main_window_action::Season{appearance::SeasonKind::Winter}, "DockSeason",
         "未能保存四季动效设置。"},
        {main_window_action::WaveStyle{12}, "WaveStyle", "未能保存频谱样式设置。"},
        {main_window_action::ToggleWaveColorFromCover{}, "WaveColorFromCover",
         "未能保存频谱取色设置。"},
        {main_window_action::ToggleNotificationBell{}, "ShowNotificationBell",
         "未能保存通知图标设置。"},
    };
    for (const Case& c : cases) {
        for (const bool failing : {false, true}) {
            RecordingHost host;
            // Unlike the dock commands, these actions write in a run that is not interactive too.
            host.is_interactive = false;
            if (failing) {
                host.failing_keys = {c.key};
            }
            ASSERT_TRUE(apply_main_window_action(host, action(c.value)).ok()) << c.key;
            // Exactly one write per action, also when it fails: there is no second attempt.
            ASSERT_EQ(host.writes().size(), 1u) << c.key;
            EXPECT_TRUE(host.writes()[0].starts_with("write " + c.key + "=")) << c.key;
            EXPECT_EQ(host.state.settings_notice, c.notice);
            EXPECT_EQ(host.state.settings_notice_kind, failing ? kNoticeFailure : kNoticeSuccess)
                << c.key;
        }
    }
    RecordingHost wave;
    ASSERT_TRUE(apply_main_window_action(wave, action(main_window_action::WaveStyle{12})).ok());
    // The payload is brought into range before it is stored: 12 becomes 7.
    EXPECT_EQ(wave.store.preferences.WaveStyle, 7);
}

TEST(MainWindowActions, TheBellKeepsTheErrorTextAndRelaysOut) {
    RecordingHost host;
    host.failing_keys = {"ShowNotificationBell"};
    ASSERT_TRUE(
        apply_main_window_action(host, action(main_window_action::ToggleNotificationBell{})).ok());
    // The text of the failed write is kept in the host's error slot besides the notice, and a
    // later successful write has to clear it again, as the end of this test shows.
    EXPECT_EQ(host.error, "disk full");
    EXPECT_FALSE(host.store.preferences.ShowNotificationBell);  // kept in memory
    EXPECT_TRUE(host.logged("relayout"));
    host.failing_keys.clear();
    ASSERT_TRUE(
        apply_main_window_action(host, action(main_window_action::ToggleNotificationBell{})).ok());
    EXPECT_FALSE(host.error);
}

TEST(MainWindowActions, LightingOffClosesQuickControlsAndStopsRecipes) {
    RecordingHost host;
    ASSERT_TRUE(
        appearance::patch_preferences(host.store, "LightingEnabled", json::Value::boolean(true))
            .ok());
    // A text from an earlier action, to show that a successful toggle changes the kind but leaves
    // the text alone.
    host.state.settings_notice = "earlier";
    ASSERT_TRUE(apply_main_window_action(host, action(main_window_action::ToggleLighting{})).ok());
    EXPECT_TRUE(host.logged("close quick controls"));
    // Recipe runs would otherwise go on working with lights after the feature was turned off.
    EXPECT_TRUE(host.logged("cancel recipes"));
    EXPECT_EQ(host.state.settings_notice, "earlier");
    EXPECT_EQ(host.state.settings_notice_kind, kNoticeSuccess);

    RecordingHost failing;
    failing.failing_keys = {"LightingEnabled"};
    ASSERT_TRUE(
        apply_main_window_action(failing, action(main_window_action::ToggleLighting{})).ok());
    // When the write fails, nothing is shut down, and the notice gets its own text in place of the
    // earlier one.
    EXPECT_FALSE(failing.logged("close quick controls"));
    EXPECT_EQ(failing.state.settings_notice, "未能保存米家灯光设置。");
    EXPECT_EQ(failing.state.settings_notice_kind, kNoticeFailure);
}

TEST(MainWindowActions, LaunchAtLoginIsOnlyRecordedWithADataFolder) {
    RecordingHost host;
    host.is_data_dir_given = true;
    ASSERT_TRUE(
        apply_main_window_action(host, action(main_window_action::ToggleLaunchAtLogin{})).ok());
    // With a data folder given, the flag changes but the system's autostart entry is not touched,
    // so a trial run cannot alter what starts at login.
    EXPECT_TRUE(host.login);
    EXPECT_FALSE(host.logged("autostart on"));

    RecordingHost failing;
    failing.actions_fail = true;
    ASSERT_TRUE(
        apply_main_window_action(failing, action(main_window_action::ToggleLaunchAtLogin{})).ok());
    EXPECT_TRUE(failing.logged("autostart on"));
    // Without a data folder the autostart entry is the real setting. When changing it fails, the
    // flag keeps its old value, so the switch does not claim something that is not in effect.
    EXPECT_FALSE(failing.login);
    EXPECT_EQ(failing.state.settings_notice_kind, kNoticeFailure);
}

TEST(MainWindowActions, QuitAndCloseSaveThePendingSizesFirst) {
    for (const bool quit : {true, false}) {
        RecordingHost host;
        host.settings_window = true;
        // Not committed, so the sizes are shown but still pending when the action arrives.
        ASSERT_TRUE(apply_live_controls(host, Controls{30, 1.2, 4}, false).ok());
        // Removes the relayout of the preview, so the first line below is the first thing the
        // action itself did.
        host.log.clear();
        const MainWindowAction a =
            quit ? action(main_window_action::Quit{}) : action(main_window_action::CloseWindow{});
        ASSERT_TRUE(apply_main_window_action(host, a).ok());
        // Once the window is destroyed or the run has quit, no later tick may come to save these
        // sizes, so the save has to be first.
        EXPECT_EQ(host.log.front(), "save controls");
        EXPECT_EQ(host.log.back(), quit ? "quit" : "destroy settings");
    }
}

TEST(MainWindowActions, CloseGoesThroughAFailedSaveAndTellsItOnTheDock) {
    struct Case {
        bool save_fails;
        bool relayout_fails;
    };
    // From a clean save, through a save that fails and is rolled back, to a rollback whose
    // relayout fails as well. The window must close in each case; a settings problem may not keep
    // it open.
    for (const Case c : {Case{false, false}, Case{true, false}, Case{true, true}}) {
        RecordingHost host;
        host.settings_window = true;
        const double stored = host.store.appearance.iconSize;
        ASSERT_TRUE(apply_live_controls(host, Controls{30, 1.2, 4}, false).ok());
        // Switched on after the preview, so that the preview's own relayout succeeds and the
        // failure falls into the closing step.
        host.controls_save_fails = c.save_fails;
        host.relayout_fails = c.relayout_fails;
        const auto closed =
            apply_main_window_action(host, action(main_window_action::CloseWindow{}));
        // A failed save is handled and gives ok; an error comes back only when the relayout fails
        // too, and even then the window is gone.
        EXPECT_EQ(closed.ok(), !c.relayout_fails);
        EXPECT_TRUE(host.logged("destroy settings"));
        EXPECT_FALSE(host.settings_window);
        if (c.save_fails) {
            // The settings window can no longer show the failure, so it is told on the dock.
            EXPECT_EQ(host.notices,
                      std::vector<std::string>{std::string(kAppearanceRestoredNotice)});
            EXPECT_EQ(host.store.appearance.iconSize, stored);  // the stored size is back
        } else {
            EXPECT_TRUE(host.notices.empty());
        }
    }
    // Nothing pending: a failure notice left from earlier is not told again.
    RecordingHost idle;
    idle.settings_window = true;
    // Just the kind is set, with no sizes pending. Closing has to judge by the save it made itself
    // and not by this leftover.
    idle.state.settings_notice_kind = kNoticeFailure;
    ASSERT_TRUE(apply_main_window_action(idle, action(main_window_action::CloseWindow{})).ok());
    EXPECT_TRUE(idle.notices.empty());
}

TEST(MainWindowActions, TaskbarHidingActsOnlyWhileTheDockIsOn) {
    RecordingHost host;
    // The direction follows the running guard here and not taskbar_shown(), which still answers
    // true on this host; that is why the expected action is to show the taskbar.
    host.guard = true;
    ASSERT_TRUE(
        apply_main_window_action(host, action(main_window_action::ToggleTaskbarHiding{})).ok());
    EXPECT_EQ(host.log, std::vector<std::string>{"show taskbar"});
    host.enabled = false;
    host.log.clear();
    ASSERT_TRUE(
        apply_main_window_action(host, action(main_window_action::ToggleTaskbarHiding{})).ok());
    // With the dock off the toggle does nothing, since hiding the taskbar would leave the user
    // without either.
    EXPECT_TRUE(host.log.empty());
}

TEST(PanelResults, QuickControlsBitsAreWrittenOnlyInInteractiveRuns) {
    RecordingHost host;
    ASSERT_TRUE(apply_panel_result(host, panel_result::QuickControlsBits{7}, true).ok());
    EXPECT_EQ(host.writes(), std::vector<std::string>{"write QuickControls=7"});
    // The whole bit set is stored as one number, so the value replaces the old one and is not
    // combined with it.
    EXPECT_EQ(host.store.preferences.QuickControls, 7u);

    RecordingHost timed;
    timed.is_interactive = false;
    ASSERT_TRUE(apply_panel_result(timed, panel_result::QuickControlsBits{7}, true).ok());
    // Panel results follow the dock commands in this, not the settings window, whose actions write
    // in every run.
    EXPECT_TRUE(timed.writes().empty());
}

TEST(PanelResults, ABackgroundAppChangesTheMatchingPin) {
    appearance::App qq_pin = item("Tencent.QQ");
    appearance::App tool_pin = item("C:\\Apps\\Tool.exe");  // an ordinary pin
    appearance::App music_pin = item("C:\\Apps\\Music.exe");
    // Makes this pin a candidate for matching by image path. The tool pin lacks the flag and can
    // be matched by id alone.
    music_pin.Background = true;
    RecordingHost host;
    // Saved directly through the store, past the host, so the pins are in place and the log starts
    // empty.
    ASSERT_TRUE(appearance::save_pins(host.store, std::vector{qq_pin, tool_pin, music_pin}).ok());

    appearance::App qq = item("tencent.qq");  // ids match ignoring ASCII case
    appearance::App music = item("music-app");
    // Equals the id of the music pin apart from case, while the app's own id, "music-app", matches
    // no pin.
    music.ImagePath = "c:\\apps\\music.exe";
    appearance::App tool = item("tool");
    tool.ImagePath = "C:\\Apps\\Tool.exe";  // only background pins match by image path
    ASSERT_TRUE(apply_panel_result(host, panel_result::PinApp{qq, false}, true).ok());
    ASSERT_TRUE(apply_panel_result(host, panel_result::PinApp{music, true}, true).ok());
    ASSERT_TRUE(apply_panel_result(host, panel_result::PinApp{tool, true}, true).ok());
    // When a pin matches, the stored pin's id is used together with the panel's record:
    // "Tencent.QQ" with "tencent.qq". Using the panel's id there would leave the old pin in place
    // and add a second one. The tool matches no pin, so it goes in under its own id.
    EXPECT_EQ(host.log, (std::vector<std::string>{"unpin Tencent.QQ with tencent.qq",
                                                  "pin C:\\Apps\\Music.exe with music-app",
                                                  "pin tool with tool"}));

    host.actions_fail = true;
    ASSERT_TRUE(apply_panel_result(host, panel_result::PinApp{qq, true}, true).ok());
    EXPECT_EQ(host.notices, std::vector<std::string>{"无法保存常驻应用设置"});
}

TEST(DockEnabledSaves, BothKeysWhenTurningOffAndTheNoticeTellsAFailure) {
    RecordingHost host;
    save_dock_enabled(host, false);
    // Turning the dock off also clears the taskbar hiding, so the next start does not hide the
    // taskbar with no dock to replace it.
    EXPECT_EQ(host.writes(), (std::vector<std::string>{"write DockEnabled=false",
                                                       "write HideWindowsTaskbar=false"}));
    // Success leaves the notice as it was.
    EXPECT_EQ(host.state.settings_notice, "");

    RecordingHost failing;
    failing.failing_keys = {"DockEnabled"};
    save_dock_enabled(failing, true);
    // Turning the dock on writes one key; whether the taskbar is hidden stays the user's choice.
    EXPECT_EQ(failing.writes(), std::vector<std::string>{"write DockEnabled=true"});
    EXPECT_EQ(failing.state.settings_notice, "无法保存 Dock 设置。");
    EXPECT_EQ(failing.state.settings_notice_kind, kNoticeFailure);
}

}  // namespace
}  // namespace vellora::dock
