/*
 * Checks the JSON snapshot that report_quick_state takes of a panel and the current lamp. Each
 * test builds a panel on one page, fills its rows, selection and text by hand, and compares the
 * compact text of the whole report, so an added, renamed or reordered key fails here. The last
 * test covers the password rules that the report shares with the panel, first for a single network
 * and then for the selected row.
 */
#include "quick_controls/quick_state_report.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quick_controls/panel_jobs.hpp"
#include "quick_controls/panel_rows.hpp"

namespace vellora::quick_controls {
namespace {

using quick_devices::BluetoothRow;
using quick_devices::OutputDevice;
using quick_devices::WifiNetwork;

// Everything but the page is default-built, so whatever a report shows beyond the empty values was
// put there by the test itself.
QuickControlsPanel panel_on(QuickPage page) {
    return new_quick_controls_panel(page, appearance::Preferences{}, appearance::Controls{},
                                    panel_host::Popup{}, PixelPoint{}, PixelRect{}, DeviceStatus{},
                                    Instant{});
}

// Connectable, with no profile name set and not marked connected, so the three arguments alone
// decide whether the network needs a password. Tests change the other fields afterwards.
WifiNetwork network(std::uint32_t auth, std::uint32_t cipher, bool security) {
    WifiNetwork n;
    n.connectable = true;
    n.auth_algorithm = auth;
    n.cipher_algorithm = cipher;
    n.security_enabled = security;
    return n;
}

// AsStored keeps the order in which the report was built. Sorting here would hide a key added in
// the wrong place.
std::string report_text(const QuickControlsPanel& panel, const LightReportFacts& light = {}) {
    return json::to_compact(report_quick_state(panel, light), json::KeyOrder::AsStored);
}

TEST(QuickStateReport, EmptyPanel) {
    const QuickControlsPanel panel = panel_on(QuickPage::Overview);
    // Written in sorted key order already, so the run report's sorting changes nothing.
    EXPECT_EQ(report_text(panel),
              R"({"audio_default":null,"bluetooth_rows":[],"connected":0,"devices":0,)"
              R"("light":null,"light_online":false,"message":null,)"
              R"("password_field_visible":false,"password_filled":false,"pending":false,)"
              R"("wifi_password_rows":[]})");
    // Equal text with and without sorting proves that the stored order is the sorted one; the
    // literal above alone would not say why its order matters.
    EXPECT_EQ(report_text(panel),
              json::to_compact(report_quick_state(panel, {}), json::KeyOrder::Sorted));
}

TEST(QuickStateReport, WifiPageWithTypedPasswordAndAPendingConnect) {
    QuickControlsPanel panel = panel_on(QuickPage::Wifi);
    WifiNetwork connected = network(quick_devices::kAuthRsnaPsk, quick_devices::kCipherCcmp, true);
    connected.connected = true;
    WifiNetwork saved = network(quick_devices::kAuthRsnaPsk, quick_devices::kCipherCcmp, true);
    saved.profile_name = "office";
    // The indexes in wifi_password_rows are positions in this list. Row 0 is connected, row 2 has
    // a profile and row 3 is open, which leaves 1 and 4. Row 0 is also the single one counted in
    // connected.
    panel.rows = {
        connected,
        network(quick_devices::kAuthRsnaPsk, quick_devices::kCipherCcmp, true),  // needs a key
        saved,
        network(quick_devices::kAuthOpen, quick_devices::kCipherNone, false),
        network(quick_devices::kAuthWpa3Sae, quick_devices::kCipherCcmp, true),  // needs a key
    };
    // Row 4 needs a key, so selecting it makes the password field visible, and the text typed
    // below then counts as a filled password.
    panel.selected = 4;
    panel.text.append("secret");
    panel.status = "正在处理…";
    // An open action job is reported as pending, while the status text above becomes the message.
    auto job = open_action_job(panel, JobStarter::device_action);
    EXPECT_EQ(report_text(panel),
              R"({"audio_default":null,"bluetooth_rows":[],"connected":1,"devices":5,)"
              R"("light":null,"light_online":false,"message":"正在处理…",)"
              R"("password_field_visible":true,"password_filled":true,"pending":true,)"
              R"("wifi_password_rows":[1,4]})");
}

TEST(QuickStateReport, DeviceListsCountWhatIsInUse) {
    QuickControlsPanel bluetooth = panel_on(QuickPage::Bluetooth);
    // The three flags are paired, connected and Low Energy. The report keeps the first two as a
    // pair per row, so the keyboard gives [true,false] although its last flag is true.
    bluetooth.rows = {BluetoothRow{"耳机", "a", {}, true, true, false},
                      BluetoothRow{"键盘", "b", {}, true, false, true},
                      BluetoothRow{"音箱", "c", {}, false, false, false}};
    bluetooth.selected = 0;
    EXPECT_EQ(report_text(bluetooth),
              R"({"audio_default":null,"bluetooth_rows":[[true,true],[true,false],[false,false]],)"
              R"("connected":1,"devices":3,"light":null,"light_online":false,"message":null,)"
              R"("password_field_visible":false,"password_filled":false,"pending":false,)"
              R"("wifi_password_rows":[]})");

    QuickControlsPanel audio = panel_on(QuickPage::Audio);
    // Two devices are marked as default on purpose: audio_default is the zero-based index of the
    // first, 1, while connected counts both.
    audio.rows = {OutputDevice{"1", "扬声器", false}, OutputDevice{"2", "耳机", true},
                  OutputDevice{"3", "显示器", true}};
    // Typed text outside the Wi-Fi page is the HEX field's, not a password.
    audio.text.append("ff");
    EXPECT_EQ(report_text(audio),
              R"({"audio_default":1,"bluetooth_rows":[],"connected":2,"devices":3,)"
              R"("light":null,"light_online":false,"message":null,)"
              R"("password_field_visible":false,"password_filled":false,"pending":false,)"
              R"("wifi_password_rows":[]})");
}

TEST(QuickStateReport, CurrentLamp) {
    const QuickControlsPanel panel = panel_on(QuickPage::Lighting);
    lighting::LampState lamp;
    // "on" is stored before "brightness", yet the expected text has brightness first: the lamp's
    // values come out in key order, not in the order they were set.
    lamp.values["on"] = json::Value::boolean(true);
    lamp.values["brightness"] = json::Value::number_u64(40);
    lamp.properties["on"].writable = true;
    const json::Value with_client = report_quick_state(panel, {&lamp, true});
    EXPECT_EQ(json::to_compact(*with_client.find("light")), R"({"brightness":40,"on":true})");
    EXPECT_EQ(with_client.find("light_online")->as_bool(), true);

    struct Case {
        std::string name;
        bool client;
        bool writable;
        json::Value on;
    };
    // Each row breaks one of the three conditions for light_online: a client, a writable switch
    // and a boolean value. A number 1 does not pass as true.
    const std::vector<Case> offline = {
        {"no client", false, true, json::Value::boolean(true)},
        {"read-only switch", true, false, json::Value::boolean(true)},
        {"switch not a boolean", true, true, json::Value::number_u64(1)},
    };
    for (const Case& c : offline) {
        // A fresh copy of the good lamp for each case, so one broken condition does not leak into
        // the next. The report gets a pointer to it, so it has to live through the call.
        lighting::LampState l = lamp;
        l.properties["on"].writable = c.writable;
        l.values["on"] = c.on;
        EXPECT_EQ(report_quick_state(panel, {&l, c.client}).find("light_online")->as_bool(), false)
            << c.name;
    }
}

TEST(QuickStateReport, PasswordRowRules) {
    using namespace quick_devices;
    struct Case {
        std::string name;
        WifiNetwork n;
        bool needs;
    };
    WifiNetwork unconnectable = network(kAuthWpaPsk, kCipherTkip, true);
    unconnectable.connectable = false;
    WifiNetwork connected = network(kAuthWpaPsk, kCipherTkip, true);
    connected.connected = true;
    // Authentication and cipher are judged together: TKIP is accepted with WPA but not with WPA3.
    // An authentication value outside the three pre-shared key kinds, such as 8, never asks for a
    // password here, even with security on.
    const std::vector<Case> cases = {
        {"wpa tkip", network(kAuthWpaPsk, kCipherTkip, true), true},
        {"wpa2 ccmp", network(kAuthRsnaPsk, kCipherCcmp, true), true},
        {"wpa3 ccmp", network(kAuthWpa3Sae, kCipherCcmp, true), true},
        {"wpa3 tkip", network(kAuthWpa3Sae, kCipherTkip, true), false},
        {"security off", network(kAuthRsnaPsk, kCipherCcmp, false), false},
        {"open", network(kAuthOpen, kCipherNone, false), false},
        {"enterprise", network(8, kCipherCcmp, true), false},
        {"not connectable", unconnectable, false},
        {"connected", connected, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(network_needs_password(c.n), c.needs) << c.name;
    }

    // The selection must still point into the list.
    QuickControlsPanel panel = panel_on(QuickPage::Wifi);
    // One row, so 0 is the only valid selection. No selection and the index 1, just past the end,
    // both have to answer false instead of reading the list.
    panel.rows = {network(kAuthRsnaPsk, kCipherCcmp, true)};
    EXPECT_FALSE(row_needs_password(panel));
    panel.selected = 0;
    EXPECT_TRUE(row_needs_password(panel));
    panel.selected = 1;
    EXPECT_FALSE(row_needs_password(panel));
    // Changing the page drops rows and selection together, since an index kept from the old page
    // would point into a list of another kind.
    change_quick_page(panel, QuickPage::Audio);
    EXPECT_TRUE(panel.rows.empty());
    EXPECT_FALSE(panel.selected);
}

}  // namespace
}  // namespace vellora::quick_controls
