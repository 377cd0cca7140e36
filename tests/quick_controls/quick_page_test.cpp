/*
 * Checks the rules that lead from a stored preference to what a quick controls page shows.
 * quick_controls_masks turns the preference and the lighting flag into two masks, what is chosen
 * and what is offered, and the tile, count and height checks take those masks as input. The tile
 * table is checked against the same bits, so a tile added to it without a known bit, or a known
 * bit without a tile, fails here.
 */
#include "quick_controls/quick_page.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vellora::quick_controls {
namespace {

TEST(QuickPage, MasksKeepOnlyKnownBitsAndOfferLightingOnlyWhenOn) {
    struct Case {
        std::uint32_t preference;
        bool lighting;
        QuickControlsMasks expected;
    };
    // 203 is 0xCB, so every bit of it survives into the first mask, while 0x34 shares no bit with
    // 0xCB and leaves 0. The second mask ignores the preference and loses only 0x80 when lighting
    // is off: 0xCB becomes 0x4B.
    const std::vector<Case> cases = {
        {203, false, {0xCB, 0x4B}},       {203, true, {0xCB, 0xCB}},
        {0xFFFFFFFF, true, {0xCB, 0xCB}},  // stray bits (0x4, 0x10, 0x20, high) are dropped
        {0x34, false, {0x00, 0x4B}},      {0, true, {0x00, 0xCB}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quick_controls_masks(c.preference, c.lighting), c.expected)
            << c.preference << " lighting " << c.lighting;
    }
}

TEST(QuickPage, TileShowsOnlyWhenChosenAndOffered) {
    const QuickControlsMasks lighting_off = quick_controls_masks(0xCB, false);
    const QuickControlsMasks lighting_on = quick_controls_masks(0xCB, true);
    const QuickControlsMasks volume_only = quick_controls_masks(0x40, true);
    struct Case {
        QuickControlsMasks masks;
        std::uint32_t bit;
        bool shown;
    };
    const std::vector<Case> cases = {
        {lighting_off, kWifiTileBit, true},
        {lighting_off, kLightingTileBit, false},
        {lighting_on, kLightingTileBit, true},
        {lighting_on, kVolumeTileBit, true},
        {volume_only, kWifiTileBit, false},
        {volume_only, kVolumeTileBit, true},
        {lighting_on, 0x4, false},  // not a tile
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quick_control_shown(c.masks, c.bit), c.shown) << c.bit;
    }
    // With lighting off the two masks share 0x4B, four bits, and leaving out 0x40 gives 3. The
    // editor counts offered bits with volume included, hence 4 and 5.
    EXPECT_EQ(shown_tile_count(lighting_on), 4);  // the volume row is not a grid tile
    EXPECT_EQ(shown_tile_count(lighting_off), 3);
    EXPECT_EQ(editor_row_count(lighting_on), 5);
    EXPECT_EQ(editor_row_count(lighting_off), 4);
}

TEST(QuickPage, TileTableOpensTheRightPages) {
    ASSERT_EQ(kQuickTiles.size(), 5U);
    EXPECT_EQ(kQuickTiles[0].page, QuickPage::Wifi);
    EXPECT_EQ(kQuickTiles[1].page, QuickPage::Bluetooth);
    EXPECT_EQ(kQuickTiles[2].page, QuickPage::Lighting);
    EXPECT_EQ(kQuickTiles[3].page, std::nullopt);  // night light switches itself
    EXPECT_EQ(kQuickTiles[3].title, "夜间模式");
    EXPECT_EQ(kQuickTiles[4].page, QuickPage::Audio);
    // Gathers the bits seen so far, so a bit used twice fails at the second tile.
    std::uint32_t all = 0;
    for (const QuickTile& t : kQuickTiles) {
        EXPECT_EQ(all & t.bit, 0U) << t.title;
        all |= t.bit;
    }
    EXPECT_EQ(all, kQuickControlsKnownBits);
}

TEST(QuickPage, InitialHeightsAndTitles) {
    struct Case {
        // A plain number, so the table can also hold values beyond the named pages, such as 8 and
        // 255.
        std::uint8_t page;
        std::uint32_t preference;
        bool lighting;
        double height;
        std::string_view title;
    };
    // Comparing rows gives the step sizes: lighting as a fourth tile adds 52 (280 to 332), and a
    // fifth editor row adds 42 (232 to 274).
    const std::vector<Case> cases = {
        {0, 0, false, 92, "快速设置"},  // nothing shown: 44 + 12, raised to 92
        {0, 0x40, false, 108, "快速设置"},
        {0, 0x1, false, 116, "快速设置"},  // one tile, no volume row
        {0, 0xCB, false, 280, "快速设置"},
        {0, 0xCB, true, 332, "快速设置"},
        {1, 0xCB, true, 274, "显示模块"},
        {1, 0, false, 232, "显示模块"},  // the Editor lists what is offered, not what is chosen
        {2, 0xCB, false, 120, "Wi-Fi 网络"},
        {3, 0xCB, false, 120, "蓝牙设备"},
        {4, 0xCB, false, 110, "声音输出"},
        {5, 0xCB, false, 110, "常驻应用"},
        {6, 0xCB, true, 83, "灯光"},
        {7, 0xCB, false, 260, "Dock 设置"},
        {8, 0xCB, false, 110, "声音输出"},  // unknown pages read as Audio
        {255, 0xCB, false, 110, "声音输出"},
    };
    for (const Case& c : cases) {
        const auto page = static_cast<QuickPage>(c.page);
        // int{} is needed in the message because a uint8_t would be streamed as a character.
        EXPECT_DOUBLE_EQ(initial_page_height(page, quick_controls_masks(c.preference, c.lighting)),
                         c.height)
            << int{c.page} << " bits " << c.preference;
        EXPECT_EQ(quick_page_title(page), c.title) << int{c.page};
    }
}

}  // namespace
}  // namespace vellora::quick_controls
