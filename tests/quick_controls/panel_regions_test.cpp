/*
 * Checks how the panel turns a point into a target. The first test gives hit_test_regions a
 * recorded list and looks at which region wins; the second asks panel_target_eq whether two
 * regions mean the same target. Regions come from panel_region and lighting_region, whose numbers
 * are left, top, right and bottom, followed by up to two payload values.
 */
#include "quick_controls/panel_regions.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vellora::quick_controls {
namespace {

TEST(PanelRegions, TheLastRecordedRegionUnderThePointTakesItAndEdgesAreHalfOpen) {
    // The switch lies inside the page region and is recorded after it. With the two swapped, the
    // page would win at every point of the switch.
    const std::vector<PanelHitRegion> regions{
        panel_region(PanelKind::OpenPage, 0, 0, 100, 40, 2),
        panel_region(PanelKind::TileSwitch, 60, 10, 90, 30, 1),
    };
    EXPECT_EQ(hit_test_regions(regions, 70, 20)->kind,
              static_cast<std::uint32_t>(PanelKind::TileSwitch));
    EXPECT_EQ(hit_test_regions(regions, 10, 20)->kind,
              static_cast<std::uint32_t>(PanelKind::OpenPage));
    // x = 90 is the switch's right edge and so lies outside it; the point falls through to the
    // page region, which spans 0 up to but not including 100.
    EXPECT_EQ(hit_test_regions(regions, 90, 20)->kind,
              static_cast<std::uint32_t>(PanelKind::OpenPage));
    EXPECT_FALSE(hit_test_regions(regions, 100, 20).has_value());
    EXPECT_FALSE(hit_test_regions(regions, 50, 40).has_value());
    EXPECT_TRUE(hit_test_regions(regions, 0, 0).has_value());
}

TEST(PanelRegions, TargetsCompareTheirKindAndOnlyThePayloadTheKindCarries) {
    struct Case {
        PanelHitRegion a;
        PanelHitRegion b;
        bool equal;
    };
    // OpenPage compares the first payload value, SelectRow the second, RowColor both and RowAction
    // neither. RowPower 1, 7 equals RowPower 2, 7 because the first value is ignored there. The
    // first pair differs in its coordinates and is still equal, so a target keeps its identity
    // when a relayout moves it.
    const Case cases[] = {
        {panel_region(PanelKind::OpenPage, 0, 0, 1, 1, 2),
         panel_region(PanelKind::OpenPage, 5, 5, 6, 6, 2), true},
        {panel_region(PanelKind::OpenPage, 0, 0, 1, 1, 2),
         panel_region(PanelKind::OpenPage, 0, 0, 1, 1, 3), false},
        {panel_region(PanelKind::SelectRow, 0, 0, 1, 1, 0, 4),
         panel_region(PanelKind::SelectRow, 0, 0, 1, 1, 9, 4), true},
        {panel_region(PanelKind::SelectRow, 0, 0, 1, 1, 0, 4),
         panel_region(PanelKind::SelectRow, 0, 0, 1, 1, 0, 5), false},
        {panel_region(PanelKind::RowAction, 0, 0, 1, 1, 1, 1),
         panel_region(PanelKind::RowAction, 0, 0, 1, 1, 2, 2), true},
        {panel_region(PanelKind::RowAction, 0, 0, 1, 1),
         panel_region(PanelKind::RowUnpin, 0, 0, 1, 1), false},
        {lighting_region(LightingTag::RowColor, 0, 0, 1, 1, 0xFF0000, 7),
         lighting_region(LightingTag::RowColor, 0, 0, 1, 1, 0xFF0000, 7), true},
        {lighting_region(LightingTag::RowColor, 0, 0, 1, 1, 0xFF0000, 7),
         lighting_region(LightingTag::RowColor, 0, 0, 1, 1, 0x00FF00, 7), false},
        {lighting_region(LightingTag::RowColor, 0, 0, 1, 1, 0xFF0000, 7),
         lighting_region(LightingTag::RowColor, 0, 0, 1, 1, 0xFF0000, 8), false},
        {lighting_region(LightingTag::RowPower, 0, 0, 1, 1, 1, 7),
         lighting_region(LightingTag::RowPower, 0, 0, 1, 1, 2, 7), true},
        {lighting_region(LightingTag::Tab, 0, 0, 1, 1, 1),
         lighting_region(LightingTag::Tab, 0, 0, 1, 1, 2), false},
        {lighting_region(LightingTag::Power, 0, 0, 1, 1, 1, 1),
         lighting_region(LightingTag::Power, 0, 0, 1, 1, 2, 2), true},
        {lighting_region(LightingTag::EditRecipe, 0, 0, 1, 1, 0, 3),
         lighting_region(LightingTag::ApplyRecipe, 0, 0, 1, 1, 0, 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.kind << "/" << c.b.kind);
        EXPECT_EQ(panel_target_eq(c.a, c.b), c.equal);
        EXPECT_EQ(panel_target_eq(c.b, c.a), c.equal);
    }
}

}  // namespace
}  // namespace vellora::quick_controls
