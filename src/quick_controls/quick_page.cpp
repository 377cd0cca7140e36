/*
 * Gives the panel's pages their titles and DIP heights, and turns the stored module choice into
 * the masks that decide what shows. The raw preference and the lighting switch go in once; the
 * tile count, editor rows and page heights are then worked out from the resulting pair of masks.
 * No state is kept, so the same masks give the same heights.
 */
#include "quick_controls/quick_page.hpp"

#include <algorithm>
#include <bit>

namespace vellora::quick_controls {

std::string_view quick_page_title(QuickPage page) noexcept {
    switch (page) {
        case QuickPage::Overview:
            return "快速设置";
        case QuickPage::Editor:
            return "显示模块";
        case QuickPage::Wifi:
            return "Wi-Fi 网络";
        case QuickPage::Bluetooth:
            return "蓝牙设备";
        case QuickPage::Background:
            return "常驻应用";
        case QuickPage::Lighting:
            return "灯光";
        case QuickPage::Dock:
            return "Dock 设置";
        case QuickPage::Audio:
        default:
            return "声音输出";
    }
}

QuickControlsMasks quick_controls_masks(std::uint32_t preference, bool lighting_enabled) noexcept {
    // Switching lighting off clears only the offered bit. A chosen lighting tile stays in `bits`
    // and shows again once lighting is back on.
    return QuickControlsMasks{
        preference & kQuickControlsKnownBits,
        kQuickControlsBaseAvailable | (lighting_enabled ? kLightingTileBit : 0U)};
}

int shown_tile_count(const QuickControlsMasks& masks) noexcept {
    int n = 0;
    for (const QuickTile& tile : kQuickTiles) {
        if (tile.bit != kVolumeTileBit && quick_control_shown(masks, tile.bit)) {
            ++n;
        }
    }
    return n;
}

int editor_row_count(const QuickControlsMasks& masks) noexcept {
    return std::popcount(masks.available & kQuickControlsKnownBits);
}

double overview_height(const QuickControlsMasks& masks, bool two_lamp_row) noexcept {
    const int n = shown_tile_count(masks);
    const bool volume = quick_control_shown(masks, kVolumeTileBit);
    double h = 0;
    if (n > 0) {
        // Three tiles with the volume row give 52 * 3 + 112 = 268, then 280 with the padding
        // below.
        h = 52.0 * n + (volume ? 112.0 : 52.0);
    } else {
        h = volume ? 96.0 : 44.0;
    }
    // With nothing shown, 44 + 12 = 56 is raised to 92; volume alone gives 108 and is left as is.
    h = std::max(h + 12.0, 92.0);
    if (two_lamp_row && quick_control_shown(masks, kLightingTileBit)) {
        h += 52.0;
    }
    return h;
}

double initial_page_height(QuickPage page, const QuickControlsMasks& masks) noexcept {
    switch (page) {
        case QuickPage::Overview:
            return overview_height(masks, false);
        case QuickPage::Editor:
            // The base mask 0x4B has four bits, so 42 * 4 + 64 = 232; lighting adds a fifth row
            // for 274.
            return 42.0 * editor_row_count(masks) + 64.0;
        case QuickPage::Wifi:
        case QuickPage::Bluetooth:
            return 120.0;
        case QuickPage::Lighting:
            return 83.0;
        case QuickPage::Dock:
            return 260.0;
        case QuickPage::Audio:
        case QuickPage::Background:
        default:
            return 110.0;
    }
}

}  // namespace vellora::quick_controls
