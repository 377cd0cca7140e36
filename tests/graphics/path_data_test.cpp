#include "graphics/path_data.hpp"

#include <gtest/gtest.h>

namespace vellora::graphics {
namespace {

TEST(PathData, FiguresBeginAtMovesAndAtSegmentsThatFollowNoOpenFigure) {
    PathData p;
    p.move_to({0, 0});
    p.line_to({10, 0});
    p.line_to({10, 10});
    p.close();
    p.line_to({20, 20});  // after a close: a new figure from the current point (10, 10)
    p.move_to({30, 30});
    p.close();
    p.close();  // nothing open: ignored

    EXPECT_EQ(p.figure_count(), 3u);
    const std::vector<PathVerb> expected = {PathVerb::MoveTo, PathVerb::LineTo, PathVerb::LineTo,
                                            PathVerb::Close,  PathVerb::MoveTo, PathVerb::LineTo,
                                            PathVerb::MoveTo, PathVerb::Close};
    EXPECT_EQ(p.verbs(), expected);
    EXPECT_EQ(p.points()[3], (PointF{10, 10}));

    PathData q;
    q.cubic_to({1, 1}, {2, 2}, {3, 3});  // starts at (0, 0)
    EXPECT_EQ(q.figure_count(), 1u);
    EXPECT_EQ(q.points().front(), (PointF{0, 0}));
    EXPECT_EQ(q.points().size(), 4u);
}

TEST(PathBounds, SpanEveryFigureAndTheExtremesOfCurves) {
    PathData two;
    two.move_to({0, 0});
    two.line_to({10, 0});
    two.line_to({10, 10});
    two.line_to({0, 10});
    two.close();
    two.move_to({20, 20});
    two.line_to({24, 24});
    EXPECT_EQ(path_bounds(two), (RectF{0, 0, 24, 24}));

    // A cubic whose control points stick out further than the curve reaches: the curve's
    // top is at y = -7.5 (three quarters of the control height), not -10.
    PathData arch;
    arch.move_to({0, 0});
    arch.cubic_to({0, -10}, {10, -10}, {10, 0});
    const auto b = path_bounds(arch);
    ASSERT_TRUE(b.has_value());
    EXPECT_FLOAT_EQ(b->left, 0);
    EXPECT_FLOAT_EQ(b->right, 10);
    EXPECT_FLOAT_EQ(b->bottom, 0);
    EXPECT_NEAR(b->top, -7.5f, 1e-4);

    PathData quad;
    quad.move_to({0, 0});
    quad.quad_to({5, 10}, {10, 0});
    const auto qb = path_bounds(quad);
    ASSERT_TRUE(qb.has_value());
    EXPECT_NEAR(qb->bottom, 5.0f, 1e-4);

    EXPECT_FALSE(path_bounds(PathData{}).has_value());
}

}  // namespace
}  // namespace vellora::graphics
