/*
 * Drives refresh_dock_state, which merges a window scan into the dock's ItemModel, and the slot
 * that lets one scan worker run at a time. FakeServices plays the dock around it: it logs the
 * steps by name, so tests can check which ran and in what order, and answers from members a test
 * has set. For a background scan, spawn_window_scan hands the fake a Sender, the test sends a
 * ScanResult through it, and apply_window_scan takes it up and refreshes. The last tests cover the
 * theme and scan timing rules, which need no model.
 */
#include "dock/scan_apply.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vellora::dock {
namespace {

using std::chrono::milliseconds;

// Each field follows from the id, so lists with different ids also differ as pins, which is what
// makes a scan stale.
App pin(std::string id, bool background = false) {
    App a;
    a.Id = std::move(id);
    a.Name = a.Id;
    a.LaunchItem = "C:\\apps\\" + a.Id + ".exe";
    a.Background = background;
    return a;
}

// Both process ids get the same value, so a case that passes another pid changes the window's
// process and its host together.
WindowEntry window(WindowHandle handle, std::uint32_t pid, std::string title = "Window") {
    WindowEntry w;
    w.title = std::move(title);
    w.window = handle;
    w.process_id = pid;
    w.host_process_id = pid;
    return w;
}

// The defaults describe an app that is not running: no windows and kStateNotRunning.
DockItem item(std::string id, std::vector<WindowEntry> windows = {},
              std::uint8_t state = kStateNotRunning) {
    DockItem i;
    i.Id = std::move(id);
    i.Name = i.Id;
    i.windows = std::move(windows);
    i.state = state;
    return i;
}

std::vector<std::string> ids(const std::vector<DockItem>& items) {
    std::vector<std::string> out;
    for (const DockItem& i : items) out.push_back(i.Id);
    return out;
}

// Records every call in order; answers from its members.
class FakeServices : public RefreshServices {
  public:
    std::vector<std::string> calls;
    Preferences prefs;
    // What the next reload_settings puts into prefs. A test stages a settings change by making the
    // two differ; the refresh can then compare the values before and after the reload.
    Preferences prefs_after_reload;
    std::vector<App> pin_list;
    Appearance style;
    bool visible_settings_change = false;
    std::vector<DockItem> collected;
    StatusSnapshot status{"10:00:00", "5月1日 周三", "英", false, 1};
    std::optional<SettingsWindowShow> settings_show;
    bool busy = false;
    bool hover_pending = false;
    bool foreground_changed = false;
    // The system's theme setting: 0 is dark, 1 is light, and an empty value means it could not be
    // read.
    std::optional<std::uint32_t> registry_light = 0;
    std::optional<Error> relayout_error;
    double placement_width = 1920;
    // Not owned. The fixture sets it, and it must be set before a refresh lays the dock out,
    // because relayout uses it without a null check.
    ItemModel* model = nullptr;
    std::vector<std::pair<std::vector<App>, bool>> started_scans;
    // Reply ends of the started scans, in start order. Keeping them lets a test decide when a
    // worker answers, or end it without an answer by resetting its sender.
    std::vector<Sender<ScanResult>> scan_senders;
    bool scan_thread_fails = false;

    FakeServices() {
        // Theme 0 follows the system setting. Copying prefs afterwards makes a reload change
        // nothing unless a test asks for it.
        prefs.Theme = 0;
        prefs_after_reload = prefs;
    }

    bool reload_settings() override {
        calls.push_back("reload_settings");
        prefs = prefs_after_reload;
        return visible_settings_change;
    }
    // The plain getters leave no entry in calls, so the expected lists do not depend on how often
    // a value is read.
    const Preferences& preferences() const override { return prefs; }
    std::span<const App> pins() const override { return pin_list; }
    const Appearance& appearance() const override { return style; }
    void close_quick_controls() override { calls.push_back("close_quick_controls"); }
    void cancel_all_recipe_runs() override { calls.push_back("cancel_all_recipe_runs"); }
    void sync_main_window() override { calls.push_back("sync_main_window"); }
    bool start_scan_worker(std::vector<App> pins, bool show, Sender<ScanResult> reply) override {
        calls.push_back("start_scan_worker");
        // The call is logged before the failure, so a failed start still shows in calls. The reply
        // sender is destroyed on return, and no scan is recorded.
        if (scan_thread_fails) return false;
        started_scans.emplace_back(std::move(pins), show);
        scan_senders.push_back(std::move(reply));
        return true;
    }
    std::vector<DockItem> collect_running_apps(std::span<const App>, bool) override {
        calls.push_back("collect_running_apps");
        return collected;
    }
    StatusSnapshot read_status_snapshot() override {
        calls.push_back("read_status_snapshot");
        return status;
    }
    std::optional<SettingsWindowShow> settings_window_show() override { return settings_show; }
    bool interaction_busy() const override { return busy; }
    void match_pending_launches(const ScanResult&) override {
        calls.push_back("match_pending_launches");
    }
    bool hover_intent_pending() const override { return hover_pending; }
    void drop_hover_intent() override { calls.push_back("drop_hover_intent"); }
    void hide_window_preview() override { calls.push_back("hide_window_preview"); }
    void clear_menu_anchor() override { calls.push_back("clear_menu_anchor"); }
    void close_previews() override {
        calls.push_back("close_previews");
        // Clears the model's previewed item as part of closing, so tests can check the closing
        // through the model as well as through calls.
        if (model) model->previewed_item.reset();
    }
    bool note_foreground_app() override {
        calls.push_back("note_foreground_app");
        return foreground_changed;
    }
    std::optional<std::uint32_t> apps_use_light_theme() override {
        calls.push_back("apps_use_light_theme");
        return registry_light;
    }
    void sample_backdrop_colors() override { calls.push_back("sample_backdrop_colors"); }
    void refresh_icons() override { calls.push_back("refresh_icons"); }
    Result<void> relayout(bool follow) override {
        // The flag chooses the monitor under the cursor or the primary one, and the logged name
        // keeps the two apart.
        calls.push_back(follow ? "relayout(cursor)" : "relayout(primary)");
        // An error returns before the rebuild, so the visible items stay as they were while the
        // full item list may already be new.
        if (relayout_error) return *relayout_error;
        // The layout rebuilds the visible items as the dock's relayout does.
        build_dock_items(model->items, style, placement_width,
                         system_area_width_dip(prefs.ShowNotificationBell, model->media_shown),
                         UrgencyFacts{model->flashing_windows, model->unread_badge});
        return {};
    }
    double placement_width_dip() const override { return placement_width; }
};

class ScanApply : public ::testing::Test {
  protected:
    // The switch is set before prefs is copied. If the reload brought back another value, the
    // scans built below would no longer match the settings and would be dropped as stale.
    ScanApply() {
        services.model = &model;
        services.pin_list = {pin("p1"), pin("p2"), pin("bg", true)};
        services.prefs.ShowWallpaperEngine = true;
        services.prefs_after_reload = services.prefs;
    }

    // Settings, pins p1 and p2 (p1 running), running apps, the resident pin and the bin.
    std::vector<DockItem> scan_items(std::vector<DockItem> running) const {
        // Tests rely on these positions: settings is 0, p1 is 1, p2 is 2 and running apps start at
        // 3. With no running app the list has five items.
        std::vector<DockItem> items{item(std::string(kSettingsItemId)),
                                    item("p1", {window(0x11, 11)}, kStateWindowOpen), item("p2")};
        for (DockItem& r : running) items.push_back(std::move(r));
        DockItem bg = item("bg");
        bg.Background = true;
        items.push_back(bg);
        items.push_back(item(std::string(kRecycleBinItemId)));
        return items;
    }

    // Pins and the switch are copied at the time of the call, so a scan is current until the test
    // changes either of them afterwards.
    ScanResult scan(std::vector<DockItem> running) const {
        ScanResult r;
        r.pins = services.pin_list;
        r.show_wallpaper_engine = services.prefs.ShowWallpaperEngine;
        r.items = scan_items(std::move(running));
        r.status = services.status;
        return r;
    }

    // Applies a first scan so the model holds a settled state, then forgets the calls.
    void settle(std::vector<DockItem> running) {
        // A failed ASSERT leaves only this helper; the calling test goes on. The calls are cleared
        // so that later checks see just the steps of the refresh under test.
        ASSERT_TRUE(refresh_dock_state(model, services, false, scan(std::move(running))).ok());
        services.calls.clear();
    }

    ItemModel model;
    FakeServices services;
};

TEST_F(ScanApply, FirstScanRunsEveryStepInOrder) {
    // The scan itself reports the settings item as not running. Its foreground mark in
    // items.all[0] has to come from this answer.
    services.settings_show = SettingsWindowShow::Foreground;
    services.registry_light = std::nullopt;
    auto changed = refresh_dock_state(model, services, false,
                                      scan({item("r1", {window(0x21, 21)}, kStateWindowOpen)}));
    ASSERT_TRUE(changed.ok());
    EXPECT_TRUE(*changed);
    // The model was empty, so the row's structure changes: popups tied to old frames go first, and
    // the layout comes last, after the new items and icons are in place. Since a scan was passed
    // in, nothing is collected and no worker starts.
    EXPECT_EQ(services.calls,
              (std::vector<std::string>{"reload_settings", "hide_window_preview",
                                        "clear_menu_anchor", "drop_hover_intent",
                                        "note_foreground_app", "apps_use_light_theme",
                                        "sample_backdrop_colors", "close_previews",
                                        "refresh_icons", "relayout(primary)"}));
    EXPECT_EQ(ids(model.items.all), (std::vector<std::string>{"vellora:settings", "p1", "p2",
                                                              "r1", "bg",
                                                              "vellora:recycle-bin"}));
    EXPECT_EQ(model.items.all[0].state, kStateForeground);
    EXPECT_TRUE(model.light_theme);  // the system setting could not be read
    EXPECT_EQ(model.status, services.status);
    EXPECT_EQ(model.items.visible.size(), 6u);
}

TEST_F(ScanApply, ScanWithNewClosedAndChangedWindows) {
    settle({item("r1", {window(0x21, 21)}, kStateWindowOpen),
            item("r2", {window(0x22, 22)}, kStateWindowOpen)});
    // The scan lists r1 before r2; this order reverses them. It takes effect with the next
    // refresh, hence the second settle with the same windows.
    model.running_order = {{"r2", 0}, {"r1", 1}};
    settle({item("r1", {window(0x21, 21)}, kStateWindowOpen),
            item("r2", {window(0x22, 22)}, kStateWindowOpen)});
    ASSERT_EQ(ids(model.items.visible),
              (std::vector<std::string>{"vellora:settings", "p1", "p2", "r2", "r1", "bg",
                                        "vellora:recycle-bin"}));

    // r1 closed, r3 new, p2 opened a window, r2's title changed.
    ScanResult next = scan({item("r2", {window(0x22, 22, "Renamed")}, kStateWindowOpen),
                            item("r3", {window(0x23, 23)}, kStateForeground)});
    // Position 2 is p2. A pin that starts running keeps its place and only gains windows and a
    // state.
    next.items[2].windows = {window(0x12, 12)};
    next.items[2].state = kStateWindowOpen;
    auto changed = refresh_dock_state(model, services, false, std::move(next));
    ASSERT_TRUE(changed.ok());
    EXPECT_TRUE(*changed);
    EXPECT_EQ(ids(model.items.visible),
              (std::vector<std::string>{"vellora:settings", "p1", "p2", "r2", "r3", "bg",
                                        "vellora:recycle-bin"}));
    EXPECT_EQ(model.items.all[3].windows[0].title, "Renamed");
    EXPECT_EQ(model.items.all[2].state, kStateWindowOpen);
    // r1 loses its entry along with its last window. r3 has no entry, so it stands behind the
    // ordered r2.
    EXPECT_EQ(model.running_order, (RunningOrder{{"r2", 0}}));
    // The row's structure changed: popups tied to frames are dropped and the dock laid out.
    EXPECT_NE(std::ranges::find(services.calls, "hide_window_preview"), services.calls.end());
    EXPECT_NE(std::ranges::find(services.calls, "relayout(primary)"), services.calls.end());
}

TEST_F(ScanApply, ContentChangeRefitsWithoutRelayout) {
    settle({item("r1", {window(0x21, 21)}, kStateWindowOpen)});
    // The ids and their order are unchanged; only the title and the state differ. That needs new
    // contents in the row but no new frames.
    ScanResult next = scan({item("r1", {window(0x21, 21, "New title")}, kStateForeground)});
    auto changed = refresh_dock_state(model, services, false, std::move(next));
    ASSERT_TRUE(changed.ok());
    EXPECT_TRUE(*changed);
    EXPECT_EQ(services.calls,
              (std::vector<std::string>{"reload_settings", "note_foreground_app",
                                        "apps_use_light_theme", "refresh_icons"}));
    // The visible list holds its own copies of the items, and no relayout has rebuilt it here, so
    // the refresh itself must carry the new title and state over.
    EXPECT_EQ(model.items.visible[3].windows[0].title, "New title");
    EXPECT_EQ(model.items.visible[3].state, kStateForeground);
}

TEST_F(ScanApply, UnchangedScanReportsNoChange) {
    settle({item("r1", {window(0x21, 21)}, kStateWindowOpen)});
    auto changed = refresh_dock_state(model, services, false,
                                      scan({item("r1", {window(0x21, 21)}, kStateWindowOpen)}));
    ASSERT_TRUE(changed.ok());
    EXPECT_FALSE(*changed);

    services.calls.clear();
    // Another app coming to the front is a change worth reporting even when the scan is identical,
    // but it does not move any frame.
    services.foreground_changed = true;
    changed = refresh_dock_state(model, services, false,
                                 scan({item("r1", {window(0x21, 21)}, kStateWindowOpen)}));
    EXPECT_TRUE(*changed);
    EXPECT_EQ(std::ranges::count(services.calls, "relayout(primary)"), 0);
}

TEST_F(ScanApply, UrgentItemsOfANewScanClaimPlacesOnACrowdedDock) {
    std::vector<DockItem> running;
    for (int i = 1; i <= 8; ++i) {
        running.push_back(item("r" + std::to_string(i),
                               {window(0x20 + i, 20 + static_cast<std::uint32_t>(i))},
                               kStateWindowOpen));
    }
    // Capacity 8: the bar holds settings, five middle items, the overflow item and the bin.
    services.placement_width = 40 + 36.25 * 8 - 6 + 271;
    settle(running);
    // The width comes to 595 DIP. Of the eleven items between settings and the bin (p1, p2, r1 to
    // r8, bg), four keep a place; the other seven, r3 to r8 and bg, go behind the overflow item.
    EXPECT_EQ(ids(model.items.visible),
              (std::vector<std::string>{"vellora:settings", "p1", "p2", "r1", "r2", "vellora:overflow",
                                        "vellora:recycle-bin"}));
    running[7].state = kStateForeground;           // r8 comes to the front
    // Attention is kept by window handle and not by item id: 0x26 is the handle the loop gave r6.
    model.flashing_windows.insert(0x20 + 6);       // r6 asks for attention
    auto changed = refresh_dock_state(model, services, false, scan(running));
    ASSERT_TRUE(changed.ok());
    // r6 and r8 take the two places of r1 and r2. The pins are not displaced, and the two
    // newcomers keep their order in the row.
    EXPECT_EQ(ids(model.items.visible),
              (std::vector<std::string>{"vellora:settings", "p1", "p2", "r6", "r8",
                                        "vellora:overflow", "vellora:recycle-bin"}));
    EXPECT_EQ(model.items.visible[5].Name, "更多应用 (+7)");  // r1..r5, r7 and bg
}

TEST_F(ScanApply, ScanFromOtherPinsIsDroppedAndANewScanStarts) {
    settle({});
    const auto before = model.items.all;
    // Built while the service lists three pins. The fourth is added below, so the scan no longer
    // matches and its r1 must not reach the model.
    ScanResult stale = scan({item("r1", {window(0x21, 21)}, kStateWindowOpen)});
    services.pin_list.push_back(pin("p3"));  // pinned while the scan ran
    auto changed = refresh_dock_state(model, services, false, std::move(stale));
    ASSERT_TRUE(changed.ok());
    EXPECT_FALSE(*changed);
    EXPECT_EQ(model.items.all, before);
    // Staleness is checked right after the settings reload, before any popup is closed or icon
    // refreshed. The replacement scan gets the current four pins.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"reload_settings", "start_scan_worker"}));
    ASSERT_EQ(services.started_scans.size(), 1u);
    EXPECT_EQ(services.started_scans[0].first.size(), 4u);
    EXPECT_TRUE(model.scan_slot.busy());

    // The same for a scan made under another Wallpaper Engine switch, while one is outstanding.
    services.calls.clear();
    ScanResult other_switch = scan({});
    other_switch.pins = services.pin_list;
    other_switch.show_wallpaper_engine = false;
    changed = refresh_dock_state(model, services, false, std::move(other_switch));
    EXPECT_FALSE(*changed);
    // The worker started above still holds the slot, so dropping this scan does not start another.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"reload_settings"}));
}

TEST_F(ScanApply, RefreshWithoutScanAbandonsTheRunningScanAndCollects) {
    settle({});
    spawn_window_scan(model, services);
    ASSERT_TRUE(model.scan_slot.busy());
    services.collected = scan_items({item("r9", {window(0x29, 29)}, kStateWindowOpen)});
    services.calls.clear();
    // With no scan passed in, the refresh gathers the items and the status itself, right after the
    // settings reload. A scan still running would be older than this result, so it is given up and
    // the slot is freed.
    auto changed = refresh_dock_state(model, services, false, std::nullopt);
    ASSERT_TRUE(changed.ok());
    EXPECT_TRUE(*changed);
    EXPECT_FALSE(model.scan_slot.busy());
    EXPECT_EQ(services.calls[1], "collect_running_apps");
    EXPECT_EQ(services.calls[2], "read_status_snapshot");
    EXPECT_EQ(model.items.all[3].Id, "r9");
    // The abandoned worker's late reply goes nowhere.
    EXPECT_FALSE(services.scan_senders[0].send(scan({})));
}

TEST_F(ScanApply, ApplyTakesAFinishedScanOnlyWhileNothingIsPressed) {
    settle({});
    // With no scan started, there is nothing to take: the result is a plain false and not an
    // error.
    auto none = apply_window_scan(model, services, false);
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(*none);

    spawn_window_scan(model, services);
    spawn_window_scan(model, services);  // one scan at a time
    ASSERT_EQ(services.started_scans.size(), 1u);
    // The flag is the Wallpaper Engine switch, passed on from the preferences the fixture set.
    EXPECT_EQ(services.started_scans[0].second, true);
    // The worker has not answered yet. Asking must not wait for it or free the slot.
    auto pending = apply_window_scan(model, services, false);
    EXPECT_FALSE(*pending);
    EXPECT_TRUE(model.scan_slot.busy());

    services.busy = true;
    // The send succeeds before anyone looks for the reply; the result waits in the channel until
    // apply_window_scan takes it.
    ASSERT_TRUE(services.scan_senders[0].send(scan({item("r1", {window(0x21, 21)})})));
    services.calls.clear();
    auto dropped = apply_window_scan(model, services, false);
    EXPECT_FALSE(*dropped);
    // Even while the user is pressing something, the result is first matched against waiting
    // launches. The rest is discarded: no settings reload, still five items, and a free slot so
    // that a newer scan can follow.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"match_pending_launches"}));
    EXPECT_FALSE(model.scan_slot.busy());
    EXPECT_EQ(model.items.all.size(), 5u);

    services.busy = false;
    spawn_window_scan(model, services);
    // Index 1 is the second scan that really started; the refused spawn above left no sender
    // behind.
    ASSERT_TRUE(services.scan_senders[1].send(scan({item("r1", {window(0x21, 21)})})));
    auto applied = apply_window_scan(model, services, false);
    EXPECT_TRUE(*applied);
    EXPECT_EQ(model.items.all.size(), 6u);

    // A worker that ends without a reply frees the slot.
    spawn_window_scan(model, services);
    // Resetting the sender closes the channel without a value. If that were taken for a scan still
    // running, the slot would stay busy and no scan could start again.
    services.scan_senders[2].reset();
    EXPECT_FALSE(*apply_window_scan(model, services, false));
    EXPECT_FALSE(model.scan_slot.busy());

    // A worker that could not start leaves the slot free for the next try.
    services.scan_thread_fails = true;
    spawn_window_scan(model, services);
    EXPECT_FALSE(model.scan_slot.busy());
}

TEST_F(ScanApply, PreviewsCloseWhenThePreviewedItemsWindowsChange) {
    settle({item("r1", {window(0x21, 21), window(0x22, 21)}, kStateWindowOpen)});
    struct Case {
        const char* label;
        std::vector<WindowEntry> windows;
        bool hover_pending;
        bool closes;
    };
    // Windows are compared by handle and process. Titles and order do not count: the second case
    // swaps both and the previews stay. A pending hover intent also keeps them open, as the last
    // case shows.
    const Case cases[] = {
        {"same windows", {window(0x21, 21), window(0x22, 21)}, false, false},
        {"same windows, other titles", {window(0x22, 21, "b"), window(0x21, 21, "a")}, false,
         false},
        {"a window closed", {window(0x21, 21)}, false, true},
        {"a window replaced", {window(0x21, 21), window(0x23, 21)}, false, true},
        {"window of another process", {window(0x21, 21), window(0x22, 99)}, false, true},
        {"changed while the hover intent waits", {window(0x21, 21)}, true, false},
    };
    for (const Case& c : cases) {
        // The case before may have left r1 with other windows, so each one starts from the same
        // two.
        settle({item("r1", {window(0x21, 21), window(0x22, 21)}, kStateWindowOpen)});
        // Set after settle, whose own refresh could close the preview and clear the value again.
        model.previewed_item = 4;  // frame 4 is visible item 3, r1
        services.hover_pending = c.hover_pending;
        auto changed = refresh_dock_state(model, services, false,
                                          scan({item("r1", c.windows, kStateWindowOpen)}));
        ASSERT_TRUE(changed.ok());
        EXPECT_EQ(std::ranges::count(services.calls, "close_previews"), c.closes ? 1 : 0)
            << c.label;
        EXPECT_EQ(model.previewed_item.has_value(), !c.closes) << c.label;
        // Reset here so that the settle of a following case would not run with a hover intent
        // pending.
        services.hover_pending = false;
    }
}

TEST_F(ScanApply, PreviewClosesWhenItsItemLeavesItsFrame) {
    settle({item("r1", {window(0x21, 21)}, kStateWindowOpen),
            item("r2", {window(0x22, 22)}, kStateWindowOpen)});
    // Frame 5 is visible item 4, one more than its position in the row.
    model.previewed_item = 5;  // r2
    // A pending hover intent spares previews when only an item's windows change. It must not spare
    // them here, where frame 5 no longer belongs to r2.
    services.hover_pending = true;
    // r1 quits: r2 moves to frame 4; the structure changed, so previews close once.
    auto changed = refresh_dock_state(model, services, false,
                                      scan({item("r2", {window(0x22, 22)}, kStateWindowOpen)}));
    ASSERT_TRUE(changed.ok());
    EXPECT_FALSE(model.previewed_item);
    // Two reasons to close meet in this refresh, the moved item and the new structure, yet the
    // previews are closed a single time.
    EXPECT_EQ(std::ranges::count(services.calls, "close_previews"), 1);
}

TEST_F(ScanApply, LightingSwitchClosesQuickControlsAndStopsRecipes) {
    settle({});
    // prefs is set directly, so the reload inside the refresh is what turns lighting off, and the
    // refresh sees the value change from true to false.
    services.prefs.LightingEnabled = true;
    services.prefs_after_reload.LightingEnabled = false;
    ASSERT_TRUE(refresh_dock_state(model, services, false, scan({})).ok());
    // Only the first four calls are compared; the ordinary refresh steps follow them. The running
    // recipes are cancelled after the quick controls close and before the main window is
    // synchronized.
    EXPECT_EQ((std::vector<std::string>(services.calls.begin(), services.calls.begin() + 4)),
              (std::vector<std::string>{"reload_settings", "close_quick_controls",
                                        "cancel_all_recipe_runs", "sync_main_window"}));

    services.calls.clear();
    // The earlier reload left prefs at false, so this turns lighting on. Nothing has to be
    // cancelled then, and cancel_all_recipe_runs is missing from the list.
    services.prefs_after_reload.LightingEnabled = true;
    ASSERT_TRUE(refresh_dock_state(model, services, false, scan({})).ok());
    EXPECT_EQ((std::vector<std::string>(services.calls.begin(), services.calls.begin() + 3)),
              (std::vector<std::string>{"reload_settings", "close_quick_controls",
                                        "sync_main_window"}));
}

TEST_F(ScanApply, MediaThemeAndSettingsChangesLayTheDockOut) {
    settle({});
    // The second argument says whether media is shown. The model had false, and the difference
    // alone calls for a layout, since media takes room in the system area.
    auto changed = refresh_dock_state(model, services, true, scan({}));
    EXPECT_TRUE(*changed);
    EXPECT_TRUE(model.media_shown);
    EXPECT_EQ(services.calls.back(), "relayout(primary)");

    services.calls.clear();
    // Theme 2 is light by choice, so the system setting is not read at all. The dock was dark
    // before, and the switch makes it sample the backdrop colours once.
    services.prefs_after_reload.Theme = 2;
    services.prefs_after_reload.FollowCursorMonitor = true;
    changed = refresh_dock_state(model, services, true, scan({}));
    EXPECT_TRUE(*changed);
    EXPECT_TRUE(model.light_theme);
    EXPECT_EQ(std::ranges::count(services.calls, "apps_use_light_theme"), 0);
    EXPECT_EQ(std::ranges::count(services.calls, "sample_backdrop_colors"), 1);
    EXPECT_EQ(services.calls.back(), "relayout(cursor)");

    services.calls.clear();
    // Media, theme and monitor choice are the same as in the refresh before, so the flag returned
    // by the reload is the one cause of this layout.
    services.visible_settings_change = true;
    changed = refresh_dock_state(model, services, true, scan({}));
    EXPECT_TRUE(*changed);
    EXPECT_EQ(services.calls.back(), "relayout(cursor)");
}

TEST_F(ScanApply, RelayoutErrorIsReturnedAndTheNewItemsStay) {
    settle({});
    // The layout is the last step, so by the time it fails the scan is already in items.all. The
    // caller gets the error, and nothing is rolled back.
    services.relayout_error = Error(kEFail, "layout failed");
    auto result = refresh_dock_state(model, services, false,
                                     scan({item("r1", {window(0x21, 21)}, kStateWindowOpen)}));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "layout failed");
    EXPECT_EQ(model.items.all[3].Id, "r1");
}

TEST_F(ScanApply, SettingsItemMarkFollowsTheSettingsWindow) {
    // The scan gives the settings item the same state in each case; the mark is worked out from
    // the dock's own window and written over it.
    const std::pair<std::optional<SettingsWindowShow>, std::uint8_t> cases[] = {
        {std::nullopt, kStateNotRunning},
        {SettingsWindowShow::Minimized, kStateAllMinimized},
        {SettingsWindowShow::Foreground, kStateForeground},
        {SettingsWindowShow::Shown, kStateWindowOpen},
    };
    for (const auto& [show, state] : cases) {
        services.settings_show = show;
        ASSERT_TRUE(refresh_dock_state(model, services, false, scan({})).ok());
        EXPECT_EQ(model.items.all[0].state, state);
    }
}

// Choice 2 is light and 1 is dark, whatever the system says. 0 and an unknown value such as 7
// follow the system, and an unreadable setting counts as light.
TEST(LightTheme, ChosenOrFollowingTheSystemLightWhenUnreadable) {
    EXPECT_TRUE(light_theme_for(2, 0));
    EXPECT_FALSE(light_theme_for(1, 1));
    EXPECT_FALSE(light_theme_for(0, 0));
    EXPECT_TRUE(light_theme_for(0, 1));
    EXPECT_TRUE(light_theme_for(0, std::nullopt));
    EXPECT_FALSE(light_theme_for(7, 0));
    EXPECT_TRUE(light_theme_for(7, std::nullopt));
}

// The flags are a waiting launch and a busy user, in that order. A waiting launch scans every 200
// ms even while busy; otherwise the interval is 1000 ms and being busy holds it back however long
// it has been. Both limits are inclusive: 199 ms is too early, 200 ms is due.
TEST(ScanCadence, FasterWhileALaunchWaitsAndPausedWhileBusy) {
    const Instant t0 = Instant{} + std::chrono::hours(1);
    EXPECT_FALSE(cadence_scan_due(t0 + milliseconds(199), t0, true, true));
    EXPECT_TRUE(cadence_scan_due(t0 + milliseconds(200), t0, true, true));
    EXPECT_FALSE(cadence_scan_due(t0 + milliseconds(999), t0, false, false));
    EXPECT_TRUE(cadence_scan_due(t0 + milliseconds(1000), t0, false, false));
    EXPECT_TRUE(cadence_scan_due(t0 + milliseconds(5000), t0, false, false));
    EXPECT_FALSE(cadence_scan_due(t0 + milliseconds(5000), t0, false, true));
}

TEST(ScanCadence, ShellHookStartsScansOnlyForALaunchOrTheGuard) {
    // An accepted code is not enough by itself: either flag, the waiting launch or the guard, must
    // be set as well.
    for (std::uint32_t code : {1u, 2u, 4u, 0x8004u}) {
        EXPECT_FALSE(shell_hook_starts_scan(code, false, false)) << code;
        EXPECT_TRUE(shell_hook_starts_scan(code, true, false)) << code;
        EXPECT_TRUE(shell_hook_starts_scan(code, false, true)) << code;
    }
    // These codes start nothing even with both flags set. The high bit is not simply masked off: 1
    // is accepted, but 0x8001 is not.
    for (std::uint32_t code : {3u, 6u, 0x8006u, 0x8001u}) {
        EXPECT_FALSE(shell_hook_starts_scan(code, true, true)) << code;
    }
}

}  // namespace
}  // namespace vellora::dock
