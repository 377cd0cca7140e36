/*
 * Pins the pure rules for radios: how a list of readings folds into one state for Wi-Fi and one
 * for Bluetooth, and which radios and answers count when switching. A folded state is 0 for off, 1
 * for on and 2 when no usable radio of that kind was listed.
 */
#include "quick_devices/radios.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vellora::quick_devices {
namespace {

constexpr std::int32_t kWifi = 1;
constexpr std::int32_t kMobile = 2;
constexpr std::int32_t kBluetooth = 3;
// Shares the number 3 with kBluetooth, but this one goes in the state position of a reading and
// kBluetooth in the kind position.
constexpr std::int32_t kDisabled = 3;
constexpr std::int32_t kUnknown = 0;

TEST(Radios, FoldIntoOneStatePerKind) {
    const struct {
        const char* what;
        std::vector<RadioReading> radios;
        // Wi-Fi comes first, then Bluetooth, so {1, 2} is Wi-Fi on and no usable Bluetooth radio.
        RadioStates states;
    } cases[] = {
        {"no radios", {}, {2, 2}},
        {"wifi on, no bluetooth radio", {{kRadioOn, kWifi}}, {1, 2}},
        {"both off", {{kRadioOff, kWifi}, {kRadioOff, kBluetooth}}, {0, 0}},
        {"any bluetooth radio on means on",
         {{kRadioOff, kBluetooth}, {kRadioOn, kBluetooth}},
         {2, 1}},
        {"a later radio that is off does not turn it off",
         {{kRadioOn, kBluetooth}, {kRadioOff, kBluetooth}},
         {2, 1}},
        {"disabled and unknown radios do not count",
         {{kDisabled, kBluetooth}, {kUnknown, kWifi}},
         {2, 2}},
        {"a disabled radio beside a working one",
         {{kDisabled, kBluetooth}, {kRadioOff, kBluetooth}},
         {2, 0}},
        {"other kinds are ignored", {{kRadioOn, kMobile}, {kRadioOn, 4}}, {2, 2}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fold_radio_states(c.radios), c.states) << c.what;
    }
}

TEST(Radios, SwitchAsksUsableRadiosOfTheKindAndSucceedsOnAnyAllowed) {
    EXPECT_TRUE(radio_switch_allowed(1));
    for (std::int32_t denied : {0, 2, 3}) {
        EXPECT_FALSE(radio_switch_allowed(denied)) << denied;
    }
    EXPECT_TRUE(radio_switch_target({kRadioOn, kBluetooth}, RadioKind::bluetooth));
    EXPECT_TRUE(radio_switch_target({kRadioOff, kBluetooth}, RadioKind::bluetooth));
    EXPECT_FALSE(radio_switch_target({kDisabled, kBluetooth}, RadioKind::bluetooth));
    EXPECT_FALSE(radio_switch_target({kRadioOn, kWifi}, RadioKind::bluetooth));
    EXPECT_TRUE(radio_switch_target({kRadioOff, kWifi}, RadioKind::wifi));

    EXPECT_EQ(wanted_radio_state(true), 1);
    // Here 2 means off, unlike in the folded states, where off is 0.
    EXPECT_EQ(wanted_radio_state(false), 2);

    // No answers at all count as failure; in {3, 1} the single 1 is enough.
    EXPECT_FALSE(radio_switch_succeeded({}));
    EXPECT_FALSE(radio_switch_succeeded({2, 3, 0}));
    EXPECT_TRUE(radio_switch_succeeded({3, 1}));
}

}  // namespace
}  // namespace vellora::quick_devices
