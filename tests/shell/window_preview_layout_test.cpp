#include "shell/window_preview_layout.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace vellora::shell {
namespace {

using std::chrono::milliseconds;

TEST(PreviewLayout, CellsPerPageAndCellWidth) {
    struct Row {
        std::int32_t width;
        double scale;
        std::uint32_t cells;
        double cell_width;
    };
    const Row rows[] = {
        {1920, 1.0, 5, 170},
        {1100, 1.5, 4, 170},  // floor((733.3 - 26) / 176) = 4
        {300, 1.0, 1, 170},
        {100, 1.0, 1, 92},  // narrower than a cell: still one cell, the smallest width
        {-50, 1.0, 1, 92},
        {800, std::numeric_limits<double>::quiet_NaN(), 1, 92},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.width);
        EXPECT_EQ(preview_cells_per_page(r.width, r.scale), r.cells);
        EXPECT_DOUBLE_EQ(preview_cell_width(r.width, r.scale), r.cell_width);
    }
}

PreviewLayoutInput input(std::size_t windows, std::uint32_t page = 0) {
    PreviewLayoutInput in;
    in.bounds = {0, 0, 1920, 1040};
    in.anchor_x = 960;
    in.anchor_y = 980;
    in.requested_scale = 1;
    in.window_count = windows;
    in.cells_per_page = preview_cells_per_page(1920, 1);
    in.page = page;
    return in;
}

TEST(PreviewLayout, OnePageAboveTheAnchor) {
    const auto l = layout_window_preview(input(2));
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l->pages, 1u);
    EXPECT_EQ(l->cells, 2u);
    EXPECT_DOUBLE_EQ(l->width_dip, 2 * 176 + 2);
    EXPECT_DOUBLE_EQ(l->height_dip, 135);
    EXPECT_DOUBLE_EQ(l->scale, 1);
    EXPECT_EQ(l->width, 354);
    EXPECT_EQ(l->height, 135);
    EXPECT_EQ(l->x, 960 - 177);
    EXPECT_EQ(l->y, 980 - 8 - 135);
    EXPECT_EQ(l->open_y, l->y + 10);
}

TEST(PreviewLayout, SevenWindowsMakeTwoPages) {
    const auto first = layout_window_preview(input(7, 0));
    const auto second = layout_window_preview(input(7, 1));
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(first->pages, 2u);
    EXPECT_DOUBLE_EQ(first->height_dip, 163);
    EXPECT_EQ(first->cells, 5u);
    EXPECT_EQ(second->first_window, 5u);
    EXPECT_EQ(second->cells, 2u);
    // The width follows the fullest page, so paging does not resize the popup.
    EXPECT_EQ(first->width, second->width);
}

TEST(PreviewLayout, EdgesOfTheBounds) {
    PreviewLayoutInput near_left = input(1);
    near_left.anchor_x = 10;
    EXPECT_EQ(layout_window_preview(near_left)->x, 8);  // margin ceil(8 x 1)
    PreviewLayoutInput near_right = input(1);
    near_right.anchor_x = 1915;
    const auto r = layout_window_preview(near_right);
    EXPECT_EQ(r->x, 1920 - 8 - r->width);

    // Too close to the top: no room at all.
    PreviewLayoutInput no_room = input(1);
    no_room.anchor_y = 16;  // 16 - 8 - 8 <= 0
    const auto refused = layout_window_preview(no_room);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().hresult(), kEInvalidArg);
    EXPECT_EQ(refused.error().message(), "No room for the window preview");

    // A little more room: drawn smaller than the monitor's scale.
    PreviewLayoutInput tight = input(1);
    tight.anchor_y = 16 + 70;
    const auto small = layout_window_preview(tight);
    ASSERT_TRUE(small.ok());
    EXPECT_NEAR(small->scale, 70.0 / 135.0, 1e-9);
    EXPECT_GE(small->y, 8);

    // A high-DPI monitor: the scale is used as asked when there is room.
    PreviewLayoutInput hidpi = input(3);
    hidpi.requested_scale = 1.5;
    hidpi.cells_per_page = preview_cells_per_page(1920, 1.5);
    const auto big = layout_window_preview(hidpi);
    ASSERT_TRUE(big.ok());
    EXPECT_DOUBLE_EQ(big->scale, 1.5);
    EXPECT_EQ(big->height, 203);  // 135 x 1.5 = 202.5, half away from zero
}

TEST(PreviewLayout, ThumbnailBoxesAndFitting) {
    EXPECT_EQ(preview_thumbnail_box(0, 170, 1), (PixelRect{6, 36, 172, 129}));
    EXPECT_EQ(preview_thumbnail_box(1, 170, 1), (PixelRect{182, 36, 348, 129}));
    EXPECT_EQ(preview_thumbnail_box(0, 170, 1.5), (PixelRect{9, 54, 258, 194}));

    const PixelRect box{6, 36, 172, 129};  // 166 x 93
    // A wide window fills the width and is centred vertically.
    EXPECT_EQ(fit_thumbnail_rect(box, 1600, 400), (PixelRect{6, 61, 172, 103}));
    // A tall one fills the height and is centred horizontally.
    EXPECT_EQ(fit_thumbnail_rect(box, 300, 900), (PixelRect{73, 36, 104, 129}));
    // A sliver stays at least one pixel.
    EXPECT_EQ(fit_thumbnail_rect(box, 100000, 1)->bottom - fit_thumbnail_rect(box, 100000, 1)->top,
              1);
    EXPECT_FALSE(fit_thumbnail_rect(box, 0, 100));  // a minimised window has no size
}

TEST(PreviewHitTest, CellsMarksGapsAndArrows) {
    PreviewHitFacts f;
    f.scale = 1;
    f.cell_width = 170;
    f.cells = 2;
    f.pages = 1;
    f.width = 354;
    struct Row {
        double x, y;
        PreviewHit hit;
    };
    const Row one_page[] = {
        {10, 50, PreviewHit::cell(0)},
        {4, 4, PreviewHit::cell(0)},
        {3.9, 50, PreviewHit::none()},  // left padding
        {176, 50, PreviewHit::none()},  // gap between cells
        {179.5, 50, PreviewHit::none()},
        {180, 50, PreviewHit::cell(1)},
        {4 + 170 - 27, 7, PreviewHit::close_mark(0)},
        {4 + 170 - 5, 7, PreviewHit::cell(0)},  // right of the mark
        {4 + 176 + 170 - 20, 20, PreviewHit::close_mark(1)},
        {360, 50, PreviewHit::none()},  // past the last cell
        {50, 131, PreviewHit::none()},  // below the cells of a single page
        {50, 140, PreviewHit::none()},
    };
    for (const Row& r : one_page) {
        SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
        EXPECT_EQ(hit_test_preview(f, r.x, r.y), r.hit);
    }

    f.pages = 2;
    f.cells = 5;
    f.width = 5 * 176 + 2;
    f.page = 0;
    EXPECT_EQ(hit_test_preview(f, 10, 140), PreviewHit::none());  // no previous on page 1
    EXPECT_EQ(hit_test_preview(f, f.width - 20, 140), PreviewHit::arrow(1));
    EXPECT_EQ(hit_test_preview(f, f.width - 20, 159), PreviewHit::none());
    f.page = 1;
    f.cells = 2;
    EXPECT_EQ(hit_test_preview(f, 10, 140), PreviewHit::arrow(-1));
    EXPECT_EQ(hit_test_preview(f, f.width - 20, 140), PreviewHit::none());  // no next on the last
    EXPECT_EQ(hit_test_preview(f, 400, 50), PreviewHit::none());  // no third cell on page 2

    // At another scale the same DIP positions hit.
    f.scale = 2;
    f.page = 0;
    f.cells = 5;
    EXPECT_EQ(hit_test_preview(f, 20, 100), PreviewHit::cell(0));

    EXPECT_TRUE((PreviewHit::none() == PreviewHit{PreviewHit::Kind::None, 5}));
    EXPECT_FALSE(PreviewHit::cell(1) == PreviewHit::close_mark(1));
}

TEST(PreviewHitTest, HarnessCellIndex) {
    EXPECT_EQ(preview_cell_at(10, 1, 170, 2), 0u);
    EXPECT_EQ(preview_cell_at(178, 1, 170, 2), std::nullopt);  // gap
    EXPECT_EQ(preview_cell_at(200, 1, 170, 2), 1u);
    EXPECT_EQ(preview_cell_at(400, 1, 170, 2), std::nullopt);
    EXPECT_EQ(preview_cell_at(2, 1, 170, 2), std::nullopt);
}

TEST(PreviewAnimationCurves, OpeningAndClosing) {
    ManualClock clock;
    PreviewAnimation a;
    EXPECT_EQ(preview_pose(a, clock.now()).offset, 0);  // a new popup stands open

    a.state = PreviewAnimation::State::Opening;
    a.start = clock.now();
    EXPECT_DOUBLE_EQ(preview_pose(a, clock.now()).offset, 10);
    clock.advance(std::chrono::microseconds(92500));  // half way
    EXPECT_NEAR(preview_pose(a, clock.now()).offset, 1.25, 1e-9);
    EXPECT_DOUBLE_EQ(preview_pose(a, clock.now()).opacity, 1);
    PreviewStep step = step_preview_animation(a, clock.now());
    EXPECT_TRUE(step.running && step.move && !step.hide);
    clock.advance(milliseconds(93));
    step = step_preview_animation(a, clock.now());
    EXPECT_EQ(a.state, PreviewAnimation::State::Open);
    EXPECT_TRUE(step.move);
    EXPECT_FALSE(step.running);
    EXPECT_DOUBLE_EQ(preview_pose(a, clock.now()).offset, 0);
    step = step_preview_animation(a, clock.now());
    EXPECT_FALSE(step.move || step.running || step.hide);

    // Closing from half-way through the opening: from (o0, a0) towards (8, 0).
    a.state = PreviewAnimation::State::Closing;
    a.start = clock.now();
    a.start_offset = 2;
    a.start_opacity = 1;
    EXPECT_DOUBLE_EQ(preview_pose(a, clock.now()).offset, 2);
    clock.advance(milliseconds(65));
    const PreviewPose mid = preview_pose(a, clock.now());
    EXPECT_NEAR(mid.offset, 2 + 6 * 0.75, 1e-9);
    EXPECT_NEAR(mid.opacity, 0.25, 1e-9);
    EXPECT_TRUE(step_preview_animation(a, clock.now()).running);
    clock.advance(milliseconds(65));
    EXPECT_NEAR(preview_pose(a, clock.now()).opacity, 0, 1e-12);
    step = step_preview_animation(a, clock.now());
    EXPECT_TRUE(step.hide);
    EXPECT_FALSE(step.move);
}

TEST(PreviewCells, TitlesAndPlaceholders) {
    EXPECT_EQ(preview_cell_title(u"a\tb\nc\rd\u2028e\u2029f", u"App"), u"a b c d e f");
    std::u16string cut = u"Report";
    cut.push_back(0xD83D);  // half of a surrogate pair cut off by the title buffer
    EXPECT_EQ(preview_cell_title(cut, u"App"), u"Report");
    EXPECT_EQ(preview_cell_title(u"", u"Editor"), u"Editor");
    EXPECT_EQ(preview_cell_title(u"", u""), u"应用窗口");
    EXPECT_EQ(preview_placeholder(true, true), "此窗口不允许预览");
    EXPECT_EQ(preview_placeholder(false, true), "最小化窗口暂无预览");
    EXPECT_EQ(preview_placeholder(false, false), "暂时无法显示窗口预览");
}

}  // namespace
}  // namespace vellora::shell
