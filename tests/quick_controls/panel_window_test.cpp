/*
 * Checks the helpers that set up the quick controls panel and turn its input into values: colours,
 * the first lighting page, clipboard text, wheel steps, radio tiles and the start of a device
 * action. Most tests run a table of cases through one function and print the case with a failure.
 * The lighting tests build lamps with prop and lamp_with, and pass a callback that records which
 * lamps were asked for. The device action tests start from one panel that is ready to connect,
 * then either start it or break one condition and check that the panel is unchanged.
 */
#include "quick_controls/panel_window.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quick_controls/panel_jobs.hpp"

namespace vellora::quick_controls {
namespace {

// In light mode the result is the same whether the style's colour parses or not. In dark mode the
// colour bytes are reversed under a fixed alpha of 0x84, so "#102030" becomes 0x84302010. An
// eight-digit colour loses its own alpha first, so "#FF102030" and "#00102030" give that same
// value. Empty text, a missing # or a wrong digit count falls back to 0x841E1916.
TEST(QuickPanelBackground, ThemeAndStyleColourGiveThePopupColour) {
    struct Case {
        bool light;
        std::string background;
        graphics::PackedColor expected;
    };
    const std::vector<Case> cases = {
        {true, "#102030", 0x88FDFAF8},
        {true, "garbage", 0x88FDFAF8},
        {false, "#102030", 0x84302010},
        {false, "#FF102030", 0x84302010},  // the style's own alpha gives way
        {false, "#00102030", 0x84302010},
        {false, "", 0x841E1916},
        {false, "102030", 0x841E1916},
        {false, "#1020", 0x841E1916},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quick_panel_background(c.light, c.background), c.expected)
            << c.light << " " << c.background;
    }
}

lighting::Property prop(std::string name, bool readable, bool writable,
                        std::vector<lighting::Scene> choices = {}) {
    lighting::Property p;
    p.name = std::move(name);
    p.readable = readable;
    p.writable = writable;
    p.choices = std::move(choices);
    return p;
}

// Builds a lamp whose properties are keyed by their own names, as the tab choice looks them up.
// The id "7" is only a default; a test that cares about identity replaces lamp.device.
lighting::LampState lamp_with(std::vector<lighting::Property> props,
                              lighting::ValueMap values = {}) {
    lighting::LampState lamp;
    lamp.device.id = "7";
    for (auto& p : props) {
        // The key is copied before p is moved from, so it does not depend on the order in which
        // the map entry builds its two halves.
        const std::string name = p.name;
        lamp.properties.emplace(name, std::move(p));
    }
    lamp.values = std::move(values);
    return lamp;
}

// The lamp's mode decides first, but only if the matching control can be written: white mode with
// a read-only temperature opens Color when the colour is writable. Without a mode, a temperature
// that is merely readable gives White even beside scene choices, and a mode property leads to
// Scenes only when it has choices. An empty lamp and a null lamp both end at White.
TEST(InitialLightingTab, FollowsTheLampsModeAndWhatItCanWrite) {
    const auto white = static_cast<std::uint8_t>(LightingTab::White);
    const auto color = static_cast<std::uint8_t>(LightingTab::Color);
    const auto scenes = static_cast<std::uint8_t>(LightingTab::Scenes);
    // In these cases 2 goes with the white tab and 1 with the colour tab. The two maps are paired
    // with identical properties below, so the mode alone makes the difference.
    const lighting::ValueMap white_mode{{"current-color-mode", json::Value::number_u64(2)}};
    const lighting::ValueMap color_mode{{"current-color-mode", json::Value::number_u64(1)}};
    struct Case {
        const char* what;
        lighting::LampState lamp;
        std::uint8_t expected;
    };
    const std::vector<Case> cases = {
        {"white mode, writable temperature",
         lamp_with({prop("color", true, true), prop("color-temperature", true, true)}, white_mode),
         white},
        {"colour mode, writable colour",
         lamp_with({prop("color", true, true), prop("color-temperature", true, true)}, color_mode),
         color},
        {"white mode without a writable temperature",
         lamp_with({prop("color", true, true), prop("color-temperature", true, false)}, white_mode),
         color},
        {"modes with choices, no temperature", lamp_with({prop("mode", true, true, {{1, "阅读"}})}),
         scenes},
        {"modes without choices", lamp_with({prop("mode", true, true)}), white},
        {"readable temperature wins over modes",
         lamp_with(
             {prop("mode", true, true, {{1, "阅读"}}), prop("color-temperature", true, false)}),
         white},
        {"nothing known", lamp_with({}), white},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(initial_lighting_tab(&c.lamp), c.expected) << c.what;
    }
    EXPECT_EQ(initial_lighting_tab(nullptr), white);
}

// The source must be called once for each saved device, in saved order, and each returned
// controller kept. The tab is Color because the snapshot has a writable colour, no temperature and
// no mode.
TEST(InitialLightingPage, TakesTheSavedLampsWithOneControllerEach) {
    lighting::Saved saved;
    saved.devices = {{"1", "床头灯", "xiaomi.light.bed3", "", true},
                     {"2", "挂灯", "lymax.light.jfzndm", "", true}};
    saved.snapshot = lamp_with({prop("color", true, true)});
    // The snapshot belongs to the second device, so finding "2" on the page shows that the current
    // lamp comes from the snapshot and not from the front of the list.
    saved.snapshot.device = saved.devices[1];
    std::vector<std::string> asked;
    std::uint64_t key = 0;
    // The lambda captures asked and key by reference, so both must outlive every call.
    // Incrementing key first gives the controllers the distinct keys 1 and 2. A non-null state is
    // expected for both devices, even though the snapshot describes only the second.
    const ControllerSource source = [&](const lighting::Device& device,
                                        const lighting::LampState* current) -> LampControllerRef {
        asked.push_back(device.id);
        EXPECT_NE(current, nullptr);
        return std::make_shared<lighting::LampController>(device, ++key,
                                                          lighting::ControlsEnvironment{});
    };
    const LightingPage page = initial_lighting_page(saved, nullptr, source);
    EXPECT_EQ(asked, (std::vector<std::string>{"1", "2"}));
    ASSERT_EQ(page.controllers.size(), 2U);
    EXPECT_EQ(page.devices, saved.devices);
    ASSERT_TRUE(page.lamp);
    EXPECT_EQ(page.lamp->device.id, "2");
    EXPECT_EQ(page.tab, static_cast<std::uint8_t>(LightingTab::Color));
    EXPECT_FALSE(page.detail);
    EXPECT_FALSE(page.login);

    // The layout facts are derived from the page just built: two controllers count as two lamps,
    // and the unset login and detail become false flags.
    const LightingLayoutFacts facts = lighting_layout_facts(page);
    EXPECT_EQ(facts.lamps, 2U);
    EXPECT_TRUE(facts.current_lamp);
    EXPECT_FALSE(facts.qr_login);
    EXPECT_FALSE(facts.detail_open);
}

// With nothing saved the source must not be called at all, so no controller is made. The tab is
// then White, the same answer a null lamp gives.
TEST(InitialLightingPage, WithoutSavedLightingHasNoLamps) {
    bool asked = false;
    const LightingPage page = initial_lighting_page(
        std::nullopt, nullptr, [&](const lighting::Device&, const lighting::LampState*) {
            asked = true;
            return LampControllerRef{};
        });
    EXPECT_FALSE(asked);
    EXPECT_TRUE(page.controllers.empty());
    EXPECT_FALSE(page.lamp);
    EXPECT_EQ(page.tab, static_cast<std::uint8_t>(LightingTab::White));
    EXPECT_EQ(lighting_layout_facts(page).lamps, 0U);
}

std::string text_of(const SecretBuffer& b) {
    return std::string(b.view());
}

// Conversion ends at the first of three limits: a NUL, the given count, or kClipboardUnitsMax
// units. A surrogate without its partner becomes U+FFFD, encoded as EF BF BD, and the text after
// it is still converted. A high surrogate in the last counted unit is treated the same way, since
// its partner lies beyond the end.
TEST(ClipboardText, DecodesUpToTheFirstNulAndAtMost512Units) {
    struct Case {
        const char* what;
        std::u16string units;
        std::size_t count;
        std::string expected;
    };
    const std::u16string long_text(600, u'a');
    // The NUL case passes an explicit length of 5, because a plain literal would end at the NUL.
    // The literal after BD is split because a following b would otherwise be read as one more hex
    // digit of the escape.
    const std::vector<Case> cases = {
        {"ascii", u"pass word", 9, "pass word"},
        {"stops at a NUL", std::u16string(u"ab\0cd", 5), 5, "ab"},
        {"stops at the memory's end", u"abcdef", 3, "abc"},
        {"chinese", u"密码", 2, "\xE5\xAF\x86\xE7\xA0\x81"},
        {"surrogate pair", u"\U0001F600", 2, "\xF0\x9F\x98\x80"},
        {"lone high surrogate", std::u16string{u'a', char16_t{0xD83D}, u'b'}, 3,
         "a\xEF\xBF\xBD"
         "b"},
        {"lone low surrogate", std::u16string{char16_t{0xDE00}}, 1, "\xEF\xBF\xBD"},
        {"pair cut by the limit", std::u16string{u'x', char16_t{0xD83D}}, 2, "x\xEF\xBF\xBD"},
        {"long text", long_text, long_text.size(), std::string(kClipboardUnitsMax, 'a')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text_of(clipboard_text_to_utf8(c.units.data(), c.count)), c.expected) << c.what;
    }
    // A null pointer yields empty text even when the count claims ten units.
    EXPECT_TRUE(clipboard_text_to_utf8(nullptr, 10).empty());
}

// One notch is 120 units and the remainder is dropped on both sides of zero: 359 gives 2, and -119
// gives 0 where rounding down would give -1.
TEST(WheelNotches, TruncateTowardZero) {
    const std::vector<std::pair<std::int32_t, std::int32_t>> cases = {
        {120, 1}, {119, 0}, {-119, 0}, {-120, -1}, {-240, -2}, {359, 2}, {0, 0}};
    for (const auto& [delta, notches] : cases) {
        EXPECT_EQ(wheel_notches(delta), notches) << delta;
    }
}

// An empty result means there is nothing to toggle: the radio's state is unknown, the bit belongs
// to another tile, or, as with 0x3, the mask is not exactly one radio's bit.
TEST(RadioToggleState, OnlyTheTwoRadiosWithAKnownState) {
    DeviceStatus d;
    d.wifi_radio = kStateOn;
    d.bluetooth_radio = kStateUnknown;
    EXPECT_EQ(radio_toggle_state(d, kWifiTileBit), std::optional<std::uint8_t>(kStateOn));
    EXPECT_EQ(radio_toggle_state(d, kBluetoothTileBit), std::nullopt);
    d.bluetooth_radio = kStateOff;
    EXPECT_EQ(radio_toggle_state(d, kBluetoothTileBit), std::optional<std::uint8_t>(kStateOff));
    EXPECT_EQ(radio_toggle_state(d, 0x8), std::nullopt);
    EXPECT_EQ(radio_toggle_state(d, 0x3), std::nullopt);
}

// Only focus matters to a device action's start.
class FocusHost final : public PanelInputHost {
  public:
    // Windows that focus was handed back to, in call order, so a test can tell one return from
    // none or several.
    std::vector<std::uintptr_t> returned;
    PixelPoint window_origin() const override { return {}; }
    Instant now() const override { return Instant{}; }
    Result<void> repaint() override { return ok_result(); }
    Result<void> relayout() override { return ok_result(); }
    void capture_mouse() override {}
    void release_capture() override {}
    // Differs from the 0x77 stored in the panel, so returning focus to the wrong window would show
    // up in returned.
    std::uintptr_t take_focus() override { return 0x55; }
    void return_focus(std::uintptr_t previous) override { returned.push_back(previous); }
    SecretBuffer read_clipboard_text() override { return {}; }
    bool hold_endpoint_volume() override { return false; }
    void release_endpoint_volume() override {}
    bool write_volume(float) override { return false; }
    void refresh() override {}
    void start_radio_toggle(std::uint32_t) override {}
    void start_night_light_toggle(std::uint8_t) override {}
    void start_mute_toggle() override {}
    void start_device_action() override {}
    PanelResult lighting_click(const PanelHitRegion&) override { return panel_result::None{}; }
    void lighting_drag(const PanelHitRegion&, float, float) override {}
    void lighting_drag_end(const PanelHitRegion&) override {}
    Result<void> scroll_lighting_page(std::int32_t) override { return ok_result(); }
    void leave_lighting_views() override {}
    bool editor_field_focused() const override { return false; }
    void clear_editor_focus() override {}
    void editor_type_char(char16_t) override {}
    void set_lamp_color(std::uint32_t) override {}
    void start_close() override {}
};

quick_devices::WifiNetwork secured_network() {
    quick_devices::WifiNetwork n;
    n.name = "Home";
    n.connectable = true;
    n.security_enabled = true;
    n.auth_algorithm = quick_devices::kAuthRsnaPsk;
    n.cipher_algorithm = quick_devices::kCipherCcmp;
    return n;
}

// Builds the panel state from which an action may start: row 0 is selected, the network is
// connectable and not marked connected, and no action is running. It also holds focus, with 0x77
// as the window to give it back to, so the end of text entry can be observed.
QuickControlsPanel wifi_panel_typing(std::string_view typed) {
    QuickControlsPanel panel;
    panel.page = QuickPage::Wifi;
    panel.rows = {secured_network()};
    panel.selected = 0;
    panel.text.append(typed);
    panel.show_password = true;
    panel.focus_held = true;
    panel.focus_return_window = 0x77;
    return panel;
}

// A successful start takes what the worker needs, the page, the row and the typed password, out of
// the panel. The password is moved, so panel.text ends empty. Focus goes back exactly once, to
// 0x77, and the panel then shows the processing text and stays busy.
TEST(BeginDeviceAction, MovesThePasswordOutAndEndsTextEntry) {
    QuickControlsPanel panel = wifi_panel_typing("hunter22");
    FocusHost host;
    auto start = begin_device_action(panel, host);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->page, QuickPage::Wifi);
    EXPECT_EQ(start->password.view(), "hunter22");
    ASSERT_TRUE(std::holds_alternative<quick_devices::WifiNetwork>(start->row));
    EXPECT_EQ(std::get<quick_devices::WifiNetwork>(start->row).name, "Home");
    EXPECT_TRUE(panel.text.empty());
    EXPECT_FALSE(panel.show_password);
    EXPECT_FALSE(panel.focus_held);
    EXPECT_EQ(host.returned, (std::vector<std::uintptr_t>{0x77}));
    EXPECT_EQ(panel.status, std::optional<std::string>(kProcessingText));
    EXPECT_TRUE(panel.action.busy());
}

// Every refusal has to be decided before anything is changed. If the password were moved or focus
// returned first, a refused start would lose what the user typed.
TEST(BeginDeviceAction, LeavesThePanelAloneWhenNothingMayStart) {
    struct Case {
        const char* what;
        std::function<void(QuickControlsPanel&)> change;
    };
    // Each change breaks one condition of the ready panel. Index 3 is past the end because there
    // is only one row, and an app row has no device action to run.
    const std::vector<Case> cases = {
        {"no selection", [](QuickControlsPanel& p) { p.selected.reset(); }},
        {"selection past the rows", [](QuickControlsPanel& p) { p.selected = 3; }},
        {"an app row",
         [](QuickControlsPanel& p) {
             p.page = QuickPage::Background;
             p.rows = {appearance::App{}};
         }},
        {"a connected network",
         [](QuickControlsPanel& p) {
             std::get<quick_devices::WifiNetwork>(p.rows[0]).connected = true;
         }},
        {"an action already running", [](QuickControlsPanel& p) { (void)p.action.start(); }},
    };
    for (const Case& c : cases) {
        QuickControlsPanel panel = wifi_panel_typing("hunter22");
        c.change(panel);
        // Read after the change, because the last case starts an action itself. A refused start
        // must leave that flag as it was, not clear it.
        const bool busy_before = panel.action.busy();
        FocusHost host;
        EXPECT_FALSE(begin_device_action(panel, host)) << c.what;
        EXPECT_EQ(panel.text.view(), "hunter22") << c.what;
        EXPECT_TRUE(panel.focus_held) << c.what;
        EXPECT_TRUE(host.returned.empty()) << c.what;
        EXPECT_FALSE(panel.status) << c.what;
        EXPECT_EQ(panel.action.busy(), busy_before) << c.what;
    }
}

}  // namespace
}  // namespace vellora::quick_controls
