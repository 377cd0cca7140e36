#include "tray_overflow/tray_overflow_layout.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vellora::tray_overflow {
namespace {

using graphics::RectF;

TEST(TrayLayout, ShapeFollowsTheItemCount) {
    struct Case {
        std::size_t n;
        TrayLayoutKind kind;
        double width;
        double height;
        std::size_t cells;
        std::size_t pages;
    };
    const Case cases[] = {
        {0, TrayLayoutKind::empty, 168, 46, 0, 1},   {1, TrayLayoutKind::list, 216, 52, 1, 1},
        {5, TrayLayoutKind::list, 216, 216, 5, 1},   {6, TrayLayoutKind::grid, 214, 136, 6, 1},
        {9, TrayLayoutKind::grid, 214, 186, 9, 1},   {19, TrayLayoutKind::grid, 214, 286, 19, 1},
        {20, TrayLayoutKind::grid, 214, 286, 20, 1}, {21, TrayLayoutKind::grid, 214, 286, 20, 2},
        {41, TrayLayoutKind::grid, 214, 286, 20, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " items");
        const TrayLayout layout = tray_layout(c.n);
        EXPECT_EQ(layout.kind, c.kind);
        EXPECT_DOUBLE_EQ(layout.width, c.width);
        EXPECT_DOUBLE_EQ(layout.height, c.height);
        EXPECT_EQ(layout.cells.size(), c.cells);
        EXPECT_EQ(tray_page_count(c.n), c.pages);
    }
}

TEST(TrayLayout, ListRowsAndGridCellsSitAtTheirPitch) {
    const TrayLayout list = tray_layout(5);
    EXPECT_EQ(list.cells[0], (RectF{7, 7, 209, 45}));
    EXPECT_EQ(list.cells[4], (RectF{7, 171, 209, 209}));

    const TrayLayout grid = tray_layout(20);
    EXPECT_EQ(grid.cells[0], (RectF{10, 32, 54, 76}));
    EXPECT_EQ(grid.cells[3], (RectF{160, 32, 204, 76}));
    EXPECT_EQ(grid.cells[4], (RectF{10, 82, 54, 126}));
    EXPECT_EQ(grid.cells[19], (RectF{160, 232, 204, 276}));
}

TEST(TrayLayout, ItemsOnAPage) {
    EXPECT_EQ(tray_items_on_page(21, 0), 20u);
    EXPECT_EQ(tray_items_on_page(21, 1), 1u);
    EXPECT_EQ(tray_items_on_page(21, 2), 0u);
    EXPECT_EQ(tray_items_on_page(40, 2), 0u);
    EXPECT_EQ(tray_items_on_page(3, 0), 3u);
    EXPECT_EQ(tray_items_on_page(0, 0), 0u);
    EXPECT_EQ(tray_items_on_page(21, SIZE_MAX), 0u) << "no overflow on a wild page";
}

TEST(TrayPosition, BottomLeftAtTheAnchorWhenThereIsRoomElseInsideTheWorkArea) {
    const PixelRect work{0, 0, 1920, 1040};
    const PixelSize size{216, 216};
    struct Case {
        const char* what;
        PixelPoint anchor;
        PixelRect work;
        PixelPoint want;
    };
    const Case cases[] = {
        {"room", {1500, 1000}, work, {1500, 784}},
        {"past the right edge", {1800, 1000}, work, {1704, 784}},
        {"above the top", {100, 100}, work, {100, 0}},
        {"left of the work area", {-50, 600}, work, {0, 384}},
        {"work area too small: left and top win", {500, 500}, PixelRect{10, 20, 100, 80}, {10, 20}},
        {"far coordinates", {INT32_MAX, INT32_MIN}, work, {1704, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tray_popup_position(size, c.anchor, c.work), c.want);
    }
}

TEST(TrayCellAt, EdgesCountLeftAndTopInsideRightAndBottomOutside) {
    const TrayLayout grid = tray_layout(8);  // two rows of four
    struct Case {
        const char* what;
        TrayPlace place;
        PixelPoint screen;
        std::size_t on_page;
        std::optional<std::size_t> want;
    };
    const TrayPlace at1{{100, 200}, 1};
    const TrayPlace at2{{100, 200}, 2};
    const Case cases[] = {
        {"first cell's top-left corner", at1, {110, 232}, 8, 0},
        {"just left of it", at1, {109, 232}, 8, std::nullopt},
        {"just above it", at1, {110, 231}, 8, std::nullopt},
        {"right edge is outside", at1, {154, 240}, 8, std::nullopt},
        {"last pixel inside", at1, {153, 275}, 8, 0},
        {"bottom edge is outside", at1, {120, 276}, 8, std::nullopt},
        {"gap between rows", at1, {120, 279}, 8, std::nullopt},
        {"second row", at1, {120, 282}, 8, 4},
        {"cell past the page's items", at1, {120, 282}, 4, std::nullopt},
        {"doubled scale", at2, {100 + 20, 200 + 64}, 8, 0},
        {"doubled scale, right edge", at2, {100 + 108, 200 + 64}, 8, std::nullopt},
        {"outside the popup", at1, {99, 232}, 8, std::nullopt},
        {"no scale", TrayPlace{{100, 200}, 0}, {110, 232}, 8, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tray_cell_at(grid, c.place, c.on_page, c.screen), c.want);
    }
}

TEST(TrayDipPoint, ContentIsHalfOpenAndFarPointsDoNotOverflow) {
    const TrayLayout list = tray_layout(1);  // 216 x 52
    const TrayPlace place{{INT32_MAX - 10, 0}, 1.5};
    EXPECT_FALSE(tray_dip_point(list, place, {INT32_MIN, 0}));
    const TrayPlace origin{{0, 0}, 1};
    EXPECT_TRUE(tray_dip_point(list, origin, {0, 0}));
    EXPECT_TRUE(tray_dip_point(list, origin, {215, 51}));
    EXPECT_FALSE(tray_dip_point(list, origin, {216, 10}));
    EXPECT_FALSE(tray_dip_point(list, origin, {10, 52}));
    EXPECT_FALSE(tray_dip_point(list, origin, {-1, 10}));
}

}  // namespace
}  // namespace vellora::tray_overflow
