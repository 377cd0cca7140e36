/*
 * Drives the panel's input handlers with simulated mouse, wheel and keyboard events and checks
 * what they change and what they ask for. A fake host stands in for the window, the endpoint and
 * the jobs; it logs each request and can be told to fail. Tests build a panel, place hit regions
 * on it by hand instead of laying it out, then send a press, moves and a release at screen pixels.
 * Results are read from three places: the returned PanelResult, the panel's own fields and the
 * host's records. Time moves only when a test advances the manual clock, so double-click gaps and
 * caret phases are exact.
 */
#include "quick_controls/panel_input.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "quick_controls/panel_jobs.hpp"

namespace vellora::quick_controls {
namespace {

using namespace std::chrono_literals;

// Records what the handlers ask of the window, the endpoint and the jobs.
class FakeHost final : public PanelInputHost {
  public:
    ManualClock clock;
    // Deliberately not (0, 0), so a handler that forgot to subtract the window origin would miss
    // the regions.
    PixelPoint origin{100, 200};
    // Requests in the order they arrive, with their arguments spelled into the string. Tests
    // compare the whole list where order matters, so an extra or reordered request fails them too.
    std::vector<std::string> calls;
    int repaints = 0;
    // The four switches from here to volume_writes make a host request fail. They are read on each
    // call, so a test can flip one between two events on the same panel.
    bool paint_fails = false;
    bool relayout_fails = false;
    bool volume_opens = true;
    bool volume_writes = true;
    bool volume_held = false;
    std::vector<float> written;
    bool captured = false;
    bool focused = false;
    std::string clipboard;
    bool editor_focus = false;
    std::u16string editor_typed;
    std::vector<std::int32_t> lighting_scrolls;
    std::vector<PanelHitRegion> lighting_clicks;
    std::optional<std::uint32_t> lamp_color;

    PixelPoint window_origin() const override { return origin; }
    Instant now() const override { return clock.now(); }
    Result<void> repaint() override {
        ++repaints;
        if (paint_fails) {
            return Error(kEOutOfMemory);
        }
        return ok_result();
    }
    Result<void> relayout() override {
        calls.emplace_back("relayout");
        if (relayout_fails) {
            return Error(kEInvalidArg);
        }
        return ok_result();
    }
    void capture_mouse() override { captured = true; }
    void release_capture() override { captured = false; }
    std::uintptr_t take_focus() override {
        focused = true;
        // An arbitrary non-zero token for the previous focus owner. The panel has to hand it back
        // unchanged, which is why the log is expected to read "return_focus 4660", the same number
        // in decimal.
        return 0x1234;
    }
    void return_focus(std::uintptr_t previous) override {
        focused = false;
        calls.push_back("return_focus " + std::to_string(previous));
    }
    SecretBuffer read_clipboard_text() override { return SecretBuffer(clipboard); }
    bool hold_endpoint_volume() override {
        // A refused hold leaves volume_held false, so that flag tells whether the endpoint is
        // really held and not merely whether it was asked for.
        volume_held = volume_opens;
        return volume_opens;
    }
    void release_endpoint_volume() override { volume_held = false; }
    bool write_volume(float level) override {
        // The level is recorded even when the write is about to be reported as failed, so a test
        // can see which value was attempted.
        written.push_back(level);
        return volume_writes;
    }
    void refresh() override { calls.emplace_back("refresh"); }
    void start_radio_toggle(std::uint32_t bit) override {
        calls.push_back("radio " + std::to_string(bit));
    }
    void start_night_light_toggle(std::uint8_t shown_before) override {
        calls.push_back("night_light " + std::to_string(shown_before));
    }
    void start_mute_toggle() override { calls.emplace_back("mute"); }
    // Only logs the request: no job is opened and the panel's action slot stays free. Tests that
    // need a busy slot open a job themselves.
    void start_device_action() override { calls.emplace_back("device_action"); }
    PanelResult lighting_click(const PanelHitRegion& target) override {
        lighting_clicks.push_back(target);
        return panel_result::None{};
    }
    void lighting_drag(const PanelHitRegion& target, float x, float y) override {
        calls.push_back("lighting_drag " + std::to_string(target.kind) + " " +
                        std::to_string(static_cast<int>(x)) + "," +
                        std::to_string(static_cast<int>(y)));
    }
    void lighting_drag_end(const PanelHitRegion& target) override {
        calls.push_back("lighting_drag_end " + std::to_string(target.kind));
    }
    Result<void> scroll_lighting_page(std::int32_t notches) override {
        lighting_scrolls.push_back(notches);
        return ok_result();
    }
    void leave_lighting_views() override { calls.emplace_back("leave_lighting"); }
    bool editor_field_focused() const override { return editor_focus; }
    void clear_editor_focus() override { editor_focus = false; }
    void editor_type_char(char16_t unit) override { editor_typed.push_back(unit); }
    void set_lamp_color(std::uint32_t rgb) override { lamp_color = rgb; }
    void start_close() override { calls.emplace_back("close"); }

    // The screen pixel of a panel DIP point (popup at scale 1).
    PixelPoint at(float x, float y) const {
        // The casts drop any fraction, so coordinates passed here should be whole numbers. With
        // the default origin, at(10, 20) is the pixel (110, 220).
        return PixelPoint{origin.x + static_cast<int>(x), origin.y + static_cast<int>(y)};
    }
    bool called(const std::string& name) const {
        // Matches the complete string, arguments included: "return_focus" alone would not find
        // "return_focus 4660".
        return std::find(calls.begin(), calls.end(), name) != calls.end();
    }
};

QuickControlsPanel make_panel(const FakeHost& host, QuickPage page) {
    QuickControlsPanel panel = new_quick_controls_panel(
        page, appearance::Preferences{}, appearance::Controls{32, 1.1, 10}, panel_host::Popup{},
        PixelPoint{}, PixelRect{}, DeviceStatus{}, host.now());
    // Regions must lie inside this size, because a point at x = 336 or y = 400 already counts as
    // outside the panel.
    panel.frame.width = 336;
    panel.frame.height = 400;
    // A known mute state is needed before the volume can be dragged or wheeled, so the default has
    // to be on or off and not unknown.
    panel.devices.muted = kStateOff;
    panel.devices.volume = 0.5F;
    return panel;
}

quick_devices::WifiNetwork network(bool needs_password) {
    quick_devices::WifiNetwork n;
    n.name = "home";
    n.connectable = true;
    n.security_enabled = needs_password;
    // The password rows carry a matching pair of authentication and cipher, as a pre-shared-key
    // network would; the open row leaves both at zero.
    n.auth_algorithm = needs_password ? quick_devices::kAuthRsnaPsk : 0;
    n.cipher_algorithm = needs_password ? quick_devices::kCipherCcmp : 0;
    return n;
}

// Row i of a list page sits at y = 50 + 48 i.
void add_row_regions(QuickControlsPanel& panel) {
    for (std::size_t i = 0; i < panel.rows.size(); ++i) {
        // Each row is 44 high with a gap of 4. Row 0 covers 50 to 94 and row 1 covers 98 to 142,
        // so the tests click y = 60 for the first and y = 110 for the second.
        const float y = 50.0F + 48.0F * static_cast<float>(i);
        // The region carries the row index, and it stays behind when rows are later removed. One
        // test relies on that to click a row that no longer exists.
        panel.regions.push_back(panel_region(PanelKind::SelectRow, 16, y, 320, y + 44, 0, i));
    }
}

PanelResult click(QuickControlsPanel& panel, FakeHost& host, float x, float y) {
    (void)on_quick_controls_button_down(panel, host, host.at(x, y));
    // Only the release's result is returned. Tests that care about the result of the press call
    // the button-down handler directly.
    return on_quick_controls_click(panel, host, host.at(x, y));
}

TEST(PanelInputPoint, ConvertsScreenPixelsToPanelDips) {
    struct Case {
        bool hosted;
        double scale;
        PixelPoint screen;
        PanelPoint expected;
    };
    // The origin is subtracted first, then the pixels are divided by the scale. At scale 2 the
    // pixel (110, 220) is 10 and 20 pixels in, hence (5, 10). The right and bottom edges are
    // exclusive. Hosted points gain 38 DIP in y after the division: at scale 1.5, 230 - 200 = 30
    // pixels is 20 DIP, giving 58. A hosted point above the child window is outside although its y
    // of 37 is positive.
    const std::vector<Case> cases = {
        {false, 1.0, {110, 220}, {10, 20, true}},
        {false, 2.0, {110, 220}, {5, 10, true}},
        {false, 1.0, {99, 220}, {-1, 20, false}},
        {false, 1.0, {436, 220}, {336, 20, false}},
        {false, 1.0, {110, 600}, {10, 400, false}},
        // Hosted: the child window starts below the hidden title strip.
        {true, 1.0, {110, 200}, {10, 38, true}},
        {true, 1.0, {110, 199}, {10, 37, false}},
        {true, 1.5, {130, 230}, {20, 58, true}},
    };
    for (const Case& c : cases) {
        const FakeHost host;
        QuickControlsPanel panel = make_panel(host, QuickPage::Overview);
        panel.frame.scale = c.scale;
        if (c.hosted) {
            panel.host = panel_host::Hosted{};
        }
        EXPECT_EQ(panel_point(panel, host.origin, c.screen), c.expected)
            << c.screen.x << "," << c.screen.y << " hosted " << c.hosted;
    }
}

TEST(PanelInputPoint, SliderFractionOfAnEmptyRangeIsZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double value, lo, hi;
        float expected;
    };
    // 32 lies 16 into a range of 32, so the fraction is 0.5, and values outside the range are
    // clamped to its ends. An empty range, a reversed one and a NaN value must all give 0, because
    // a NaN fraction would carry on into the thumb position.
    const std::vector<Case> cases = {
        {32, 16, 48, 0.5F}, {10, 16, 48, 0.0F}, {60, 16, 48, 1.0F},
        {5, 5, 5, 0.0F},    {5, 6, 5, 0.0F},    {nan, 0, 1, 0.0F},
    };
    for (const Case& c : cases) {
        const float t = slider_fraction(c.value, c.lo, c.hi);
        // Checked on its own so that a NaN is named as the cause when a case fails.
        EXPECT_FALSE(std::isnan(t));
        EXPECT_FLOAT_EQ(t, c.expected) << c.value << " in " << c.lo << ".." << c.hi;
    }
}

TEST(PanelInputClick, ActsOnlyWhenPressedAndReleasedOnTheSameControl) {
    FakeHost host;
    QuickControlsPanel panel = make_panel(host, QuickPage::Overview);
    // The last argument of the two tile regions is the payload that tells them apart; it comes
    // back as the number in "radio 1".
    panel.regions = {panel_region(PanelKind::RefreshButton, 0, 0, 40, 40),
                     panel_region(PanelKind::TileSwitch, 50, 0, 100, 40, 1),
                     panel_region(PanelKind::TileSwitch, 100, 0, 150, 40, 2)};

    // Press, release elsewhere: a repaint and nothing else.
    (void)on_quick_controls_button_down(panel, host, host.at(10, 10));
    ASSERT_TRUE(panel.pressed);
    EXPECT_TRUE(panel.hovered);
    EXPECT_EQ(on_quick_controls_click(panel, host, host.at(300, 300)), PanelResult{});
    EXPECT_FALSE(panel.pressed);
    // The release point is inside the panel but over no region, so the refresh that was pressed
    // must not run.
    EXPECT_TRUE(host.calls.empty());

    // Two tiles of the same kind with different payloads are different targets.
    (void)on_quick_controls_button_down(panel, host, host.at(60, 10));
    (void)on_quick_controls_click(panel, host, host.at(110, 10));
    EXPECT_TRUE(host.calls.empty());

    (void)click(panel, host, 60, 10);
    (void)click(panel, host, 10, 10);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"radio 1", "refresh"}));

    // A press outside every region clears the press and the hover without a repaint.
    const int repaints = host.repaints;
    // The hover is set by hand because no mouse move came before. Without it the check that the
    // press clears the hover would prove nothing.
    panel.hovered = panel.regions[0];
    EXPECT_EQ(on_quick_controls_button_down(panel, host, host.at(200, 200)), PanelResult{});
    EXPECT_FALSE(panel.pressed);
    EXPECT_FALSE(panel.hovered);
    EXPECT_EQ(host.repaints, repaints);
}

TEST(PanelInputClick, PanelControlsAndTheirResults) {
    FakeHost host;
    QuickControlsPanel panel = make_panel(host, QuickPage::Editor);
    panel.masks.bits = 0x3;
    panel.devices.night_light = kStateOn;
    panel.devices.muted = kStateOff;
    // Values that differ from the defaults, so the restore click can only pass by returning the
    // default appearance and not the current controls.
    panel.controls = appearance::Controls{40, 1.5, 30};
    panel.regions = {panel_region(PanelKind::ToggleModule, 0, 0, 40, 40, 0x2),
                     panel_region(PanelKind::NightLightSwitch, 40, 0, 80, 40),
                     panel_region(PanelKind::MuteButton, 80, 0, 120, 40),
                     panel_region(PanelKind::RestoreDockDefaults, 120, 0, 160, 40),
                     panel_region(PanelKind::PasswordReveal, 160, 0, 200, 40),
                     lighting_region(LightingTag::Reconnect, 200, 0, 240, 40)};

    // The result carries the complete new mask and not the toggled bit: 0x3 with 0x2 flipped off
    // is 0x1.
    EXPECT_EQ(click(panel, host, 10, 10), PanelResult{panel_result::ModuleBits{0x1}});
    // The night light shows the new state at once; the job gets the one shown before.
    (void)click(panel, host, 50, 10);
    EXPECT_EQ(panel.devices.night_light, kStateOff);
    (void)click(panel, host, 90, 10);
    EXPECT_EQ(panel.devices.muted, kStateOn);
    // The argument 1 is the on state from before the click, while the panel already shows off.
    // Both switches start because the fake host never occupies the action slot.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"night_light 1", "mute"}));
    EXPECT_EQ(click(panel, host, 130, 10),
              PanelResult{panel_result::DockControls{appearance::default_appearance().controls()}});
    (void)click(panel, host, 170, 10);
    EXPECT_TRUE(panel.show_password);
    (void)click(panel, host, 210, 10);
    ASSERT_EQ(host.lighting_clicks.size(), 1U);
    EXPECT_EQ(host.lighting_clicks[0].kind, static_cast<std::uint32_t>(LightingTag::Reconnect));

    // A busy action slot, or an unknown night-light state, leaves the switches alone.
    host.calls.clear();
    // Keeps the action slot busy for the next two clicks.
    auto running = open_action_job(panel, JobStarter::device_action);
    (void)click(panel, host, 50, 10);
    (void)click(panel, host, 90, 10);
    EXPECT_TRUE(host.calls.empty());
    // Still off from the earlier click: a refused toggle must not flip the shown state either, or
    // the panel would show a change no job is making.
    EXPECT_EQ(panel.devices.night_light, kStateOff);
    // Both ends of the job are cleared, so in the next step it is the unknown state and not a busy
    // slot that stops the click.
    running.reset();
    panel.action = {};
    panel.devices.night_light = kStateUnknown;
    (void)click(panel, host, 50, 10);
    EXPECT_TRUE(host.calls.empty());

    // A paint failure becomes the result.
    host.paint_fails = true;
    // The same click returned new module bits above. When the repaint fails, the error takes the
    // place of that value.
    EXPECT_EQ(click(panel, host, 10, 10), PanelResult{panel_result::Failed{kEOutOfMemory}});
}

TEST(PanelInputClick, OpeningAPageResetsTheListAndEntry) {
    FakeHost host;
    QuickControlsPanel panel = make_panel(host, QuickPage::Wifi);
    // The fields set from here on start away from their reset values, so each check after the
    // click can tell a reset from a field that was never touched.
    panel.rows = {network(true), network(false)};
    panel.selected = 0;
    panel.list_scroll = 1;
    panel.status = "正在处理…";
    panel.regions = {panel_region(PanelKind::OpenPage, 0, 0, 40, 40,
                                  static_cast<std::uint32_t>(QuickPage::Audio))};
    // Takes the focus, so the page change has something to give back.
    begin_text_entry(panel, host);
    panel.text.append("secret");

    EXPECT_EQ(click(panel, host, 10, 10), PanelResult{});
    EXPECT_EQ(panel.page, QuickPage::Audio);
    EXPECT_TRUE(panel.rows.empty());
    EXPECT_FALSE(panel.selected);
    EXPECT_EQ(panel.list_scroll, 0U);
    EXPECT_FALSE(panel.status);
    EXPECT_FALSE(panel.hovered);
    EXPECT_TRUE(panel.text.empty());
    EXPECT_FALSE(panel.focus_held);
    // The order is part of the check: the entry ends and focus goes back first, and the layout
    // comes last. The lighting views are left even though the page being closed is Wi-Fi.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"return_focus 4660", "leave_lighting",
                                                    "refresh", "relayout"}));

    // A page byte no page has is ignored.
    host.calls.clear();
    // The target page travels in the region's small field as a plain number, so the handler has to
    // reject values outside the known pages before using them.
    panel.regions[0].small = 200;
    (void)click(panel, host, 10, 10);
    EXPECT_EQ(panel.page, QuickPage::Audio);
    EXPECT_TRUE(host.calls.empty());

    host.relayout_fails = true;
    panel.regions[0].small = static_cast<std::uint32_t>(QuickPage::Wifi);
    // A layout failure is reported to the caller in the same way as a paint failure, with the
    // host's own error code.
    EXPECT_EQ(click(panel, host, 10, 10), PanelResult{panel_result::Failed{kEInvalidArg}});
}

TEST(PanelInputRows, DoubleClickTimingAndPasswordRows) {
    struct Case {
        const char* name;
        QuickPage page;
        PanelRow row;
        // Time between the second and the third click, which both land on row 0.
        std::chrono::milliseconds gap;
        bool device_action;
        // Whether the text box holds the focus after the last click.
        bool text_entry;
    };
    appearance::App app;
    app.Id = "app";
    quick_devices::OutputDevice speakers{"id", "speakers", false};
    quick_devices::OutputDevice headset{"id2", "headset", true};
    // The limit is inclusive: 420 ms still counts as a double click and 430 ms does not. Wi-Fi
    // rows without a password need the double click, while an output device switches on a single
    // click unless it is already the default. A password row never starts the action by clicking,
    // however fast, because the password has to be typed first.
    const std::vector<Case> cases = {
        {"double within 0.42 s connects", QuickPage::Wifi, network(false), 420ms, true, false},
        {"0.43 s apart only selects", QuickPage::Wifi, network(false), 430ms, false, false},
        {"password row focuses the box", QuickPage::Wifi, network(true), 5s, false, true},
        {"password row on double click", QuickPage::Wifi, network(true), 100ms, false, true},
        {"other output switches at once", QuickPage::Audio, speakers, 5s, true, false},
        {"the default output does not", QuickPage::Audio, headset, 100ms, false, false},
        {"app rows are never acted on", QuickPage::Background, app, 100ms, false, false},
    };
    for (const Case& c : cases) {
        FakeHost host;
        QuickControlsPanel panel = make_panel(host, c.page);
        // Two equal rows, so the outcome depends on which row was clicked and when, not on a
        // difference between them.
        panel.rows = {c.row, c.row};
        add_row_regions(panel);
        // First click on row 1, the second on row 0 after the gap, then on row 0 again.
        (void)click(panel, host, 100, 110);
        host.clock.advance(5s);
        (void)click(panel, host, 100, 60);
        // The earlier clicks may already have started an action, as the output rows do. Clearing
        // the log leaves only what the last click asked for.
        host.calls.clear();
        host.clock.advance(c.gap);
        EXPECT_EQ(click(panel, host, 100, 60), PanelResult{}) << c.name;
        EXPECT_EQ(panel.selected, std::optional<std::size_t>{0}) << c.name;
        EXPECT_EQ(host.called("device_action"), c.device_action) << c.name;
        EXPECT_EQ(panel.focus_held, c.text_entry) << c.name;
    }
}

TEST(PanelInputRows, SelectionEndsEntryAndRowButtonsActOnTheSelection) {
    FakeHost host;
    QuickControlsPanel panel = make_panel(host, QuickPage::Background);
    appearance::App app;
    app.Id = "music";
    panel.rows = {app, app};
    add_row_regions(panel);
    // Placed well below the rows, which end at y = 142, so a button click cannot hit a row.
    panel.regions.push_back(panel_region(PanelKind::RowAction, 0, 350, 100, 390));
    panel.regions.push_back(panel_region(PanelKind::RowUnpin, 100, 350, 200, 390));

    // Without a selection the buttons do nothing.
    EXPECT_EQ(click(panel, host, 50, 360), PanelResult{});
    (void)click(panel, host, 100, 60);
    // Both buttons return the selected row's app. The flag tells them apart: true from the action
    // button, false from the unpin button.
    EXPECT_EQ(click(panel, host, 50, 360), PanelResult{(panel_result::PinApp{app, true})});
    EXPECT_EQ(click(panel, host, 150, 360), PanelResult{(panel_result::PinApp{app, false})});

    // A row index beyond the list is never selected; a busy action slot takes no row click.
    panel.rows.pop_back();
    (void)click(panel, host, 100, 110);
    // The region for row 1 is still there, but its index is now equal to the number of rows.
    // Selecting it would leave later code reading past the end of the list.
    EXPECT_EQ(panel.selected, std::optional<std::size_t>{0});
    auto running = open_action_job(panel, JobStarter::device_action);
    // Cleared by hand so that an accepted click would show up as a new selection.
    panel.selected.reset();
    (void)click(panel, host, 100, 60);
    EXPECT_FALSE(panel.selected);

    // Selecting another row wipes what was typed for the previous one.
    FakeHost wifi_host;
    QuickControlsPanel wifi = make_panel(wifi_host, QuickPage::Wifi);
    wifi.rows = {network(true), network(true)};
    add_row_regions(wifi);
    (void)click(wifi, wifi_host, 100, 60);
    wifi.text.append("abc");
    (void)click(wifi, wifi_host, 100, 60);
    // A second click on the selected row keeps the typed text. The clock has not moved, so this
    // also counts as a double click and still does not disturb the entry.
    EXPECT_EQ(wifi.text.view(), "abc");
    (void)click(wifi, wifi_host, 100, 110);
    EXPECT_TRUE(wifi.text.empty());
    EXPECT_TRUE(wifi.focus_held);  // the new row needs a password too
}

TEST(PanelInputVolume, GrabOffsetAndRelease) {
    struct Case {
        float press_x;  // the thumb of volume 0.5 sits at 154
        float drag_x;
        float expected;
    };
    // The distance between press and thumb is kept if it is small. Pressing at 162 is 8 right of
    // the thumb, so a pointer at 200 puts the thumb at 192; pressing at 146 puts it at 208. From
    // 165 there is no offset and the thumb goes to 200 itself. These equal steps of 8 DIP give
    // 0.70, 0.74 and 0.79, which shows the level landing on whole hundredths.
    const std::vector<Case> cases = {
        {162, 200, 0.70F},                     // 8 DIP off: the offset is kept
        {146, 200, 0.79F}, {165, 200, 0.74F},  // 11 DIP off: the thumb jumps to the pointer
        {162, 400, 1.0F},  {162, 0, 0.0F},
    };
    for (const Case& c : cases) {
        FakeHost host;
        QuickControlsPanel panel = make_panel(host, QuickPage::Overview);
        panel.regions = {panel_region(PanelKind::VolumeSlider, 50, 100, 260, 130)};
        (void)on_quick_controls_button_down(panel, host, host.at(c.press_x, 110));
        // Fatal on failure, since the rest of the case makes no sense without a running drag.
        ASSERT_TRUE(panel.endpoint_volume_held) << c.press_x;
        EXPECT_TRUE(host.captured);
        (void)on_quick_controls_mouse_move(panel, host, host.at(c.drag_x, 300));
        EXPECT_NEAR(panel.devices.volume, c.expected, 1e-6) << c.press_x << " to " << c.drag_x;
        EXPECT_TRUE(panel.volume_touched);

        // Hover is frozen while the volume is dragged; release ends the drag.
        EXPECT_TRUE(update_quick_controls_hover(panel, host, host.at(0, 0)).ok());
        // The pointer is at y = 300, far below the slider. The release must still end the drag,
        // give up the endpoint and drop the capture, or the panel would go on following the mouse.
        EXPECT_EQ(on_quick_controls_click(panel, host, host.at(c.drag_x, 300)), PanelResult{});
        EXPECT_FALSE(panel.endpoint_volume_held);
        EXPECT_FALSE(host.volume_held);
        EXPECT_FALSE(host.captured);
        EXPECT_FALSE(panel.pressed);
    }
}

TEST(PanelInputVolume, NoDragOrWriteWithoutAKnownStateOrEndpoint) {
    FakeHost host;
    QuickControlsPanel panel = make_panel(host, QuickPage::Overview);
    panel.regions = {panel_region(PanelKind::VolumeSlider, 50, 100, 260, 130),
                     panel_region(PanelKind::MuteButton, 10, 100, 40, 130)};

    // With the mute state unknown, both ways of changing the volume are closed: the press does not
    // hold the endpoint and the wheel writes nothing.
    panel.devices.muted = kStateUnknown;
    (void)on_quick_controls_button_down(panel, host, host.at(100, 110));
    EXPECT_FALSE(panel.endpoint_volume_held);
    EXPECT_EQ(on_quick_controls_wheel(panel, host, host.at(100, 110), 120), PanelResult{});
    EXPECT_TRUE(host.written.empty());

    panel.devices.muted = kStateOn;
    host.volume_opens = false;
    // An endpoint that cannot be opened is not reported as a failure; the press just starts no
    // drag and takes no capture.
    EXPECT_EQ(on_quick_controls_button_down(panel, host, host.at(100, 110)), PanelResult{});
    EXPECT_FALSE(panel.endpoint_volume_held);
    EXPECT_FALSE(host.captured);

    // A failed write leaves the shown volume as it was.
    host.volume_writes = false;
    (void)on_quick_controls_wheel(panel, host, host.at(20, 110), 120);
    // The wheel over the mute button changes the volume too. It reaches write_volume although the
    // host still refuses to hold the endpoint, so wheel steps do not depend on the hold. One notch
    // of 120 tries 0.50 + 0.02.
    EXPECT_EQ(host.written, std::vector<float>{0.52F});
    EXPECT_FLOAT_EQ(panel.devices.volume, 0.5F);
    EXPECT_FALSE(panel.volume_touched);

    // The wheel steps 0.02 a notch and stays within 0..1.
    host.volume_writes = true;
    (void)on_quick_controls_wheel(panel, host, host.at(20, 110), -240);
    // Two notches down from the unchanged 0.50.
    EXPECT_FLOAT_EQ(panel.devices.volume, 0.46F);
    (void)on_quick_controls_wheel(panel, host, host.at(100, 110), 120 * 40);
    // Forty notches would add 0.80 to 0.46, so the sum is cut to 1.
    EXPECT_FLOAT_EQ(panel.devices.volume, 1.0F);
    host.written.clear();
    (void)on_quick_controls_wheel(panel, host, host.at(100, 110), 120);
    EXPECT_TRUE(host.written.empty());  // already at the top: nothing to write
}

TEST(PanelInputDock, SliderDragsClampAndKeepTheirGrab) {
    struct Case {
        // Picks the control: 0 is the icon size, 1 the hover scale and 2 the gap.
        std::uint64_t slider;
        float press_x;
        float drag_x;
        appearance::Controls expected;
    };
    // From 32 / 1.10 / 10: icon thumb at 168, hover thumb at 62.4, gap thumb at 84.
    const std::vector<Case> cases = {
        {0, 168, 400, {48, 1.1, 10}},  {0, 168, -50, {16, 1.1, 10}},
        {0, 165, 177, {33, 1.1, 10}},  // 3 DIP left of the thumb: 12 DIP further is one step
        {1, 330, 400, {32, 1.75, 10}}, {2, 84, 24, {32, 1.1, 0}},
    };
    for (const Case& c : cases) {
        FakeHost host;
        QuickControlsPanel panel = make_panel(host, QuickPage::Dock);
        panel.regions = {panel_region(PanelKind::DockControlSlider, 0, 100, 336, 130, 0, 0),
                         panel_region(PanelKind::DockControlSlider, 0, 140, 336, 170, 0, 1),
                         panel_region(PanelKind::DockControlSlider, 0, 180, 336, 210, 0, 2)};
        // Gives 110, 150 or 190, each inside the region of its own slider.
        const float y = 110.0F + 40.0F * static_cast<float>(c.slider);
        (void)on_quick_controls_button_down(panel, host, host.at(c.press_x, y));
        ASSERT_TRUE(panel.dragged);
        (void)on_quick_controls_mouse_move(panel, host, host.at(c.drag_x, 300));
        EXPECT_EQ(panel.controls, c.expected) << c.slider << " to " << c.drag_x;
        // The release returns the controls although the last move had already reached this value,
        // so the caller gets the final setting once more when the drag ends.
        EXPECT_EQ(on_quick_controls_click(panel, host, host.at(c.drag_x, 300)),
                  PanelResult{panel_result::DockControls{c.expected}});
        EXPECT_FALSE(panel.dragged);
        // A grab offset left behind would shift the thumb at the next drag.
        EXPECT_EQ(panel.slider_grab, 0.0F);
        EXPECT_FALSE(host.captured);
    }
}

TEST(PanelInputDock, UnchangedDragReturnsNothingAndPressEndsEntry) {
    FakeHost host;
    QuickControlsPanel panel = make_panel(host, QuickPage::Dock);
    panel.regions = {panel_region(PanelKind::DockControlSlider, 0, 100, 336, 130, 0, 0)};
    begin_text_entry(panel, host);
    panel.text.append("abc");
    (void)on_quick_controls_button_down(panel, host, host.at(170, 110));
    EXPECT_TRUE(panel.text.empty());
    EXPECT_FALSE(panel.focus_held);
    const int repaints = host.repaints;
    // The press was 2 DIP right of the thumb, so 173 puts it at 171. That is an icon size of 32.3,
    // which rounds to the 32 already shown: no result and no repaint.
    EXPECT_EQ(on_quick_controls_mouse_move(panel, host, host.at(173, 110)), PanelResult{});
    EXPECT_EQ(host.repaints, repaints);
    // 190 less the offset of 2 is 188, an icon size of 34.2, so the move reports 34.
    EXPECT_EQ(on_quick_controls_mouse_move(panel, host, host.at(190, 110)),
              PanelResult{(panel_result::DockControls{{34, 1.1, 10}})});
}

TEST(PanelInputDock, WheelStepsWithinTheRanges) {
    struct Case {
        std::uint64_t slider;
        appearance::Controls start;
        std::int32_t delta;
        appearance::Controls expected;
    };
    // The icon size moves by 2 a notch: -360 is three notches and takes 32 to 26, while 47 + 2 is
    // held at 48. Only the slider under the pointer is changed or clamped. The gap cases start
    // with an icon size of 1, below its range, and it comes back as it was.
    const std::vector<Case> cases = {
        {1, {32, 1.74, 10}, 240, {32, 1.75, 10}}, {1, {32, 1.02, 10}, -120, {32, 1.0, 10}},
        {0, {47, 1.1, 10}, 120, {48, 1.1, 10}},   {0, {32, 1.1, 10}, -360, {26, 1.1, 10}},
        {2, {1, 1.1, 1}, -120, {1, 1.1, 0}},      {2, {1, 1.1, 47}, 600, {1, 1.1, 48}},
        {0, {32, 1.1, 10}, 60, {33, 1.1, 10}},  // half a notch is a step of one
    };
    for (const Case& c : cases) {
        FakeHost host;
        QuickControlsPanel panel = make_panel(host, QuickPage::Dock);
        panel.controls = c.start;
        panel.regions = {panel_region(PanelKind::DockControlSlider, 0, 100, 336, 130, 0, c.slider)};
        EXPECT_EQ(on_quick_controls_wheel(panel, host, host.at(50, 110), c.delta),
                  PanelResult{panel_result::DockControls{c.expected}})
            << c.slider << " by " << c.delta;
    }
}

TEST(PanelInputLighting, SliderDragsAreHandedOverAndCommittedOnRelease) {
    FakeHost host;
    QuickControlsPanel panel = make_panel(host, QuickPage::Lighting);
    panel.regions = {lighting_region(LightingTag::Slider, 0, 100, 336, 130, 3),
                     lighting_region(LightingTag::Swatch, 0, 200, 40, 240, 0xFF0000)};
    (void)on_quick_controls_button_down(panel, host, host.at(120, 110));
    (void)on_quick_controls_mouse_move(panel, host, host.at(150, 400));
    (void)on_quick_controls_click(panel, host, host.at(160, 400));
    // The press already sends a first value, and the release sends its own position before it ends
    // the drag. A user who presses and lets go without moving therefore still sets the slider.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"lighting_drag 9 120,110", "lighting_drag 9 150,400",
                                        "lighting_drag 9 160,400", "lighting_drag_end 9"}));
    EXPECT_FALSE(panel.dragged);
    // Releasing a slider must not count as a click on it as well.
    EXPECT_TRUE(host.lighting_clicks.empty());

    (void)click(panel, host, 10, 210);
    ASSERT_EQ(host.lighting_clicks.size(), 1U);
    EXPECT_EQ(host.lighting_clicks[0].small, 0xFF0000U);

    // A failed paint at the release still hands the value over and ends the drag.
    host.calls.clear();
    (void)on_quick_controls_button_down(panel, host, host.at(120, 110));
    host.paint_fails = true;
    // The error is returned only after the drag has been ended. Returning early would leave the
    // capture and the dragged region in place.
    EXPECT_EQ(on_quick_controls_click(panel, host, host.at(130, 110)),
              PanelResult{panel_result::Failed{kEOutOfMemory}});
    EXPECT_TRUE(host.called("lighting_drag_end 9"));
    EXPECT_FALSE(panel.dragged);
    EXPECT_FALSE(host.captured);
}

TEST(PanelInputWheel, ListScrollStaysWithinTheRows) {
    struct Case {
        std::size_t rows;
        std::size_t start;
        std::int32_t delta;
        std::size_t expected;
    };
    // Five rows fit, so eight rows scroll to 3 at most and three rows do not scroll. A start
    // beyond the end is pulled back before the step is applied: from 9 it becomes 3, and one notch
    // up gives 2. Stepping first would give 8, cut to 3.
    const std::vector<Case> cases = {
        {8, 0, -120, 1}, {8, 0, -1200, 3}, {8, 3, 120, 2}, {8, 1, 600, 0},
        {3, 0, -360, 0}, {8, 9, 120, 2},   {8, 2, 60, 2},  // half a notch does not scroll
    };
    for (const Case& c : cases) {
        FakeHost host;
        QuickControlsPanel panel = make_panel(host, QuickPage::Wifi);
        panel.rows.assign(c.rows, network(false));
        panel.list_scroll = c.start;
        (void)on_quick_controls_wheel(panel, host, host.at(100, 100), c.delta);
        EXPECT_EQ(panel.list_scroll, c.expected) << c.rows << " rows from " << c.start;
        // A list page keeps the wheel to itself, even when it cannot scroll any further.
        EXPECT_TRUE(host.lighting_scrolls.empty());
    }
}

TEST(PanelInputWheel, OtherPagesPassWholeNotchesToTheLightingPage) {
    FakeHost host;
    QuickControlsPanel panel = make_panel(host, QuickPage::Lighting);
    panel.regions = {lighting_region(LightingTag::Power, 0, 0, 40, 40)};
    (void)on_quick_controls_wheel(panel, host, host.at(10, 10), 240);
    (void)on_quick_controls_wheel(panel, host, host.at(200, 300), -130);
    (void)on_quick_controls_wheel(panel, host, host.at(200, 300), 100);
    // The delta is divided by 120 and cut toward zero, so -130 is -1 and 100 is 0. The zero is
    // still passed on. The first wheel is over a control and scrolls the page all the same.
    EXPECT_EQ(host.lighting_scrolls, (std::vector<std::int32_t>{2, -1, 0}));
}

TEST(PanelInputHover, ChangesRepaintOnce) {
    FakeHost host;
    QuickControlsPanel panel = make_panel(host, QuickPage::Overview);
    panel.regions = {panel_region(PanelKind::RefreshButton, 0, 0, 40, 40)};
    EXPECT_TRUE(update_quick_controls_hover(panel, host, host.at(10, 10)).ok());
    EXPECT_TRUE(update_quick_controls_hover(panel, host, host.at(20, 20)).ok());
    // Entering the region repaints; moving within it does not, because the hovered region is the
    // same.
    EXPECT_EQ(host.repaints, 1);
    EXPECT_TRUE(panel.hovered);
    EXPECT_TRUE(update_quick_controls_hover(panel, host, host.at(100, 100)).ok());
    EXPECT_TRUE(update_quick_controls_hover(panel, host, host.at(-5, 10)).ok());
    // Leaving repaints once more. Going on from empty panel space to a point outside the panel
    // changes nothing, as both mean no hover.
    EXPECT_EQ(host.repaints, 2);
    EXPECT_FALSE(panel.hovered);
}

// Types `text` one unit at a time.
void type(QuickControlsPanel& panel, FakeHost& host, std::u16string_view text) {
    // Each UTF-16 unit is a separate character message, so a character beyond U+FFFF would arrive
    // as two calls.
    for (const char16_t unit : text) {
        (void)on_quick_controls_char(panel, host, unit);
    }
}

TEST(PanelInputText, WifiPasswordEditing) {
    FakeHost host;
    QuickControlsPanel panel = make_panel(host, QuickPage::Wifi);

    // Without focus nothing is typed.
    type(panel, host, u"abc");
    EXPECT_TRUE(panel.text.empty());

    begin_text_entry(panel, host);
    EXPECT_TRUE(host.focused);
    type(panel, host, u"pa\u00e9s\x01s");
    // The accented letter and the control character are dropped without ending the entry.
    EXPECT_EQ(panel.text.view(), "pass");
    type(panel, host, u"\b\b");
    EXPECT_EQ(panel.text.view(), "pa");
    type(panel, host, std::u16string(70, u'x'));
    // Two characters were left, so 62 of the 70 fit.
    EXPECT_EQ(panel.text.size(), kWifiPasswordMax);  // the 65th character is refused
    type(panel, host, u"\x15");                      // Ctrl+U
    EXPECT_TRUE(panel.text.empty());
    // Clearing the line empties the box but keeps the focus, unlike Escape further down.
    EXPECT_TRUE(panel.focus_held);

    // Paste keeps printable ASCII only, under the same limit.
    host.clipboard = "pa\tss\r\nw\xC3\xA9rd";
    type(panel, host, u"\x16");
    // The tab, the line break and both bytes of the accented letter are dropped one by one, and
    // the rest closes up.
    EXPECT_EQ(panel.text.view(), "passwrd");
    host.clipboard = std::string(100, 'k');
    type(panel, host, u"\x16");
    // The paste is appended to the seven characters already there and cut at the limit, so 57 of
    // the 100 are taken.
    EXPECT_EQ(panel.text.size(), kWifiPasswordMax);

    // Backspace on an empty box, Delete, then Escape wipes and gives focus back.
    type(panel, host, u"\x7f\b");
    // The box was full. Backspace removes a single character, so it is the 0x7F unit that empties
    // the whole box, and the backspace after it finds nothing to remove.
    EXPECT_TRUE(panel.text.empty());
    type(panel, host, u"abc");
    panel.show_password = true;
    type(panel, host, u"\x1b");
    EXPECT_TRUE(panel.text.empty());
    EXPECT_FALSE(panel.show_password);
    EXPECT_FALSE(panel.focus_held);
    EXPECT_FALSE(host.focused);
    EXPECT_TRUE(host.called("return_focus 4660"));
}

TEST(PanelInputText, EnterConnectsAndRevealRestartsTheCaret) {
    FakeHost host;
    QuickControlsPanel panel = make_panel(host, QuickPage::Wifi);
    panel.regions = {panel_region(PanelKind::PasswordField, 0, 300, 300, 330),
                     panel_region(PanelKind::PasswordReveal, 300, 300, 330, 330)};
    (void)click(panel, host, 10, 310);
    ASSERT_TRUE(panel.focus_held);
    type(panel, host, u"hunter22\r");
    // Enter only asks for the action. The typed text stays in the panel until the job's start
    // collects it through hand_over_password, as the last part of this test does.
    EXPECT_TRUE(host.called("device_action"));

    // The caret is put into its hidden phase and the clock moved on, so the restart can be seen in
    // both the flag and the phase time.
    panel.caret_visible = false;
    host.clock.advance(1s);
    (void)click(panel, host, 310, 310);
    EXPECT_TRUE(panel.show_password);
    EXPECT_TRUE(panel.caret_visible);
    EXPECT_EQ(panel.caret_phase, host.now());

    // The hand-over moves the very buffer into the job and leaves the panel an empty one.
    const std::uint8_t* typed = panel.text.data();
    SecretBuffer password = hand_over_password(panel, host);
    EXPECT_EQ(password.view(), "hunter22");
    EXPECT_EQ(password.data(), typed);
    EXPECT_TRUE(panel.text.empty());
    EXPECT_FALSE(panel.show_password);
    EXPECT_FALSE(panel.focus_held);
}

TEST(PanelInputText, PasswordBoxUnits) {
    struct Case {
        std::string typed;
        bool shown;
        std::u16string expected;
    };
    // Hidden text is drawn as one mask character per typed character up to a fixed number, so 30
    // characters show no more dots than that limit. Revealed text is not shortened.
    const std::vector<Case> cases = {
        {"", false, u""},
        {"ab1", false, u"\u25CF\u25CF\u25CF"},
        {"ab1", true, u"ab1"},
        {std::string(30, 'x'), false, std::u16string(kMaskedPasswordMax, kPasswordMask)},
        {std::string(30, 'x'), true, std::u16string(30, u'x')},
    };
    for (const Case& c : cases) {
        const FakeHost host;
        QuickControlsPanel panel = make_panel(host, QuickPage::Wifi);
        panel.text.append(c.typed);
        panel.show_password = c.shown;
        const SecretBuffer units = password_field_units(panel);
        // The units come back as raw bytes, so their number must divide evenly into 16-bit units
        // before they are copied out.
        ASSERT_EQ(units.size() % sizeof(char16_t), 0U);
        std::u16string drawn(units.size() / sizeof(char16_t), u'\0');
        // An empty buffer can have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!units.empty()) {
            std::memcpy(drawn.data(), units.data(), units.size());
        }
        EXPECT_EQ(drawn, c.expected) << c.typed << " shown " << c.shown;
    }
}

TEST(PanelInputText, HexEntry) {
    struct Case {
        std::u16string typed;
        std::string kept;
        std::optional<std::uint32_t> color;
    };
    // The box holds seven characters whether or not the first is a hash. "#1234567" therefore
    // loses its last digit and is a valid colour, while "1234567" fits but has seven digits and is
    // refused. A colour needs exactly six digits; the hash is optional.
    const std::vector<Case> cases = {
        {u"ff8000\r", "ff8000", 0xFF8000},
        {u"#A0b1C2\r", "#A0b1C2", 0xA0B1C2},
        {u"#12345\r", "#12345", std::nullopt},
        {u"1234567\r", "1234567", std::nullopt},
        {u"12345678\r", "1234567", std::nullopt},  // an eighth character is refused
        {u"#1234567\r", "#123456", 0x123456},
        {u"zz12g3456\r", "123456", 0x123456},  // letters beyond F are never taken
        {u"1#23456\r", "123456", 0x123456},    // a hash only into an empty box
        {u"##123456\r", "#123456", 0x123456},
    };
    for (const Case& c : cases) {
        FakeHost host;
        QuickControlsPanel panel = make_panel(host, QuickPage::Lighting);
        begin_text_entry(panel, host);
        // Everything but the closing Enter, so the kept text can be checked before Enter clears
        // it.
        type(panel, host, c.typed.substr(0, c.typed.size() - 1));
        EXPECT_EQ(panel.text.view(), c.kept);
        type(panel, host, u"\r");
        // Compares the optionals, so a refused entry must also leave the lamp without any colour
        // set.
        EXPECT_EQ(host.lamp_color, c.color) << c.kept;
        if (c.color) {
            EXPECT_FALSE(panel.focus_held) << c.kept;
            EXPECT_TRUE(panel.text.empty()) << c.kept;
        } else {
            EXPECT_EQ(panel.status, std::optional<std::string>{kHexEntryInvalid}) << c.kept;
            // The focus stays after a refused entry, so the user can correct the text in place.
            EXPECT_TRUE(panel.focus_held) << c.kept;
        }
    }

    FakeHost host;
    QuickControlsPanel panel = make_panel(host, QuickPage::Lighting);
    begin_text_entry(panel, host);
    host.clipboard = "#12 g34\n56789";
    type(panel, host, u"\x16");
    // Pasted text goes through the same filter as typing: the space, the g and the line break are
    // skipped, and the paste stops at seven characters.
    EXPECT_EQ(panel.text.view(), "#123456");
}

TEST(PanelInputText, EditorFieldsTakeEveryCharacter) {
    FakeHost host;
    QuickControlsPanel panel = make_panel(host, QuickPage::Lighting);
    begin_text_entry(panel, host);
    host.editor_focus = true;
    host.clipboard = "a\tb\xF0\x9F\x92\xA1";  // a tab, then a character beyond U+FFFF
    type(panel, host, u"x\b\x16");
    // The backspace is passed on as a character for the field to handle. The paste is not: it is
    // read from the clipboard and sent unit by unit, without the tab and with the last character
    // as a surrogate pair.
    EXPECT_EQ(host.editor_typed, u"x\bab\xD83D\xDCA1");
    // While an editor field has the focus, nothing may end up in the panel's own text box.
    EXPECT_TRUE(panel.text.empty());
    type(panel, host, u"\r");
    // Enter gives up both kinds of focus, the window's and the editor field's.
    EXPECT_FALSE(panel.focus_held);
    EXPECT_FALSE(host.editor_focus);
}

TEST(PanelInputClose, ClosingWipesTheEntryAndEndsTheVolumeDrag) {
    FakeHost host;
    QuickControlsPanel panel = make_panel(host, QuickPage::Wifi);
    panel.regions = {panel_region(PanelKind::VolumeSlider, 50, 100, 260, 130)};
    begin_text_entry(panel, host);
    type(panel, host, u"correct horse");
    panel.show_password = true;
    (void)on_quick_controls_button_down(panel, host, host.at(154, 110));
    ASSERT_TRUE(panel.endpoint_volume_held);

    begin_quick_controls_close(panel, host);
    EXPECT_TRUE(panel.text.empty());
    EXPECT_EQ(panel.text.data(), nullptr);  // the block was wiped and returned
    EXPECT_FALSE(panel.show_password);
    EXPECT_FALSE(panel.focus_held);
    EXPECT_FALSE(host.focused);
    // No release will follow the close, so closing has to end the drag itself and let go of both
    // the endpoint and the mouse.
    EXPECT_FALSE(panel.endpoint_volume_held);
    EXPECT_FALSE(host.volume_held);
    EXPECT_FALSE(host.captured);
    EXPECT_TRUE(host.called("close"));
}

}  // namespace
}  // namespace vellora::quick_controls
