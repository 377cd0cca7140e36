/*
 * Runs the system's own panel workers on the real machine, with no scripted devices in between.
 * Hardware differs from machine to machine, so the checks look at the number of replies, value
 * ranges and agreement between the fields of a reply, and demand failure where the target does not
 * exist. A test moves the sender into a job from a single-threaded apartment and then drains the
 * channel until the worker closes it. Some jobs act on real settings, such as the radio, mute and
 * night light switches.
 */
#include "quick_controls/panel_workers_win.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/com_win.hpp"
#include "quick_controls/panel_tick.hpp"
#include "quick_controls/quick_controls_win.hpp"
#include "quick_devices/bluetooth.hpp"

namespace vellora::quick_controls {
namespace {

using namespace std::chrono_literals;

template <typename T>
std::vector<T> replies_until_closed(Receiver<T>& receiver) {
    std::vector<T> replies;
    for (;;) {
        T value{};
        // Up to 60 seconds for one reply. Running out is reported below as a worker that never
        // ended, and the loop still returns.
        const RecvStatus status = receiver.recv_for(value, 60s);
        if (status != RecvStatus::Value) {
            EXPECT_EQ(status, RecvStatus::Disconnected) << "the worker never ended";
            return replies;
        }
        replies.push_back(std::move(value));
    }
}

quick_devices::WifiNetwork absent_network() {
    quick_devices::WifiNetwork n;
    n.name = "vellora-absent";
    // The length has to match the bytes copied below: vellora-absent is 14 characters.
    n.ssid.length = 14;
    for (std::size_t i = 0; i < n.name.size(); ++i) {
        n.ssid.bytes[i] = static_cast<std::uint8_t>(n.name[i]);
    }
    n.auth_algorithm = quick_devices::kAuthRsnaPsk;
    n.cipher_algorithm = quick_devices::kCipherCcmp;
    n.security_enabled = true;
    n.connectable = true;
    return n;
}

// The panel's own thread: a single-threaded apartment, as the dock's UI thread is.
class SystemWorkers : public ::testing::Test {
  protected:
    // Declared before workers, so the apartment is entered before they are made and left after the
    // fixture releases them.
    RoInitScope apartment{true};
    std::shared_ptr<PanelWorkers> workers = make_panel_workers();
};

// The device refresh answers once, whatever the machine has; radios the system cannot show are
// absent and the record is marked as refreshed.
TEST_F(SystemWorkers, DeviceRefreshRepliesOnceWithAWellFormedSnapshot) {
    auto [tx, rx] = make_channel<DeviceStatus>(1);
    workers->run_device_refresh(std::move(tx));
    const auto replies = replies_until_closed(rx);
    ASSERT_EQ(replies.size(), 1u);
    const DeviceStatus& status = replies[0];
    EXPECT_EQ(status.refreshed, 1);
    // kStateUnknown is the largest state value accepted here, so a radio or setting that cannot be
    // read passes as unknown, while a stray larger value fails.
    EXPECT_LE(status.wifi_radio, kStateUnknown);
    EXPECT_LE(status.bluetooth_radio, kStateUnknown);
    EXPECT_LE(status.muted, kStateUnknown);
    EXPECT_LE(status.night_light, kStateUnknown);
    EXPECT_GE(status.volume, 0.0F);
    EXPECT_LE(status.volume, 1.0F);
    // A network name needs a radio known to be on: off and unknown both require it to be absent.
    if (status.wifi_radio != kStateOn) {
        EXPECT_FALSE(status.wifi_name.has_value());
    }
}

TEST_F(SystemWorkers, EachListPageRepliesOnceWithItsOwnRows) {
    for (QuickPage page : {QuickPage::Wifi, QuickPage::Bluetooth, QuickPage::Audio}) {
        auto [tx, rx] = make_channel<ActionResult>(1);
        workers->run_list_job(page, std::move(tx));
        const auto replies = replies_until_closed(rx);
        ASSERT_EQ(replies.size(), 1u) << int(page);
        // std::get throws if the reply is another kind, which gtest reports as a failure of this
        // test.
        const auto& list = std::get<action_result::List>(replies[0]);
        EXPECT_EQ(list.page, page);
        bool default_seen_late = false;
        for (std::size_t i = 0; i < list.rows.size(); ++i) {
            const PanelRow& row = list.rows[i];
            switch (page) {
                case QuickPage::Wifi:
                    EXPECT_TRUE(std::holds_alternative<quick_devices::WifiNetwork>(row));
                    break;
                case QuickPage::Bluetooth:
                    EXPECT_TRUE(std::holds_alternative<quick_devices::BluetoothRow>(row));
                    break;
                default: {
                    const auto& output = std::get<quick_devices::OutputDevice>(row);
                    // Outputs in the order default, other leave this false, while other, default
                    // makes it true at i = 1. A list with no default passes, as a machine may have
                    // no output.
                    default_seen_late = default_seen_late || (i > 0 && output.is_default);
                    break;
                }
            }
        }
        if (page == QuickPage::Audio) {
            // The audio page does not report radios, and this marker keeps "not read" apart from a
            // radio whose state is unknown.
            EXPECT_EQ(list.wifi_radio, action_result::kRadiosNotRead);
            EXPECT_FALSE(default_seen_late);
        } else {
            EXPECT_LE(list.wifi_radio, kStateUnknown);
            EXPECT_LE(list.bluetooth_radio, kStateUnknown);
            const std::uint8_t radio =
                page == QuickPage::Wifi ? list.wifi_radio : list.bluetooth_radio;
            // Judged by the radio of the page itself: Bluetooth being off says nothing about the
            // Wi-Fi rows. An unknown radio puts no demand on the rows.
            if (radio == kStateOff) {
                EXPECT_TRUE(list.rows.empty());
            }
        }
    }
}

// Switches and connections the machine cannot carry out end in their failure replies, once.
TEST_F(SystemWorkers, SwitchesAndConnectionsReplyOnceAndNeverClaimAFailedChange) {
    struct Case {
        const char* what;
        std::function<void(Sender<ActionResult>)> start;
        // The machine decides some of these outcomes, so a row brings its own check instead of one
        // expected value.
        std::function<void(const ActionResult&)> check;
    };
    const Case cases[] = {
        {"radio switch",
         [&](auto tx) { workers->run_radio_toggle(0x1, 0, QuickPage::Overview, std::move(tx)); },
         [](const ActionResult& reply) {
             const auto& outcome = std::get<action_result::Outcome>(reply);
             EXPECT_EQ(outcome.page, QuickPage::Overview);
             // Either outcome is accepted, but the text must go with it: a failed switch may not
             // carry the switched text.
             EXPECT_EQ(outcome.message,
                       outcome.succeeded ? kRadioSwitchedText : kDeviceActionFailedText);
         }},
        {"mute", [&](auto tx) { workers->run_mute_toggle(std::move(tx)); },
         [](const ActionResult& reply) {
             EXPECT_LE(std::get<action_result::Mute>(reply).muted, kStateUnknown);
         }},
        {"night light",
         [&](auto tx) { workers->run_night_light_toggle(kStateUnknown, std::move(tx)); },
         [](const ActionResult& reply) {
             const auto& night = std::get<action_result::NightLight>(reply);
             EXPECT_LE(night.state, kStateUnknown);
             // An unknown state cannot come with a claim that the switch was made; a known state
             // may come with either answer.
             if (night.state == kStateUnknown) {
                 EXPECT_FALSE(night.switched);
             }
         }},
        {"Wi-Fi connect to a network that is not there",
         [&](auto tx) {
             workers->run_device_action(QuickPage::Wifi, absent_network(),
                                        SecretBuffer("password1"), std::move(tx));
         },
         [](const ActionResult& reply) {
             const auto& outcome = std::get<action_result::Outcome>(reply);
             EXPECT_FALSE(outcome.succeeded);
             EXPECT_EQ(outcome.message, kWifiConnectFailedText);
         }},
        {"output that does not exist",
         [&](auto tx) {
             // The id names no real output, so the request has to fail whatever the machine has
             // plugged in.
             workers->run_device_action(
                 QuickPage::Audio,
                 quick_devices::OutputDevice{"{0.0.0.00000000}.{none}", "无", false},
                 SecretBuffer(), std::move(tx));
         },
         [](const ActionResult& reply) {
             const auto& outcome = std::get<action_result::Outcome>(reply);
             EXPECT_FALSE(outcome.succeeded);
             EXPECT_EQ(outcome.message, kDeviceActionFailedText);
         }},
        {"Bluetooth device that does not exist",
         [&](auto tx) {
             quick_devices::BluetoothRow row;
             row.name = "无";
             row.id = "Bluetooth#Bluetooth00:00:00:00:00:00-00:00:00:00:00:00";
             row.paired = true;
             workers->run_device_action(QuickPage::Bluetooth, row, SecretBuffer(), std::move(tx));
         },
         [](const ActionResult& reply) {
             // Bluetooth has its own reply kind: device_key repeats the id of the row that was
             // asked for, which ties the reply to that row. A message must be there, but its
             // wording is left open.
             const auto& outcome = std::get<action_result::BluetoothOutcome>(reply);
             EXPECT_EQ(outcome.device_key,
                       "Bluetooth#Bluetooth00:00:00:00:00:00-00:00:00:00:00:00");
             EXPECT_FALSE(outcome.message.empty());
         }},
    };
    for (const auto& c : cases) {
        auto [tx, rx] = make_channel<ActionResult>(1);
        c.start(std::move(tx));
        const auto replies = replies_until_closed(rx);
        ASSERT_EQ(replies.size(), 1u) << c.what;
        c.check(replies[0]);
    }
}

// The resident-apps page reads the installed catalogue: one list, or no reply at all when the
// catalogue cannot be had.
TEST_F(SystemWorkers, BackgroundPageRepliesAtMostOnceWithApps) {
    auto [tx, rx] = make_channel<ActionResult>(1);
    workers->run_list_job(QuickPage::Background, std::move(tx));
    const auto replies = replies_until_closed(rx);
    // Zero replies are allowed here; the disconnect checked in the helper still shows that the
    // worker ended.
    ASSERT_LE(replies.size(), 1u);
    if (!replies.empty()) {
        const auto& list = std::get<action_result::List>(replies[0]);
        EXPECT_EQ(list.page, QuickPage::Background);
        EXPECT_EQ(list.wifi_radio, action_result::kRadiosNotRead);
        for (const auto& row : list.rows) {
            EXPECT_TRUE(std::holds_alternative<appearance::App>(row));
        }
    }
}

}  // namespace
}  // namespace vellora::quick_controls
