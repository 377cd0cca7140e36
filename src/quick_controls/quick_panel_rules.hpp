#pragma once
// Row and tile filters of the quick-controls panel, over the facts the panel reads from its
// rows and tile table.

#include <cstdint>
#include <utility>

#include "quick_controls/quick_page.hpp"

namespace vellora::quick_controls {

struct WifiRowFacts {
    bool is_wifi_row = false;
    bool connectable = false;  // the network's connectability as the Wi-Fi service judges it
    bool security_enabled = false;
    bool has_saved_profile = false;
    bool connected = false;
};

// A secured network the panel can join, not yet known and not connected, asks for a password.
constexpr bool wifi_row_needs_password(const WifiRowFacts& row) noexcept {
    return row.is_wifi_row && row.connectable && row.security_enabled && !row.has_saved_profile &&
           !row.connected;
}

// A tile shows when the user chose it and, unless every chosen tile is shown regardless, it is
// not the volume tile and the device behind it is there.
constexpr bool quick_tile_visible(std::uint32_t tile_bit, std::uint32_t chosen,
                                  std::uint32_t available, bool show_all) noexcept {
    if ((chosen & tile_bit) == 0) {
        return false;
    }
    return show_all || (tile_bit != kVolumeTileBit && (available & tile_bit) != 0);
}

// Key of a row of the Bluetooth list: the row's first flag byte (2 for rows that are not
// Bluetooth devices) and its second flag byte.
constexpr std::pair<std::uint8_t, std::uint8_t> bluetooth_row_key(
    bool is_bluetooth_row, std::uint8_t first_flag, std::uint8_t second_flag) noexcept {
    return {is_bluetooth_row ? first_flag : std::uint8_t{2}, second_flag};
}

}  // namespace vellora::quick_controls
