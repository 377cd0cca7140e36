// The system area over a dock run: what a click on each button reaches through the dock's
// services, the Win+D of the show-desktop strip as a keyboard hook sees it, the input-method
// indicator's menu or notice, the Start button's fallbacks and the media commands.

#include <windows.h>

#include "dock/system_area_win.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dock/dock_commands_win.hpp"
#include "dock/dock_window_win.hpp"
#include "dock/item_layout.hpp"
#include "dock/menu_models_win.hpp"
#include "dock/status_snapshot_win.hpp"
#include "input_method/input_method_win.hpp"
#include "start_placement/placement_rules.hpp"
#include "testing/keyboard_watch_win.hpp"
#include "windowing/test_window_class_win.hpp"
#include "windowing/window_class_win.hpp"

namespace vellora::dock {
namespace {

using vellora::testing::KeyboardWatch;
using windowing::testing::dock_class_instance;
using windowing::testing::pump_messages;

using Log = std::shared_ptr<std::vector<std::string>>;

// Notes each panel request in the shared log and then answers false. The clicks in the tests are
// still expected to give true, so a click's result tells that the area handled it, not what the
// panel service returned.
struct RecordingPanels final : PanelService {
    explicit RecordingPanels(Log l) : log(std::move(l)) {}
    Result<bool> open_status_panel(StatusPanelKind kind, PopupAnchor) override {
        log->push_back(kind == StatusPanelKind::Calendar ? "calendar" : "notifications");
        return false;
    }
    bool status_panel_open() const override { return false; }
    void close_status_panel() override {}
    void update_desktop_clock(const appearance::ClockConfig&, Instant) override {}
    SeasonalRenderer seasonal_renderer() const override { return {}; }
    // Shared with the fixture: the dock's services own this recorder through a unique_ptr, while
    // the test goes on reading and clearing the same vector through its own pointer.
    Log log;
};

struct RecordingQuickControls final : QuickControlsService {
    explicit RecordingQuickControls(Log l) : log(std::move(l)) {}
    Result<bool> open(QuickPage page, PopupAnchor) override {
        log->push_back("quick controls " + std::to_string(static_cast<int>(page)));
        return false;
    }
    std::optional<QuickPanelState> state() const override { return std::nullopt; }
    void close() override {}
    void start_device_refresh() override {}
    Log log;
};

struct RecordingGuard final : TaskbarGuardService {
    explicit RecordingGuard(Log l) : log(std::move(l)) {}
    bool running() const override { return true; }
    Result<void> set_taskbar_hidden(bool) override { return {}; }
    bool signal_start_menu() override {
        log->push_back("start menu event");
        return true;
    }
    void stop() override {}
    Log log;
};

struct RecordingMedia final : MediaService {
    explicit RecordingMedia(Log l) : log(std::move(l)) {}
    bool has_session() const override { return true; }
    std::optional<std::string> source_key() const override { return "player.exe"; }
    // Stays true whatever command was posted, so a second command logged as paused must come from
    // the state the dock itself remembers.
    bool playing() const override { return true; }
    std::optional<std::string> title() const override { return "Song - Band"; }
    void forget_session() override {}
    std::optional<CaptureStats> capture_stats() const override { return std::nullopt; }
    // The flag is logged as it arrives. It is the state the command starts from, not the one it
    // asks for: Play/Pause sent while playing is logged as "media 1 playing" and asks for a pause.
    bool post_command(std::uint8_t button, bool playing) override {
        log->push_back("media " + std::to_string(button) + (playing ? " playing" : " paused"));
        return true;
    }
    std::uint32_t source_process_id() const override { return 0; }
    bool set_capture_process(std::uint32_t) override { return false; }
    SpectrumBands spectrum_bands() const override { return {}; }
    std::optional<graphics::Rgb8> cover_colour() const override { return std::nullopt; }
    Log log;
};

// A dock of two items laid out at (600, 880) on a 1920 x 1040 work area, with recording panels:
// items 330 wide with a padding of 12, so the area begins at content x 20 + 326 = 346 DIP and
// its centre line lies at bar top 74 + 27 = 101 DIP.
class SystemAreaRun : public ::testing::Test {
  protected:
    // The order matters at both ends: the recorders go in after minimal_dock_services(), whose
    // assignment would otherwise replace them, and layout_rest_frames runs last because it works
    // from the metrics filled in before it.
    void SetUp() override {
        run_.instance = dock_class_instance();
        DockState& s = run_.state;
        s.services = minimal_dock_services();
        s.services.panels = std::make_unique<RecordingPanels>(log_);
        s.services.quick_controls = std::make_unique<RecordingQuickControls>(log_);
        // At scale 1 a DIP is a pixel, which lets at() add DIP offsets straight to the window's
        // pixel origin.
        s.scale = 1;
        s.monitor.work = PixelRect{0, 0, 1920, 1040};
        s.monitor.monitor = PixelRect{0, 0, 1920, 1080};
        s.metrics.side_padding = 12;
        s.metrics.spacing = 14;
        s.metrics.icon_size = 32;
        s.metrics.max_zoom = 0.5;
        s.metrics.bar_height = 56;
        s.metrics.fit_ratio = 1;
        s.metrics.items_width = 330;
        s.metrics.content_width = 567;
        s.settings.appearance.horizontalPadding = 12;
        s.settings.preferences.ShowNotificationBell = false;
        s.rectangle.origin = PixelPoint{600, 880};
        s.rectangle.content_x_dip = 20;
        s.rectangle.bar_top_dip = 74;
        layout_rest_frames(s.metrics, 3, s.frames);
    }

    // The screen point dx DIP right of the area's left edge, on the centre line.
    static PixelPoint at(double dx) {
        // at(150) is (1096, 981). The numbers repeat what SetUp sets, the origin (600, 880) among
        // them, and are not read from the state, so a change there has to be made here too. The
        // cast drops any fraction of a pixel.
        return PixelPoint{static_cast<std::int32_t>(600 + 346 + dx), 880 + 101};
    }

    // True means the area dealt with the click; false leaves it to others, as for a gap or a media
    // button.
    Result<bool> click(double dx) { return on_system_area_click(run_, at(dx)); }

    Log log_ = std::make_shared<std::vector<std::string>>();
    DockRun run_{DockRunOptions{}};
};

TEST_F(SystemAreaRun, EachButtonOpensItsPanelThroughTheServices) {
    EXPECT_EQ(hit_test_system_area(run_, at(150)), kClockButton);
    ASSERT_TRUE(click(150).value()) << "the clock";
    ASSERT_TRUE(click(100).value()) << "quick controls";
    ASSERT_TRUE(click(19).value()) << "tray overflow opens";
    EXPECT_NE(run_.popups.tray_overflow, nullptr);
    // The same point toggles: the second click moves the popup out of tray_overflow into the
    // closing list, where it lives on while it fades.
    ASSERT_TRUE(click(19).value()) << "and closes again";
    EXPECT_EQ(run_.popups.tray_overflow, nullptr);
    EXPECT_FALSE(run_.popups.closing.empty()) << "it fades out from the closing list";
    EXPECT_FALSE(click(130).value()) << "between quick controls and the clock";
    EXPECT_EQ(*log_, (std::vector<std::string>{"calendar", "quick controls 0"}));
    EXPECT_TRUE(run_.state.hover_pause.has_value()) << "opening keeps hover quiet";

    // With the bell the clock moves right and the bell takes its place.
    log_->clear();
    run_.state.settings.preferences.ShowNotificationBell = true;
    ASSERT_TRUE(click(150).value());
    ASSERT_TRUE(click(180).value());
    EXPECT_EQ(*log_, (std::vector<std::string>{"notifications", "calendar"}));
}

// Switching the dock off takes every popup away at once: nothing is left fading out over the
// desktop of a dock that is gone.
TEST_F(SystemAreaRun, SwitchingTheDockOffTakesAnOpenOrFadingPopupAwayAtOnce) {
    // The second click leaves a popup in the closing list and the third opens the overflow again,
    // so the switch-off can meet both kinds.
    ASSERT_TRUE(click(19).value());
    ASSERT_TRUE(click(19).value());
    ASSERT_FALSE(run_.popups.closing.empty());
    ASSERT_TRUE(click(19).value());
    ASSERT_NE(run_.popups.tray_overflow, nullptr);
    ASSERT_NE(FindWindowW(nullptr, L"Vellora Vesk Tray Overflow"), nullptr);

    // No messages are pumped between this call and the checks, so the windows have to be gone by
    // the time it returns; a fade finished later by a timer would fail here.
    ASSERT_TRUE(set_dock_enabled(run_, false).ok());
    EXPECT_EQ(run_.popups.tray_overflow, nullptr);
    EXPECT_TRUE(run_.popups.closing.empty());
    // Searches by title over all top-level windows, so it also finds a popup that the run has
    // forgotten but not destroyed. A second running dock with its tray open would upset it.
    EXPECT_EQ(FindWindowW(nullptr, L"Vellora Vesk Tray Overflow"), nullptr);
}

TEST_F(SystemAreaRun, TheMediaButtonsAreLeftToTheItemClick) {
    // The media section takes up the first 227 DIP of the area when shown, so 180 now falls on
    // Play/Pause.
    run_.state.items.media_shown = true;
    EXPECT_EQ(hit_test_system_area(run_, at(180)), kPlayPauseButton);
    EXPECT_FALSE(click(180).value());
    EXPECT_TRUE(log_->empty());
}

TEST_F(SystemAreaRun, TheShowDesktopStripSendsWinD) {
    KeyboardWatch watch;
    ASSERT_TRUE(watch.hooked());
    const Result<bool> handled = click(227);
    ASSERT_TRUE(handled.ok());
    EXPECT_TRUE(*handled);
    // The flag is true for a release. D goes down and up while the Windows key is held; a D
    // pressed outside that hold would reach the focused window as a plain letter.
    const std::vector<std::pair<DWORD, bool>> expected{
        {VK_LWIN, false}, {'D', false}, {'D', true}, {VK_LWIN, true}};
    EXPECT_EQ(watch.keys(expected.size()), expected);
}

TEST_F(SystemAreaRun, TheInputMethodIndicatorOpensItsMenuOrTellsItCannotReadIt) {
    ASSERT_TRUE(click(53).value());
    // What the system lets the dock read decides between the two.
    std::vector<menus::MenuEntry> rows;
    // Read again after the click, so the test counts on the focus not having moved in between. The
    // rows stay empty both when there is no focus target and when its menu has no entries, and
    // both must lead to the notice.
    if (const input_method::FocusTarget focus = input_method::read_focus_target(); focus.present) {
        rows = input_method_menu_now(focus);
    }
    if (rows.empty()) {
        ASSERT_TRUE(run_.state.notice.has_value());
        EXPECT_EQ(run_.state.notice->text, kInputMethodUnreadable);
        EXPECT_FALSE(run_.popups.menu.has_value());
    } else {
        ASSERT_TRUE(run_.popups.menu.has_value());
        EXPECT_EQ(run_.popups.menu->model().entries().size(), rows.size());
    }
}

TEST_F(SystemAreaRun, StartGoesToTheGuardWithTheOverhangOnTheGlassWindow) {
    DockState& s = run_.state;
    s.services.taskbar_guard = std::make_unique<RecordingGuard>(log_);
    HWND glass = CreateWindowExW(0, windowing::kDockWindowClass, L"glass", WS_POPUP, 0, 0, 10, 10,
                                 nullptr, nullptr, run_.instance, nullptr);
    ASSERT_NE(glass, nullptr);
    s.glass_window.emplace(glass);

    // A press that began with the Start menu in front, released once it has gone, only closed
    // it.
    s.pointer.start_was_foreground_at_press = true;
    // The flag works once: this call clears it and does nothing else, so the same call below
    // reaches the guard.
    open_start_menu(run_);
    EXPECT_FALSE(s.pointer.start_was_foreground_at_press);
    EXPECT_TRUE(log_->empty());
    EXPECT_FALSE(s.start_menu_expected_until.has_value());

    open_start_menu(run_);
    EXPECT_EQ(*log_, std::vector<std::string>{"start menu event"});
    ASSERT_TRUE(s.start_menu_expected_until.has_value());
    EXPECT_TRUE(start_menu_expected(s.start_menu_expected_until, system_clock().now()));
    // Z = 16, c = 11: min(8, 6) - (11 - 16) + 4 = 15 pixels, stored as 16.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(
                  GetPropW(glass, start_placement::kStartIconOverhangProperty)),
              16u);
    // GetPropW gives null for a missing property, so storing the overhang plus one keeps an
    // overhang of 0 apart from none. Windows wants properties removed before their window is
    // destroyed.
    RemovePropW(glass, start_placement::kStartIconOverhangProperty);
}

TEST_F(SystemAreaRun, AMediaCommandGoesOutOnlyWithAKnownSource) {
    DockState& s = run_.state;
    s.services.media = std::make_unique<RecordingMedia>(log_);
    MediaSource source;
    send_media_card_command(run_, kPlayPauseButton, source);
    EXPECT_TRUE(log_->empty()) << "no source known";

    source.known = true;
    send_media_card_command(run_, kPlayPauseButton, source);
    send_media_card_command(run_, kPlayPauseButton, source);
    // The second command follows the state the first one asked for.
    EXPECT_EQ(*log_, (std::vector<std::string>{"media 1 playing", "media 1 paused"}));
    ASSERT_TRUE(s.media_commands.pending_playing.has_value());
    // Two toggles from playing: the first leaves paused pending, the second playing again.
    EXPECT_TRUE(s.media_commands.pending_playing->playing);
    EXPECT_TRUE(s.media_commands.last_command.has_value());
}

}  // namespace
}  // namespace vellora::dock
