#include "desktop_clock/clock_face.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/recording_canvas.hpp"

namespace vellora::desktop_clock {
namespace {

using graphics::ColorF;
using graphics::RecordingCanvas;
using graphics::RectF;
using graphics::RectOp;
using graphics::rgba;

ClockTime at(std::uint8_t hour, std::uint8_t minute) {
    return ClockTime{2026, 12, 16, 3, hour, minute};
}

// A digit's dots as drawn, '#' lit and '.' unlit, read back from clock_dots.
std::vector<std::string> digit_picture(const std::vector<ClockDot>& dots, int digit_index) {
    std::vector<std::string> rows;
    for (int r = 0; r < 7; ++r) {
        std::string row;
        for (int c = 0; c < 5; ++c) {
            row += dots[static_cast<std::size_t>(digit_index * 35 + r * 5 + c)].kind == DotKind::Lit
                       ? '#'
                       : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(ClockFace, EveryDigitsDotsLightAsItsShape) {
    const std::vector<std::vector<std::string>> shapes = {
        {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."},
        {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."},
        {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"},
        {"####.", "....#", "....#", ".###.", "....#", "....#", "####."},
        {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."},
        {"#####", "#....", "#....", "####.", "....#", "....#", "####."},
        {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."},
        {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."},
        {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."},
        {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."},
    };
    for (std::uint8_t d = 0; d < 10; ++d) {
        // The digit as minute ones, so each of 0-9 goes through the same drawing path.
        const auto dots = clock_dots(0, 0, 1, at(0, d));
        EXPECT_EQ(digit_picture(dots, 3), shapes[d]) << "digit " << int{d};
    }
    EXPECT_EQ(digit_rows(10), GlyphRows{});
}

TEST(ClockFace, DigitsColonAndTheirPlaces) {
    // 09:05 keeps its leading zero; u = 10 from (100, 200).
    const auto dots = clock_dots(100, 200, 10, at(9, 5));
    ASSERT_EQ(dots.size(), 4u * 35 + 2);
    EXPECT_EQ(digit_picture(dots, 0), digit_picture(clock_dots(0, 0, 1, at(0, 0)), 3));
    EXPECT_EQ(digit_picture(dots, 1), digit_picture(clock_dots(0, 0, 1, at(0, 9)), 3));
    EXPECT_EQ(digit_picture(dots, 2), digit_picture(clock_dots(0, 0, 1, at(0, 0)), 3));
    EXPECT_EQ(digit_picture(dots, 3), digit_picture(clock_dots(0, 0, 1, at(0, 5)), 3));

    struct Place {
        std::size_t index;
        graphics::PointF centre;
    };
    const std::vector<Place> places = {
        {0, {115, 220.5f}},    // hour tens, top-left dot
        {34, {155, 280.5f}},   // hour tens, bottom-right dot
        {35, {180, 220.5f}},   // hour ones start 6.5 units along
        {70, {270, 220.5f}},   // minute tens at 15.5
        {139, {375, 280.5f}},  // minute ones end at 22 + 4
        {140, {245, 240.5f}},  // colon, upper dot (row 2)
        {141, {245, 260.5f}},  // colon, lower dot (row 4)
    };
    for (const auto& p : places) {
        EXPECT_FLOAT_EQ(dots[p.index].centre.x, p.centre.x) << p.index;
        EXPECT_FLOAT_EQ(dots[p.index].centre.y, p.centre.y) << p.index;
    }
    EXPECT_EQ(dots[140].kind, DotKind::Colon);
    EXPECT_EQ(dots[141].kind, DotKind::Colon);
    // 23:59 uses the hour in 24-hour form.
    EXPECT_EQ(digit_picture(clock_dots(0, 0, 1, at(23, 59)), 0),
              digit_picture(clock_dots(0, 0, 1, at(0, 2)), 3));
}

TEST(ClockFace, DateLine) {
    struct Case {
        ClockTime time;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{2026, 12, 16, 3, 9, 5}, "12月16日 · 周三"},
        {{2023, 1, 1, 0, 0, 0}, "1月1日 · 周日"},
        {{2024, 9, 7, 6, 23, 59}, "9月7日 · 周六"},
        {{2024, 10, 10, 4, 12, 0}, "10月10日 · 周四"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clock_date_text(c.time), c.text);
    }
}

TEST(ClockFace, SameMinuteIgnoresTheWeekdayOnly) {
    const ClockTime t{2026, 12, 16, 3, 9, 5};
    EXPECT_TRUE(same_minute(t, t));
    for (auto changed : {ClockTime{2027, 12, 16, 3, 9, 5}, ClockTime{2026, 11, 16, 3, 9, 5},
                         ClockTime{2026, 12, 17, 3, 9, 5}, ClockTime{2026, 12, 16, 3, 10, 5},
                         ClockTime{2026, 12, 16, 3, 9, 6}}) {
        EXPECT_FALSE(same_minute(t, changed));
    }
}

void expect_rect(const RectOp& op, RectF rect, float radius, ColorF colour, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(op.rounded);
    EXPECT_FLOAT_EQ(op.rect.left, rect.left);
    EXPECT_FLOAT_EQ(op.rect.top, rect.top);
    EXPECT_FLOAT_EQ(op.rect.right, rect.right);
    EXPECT_FLOAT_EQ(op.rect.bottom, rect.bottom);
    EXPECT_FLOAT_EQ(op.radius, radius);
    ASSERT_NE(op.brush.solid_color(), nullptr);
    EXPECT_EQ(*op.brush.solid_color(), colour);
}

TEST(ClockFace, PaintsDotsPlateAndDate) {
    RecordingCanvas canvas({290, 160});
    ASSERT_TRUE(paint_desktop_clock(canvas, 0, 0, 10, at(9, 5)).ok());
    const auto rects = canvas.ops<RectOp>();
    ASSERT_EQ(rects.size(), (4u * 35 + 2) * 2 + 2);
    // Each dot is a shadow 1.2 units below, then the dot; s = 3.8.
    // Hour tens (0), top-left: unlit.
    expect_rect(rects[0], {11.2f, 17.9f, 18.8f, 25.5f}, 3.8f, rgba(0, 0, 0, 26), "unlit shadow");
    expect_rect(rects[1], {11.2f, 16.7f, 18.8f, 24.3f}, 3.8f, rgba(255, 255, 255, 22), "unlit dot");
    // Hour tens, row 0 column 1: lit.
    expect_rect(rects[2], {21.2f, 17.9f, 28.8f, 25.5f}, 3.8f, rgba(10, 12, 16, 118), "lit shadow");
    expect_rect(rects[3], {21.2f, 16.7f, 28.8f, 24.3f}, 3.8f, rgba(252, 252, 250, 255), "lit dot");
    // The colon: lit shadow, green dot, at column 13, row 2.
    expect_rect(rects[280], {141.2f, 37.9f, 148.8f, 45.5f}, 3.8f, rgba(10, 12, 16, 118),
                "colon shadow");
    expect_rect(rects[281], {141.2f, 36.7f, 148.8f, 44.3f}, 3.8f, rgba(52, 211, 153, 242),
                "colon dot");
    // The plate, a pill under the digits.
    expect_rect(rects[284], {52, 106, 238, 143}, 18.5f, rgba(18, 22, 26, 124), "plate");
    EXPECT_FALSE(rects[284].stroke);
    expect_rect(rects[285], {52, 106, 238, 143}, 18.5f, rgba(255, 255, 255, 32), "outline");
    EXPECT_TRUE(rects[285].stroke);
    EXPECT_FLOAT_EQ(rects[285].width, 0.8f);

    const auto* date = canvas.find_text("12月16日 · 周三");
    ASSERT_NE(date, nullptr);
    const auto& text = std::get<graphics::TextOp>(date->op);
    EXPECT_EQ(text.box, (RectF{52, 106, 238, 143}));
    EXPECT_FLOAT_EQ(text.format.size, 19.5f);
    EXPECT_EQ(text.format.weight, 500);
    EXPECT_EQ(text.format.align, graphics::TextAlign::Center);
    EXPECT_EQ(text.format.paragraph, graphics::ParagraphAlign::Center);
    EXPECT_EQ(text.color, rgba(245, 247, 250, 236));
    EXPECT_EQ(canvas.open_layers(), 0u);
}

TEST(ClockFace, TinyUnitKeepsDotsAndOutlineVisible) {
    RecordingCanvas canvas;
    ASSERT_TRUE(paint_desktop_clock(canvas, 5, 5, 1, at(0, 0)).ok());
    const auto rects = canvas.ops<RectOp>();
    ASSERT_FALSE(rects.empty());
    // s = 0.9 and a drop of 0.5 instead of 0.38 and 0.12.
    expect_rect(rects[0], {5.6f, 6.65f, 7.4f, 8.45f}, 0.9f, rgba(0, 0, 0, 26), "first shadow");
    EXPECT_FLOAT_EQ(rects.back().width, 0.6f);
}

TEST(ClockFace, CanvasFailureComesBack) {
    RecordingCanvas canvas;
    canvas.fail(Error::message_only("no text format"));
    const auto painted = paint_desktop_clock(canvas, 0, 0, 10, at(12, 0));
    ASSERT_FALSE(painted.ok());
    EXPECT_EQ(painted.error().message(), "no text format");
}

}  // namespace
}  // namespace vellora::desktop_clock
