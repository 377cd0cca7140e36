#include "graphics/glyph_path_parser.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace vellora::graphics {
namespace {

std::vector<SvgSegment> read_ok(std::string_view text) {
    auto r = read_svg_segments(text);
    EXPECT_TRUE(r.ok()) << text << ": " << (r.ok() ? "" : r.error().message());
    return r.ok() ? *r : std::vector<SvgSegment>{};
}

std::string letters(const std::vector<SvgSegment>& segments) {
    std::string s;
    for (const auto& seg : segments) s += seg.command;
    return s;
}

std::vector<double> all_args(const std::vector<SvgSegment>& segments) {
    std::vector<double> v;
    for (const auto& seg : segments) v.insert(v.end(), seg.args.begin(), seg.args.end());
    return v;
}

TEST(SvgPathReader, NumberSyntax) {
    struct Case {
        const char* text;
        std::vector<double> args;
    };
    const Case cases[] = {
        {"M1.5.5", {1.5, 0.5}},  {"M-1-2", {-1, -2}},    {"M1e-3,2E+2", {0.001, 200}},
        {"M.5-.5", {0.5, -0.5}}, {"M1.,2.", {1, 2}},     {"M +3 , -4", {3, -4}},
        {"M0.5e1.5", {5, 0.5}},  {"M1e2.5", {100, 0.5}}, {"M 10 20 30 40", {10, 20, 30, 40}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(all_args(read_ok(c.text)), c.args) << c.text;
    }
}

TEST(SvgPathReader, ImplicitRepeatsAndLetters) {
    EXPECT_EQ(letters(read_ok("M 0,0 1,1 2,2 Z")), "MLLZ");
    EXPECT_EQ(letters(read_ok("m 0,0 1,1")), "ml");
    EXPECT_EQ(letters(read_ok("M0 0L1 1 2 2H3 4V5")), "MLLHHV");
    EXPECT_EQ(letters(read_ok("M0,0C1,1 2,2 3,3 4,4 5,5 6,6")), "MCC");
    EXPECT_EQ(letters(read_ok("M0,0zm1,1z")), "Mzmz");
    EXPECT_TRUE(read_ok("").empty());
    EXPECT_TRUE(read_ok(" \t\r\n").empty());
}

TEST(SvgPathReader, ArcFlagsNeedNoSeparator) {
    const auto segs = read_ok("M0,0 a1,1 0 1110,10");
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_EQ(segs[1].args, (std::vector<double>{1, 1, 0, 1, 1, 10, 10}));
}

TEST(SvgPathReader, SyntaxErrors) {
    const char* bad[] = {
        "L 1,1",                  // must start with a move
        "M 1",                    // missing coordinate
        "M 1,,2",                 // double comma
        "M 1,2,",                 // trailing comma
        "M , 1,2",                // comma before the first argument
        "M 1,2 X",                // unknown command
        "M 1,2 Z 3",              // numbers after closepath
        "M 0,0 A 1,1 0 2 0 1,1",  // flag out of range
        "M .",                    // lone point
        "M 1e",                   // exponent without digits
        "M 1e999,0",              // out of range
    };
    for (const char* text : bad) {
        auto r = read_svg_segments(text);
        ASSERT_FALSE(r.ok()) << text;
        EXPECT_EQ(r.error().hresult(), kEInvalidArg) << text;
        EXPECT_NE(r.error().message().find("offset"), std::string::npos) << text;
    }
}

PathData path_of(std::string_view text) {
    auto r = parse_svg_path(text);
    EXPECT_TRUE(r.ok()) << text;
    return r.ok() ? *r : PathData{};
}

// "MLLZ" style summary of the verbs.
std::string verbs(const PathData& p) {
    std::string s;
    for (PathVerb v : p.verbs()) {
        s += "MLQCZ"[static_cast<int>(v)];
    }
    return s;
}

void expect_point(PointF p, double x, double y, double tol = 1e-4) {
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

TEST(SvgPath, FiguresOpenAndClose) {
    const PathData p = path_of("M 0,0 H 10 V 10 H 0 Z M 20,20 L 24,24");
    EXPECT_EQ(verbs(p), "MLLLZML");
    EXPECT_EQ(p.figure_count(), 2u);
    expect_point(p.points()[2], 10, 10);
    EXPECT_EQ(path_bounds(p), (RectF{0, 0, 24, 24}));
}

TEST(SvgPath, RelativeCommandsResolveAgainstCurrentPoint) {
    const PathData p = path_of("m 5,5 l 2,0 h 3 v -4 c 1,1 2,2 3,3 q 1,0 2,0 z l 1,1");
    // After z the current point is the figure's start, and drawing begins a new figure there.
    EXPECT_EQ(verbs(p), "MLLLCQZML");
    const auto& pts = p.points();
    expect_point(pts[0], 5, 5);
    expect_point(pts[1], 7, 5);
    expect_point(pts[2], 10, 5);
    expect_point(pts[3], 10, 1);
    expect_point(pts[4], 11, 2);
    expect_point(pts[6], 13, 4);
    expect_point(pts[8], 15, 4);
    expect_point(pts[9], 5, 5);
    expect_point(pts[10], 6, 6);
}

TEST(SvgPath, SmoothCurvesReflectThePreviousControl) {
    struct Case {
        const char* text;
        std::size_t point;
        double x, y;
    };
    const Case cases[] = {
        {"M 0,0 C 0,10 10,10 10,0 S 20,-10 20,0", 4, 10, -10},
        {"M 0,0 L 5,5 S 10,10 10,0", 2, 5, 5},  // no previous cubic: the current point
        {"M 0,0 Q 5,10 10,0 T 20,0", 3, 15, -10},
        {"M 0,0 Q 5,10 10,0 T 20,0 T 30,0", 5, 25, 10},
        {"M 0,0 C 0,10 10,10 10,0 T 20,0", 4, 10, 0},  // a cubic does not feed T
    };
    for (const Case& c : cases) {
        const PathData p = path_of(c.text);
        ASSERT_GT(p.points().size(), c.point) << c.text;
        SCOPED_TRACE(c.text);
        expect_point(p.points()[c.point], c.x, c.y);
    }
}

PathData arc(SvgPoint from, double rx, double ry, double rot, bool large, bool sweep, SvgPoint to) {
    PathData p;
    p.move_to(PointF{static_cast<float>(from.x), static_cast<float>(from.y)});
    append_svg_arc(p, from, rx, ry, rot, large, sweep, to);
    return p;
}

TEST(SvgArc, QuarterCircleIsOneCubic) {
    // Clockwise on a y-down screen from (0,10) to (10,0): the small arc turns around (10,10).
    const PathData p = arc({0, 10}, 10, 10, 0, false, true, {10, 0});
    ASSERT_EQ(verbs(p), "MC");
    const double k = 4.0 / 3.0 * std::tan(std::numbers::pi / 8) * 10;
    expect_point(p.points()[1], 0, 10 - k);
    expect_point(p.points()[2], 10 - k, 0);
    expect_point(p.points()[3], 10, 0);

    // The large arc with the same sweep takes the other 270 degrees around (0,0).
    const PathData large = arc({0, 10}, 10, 10, 0, true, true, {10, 0});
    ASSERT_EQ(verbs(large), "MCCC");
    expect_point(large.points()[3], -10, 0);
    expect_point(large.points()[6], 0, -10);
    expect_point(large.points()[9], 10, 0);
}

TEST(SvgArc, RadiusScalingAndDegenerateCases) {
    // Radius 1 cannot span 20 units: it grows to 10, a half circle through (10,-10) or (10,10).
    PathData p = arc({0, 0}, 1, 1, 0, false, true, {20, 0});
    ASSERT_EQ(verbs(p), "MCC");
    expect_point(p.points()[3], 10, -10);
    expect_point(p.points()[6], 20, 0);
    p = arc({0, 0}, 1, 1, 0, false, false, {20, 0});
    expect_point(p.points()[3], 10, 10);
    // Negative radii count as their magnitude.
    p = arc({0, 0}, -1, -1, 0, false, false, {20, 0});
    expect_point(p.points()[3], 10, 10);

    EXPECT_EQ(verbs(arc({0, 0}, 0, 5, 0, false, true, {3, 4})), "ML");
    EXPECT_EQ(verbs(arc({3, 4}, 5, 5, 0, false, true, {3, 4})), "M");
}

bool all_finite(const PathData& p) {
    return std::all_of(p.points().begin(), p.points().end(),
                       [](PointF q) { return std::isfinite(q.x) && std::isfinite(q.y); });
}

// Radii or end points at the edges of the double range overflow (or underflow) while the centre
// is found; the arc must then be the straight line, never curves through NaN.
TEST(SvgArc, ExtremeRadiiAndFarEndPointsGiveALine) {
    struct Case {
        const char* text;
        double end_x, end_y;
    };
    constexpr double kFloatMax = std::numeric_limits<float>::max();
    const Case cases[] = {
        {"M0 0A1e-320 1 0 0 0 1 1", 1, 1},                     // subnormal radius
        {"M0 0A1 1e-320 0 1 1 1 1", 1, 1},                     // the other radius, other flags
        {"M0 0A1e300 1e300 0 0 0 1 1", 1, 1},                  // squares past the largest double
        {"M0 0A1e300 1e-300 45 0 1 1 1", 1, 1},                // one huge, one tiny
        {"M0 0A1 1 0 0 0 1e308 1e308", kFloatMax, kFloatMax},  // far end point
        {"M0 0A1.7e308 1.7e308 0 1 1 -1e308 1e308", -kFloatMax, kFloatMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const PathData p = path_of(c.text);
        EXPECT_EQ(verbs(p), "ML");
        EXPECT_TRUE(all_finite(p));
        ASSERT_EQ(p.points().size(), 2u);
        EXPECT_EQ(p.points()[1],
                  (PointF{static_cast<float>(c.end_x), static_cast<float>(c.end_y)}));
        const auto b = path_bounds(p);
        ASSERT_TRUE(b.has_value());
        EXPECT_TRUE(std::isfinite(b->left) && std::isfinite(b->top) && std::isfinite(b->right) &&
                    std::isfinite(b->bottom));
    }
    // A large but representable radius still gives a real arc.
    EXPECT_EQ(verbs(path_of("M0 0A1e20 1e20 0 0 1 10 0")), "MC");
}

// Relative steps and reflected controls that sum past the double range stay finite points, so
// the reflections after them cannot become infinity minus infinity.
TEST(SvgPath, CoordinatesPastTheRangeStayFinite) {
    const char* texts[] = {
        "m1e308 1e308 l1e308 1e308 l1e308 1e308",
        "M0 0 Q1e308 1e308 1.5e308 0 t1e308 0 t1e308 0 t1e308 0",
        "M0 0 C-1e308 0 1e308 1e308 1.7e308 0 s1e308 0 1e308 0 s1e308 1e308 1e308 0",
        "m1e308 0 a5 5 0 0 1 1e308 0 a5 5 0 1 0 -1e308 1e308",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const PathData p = path_of(text);
        EXPECT_TRUE(all_finite(p));
        const auto b = path_bounds(p);
        ASSERT_TRUE(b.has_value());
        EXPECT_FALSE(std::isnan(b->left) || std::isnan(b->top) || std::isnan(b->right) ||
                     std::isnan(b->bottom));
    }
}

// A rotated ellipse is an affine image of a circle, and Béziers commute with affine maps: the
// pieces of the ellipse arc must be the mapped pieces of the circle arc, which lie on the circle.
TEST(SvgArc, RotatedEllipseIsTheMappedCircleArc) {
    const double r = 8, ry = 3, rot = 30 * std::numbers::pi / 180, cx = 4, cy = -2;
    auto map = [&](double px, double py) {  // y x ry / r, rotate by 30 degrees, move to (cx, cy)
        const double x = px, y = py * ry / r;
        return SvgPoint{cx + x * std::cos(rot) - y * std::sin(rot),
                        cy + x * std::sin(rot) + y * std::cos(rot)};
    };
    const double a0 = 0.3, a1 = 0.3 + 4.0;  // about 229 degrees, clockwise on screen
    const SvgPoint s{r * std::cos(a0), r * std::sin(a0)}, e{r * std::cos(a1), r * std::sin(a1)};
    const PathData circle = arc(s, r, r, 0, true, true, e);
    const PathData ellipse = arc(map(s.x, s.y), r, ry, 30, true, true, map(e.x, e.y));
    ASSERT_EQ(verbs(circle), "MCCC");
    ASSERT_EQ(verbs(ellipse), "MCCC");
    const auto& c = circle.points();
    for (std::size_t piece = 0; piece < 3; ++piece) {
        const std::size_t i = 1 + piece * 3;
        EXPECT_NEAR(std::hypot(c[i + 2].x, c[i + 2].y), r, 1e-4);
        // The curve's midpoint stays within the approximation's error of the circle.
        const double mx = 0.125 * c[i - 1].x + 0.375 * (c[i].x + c[i + 1].x) + 0.125 * c[i + 2].x;
        const double my = 0.125 * c[i - 1].y + 0.375 * (c[i].y + c[i + 1].y) + 0.125 * c[i + 2].y;
        EXPECT_NEAR(std::hypot(mx, my), r, r * 3e-4);
        for (std::size_t j = i; j < i + 3; ++j) {
            const SvgPoint m = map(c[j].x, c[j].y);
            expect_point(ellipse.points()[j], m.x, m.y);
        }
    }
}

TEST(SvgPath, ArcCommandAbsoluteAndRelativeAgree) {
    const PathData a = path_of("M 2,9 A 15,15 0 0 1 22,9");
    const PathData r = path_of("M 2,9 a 15,15 0 0 1 20,0");
    EXPECT_EQ(a, r);
    // The arc bulges upwards (clockwise on a y-down screen): the bounds reach above y = 9.
    const auto b = path_bounds(a);
    ASSERT_TRUE(b.has_value());
    const double sagitta = 15 - std::sqrt(15.0 * 15 - 10 * 10);
    EXPECT_NEAR(b->top, 9 - sagitta, 1e-3);
    EXPECT_NEAR(b->left, 2, 1e-5);
    EXPECT_NEAR(b->right, 22, 1e-5);
}

}  // namespace
}  // namespace vellora::graphics
