/*
 * Pins three small rules of the panel with plain values: which tiles show, which Wi-Fi row asks
 * for a password, and the sort key of a Bluetooth row.
 */
#include "quick_controls/quick_panel_rules.hpp"

#include <gtest/gtest.h>

namespace vellora::quick_controls {
namespace {

TEST(QuickPanelRules, TilesAndRows) {
    // Volume tile: chosen and shown only when every chosen tile is shown.
    EXPECT_FALSE(quick_tile_visible(0x40, 0xCB, 0xFF, false));
    // The third mask does not matter for volume: here it is 0 and the tile still shows.
    EXPECT_TRUE(quick_tile_visible(0x40, 0xCB, 0x00, true));
    EXPECT_TRUE(quick_tile_visible(0x1, 0xCB, 0x1, false));
    EXPECT_FALSE(quick_tile_visible(0x1, 0xCB, 0x2, false));
    EXPECT_FALSE(quick_tile_visible(0x4, 0xCB, 0xFF, true));

    WifiRowFacts row{true, true, true, false, false};
    EXPECT_TRUE(wifi_row_needs_password(row));
    // Starting from a row that needs a password, each pass clears one required fact, so every one
    // of them is shown to be necessary by itself.
    for (bool WifiRowFacts::*field : {&WifiRowFacts::is_wifi_row, &WifiRowFacts::connectable,
                                      &WifiRowFacts::security_enabled}) {
        WifiRowFacts r = row;
        r.*field = false;
        EXPECT_FALSE(wifi_row_needs_password(r));
    }
    for (bool WifiRowFacts::*field : {&WifiRowFacts::has_saved_profile, &WifiRowFacts::connected}) {
        WifiRowFacts r = row;
        r.*field = true;
        EXPECT_FALSE(wifi_row_needs_password(r));
    }

    // A false first argument moves the leading part from 1 to 2; the last argument passes through
    // as the tie-breaker.
    EXPECT_EQ(bluetooth_row_key(true, 1, 0), (std::pair<std::uint8_t, std::uint8_t>{1, 0}));
    EXPECT_EQ(bluetooth_row_key(false, 1, 1), (std::pair<std::uint8_t, std::uint8_t>{2, 1}));
}

}  // namespace
}  // namespace vellora::quick_controls
