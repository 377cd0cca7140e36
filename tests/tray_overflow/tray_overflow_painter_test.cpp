#include "tray_overflow/tray_overflow_painter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "graphics/recording_canvas.hpp"

namespace vellora::tray_overflow {
namespace {

using graphics::ColorF;
using graphics::EllipseOp;
using graphics::ImageOp;
using graphics::NativeIconOp;
using graphics::RecordingCanvas;
using graphics::RectF;
using graphics::RectOp;
using graphics::rgba;
using graphics::TextOp;

ColorF solid(const graphics::Brush& brush) {
    const ColorF* c = brush.solid_color();
    return c != nullptr ? *c : ColorF{-1, -1, -1, -1};
}

void expect_rect(const RectF& got, const RectF& want) {
    EXPECT_NEAR(got.left, want.left, 1e-4);
    EXPECT_NEAR(got.top, want.top, 1e-4);
    EXPECT_NEAR(got.right, want.right, 1e-4);
    EXPECT_NEAR(got.bottom, want.bottom, 1e-4);
}

graphics::ImageRef image(std::int32_t w, std::int32_t h) {
    return graphics::make_pixel_image(
        w, h, std::vector<graphics::PremultipliedBgra>(static_cast<std::size_t>(w * h)));
}

shell::TrayIcon icon_named(std::string name, bool resident = false) {
    shell::TrayIcon icon;
    icon.raw_name = name;
    icon.display_name = std::move(name);
    icon.app.Id = "id:" + icon.display_name;
    icon.app.InTray = resident;
    return icon;
}

TrayOverflowState state_of(std::vector<shell::TrayIcon> icons) {
    return make_tray_overflow_state({}, std::move(icons), Instant{});
}

std::vector<shell::TrayIcon> icons(std::size_t n) {
    std::vector<shell::TrayIcon> out;
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(icon_named("App " + std::to_string(i)));
    }
    return out;
}

void paint(RecordingCanvas& canvas, const TrayOverflowState& s, TrayPaintLook look,
           std::span<const TrayIconPicture> pictures = {}) {
    paint_tray_overflow_content(canvas, s, look, tray_text_formats(look.scale), pictures);
}

// The rounded rectangles drawn over a DIP rectangle at scale 1 (fills and outlines).
std::vector<RectOp> rects_over(const RecordingCanvas& canvas, const RectF& cell) {
    std::vector<RectOp> out;
    for (const RectOp& op : canvas.ops<RectOp>()) {
        const RectF r = op.rect;
        if (r.left >= cell.left - 0.01f && r.right <= cell.right + 0.01f &&
            r.top >= cell.top - 0.01f && r.bottom <= cell.bottom + 0.01f &&
            r.width() >= cell.width() - 1.01f) {
            out.push_back(op);
        }
    }
    return out;
}

TEST(TrayPaint, EmptyPopupsTellWhetherTheTrayWasRead) {
    for (const bool read : {false, true}) {
        const TrayOverflowState s =
            read ? state_of({}) : make_tray_overflow_state({}, std::nullopt, Instant{});
        RecordingCanvas canvas;
        paint(canvas, s, TrayPaintLook{2, true, false});
        const auto texts = canvas.ops<TextOp>();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, read ? "暂无其他托盘应用" : "暂未读到托盘图标");
        expect_rect(texts[0].box, RectF{20, 0, 316, 92});
        EXPECT_EQ(texts[0].color, rgba(85, 93, 108, 255));
        EXPECT_EQ(texts[0].format.align, graphics::TextAlign::Center);
        EXPECT_FLOAT_EQ(texts[0].format.size, 23);
        EXPECT_EQ(texts[0].format.weight, 400);
    }
}

TEST(TrayPaint, ListRowsShowPlateLabelAndHandleOnHover) {
    std::vector<shell::TrayIcon> items{icon_named("微信"), icon_named("")};
    TrayOverflowState s = state_of(items);
    s.hover_values[0] = 1;  // hovered row
    RecordingCanvas canvas;
    paint(canvas, s, TrayPaintLook{1, false, false});

    const std::vector<std::string> texts = canvas.texts();
    // The nameless row reads "托盘应用" and its letter tile shows a bullet.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "微信"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "托盘应用"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "\u2022"), texts.end());
    const auto* label = canvas.find_text("微信");
    ASSERT_NE(label, nullptr);
    const auto& op = std::get<TextOp>(label->op);
    expect_rect(op.box, RectF{47, 7, 187, 45});
    EXPECT_EQ(op.color, rgba(244, 245, 247, 255));
    EXPECT_FLOAT_EQ(op.format.size, 12.5f);
    EXPECT_EQ(op.format.weight, 500);
    EXPECT_EQ(op.format.align, graphics::TextAlign::Leading);

    // Hovered row (dark theme, v = 1): background 19, outline 24, plate 18, six handle dots.
    const auto row0 = rects_over(canvas, s.layout.cells[0]);
    ASSERT_GE(row0.size(), 2u);
    EXPECT_EQ(solid(row0[0].brush), rgba(255, 255, 255, 19));
    EXPECT_FALSE(row0[0].stroke);
    EXPECT_FLOAT_EQ(row0[0].radius, 9);
    EXPECT_TRUE(row0[1].stroke);
    EXPECT_EQ(solid(row0[1].brush), rgba(255, 255, 255, 24));
    EXPECT_FLOAT_EQ(row0[1].radius, 8.5f);
    expect_rect(row0[1].rect, RectF{7.5f, 7.5f, 208.5f, 44.5f});
    int dots = 0;
    for (const EllipseOp& e : canvas.ops<EllipseOp>()) {
        if (std::abs(e.radius_x - 0.9f) < 1e-4) {
            ++dots;
            EXPECT_EQ(solid(e.brush), rgba(255, 255, 255, 96));
            EXPECT_TRUE(e.center.x == 195 || e.center.x == 199);
        }
    }
    EXPECT_EQ(dots, 6) << "only the hovered row has a handle";

    // The resting row: no background, no outline, plate alpha 10.
    const auto row1 = rects_over(canvas, s.layout.cells[1]);
    EXPECT_TRUE(row1.empty());
    const RectF plate1{13, 48 + 19 - 14, 41, 48 + 19 + 14};
    bool plate_seen = false;
    for (const RectOp& r : canvas.ops<RectOp>()) {
        if (std::abs(r.rect.left - plate1.left) < 1e-4 &&
            std::abs(r.rect.top - plate1.top) < 1e-4) {
            plate_seen = true;
            EXPECT_EQ(solid(r.brush), rgba(255, 255, 255, 10));
            EXPECT_FLOAT_EQ(r.radius, 8);
        }
    }
    EXPECT_TRUE(plate_seen);
}

TEST(TrayPaint, GridHeaderTitleAndPill) {
    struct Case {
        std::size_t n;
        std::size_t page;
        std::optional<std::size_t> hover;
        std::string title;
        std::optional<std::string> pill;
        float pill_width;
    };
    const Case cases[] = {
        {6, 0, std::nullopt, "系统托盘", "6", 20},
        {10, 0, std::nullopt, "系统托盘", "10", 24},
        {20, 0, std::nullopt, "系统托盘", "20", 24},
        {21, 0, std::nullopt, "系统托盘 · 滚轮翻页", "1/2", 42},
        {21, 1, std::nullopt, "系统托盘 · 滚轮翻页", "2/2", 42},
        {21, 1, 0, "App 20", std::nullopt, 0},
        {21, 1, 5, "系统托盘 · 滚轮翻页", "2/2", 42},  // a hover past the page's items
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title + " " + std::to_string(c.n));
        TrayOverflowState s = state_of(icons(c.n));
        s.page = c.page;
        s.hover = c.hover;
        RecordingCanvas canvas;
        paint(canvas, s, TrayPaintLook{1, true, false});
        const auto texts = canvas.ops<TextOp>();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts[0].text, c.title);
        if (!c.pill) {
            expect_rect(texts[0].box, RectF{12, 7, 202, 25});
            EXPECT_EQ(texts[0].color, rgba(32, 36, 44, 255));
            continue;
        }
        expect_rect(texts[0].box, RectF{12, 7, 214 - 16 - c.pill_width, 25});
        EXPECT_EQ(texts[0].color, rgba(78, 86, 100, 230));
        EXPECT_FLOAT_EQ(texts[0].format.size, 11.5f);
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts[1].text, *c.pill);
        expect_rect(texts[1].box, RectF{204 - c.pill_width, 8.5f, 204, 23.5f});
        EXPECT_EQ(texts[1].format.align, graphics::TextAlign::Center);
        EXPECT_FLOAT_EQ(texts[1].format.size, 10);
        const RectOp pill = canvas.ops<RectOp>()[0];
        expect_rect(pill.rect, RectF{204 - c.pill_width, 8.5f, 204, 23.5f});
        EXPECT_FLOAT_EQ(pill.radius, 7.5f);
        EXPECT_EQ(solid(pill.brush), rgba(0, 0, 0, 12));
    }
}

TEST(TrayPaint, SecondPageOfTwentyOneShowsOneIcon) {
    TrayOverflowState s = state_of(icons(21));
    s.page = 1;
    RecordingCanvas canvas;
    paint(canvas, s, TrayPaintLook{1, false, false});
    // One cell (background only at rest) plus the pill; one letter tile.
    const auto tiles = canvas.ops<EllipseOp>();
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0].center, s.layout.cells[0].center());
    EXPECT_NE(canvas.find_text("A"), nullptr);
    EXPECT_EQ(canvas.ops<RectOp>().size(), 2u);
}

TEST(TrayPaint, PressedCellWhileAGhostExistsShowsOnlyItsOutline) {
    struct Case {
        const char* what;
        std::size_t n;
        bool dragging;
        bool ghost;
        bool icon_drawn;
        std::uint8_t outline_alpha;
    };
    const Case cases[] = {
        {"list, dragging with a ghost", 3, true, true, false, 45},
        {"list, dragging without a ghost", 3, true, false, true, 45},
        {"list, pressed", 3, false, false, true, 24},
        {"grid, dragging with a ghost", 8, true, true, false, 45},
        {"grid, pressed", 8, false, true, true, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrayOverflowState s = state_of(icons(c.n));
        s.pressed = 1;
        s.dragging = c.dragging;
        std::vector<TrayIconPicture> pictures(c.n);
        for (std::size_t i = 0; i < c.n; ++i) {
            pictures[i].icon = 100 + i;
        }
        RecordingCanvas canvas;
        paint(canvas, s, TrayPaintLook{1, true, c.ghost}, pictures);
        bool pressed_icon = false;
        for (const NativeIconOp& op : canvas.ops<NativeIconOp>()) {
            pressed_icon = pressed_icon || op.icon == 101;
        }
        EXPECT_EQ(pressed_icon, c.icon_drawn);
        EXPECT_EQ(canvas.ops<NativeIconOp>().size(), c.n - (c.icon_drawn ? 0 : 1));
        const auto cell = rects_over(canvas, s.layout.cells[1]);
        ASSERT_EQ(cell.size(), 2u);
        EXPECT_TRUE(cell[1].stroke);
        EXPECT_EQ(solid(cell[1].brush), rgba(0, 0, 0, c.outline_alpha));
    }
}

TEST(TrayIcon, BitmapsScaleToALikeVisibleAreaWithinBounds) {
    struct Case {
        const char* what;
        std::int32_t w;
        std::int32_t h;
        float coverage;
        float zoom;
        float want_w;  // DIP
        float want_h;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        // k = 17.5 / sqrt(306.25) = 1: within [19/32, 21/32]? no: 1 > 21/32 -> 21/32.
        {"big icon is held to 21", 32, 32, 306.25f, 1, 21, 21},
        // Dense 64 px icon: 17.5 / sqrt(3600) = 0.2917 -> clamped up to 19/64.
        {"dense icon is held to 19", 64, 64, 3600, 1, 19, 19},
        // 17.5 / sqrt(400) = 0.875 on 22 px: 19.25 DIP, inside the bounds.
        {"in between", 22, 22, 400, 1, 19.25f, 19.25f},
        {"wide icon keeps its shape", 40, 20, 10000, 1, 19, 9.5f},
        {"zoom scales the result", 32, 32, 306.25f, 1.07f, 21 * 1.07f, 21 * 1.07f},
        {"no coverage fills the box", 32, 16, 0, 1, 19, 9.5f},
        {"negative coverage fills the box", 32, 32, -4, 1, 19, 19},
        {"infinite coverage fills the box", 32, 32, inf, 1, 19, 19},
        {"NaN coverage fills the box", 32, 32, std::nanf(""), 1, 19, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingCanvas canvas;
        const TrayIconPicture picture{image(c.w, c.h), c.coverage, 7};
        draw_tray_icon(canvas, TrayPaintLook{2, false, false}, tray_text_formats(2),
                       icon_named("x"), &picture, graphics::PointF{50, 40}, c.zoom);
        const auto images = canvas.ops<ImageOp>();
        ASSERT_EQ(images.size(), 1u);
        EXPECT_TRUE(canvas.ops<NativeIconOp>().empty()) << "the bitmap is enough";
        const RectF d = images[0].dest;
        EXPECT_NEAR(d.width(), c.want_w * 2, 1e-3);
        EXPECT_NEAR(d.height(), c.want_h * 2, 1e-3);
        EXPECT_NEAR(d.center().x, 100, 1e-3);
        EXPECT_NEAR(d.center().y, 80, 1e-3);
        EXPECT_TRUE(std::isfinite(d.left) && std::isfinite(d.top));
    }
}

TEST(TrayIcon, WithoutABitmapTheIconHandleOrALetterTileStandsIn) {
    struct Case {
        const char* what;
        TrayIconPicture picture;
        bool has_picture;
        std::string name;
        bool native;
        std::string letter;
    };
    const Case cases[] = {
        {"icon handle only", TrayIconPicture{nullptr, 0, 9}, true, "x", true, ""},
        {"a bitmap of no width", TrayIconPicture{image(0, 16), 3, 9}, true, "x", true, ""},
        {"nothing: lower-case name", TrayIconPicture{}, true, "qq音乐", false, "Q"},
        {"no picture at all: Greek", TrayIconPicture{}, false, "ωmega", false, "Ω"},
        {"Chinese stays", TrayIconPicture{nullptr, 0, static_cast<graphics::NativeIconHandle>(-1)},
         true, "微信", false, "微"},
        {"kelvin-sign free capital", TrayIconPicture{}, true, "kate", false, "K"},
        {"empty name", TrayIconPicture{}, true, "", false, "\u2022"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingCanvas canvas;
        draw_tray_icon(canvas, TrayPaintLook{1.5, true, false}, tray_text_formats(1.5),
                       icon_named(c.name), c.has_picture ? &c.picture : nullptr,
                       graphics::PointF{20, 30}, 1.07f);
        EXPECT_TRUE(canvas.ops<ImageOp>().empty());
        if (c.native) {
            const auto icons = canvas.ops<NativeIconOp>();
            ASSERT_EQ(icons.size(), 1u);
            EXPECT_EQ(icons[0].icon, 9u);
            // Box 19 x 1.07 = 20.33 DIP, 30.495 px, from (20 - 10.165, 30 - 10.165) DIP.
            EXPECT_EQ(icons[0].x, 15);
            EXPECT_EQ(icons[0].y, 30);
            EXPECT_EQ(icons[0].size, 30);
            EXPECT_TRUE(canvas.ops<TextOp>().empty());
            continue;
        }
        EXPECT_TRUE(canvas.ops<NativeIconOp>().empty());
        const auto tiles = canvas.ops<EllipseOp>();
        ASSERT_EQ(tiles.size(), 1u);
        EXPECT_NEAR(tiles[0].radius_x, 19 * 1.07f / 2 * 1.5f, 1e-4);
        EXPECT_EQ(solid(tiles[0].brush), rgba(0, 0, 0, 16));
        const auto texts = canvas.ops<TextOp>();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, c.letter);
        EXPECT_EQ(texts[0].color, rgba(32, 36, 44, 255));
        EXPECT_EQ(texts[0].format.align, graphics::TextAlign::Center);
        EXPECT_EQ(texts[0].format.weight, 500);
    }
}

TEST(TrayIcon, NativeIconsAreNeverSmallerThanAPixel) {
    RecordingCanvas canvas;
    const TrayIconPicture picture{nullptr, 0, 9};
    draw_tray_icon(canvas, TrayPaintLook{0.001, true, false}, tray_text_formats(0.001),
                   icon_named("x"), &picture, graphics::PointF{20, 30}, 1);
    const auto icons = canvas.ops<NativeIconOp>();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].size, 1);
}

TEST(TrayIcon, BadgeDotSitsUpperRightOnMarkedItems) {
    for (const bool light : {true, false}) {
        shell::TrayIcon item = icon_named("QQ", true);
        item.badge_mark = true;
        RecordingCanvas canvas;
        const TrayIconPicture picture{image(16, 16), 100, 0};
        draw_tray_icon(canvas, TrayPaintLook{1, light, false}, tray_text_formats(1), item, &picture,
                       graphics::PointF{30, 40}, 1);
        const auto dots = canvas.ops<EllipseOp>();
        ASSERT_EQ(dots.size(), 2u);
        EXPECT_EQ(dots[0].center, (graphics::PointF{42, 29}));
        EXPECT_FLOAT_EQ(dots[0].radius_x, 4);
        EXPECT_EQ(solid(dots[0].brush), light ? rgba(255, 241, 242, 248) : rgba(32, 20, 29, 245));
        EXPECT_EQ(dots[1].center, (graphics::PointF{42, 29}));
        EXPECT_FLOAT_EQ(dots[1].radius_x, 3);
        EXPECT_EQ(solid(dots[1].brush), rgba(249, 75, 93, 255));
    }
    RecordingCanvas plain;
    const TrayIconPicture picture{image(16, 16), 100, 0};
    draw_tray_icon(plain, TrayPaintLook{}, tray_text_formats(1), icon_named("QQ", true), &picture,
                   graphics::PointF{30, 40}, 1);
    EXPECT_TRUE(plain.ops<EllipseOp>().empty());
}

TEST(TrayPaint, BadgesFollowTheResidentItemsInTheSet) {
    TrayOverflowState s = make_tray_overflow_state({}, icons(2), Instant{});
    s.items[0].app.InTray = true;
    s.items[1].app.InTray = false;
    tray_update_badges(s, {"id:App 0", "id:App 1"});
    RecordingCanvas canvas;
    paint(canvas, s, TrayPaintLook{1, true, false});
    int red = 0;
    for (const EllipseOp& e : canvas.ops<EllipseOp>()) {
        red += solid(e.brush) == rgba(249, 75, 93, 255) ? 1 : 0;
    }
    EXPECT_EQ(red, 1);
}

}  // namespace
}  // namespace vellora::tray_overflow
