#pragma once
// The panel's pages, its Overview tiles and the module bits that choose which tiles show. The
// dock names pages with the same enum when it opens the panel, so there is one list of pages.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vellora::quick_controls {

// Stored as a byte: a page read from elsewhere may hold any value, and the helpers below treat
// an unknown one like Audio.
enum class QuickPage : std::uint8_t {
    Overview = 0,
    Editor = 1,
    Wifi = 2,
    Bluetooth = 3,
    Audio = 4,
    Background = 5,
    Lighting = 6,
    Dock = 7,
};

// The header text of the page; an unknown page has Audio's.
std::string_view quick_page_title(QuickPage page) noexcept;

// The names the icon set is keyed by.
enum class PanelIcon : std::uint8_t {
    Wifi,
    Bluetooth,
    Lighting,
    Moon,
    Forward,
    Back,
    Refresh,
    Check,
    Eye,
    EyeOff,
    Volume,
    Muted,
};

// "QuickControls" bits: which Overview tiles (and the volume row) the user wants.
inline constexpr std::uint32_t kWifiTileBit = 0x1;
inline constexpr std::uint32_t kBluetoothTileBit = 0x2;
inline constexpr std::uint32_t kNightLightTileBit = 0x8;
inline constexpr std::uint32_t kVolumeTileBit = 0x40;
inline constexpr std::uint32_t kLightingTileBit = 0x80;
// Every bit the panel knows; other bits of the preference are ignored.
inline constexpr std::uint32_t kQuickControlsKnownBits = 0xCB;
// The tiles every machine offers; lighting joins them only while it is switched on.
inline constexpr std::uint32_t kQuickControlsBaseAvailable = 0x4B;

struct QuickTile {
    std::string_view title;
    PanelIcon icon;
    std::uint32_t bit;
    std::optional<QuickPage> page;  // none: the tile switches night light itself
};

// The Overview's tiles, in the order they are laid out.
inline constexpr std::array<QuickTile, 5> kQuickTiles{{
    {"Wi-Fi", PanelIcon::Wifi, kWifiTileBit, QuickPage::Wifi},
    {"蓝牙", PanelIcon::Bluetooth, kBluetoothTileBit, QuickPage::Bluetooth},
    {"灯光", PanelIcon::Lighting, kLightingTileBit, QuickPage::Lighting},
    {"夜间模式", PanelIcon::Moon, kNightLightTileBit, std::nullopt},
    {"音量", PanelIcon::Volume, kVolumeTileBit, QuickPage::Audio},
}};

// The user's choice and what the machine offers, as the panel keeps them.
struct QuickControlsMasks {
    std::uint32_t bits = kQuickControlsKnownBits;
    std::uint32_t available = kQuickControlsBaseAvailable;
    friend bool operator==(const QuickControlsMasks&, const QuickControlsMasks&) = default;
};

QuickControlsMasks quick_controls_masks(std::uint32_t preference, bool lighting_enabled) noexcept;

// A tile (or the volume row) shows on the Overview when it is both chosen and offered.
constexpr bool quick_control_shown(const QuickControlsMasks& masks, std::uint32_t bit) noexcept {
    return (masks.bits & masks.available & bit) != 0;
}

// The tiles of the Overview's grid that show (the volume row is not a grid tile).
int shown_tile_count(const QuickControlsMasks& masks) noexcept;

// The Editor lists one row per offered bit.
int editor_row_count(const QuickControlsMasks& masks) noexcept;

// The Overview's height in DIPs for its tiles and volume row; `two_lamp_row` adds the row of
// the two saved lamps under the lighting tile.
double overview_height(const QuickControlsMasks& masks, bool two_lamp_row) noexcept;

// The height a popup opens with on the page, before its content is known.
double initial_page_height(QuickPage page, const QuickControlsMasks& masks) noexcept;

}  // namespace vellora::quick_controls
