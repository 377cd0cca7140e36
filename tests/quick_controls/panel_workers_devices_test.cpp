/*
 * Checks the functions that read and switch devices for the panel, run directly against
 * ScriptedDevices, which returns preset results and records the calls made on it. A status refresh
 * folds several readings into one DeviceStatus, the toggles ask for a change and report how it
 * went, and list_page_rows and device_action pick their device call by page and row kind. Failed
 * readings and calls come back as ordinary values such as an unknown state, no rows or a failure
 * text, so the tests check both the reply and the recorded calls.
 */
#include "quick_controls/panel_workers_devices.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "quick_controls/panel_tick.hpp"
#include "quick_controls/scripted_devices.hpp"

namespace vellora::quick_controls {
namespace {

using quick_devices::OutputDevice;
using quick_devices::RadioKind;
using quick_devices::RadioStates;
using testing::ScriptedDevices;

// Each reading fails on its own: unreadable radios leave volume and night light intact, and an
// unreadable volume leaves the radios intact. The network name is asked for only when the Wi-Fi
// state is 1.
TEST(DeviceRefresh, FoldsEachReadingAndItsFailure) {
    struct Case {
        const char* what;
        Result<RadioStates> radios;
        Result<quick_devices::VolumeState> volume;
        std::uint8_t night;
        DeviceStatus expected;
        bool name_asked;
    };
    // Builds the expected status. The refreshed mark is 1 in every case, including those where a
    // reading failed.
    const auto status = [](std::optional<std::string> name, float volume, std::uint8_t muted,
                           std::uint8_t wifi, std::uint8_t bluetooth, std::uint8_t night) {
        DeviceStatus s;
        s.wifi_name = std::move(name);
        s.volume = volume;
        s.muted = muted;
        s.wifi_radio = wifi;
        s.bluetooth_radio = bluetooth;
        s.refreshed = 1;
        s.night_light = night;
        return s;
    };
    // State 2 means absent or unknown, so a radio error becomes 2 for both radios and a volume
    // error becomes level 0 with mute 2. The last case scripts a night light value of 9, which is
    // outside the known states and folds to 2.
    const Case cases[] = {
        {"everything read", RadioStates{1, 0}, quick_devices::VolumeState{0.25F, true}, 1,
         status("家", 0.25F, 1, 1, 0, 1), true},
        {"radios unreadable: both absent, no name asked", Error(kEFail, "radios"),
         quick_devices::VolumeState{0.5F, false}, 0, status(std::nullopt, 0.5F, 0, 2, 2, 0), false},
        {"volume unreadable: mute unknown", RadioStates{0, 1}, Error(kEFail, "volume"), 2,
         status(std::nullopt, 0.0F, 2, 0, 1, 2), false},
        {"Wi-Fi off: no name even when one is known", RadioStates{0, 0},
         quick_devices::VolumeState{1.0F, false}, 0, status(std::nullopt, 1.0F, 0, 0, 0, 0), false},
        {"Wi-Fi absent: no name", RadioStates{2, 1}, quick_devices::VolumeState{0.0F, false}, 9,
         status(std::nullopt, 0.0F, 0, 2, 1, 2), false},
    };
    for (const auto& c : cases) {
        ScriptedDevices devices;
        devices.radios = c.radios;
        devices.volume = c.volume;
        devices.night = c.night;
        // A name is available in every case, so a missing name in the result comes from the radio
        // state and not from the script.
        devices.wifi_name = "家";
        EXPECT_EQ(device_refresh(devices), c.expected) << c.what;
        EXPECT_EQ(devices.calls.count("connected_wifi_name") != 0, c.name_asked) << c.what;
    }
}

// The mute reply carries the volume reading, so a scripted 0.4 and true give 0.4 and 1. When that
// reading fails, the reply says unknown instead of guessing the opposite of the old state.
TEST(DeviceSwitches, MuteReadsBackAndNightLightAsksForTheOpposite) {
    ScriptedDevices devices;
    devices.volume = quick_devices::VolumeState{0.4F, true};
    const auto mute = mute_toggle(devices);
    EXPECT_EQ(devices.calls.count("toggle_master_mute"), 1u);
    EXPECT_FLOAT_EQ(mute.volume, 0.4F);
    EXPECT_EQ(mute.muted, 1);

    devices.volume = Error(kEFail, "gone");
    EXPECT_EQ(mute_toggle(devices).muted, kStateUnknown);

    // The request is the opposite of the state shown on the tile, and an unknown state counts as
    // not on: 0 and 2 ask for on, 1 asks for off.
    struct Case {
        std::uint8_t shown;
        bool asks_on;
    } cases[] = {{0, true}, {1, false}, {2, true}};
    for (const auto& c : cases) {
        ScriptedDevices lights;
        lights.night = 2;
        // With the switch refusing, the request must still be made once, but the reply must not
        // claim a change.
        lights.night_switch_works = false;
        const auto reply = night_light_toggle(lights, c.shown);
        ASSERT_EQ(lights.night_asked.size(), 1u);
        EXPECT_EQ(lights.night_asked[0], c.asks_on) << int(c.shown);
        EXPECT_FALSE(reply.switched);
        EXPECT_EQ(reply.state, kStateUnknown);
    }
    // The working case: the light starts at 0, the tile shows 0, and the reply reports a switch to
    // state 1.
    ScriptedDevices on;
    on.night = 0;
    const auto reply = night_light_toggle(on, 0);
    EXPECT_TRUE(reply.switched);
    EXPECT_EQ(reply.state, 1);
}

// A switch that did not take never tells the user it was updated.
TEST(RadioToggle, ClaimsTheSwitchOnlyWhenARadioTookIt) {
    constexpr std::int32_t allowed = quick_devices::kRadioAccessAllowed;
    constexpr std::int32_t denied = 2;
    struct Case {
        const char* what;
        std::uint32_t bit;
        std::uint8_t shown;
        std::optional<Result<std::int32_t>> access;  // none: the request could not be made
        Result<bool> set;
        bool succeeded;
        std::optional<std::pair<RadioKind, bool>> asked;  // kind and wanted state
        // The access value that must reach the radio call. It is 0 when the request failed or was
        // never made, which keeps those cases apart from a real answer.
        std::int32_t access_passed;
    };
    // The wanted state is the opposite of the one shown, so Bluetooth shown as 1 asks for false.
    // Denied or missing access does not stop the call; the radio is still asked and its own answer
    // decides. The last two cases script a radio that would accept, yet must report failure
    // because no radio may be asked.
    const Case cases[] = {
        {"Wi-Fi off, allowed", 0x1, 0, Result<std::int32_t>(allowed), true, true,
         std::pair{RadioKind::wifi, true}, allowed},
        {"Bluetooth on, allowed", 0x2, 1, Result<std::int32_t>(allowed), true, true,
         std::pair{RadioKind::bluetooth, false}, allowed},
        {"no radio took it", 0x1, 1, Result<std::int32_t>(allowed), false, false,
         std::pair{RadioKind::wifi, false}, allowed},
        {"the switch failed", 0x2, 0, Result<std::int32_t>(allowed), Error(kEFail, "radio"), false,
         std::pair{RadioKind::bluetooth, true}, allowed},
        {"access denied", 0x1, 0, Result<std::int32_t>(denied), false, false,
         std::pair{RadioKind::wifi, true}, denied},
        {"the access request failed", 0x1, 0, Result<std::int32_t>(Error(kEFail, "timeout")), false,
         false, std::pair{RadioKind::wifi, true}, 0},
        {"no access request", 0x2, 0, std::nullopt, false, false,
         std::pair{RadioKind::bluetooth, true}, 0},
        {"not a radio tile", 0x8, 0, Result<std::int32_t>(allowed), true, false, std::nullopt, 0},
        {"radio state unknown", 0x1, 2, Result<std::int32_t>(allowed), true, false, std::nullopt,
         0},
    };
    for (const auto& c : cases) {
        ScriptedDevices devices;
        devices.radio_set = c.set;
        // The test keeps ownership and passes a plain pointer, which stays null when the case has
        // no request.
        std::unique_ptr<RadioAccessRequest> access;
        if (c.access) {
            access = std::make_unique<testing::ScriptedAccess>(*c.access);
        }
        const auto outcome = radio_toggle(devices, access.get(), c.bit, c.shown, QuickPage::Wifi);
        EXPECT_EQ(outcome.page, QuickPage::Wifi) << c.what;
        EXPECT_EQ(outcome.succeeded, c.succeeded) << c.what;
        // The text follows the success flag alone, so every kind of failure shows the same
        // message.
        EXPECT_EQ(outcome.message, c.succeeded ? kRadioSwitchedText : kDeviceActionFailedText)
            << c.what;
        if (c.asked) {
            ASSERT_EQ(devices.radio_asked.size(), 1u) << c.what;
            EXPECT_EQ(devices.radio_asked[0].kind, c.asked->first) << c.what;
            EXPECT_EQ(devices.radio_asked[0].on, c.asked->second) << c.what;
            EXPECT_EQ(devices.radio_asked[0].access, c.access_passed) << c.what;
        } else {
            EXPECT_TRUE(devices.radio_asked.empty()) << c.what;
        }
        // A request that was made is awaited in every case, even for a tile that is not a radio or
        // a state that is unknown. The cast is valid because access is only ever filled with a
        // ScriptedAccess above.
        if (c.access) {
            EXPECT_TRUE(static_cast<testing::ScriptedAccess*>(access.get())->awaited) << c.what;
        }
    }
}

// Only a state of exactly 0 suppresses the list. Unreadable radios become 2 and the networks are
// still listed, so a failed reading does not hide them. A switched-off radio gives a list with no
// rows rather than no list, and it still carries both radio states.
TEST(ListRows, RadioPagesListOnlyWhileTheirRadioIsNotOff) {
    struct Case {
        const char* what;
        QuickPage page;
        Result<RadioStates> radios;
        std::uint8_t wifi_radio;
        std::uint8_t bluetooth_radio;
        std::size_t rows;
        const char* listed;  // the list call expected, or null
    };
    const Case cases[] = {
        {"Wi-Fi on", QuickPage::Wifi, RadioStates{1, 0}, 1, 0, 2, "list_wifi_networks"},
        {"Wi-Fi off", QuickPage::Wifi, RadioStates{0, 1}, 0, 1, 0, nullptr},
        {"radios unreadable", QuickPage::Wifi, Error(kEFail, "radios"), 2, 2, 2,
         "list_wifi_networks"},
        {"Bluetooth on", QuickPage::Bluetooth, RadioStates{0, 1}, 0, 1, 1,
         "list_bluetooth_devices"},
        {"Bluetooth off", QuickPage::Bluetooth, RadioStates{1, 0}, 1, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        ScriptedDevices devices;
        devices.radios = c.radios;
        devices.networks = {testing::network("甲"), testing::network("乙")};
        devices.bluetooth = {testing::bluetooth_row("耳机", "bt-1")};
        const auto list = list_page_rows(devices, c.page);
        ASSERT_TRUE(list.has_value()) << c.what;
        EXPECT_EQ(list->page, c.page) << c.what;
        EXPECT_EQ(list->wifi_radio, c.wifi_radio) << c.what;
        EXPECT_EQ(list->bluetooth_radio, c.bluetooth_radio) << c.what;
        EXPECT_EQ(list->rows.size(), c.rows) << c.what;
        // Adds up both list calls, so a page whose radio is off is shown to make neither, and not
        // merely to drop the rows afterwards.
        const bool listed = devices.calls.count("list_wifi_networks") +
                                devices.calls.count("list_bluetooth_devices") !=
                            0;
        EXPECT_EQ(listed, c.listed != nullptr) << c.what;
        if (c.listed != nullptr) {
            EXPECT_EQ(devices.calls.count(c.listed), 1u) << c.what;
        }
    }
    // Opening the Wi-Fi page once must leave a single entry, true, in scans.
    ScriptedDevices devices;
    devices.radios = RadioStates{1, 1};
    (void)list_page_rows(devices, QuickPage::Wifi);
    EXPECT_EQ(devices.scans, std::vector<bool>{true});
}

// The default output moves to the front and the others keep their order: a, b, c, d with c as
// default becomes c, a, b, d. Swapping c with the first entry would give c, b, a, d and fail here.
TEST(ListRows, OutputsPutTheDefaultFirstAndKeepTheRestInOrder) {
    ScriptedDevices devices;
    devices.outputs = std::vector<OutputDevice>{
        {"a", "扬声器", false}, {"b", "耳机", false}, {"c", "显示器", true}, {"d", "音箱", false}};
    const auto list = list_page_rows(devices, QuickPage::Audio);
    ASSERT_TRUE(list.has_value());
    // The audio page has no use for the radios, so the list carries this marker instead of a
    // state, and the call count below confirms they were not read.
    EXPECT_EQ(list->wifi_radio, action_result::kRadiosNotRead);
    std::vector<std::string> ids;
    for (const auto& row : list->rows) {
        ids.push_back(std::get<OutputDevice>(row).id);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"c", "a", "b", "d"}));
    EXPECT_TRUE(devices.calls.count("read_radio_states") == 0);

    // A failed output listing still yields a list, only without rows.
    devices.outputs = Error(kEFail, "audio");
    const auto failed = list_page_rows(devices, QuickPage::Audio);
    ASSERT_TRUE(failed.has_value());
    EXPECT_TRUE(failed->rows.empty());

    // Without a default there is nothing to move, and the order must stay as it was.
    std::vector<OutputDevice> none_default{{"x", "一", false}, {"y", "二", false}};
    put_default_output_first(none_default);
    EXPECT_EQ(none_default[0].id, "x");
    EXPECT_EQ(none_default[1].id, "y");
}

TEST(ListRows, BackgroundAppsComeFromTheCatalogueAndOtherPagesHaveNoList) {
    ScriptedDevices devices;
    devices.apps =
        std::vector<appearance::App>{appearance::new_app_record("id1", "云盘", "C:\\云盘.exe")};
    const auto list = list_page_rows(devices, QuickPage::Background);
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->page, QuickPage::Background);
    EXPECT_EQ(list->wifi_radio, action_result::kRadiosNotRead);
    ASSERT_EQ(list->rows.size(), 1u);
    EXPECT_EQ(std::get<appearance::App>(list->rows[0]).Name, "云盘");

    // A missing catalogue gives no list at all, unlike a failed output listing, which gives an
    // empty one. Pages without rows of their own answer the same way.
    devices.apps = std::nullopt;
    EXPECT_FALSE(list_page_rows(devices, QuickPage::Background).has_value());
    for (QuickPage page :
         {QuickPage::Overview, QuickPage::Editor, QuickPage::Lighting, QuickPage::Dock}) {
        EXPECT_FALSE(list_page_rows(devices, page).has_value()) << int(page);
    }
}

// Whatever a connection attempt ends with, the password it was given is gone afterwards.
TEST(DeviceAction, EachRowKindRepliesWithItsTextAndThePasswordIsWiped) {
    struct Case {
        const char* what;
        PanelRow row;
        QuickPage page;
        bool works;
        // Empty when the row kind has no action and so must give no reply.
        std::optional<ActionResult> expected;
    };
    const auto outcome = [](QuickPage page, bool ok, const char* text) {
        return std::optional<ActionResult>(action_result::Outcome{page, ok, text});
    };
    const Case cases[] = {
        {"Wi-Fi connects", testing::network("家"), QuickPage::Wifi, true,
         outcome(QuickPage::Wifi, true, kWifiConnectedText)},
        {"Wi-Fi fails", testing::network("家"), QuickPage::Wifi, false,
         outcome(QuickPage::Wifi, false, kWifiConnectFailedText)},
        {"output switches", OutputDevice{"ep", "耳机", false}, QuickPage::Audio, true,
         outcome(QuickPage::Audio, true, kOutputSwitchedText)},
        {"output fails", OutputDevice{"ep", "耳机", false}, QuickPage::Audio, false,
         outcome(QuickPage::Audio, false, kDeviceActionFailedText)},
        {"app row: no action", appearance::new_app_record("a", "应用", "x.exe"),
         QuickPage::Background, true, std::nullopt},
    };
    for (const auto& c : cases) {
        ScriptedDevices devices;
        devices.actions_work = c.works;
        // Made anew for each case because the action empties it. The check below covers output and
        // app rows too, which have no use for a password.
        SecretBuffer password("hunter22");
        const auto reply = device_action(devices, c.page, c.row, password);
        EXPECT_TRUE(password.empty()) << c.what;
        // Stops the test on a mismatch, so c.expected is known to hold a value wherever reply does
        // and can be dereferenced below.
        ASSERT_EQ(reply.has_value(), c.expected.has_value()) << c.what;
        if (reply) {
            const auto& got = std::get<action_result::Outcome>(*reply);
            const auto& want = std::get<action_result::Outcome>(*c.expected);
            EXPECT_EQ(got.page, want.page) << c.what;
            EXPECT_EQ(got.succeeded, want.succeeded) << c.what;
            EXPECT_EQ(got.message, want.message) << c.what;
        }
        // Shows that the password reached the device before it was wiped, in the failing attempt
        // as well as the working one.
        if (std::holds_alternative<quick_devices::WifiNetwork>(c.row)) {
            EXPECT_EQ(devices.key_seen, "hunter22") << c.what;
        }
    }
}

// The reply passes on the device's own message and the connection object, with the row's key to
// file it under. A failed attempt still gives an outcome with that key, but with the fixed failure
// text and a null connection.
TEST(DeviceAction, BluetoothKeepsTheConnectionUnderTheDeviceKey) {
    ScriptedDevices devices;
    // The value 7 has no role; the check compares pointers, so the reply must hold this same
    // object.
    auto session = std::make_shared<int>(7);
    devices.bluetooth_reply = BluetoothConnectReply{"已连接。", session};
    SecretBuffer nothing;
    auto reply = device_action(devices, QuickPage::Bluetooth,
                               testing::bluetooth_row("耳机", "bt-9"), nothing);
    ASSERT_TRUE(reply.has_value());
    // This refers into reply, so its checks have to come before reply is assigned again for the
    // failing attempt.
    auto& outcome = std::get<action_result::BluetoothOutcome>(*reply);
    EXPECT_EQ(outcome.message, "已连接。");
    EXPECT_EQ(outcome.device_key, "bt-9");
    EXPECT_EQ(outcome.connection, session);

    devices.bluetooth_reply = Error(kEFail, "pairing");
    reply = device_action(devices, QuickPage::Bluetooth, testing::bluetooth_row("耳机", "bt-9"),
                          nothing);
    ASSERT_TRUE(reply.has_value());
    auto& failed = std::get<action_result::BluetoothOutcome>(*reply);
    EXPECT_EQ(failed.message, quick_devices::kConnectFailedText);
    EXPECT_EQ(failed.device_key, "bt-9");
    EXPECT_EQ(failed.connection, nullptr);
}

}  // namespace
}  // namespace vellora::quick_controls
