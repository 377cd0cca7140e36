#include "app_window/pins_grid.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace vellora::app_window {
namespace {

TEST(PinnedGridTest, ColumnsRowsHeightAndFirstEntry) {
    struct Case {
        float right;
        std::size_t visible;
        std::uint64_t scroll;
        std::uint64_t columns;
        std::uint64_t rows;
        float height;
        std::uint64_t first;
    };
    const Case cases[] = {
        // No pins: the short card.
        {772, 0, 0, 7, 0, 94, 0},
        // One row, then two rows at most; a stored scroll of 10 over 20 pins in 7 columns
        // shows entries 6..19.
        {772, 3, 0, 7, 1, 122, 0},
        {772, 20, 10, 7, 2, 190, 6},
        {772, 20, 3, 7, 2, 190, 3},
        // A scroll beyond a list that fits in two rows draws from the start.
        {772, 14, 9, 7, 2, 190, 0},
        {772, 5, std::numeric_limits<std::uint64_t>::max(), 7, 1, 122, 0},
        // A narrow column keeps four columns, a wide one stops at nine.
        {272, 9, 0, 4, 2, 190, 0},
        {3000, 9, 0, 9, 1, 122, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "right " << c.right << " visible " << c.visible << " scroll " << c.scroll);
        const PinnedGrid g = pinned_grid(c.right, c.visible, c.scroll);
        EXPECT_EQ(g.columns, c.columns);
        EXPECT_EQ(g.rows, c.rows);
        EXPECT_FLOAT_EQ(g.card_height, c.height);
        EXPECT_EQ(g.first, c.first);
    }
}

TEST(PinnedGridTest, CellsFillTheGridWidthWithSixDipGaps) {
    // R = 772: the grid is 500 wide in 7 columns.
    EXPECT_FLOAT_EQ(pinned_grid(772, 1, 0).cell_width, (500.0F - 36) / 7);
    // Below the 200-DIP floor the grid stays 200 wide in 4 columns.
    EXPECT_FLOAT_EQ(pinned_grid(100, 1, 0).cell_width, (200.0F - 18) / 4);
}

TEST(CatalogGridTest, RowsScrollBarAndFirstRow) {
    struct Case {
        float band;  // band height
        std::size_t visible;
        std::uint64_t scroll;
        std::uint64_t rows_fit;
        bool bar;
        std::uint64_t max_row;
        std::uint64_t first_row;
    };
    const Case cases[] = {
        // Seven entries with room for two rows: three rows in all, maximum row 1.
        {104, 7, 0, 2, true, 1, 0},
        {159, 7, 3, 2, true, 1, 1},
        // With room for three rows there is no bar and the scroll is ignored.
        {160, 7, 3, 3, false, 0, 0},
        // A scroll that is not a whole row is drawn from the row it lies in.
        {104, 30, 7, 2, true, 8, 2},
        {104, 30, 8, 2, true, 8, 2},
        // A scroll past the end stops at the last row.
        {104, 30, std::numeric_limits<std::uint64_t>::max(), 2, true, 8, 8},
        // A band too short for a row, even a negative one, still shows one row.
        {10, 4, 3, 1, true, 1, 1},
        {-500, 4, 0, 1, true, 1, 0},
        // No entries: no rows, no bar.
        {104, 0, 9, 2, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "band " << c.band << " visible " << c.visible << " scroll " << c.scroll);
        const CatalogGrid g = catalog_grid(100, 100 + c.band, 900, c.visible, c.scroll);
        EXPECT_EQ(g.rows_fit, c.rows_fit);
        EXPECT_EQ(g.scroll_bar, c.bar);
        EXPECT_EQ(g.max_row, c.max_row);
        EXPECT_EQ(g.first_row, c.first_row);
    }
}

TEST(CatalogGridTest, TheBarNarrowsTheGridAndCellsKeepAMinimumWidth) {
    const CatalogGrid with_bar = catalog_grid(100, 204, 900, 7, 0);
    EXPECT_FLOAT_EQ(with_bar.right_edge, 878);
    EXPECT_FLOAT_EQ(with_bar.cell_width, (878.0F - 274) / 3);
    const CatalogGrid without = catalog_grid(100, 260, 900, 7, 0);
    EXPECT_FLOAT_EQ(without.right_edge, 886);
    EXPECT_FLOAT_EQ(without.cell_width, (886.0F - 274) / 3);
    EXPECT_FLOAT_EQ(catalog_grid(100, 260, 400, 7, 0).cell_width, 120);
}

TEST(CatalogThumbTest, ThumbRunsTheWholeTrackFromFirstToLastRow) {
    // Band 100..300: track 196 long, three rows fit, ten rows in all (maximum row 7).
    const CatalogGrid top = catalog_grid(100, 300, 900, 30, 0);
    ASSERT_TRUE(top.scroll_bar);
    const CatalogThumb at_top = catalog_thumb(100, 300, top);
    EXPECT_FLOAT_EQ(at_top.track_top, 102);
    EXPECT_FLOAT_EQ(at_top.thumb_top, 102);
    EXPECT_FLOAT_EQ(at_top.thumb_height, 196.0F * 3 / 10);
    EXPECT_FLOAT_EQ(at_top.track_span, 196 - 196.0F * 3 / 10);

    const CatalogThumb at_end = catalog_thumb(100, 300, catalog_grid(100, 300, 900, 30, 21));
    EXPECT_FLOAT_EQ(at_end.thumb_top + at_end.thumb_height, 298);
}

TEST(CatalogThumbTest, LongListsAndShortTracksKeepAGrabbableThumb) {
    // Thousands of rows: the thumb stays 26 DIPs high.
    const CatalogGrid many = catalog_grid(100, 300, 900, 30000, 3);
    EXPECT_FLOAT_EQ(catalog_thumb(100, 300, many).thumb_height, 26);
    // A track shorter than the thumb still has a travel of one DIP, never zero or negative.
    const CatalogGrid short_band = catalog_grid(100, 110, 900, 9, 3);
    const CatalogThumb t = catalog_thumb(100, 110, short_band);
    EXPECT_FLOAT_EQ(t.thumb_height, 26);
    EXPECT_FLOAT_EQ(t.track_span, 1);
    EXPECT_FLOAT_EQ(t.thumb_top, 102 + 1.0F * 1 / 2);
}

}  // namespace
}  // namespace vellora::app_window
