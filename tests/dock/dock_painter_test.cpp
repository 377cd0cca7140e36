/*
 * Paints docks onto a RecordingCanvas and checks the recorded draw commands by place, colour and
 * order, so no window or screen is needed. The tests build a DockFrameInput with small_dock, often
 * filled by usual_items, and paint runs it through paint_dock_frame and hands back the canvas.
 * solid_fills_at, discs_at and dividers then pick commands out by geometry. The expected numbers
 * are worked out from the fixed layout in small_dock and from each item's position in usual_items,
 * so a change to either moves them across the tests.
 */
#include "dock/dock_painter.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "graphics/recording_canvas.hpp"

namespace vellora::dock {
namespace {

using graphics::ColorF;
using graphics::DrawCommand;
using graphics::EllipseOp;
using graphics::ImageOp;
using graphics::LinearGradient;
using graphics::NativeIconOp;
using graphics::RecordingCanvas;
using graphics::RectF;
using graphics::RectOp;
using graphics::rgba;
using graphics::TextOp;

constexpr graphics::NativeIconHandle kHandle = 0x1234;

// Each call makes an image of its own. One pixel is enough, because the checks look at where a
// picture goes and not at its content.
graphics::ImageRef tiny_image() {
    return graphics::make_pixel_image(1, 1, {graphics::pack_bgra(0, 0, 255, 255)});
}

// Leaves icon, notice, dragged and hop at their defaults, so a test sets just what it needs. An
// ordinary item left without an icon is painted as a letter tile.
PaintItem item(std::string id, std::string name, std::uint8_t state = 0) {
    PaintItem it;
    it.id = std::move(id);
    it.name = std::move(name);
    it.state = state;
    return it;
}

// Scale 1, content at x0 = 20, bar 54 high (y0 = 76), 300 DIP wide; frames of 32 DIP every 42.
DockFrameInput small_dock(std::vector<PaintItem> items) {
    DockFrameInput in;
    in.scale = 1;
    in.metrics.bar_height = 54;
    in.metrics.content_width = 300;
    // This exceeds content_width, which leaves the wave strip no room and makes its minimum width
    // of 120 apply.
    in.metrics.items_width = 306;
    in.metrics.icon_size = 32;
    in.content_x = 20;
    in.corner_radius = 17;
    in.horizontal_padding = 12;
    in.background = "#C41A1C20";
    in.logo = tiny_image();
    // One more frame than there are items: frame 0 belongs to the Start button and items[i] sits
    // in frame i + 1. Slot 2 starts at 20 + 10 + 2 x 42 = 114, with its top at 76 + 11 = 87.
    for (std::size_t i = 0; i <= items.size(); ++i) {
        in.frames.push_back(ItemFrame{10 + 42.0 * static_cast<double>(i), 11, 32, 4});
    }
    in.items = std::move(items);
    return in;
}

// Tests reach these items by index, so the order matters: items[1] is app.a in slot 2, items[2] is
// app.b in slot 3. Between them they have a picture, a handle alone, a letter, and the ids that
// get their own drawing.
std::vector<PaintItem> usual_items() {
    std::vector<PaintItem> items;
    items.push_back(item("vellora:settings", "设置"));
    PaintItem a = item("app.a", "Alpha", 4);
    a.notice = true;
    a.icon = PaintIcon{tiny_image(), 0, 0};
    items.push_back(a);
    PaintItem b = item("app.b", "Beta", 1);
    b.icon = PaintIcon{nullptr, 2, kHandle};
    items.push_back(b);
    items.push_back(item("app.c", "微信"));
    items.push_back(item("vellora:overflow", "更多"));
    PaintItem bin = item("vellora:recycle-bin", "回收站");
    bin.icon = PaintIcon{tiny_image(), 1, 0};
    items.push_back(bin);
    return items;
}

// Also checks that painting succeeded and that no layer was left open. These are EXPECT checks
// because a gtest ASSERT returns without a value and would not compile in a function that returns
// the canvas.
RecordingCanvas paint(const DockFrameInput& in, const DockPaintHooks& hooks = {}) {
    RecordingCanvas canvas({800, 200});
    auto painted = paint_dock_frame(canvas, in, hooks);
    EXPECT_TRUE(painted.ok()) << painted.error().text();
    EXPECT_EQ(canvas.open_layers(), 0u);
    return canvas;
}

bool near(float a, float b) {
    return std::abs(a - b) < 1e-3f;
}
bool same_rect(const RectF& a, const RectF& b) {
    return near(a.left, b.left) && near(a.top, b.top) && near(a.right, b.right) &&
           near(a.bottom, b.bottom);
}
bool same_colour(const ColorF& a, const ColorF& b) {
    return near(a.r, b.r) && near(a.g, b.g) && near(a.b, b.b) && near(a.a, b.a);
}

// Rounded fills with a solid colour at exactly that rectangle.
std::vector<RectOp> solid_fills_at(const RecordingCanvas& c, const RectF& rect) {
    std::vector<RectOp> out;
    for (const RectOp& op : c.ops<RectOp>()) {
        if (!op.stroke && op.brush.solid_color() && same_rect(op.rect, rect)) {
            out.push_back(op);
        }
    }
    return out;
}

// Matches the centre alone and keeps drawing order. A badge is two discs on one centre, so callers
// read the ring at index 0 and the dot at index 1.
std::vector<EllipseOp> discs_at(const RecordingCanvas& c, float x, float y) {
    std::vector<EllipseOp> out;
    for (const EllipseOp& op : c.ops<EllipseOp>()) {
        if (near(op.center.x, x) && near(op.center.y, y)) {
            out.push_back(op);
        }
    }
    return out;
}

// The dividers: gradient-filled capsules 22 DIP high and one pixel wide at scale 1.
std::vector<RectOp> dividers(const RecordingCanvas& c, float scale = 1) {
    std::vector<RectOp> out;
    for (const RectOp& op : c.ops<RectOp>()) {
        if (!op.stroke && std::holds_alternative<LinearGradient>(op.brush.paint) &&
            near(op.rect.height(), 22 * scale) && op.rect.width() < 2 * scale) {
            out.push_back(op);
        }
    }
    return out;
}

TEST(DockPainter, PlateColourFollowsGlassThemeAndStyle) {
    struct Case {
        bool glass;
        bool light;
        const char* background;
        ColorF plate;
    };
    // Without glass on the dark theme the style's colour is used as given, alpha first when it has
    // eight digits: #80203040 becomes 32, 48, 64 at alpha 0x80 = 128. Text that is no colour falls
    // back to a fixed plate, and the fallback differs with glass.
    const Case cases[] = {
        {true, false, "#203040", rgba(12, 16, 18, 54)},
        {false, false, "#203040", rgba(32, 48, 64, 255)},
        {false, false, "#80203040", rgba(32, 48, 64, 128)},
        {true, false, "nonsense", rgba(10, 14, 18, 54)},
        {false, false, "nonsense", rgba(20, 24, 30, 196)},
        {true, true, "#203040", rgba(236, 249, 242, 12)},
        {false, true, "#203040", rgba(244, 246, 250, 200)},
    };
    for (const Case& c : cases) {
        DockFrameInput in = small_dock({});
        in.glass = c.glass;
        in.light_theme = c.light;
        in.background = c.background;
        in.scale = 1.5;
        RecordingCanvas canvas = paint(in);
        const auto& commands = canvas.commands();
        ASSERT_FALSE(commands.empty());
        // The commands are read by position: plate first, sheen second, rim third. get_if yields
        // null when another kind of command stands there.
        const auto* plate = std::get_if<RectOp>(&commands.front().op);
        ASSERT_NE(plate, nullptr);
        // Scale 1.5 takes the bar from 20, 76, 320, 130 to 30, 114, 480, 195, and the radius from
        // 17 to 25.5.
        EXPECT_TRUE(same_rect(plate->rect, RectF{30, 114, 480, 195}));
        EXPECT_TRUE(near(plate->radius, 25.5f));
        ASSERT_NE(plate->brush.solid_color(), nullptr);
        EXPECT_TRUE(same_colour(*plate->brush.solid_color(), c.plate))
            << c.background << " glass " << c.glass << " light " << c.light;

        // Sheen over the same plate, then the rim: 1 px, inset half a pixel.
        const auto* sheen = std::get_if<RectOp>(&commands[1].op);
        ASSERT_NE(sheen, nullptr);
        EXPECT_TRUE(same_rect(sheen->rect, plate->rect));
        const auto* rim = std::get_if<RectOp>(&commands[2].op);
        ASSERT_NE(rim, nullptr);
        EXPECT_TRUE(rim->stroke);
        EXPECT_TRUE(same_rect(rim->rect, RectF{30.5f, 114.5f, 479.5f, 194.5f}));
        EXPECT_TRUE(near(rim->radius, 25));
        EXPECT_TRUE(near(rim->width, 1));
        const auto& rim_stops = std::get<LinearGradient>(rim->brush.paint).stops;
        ASSERT_EQ(rim_stops.size(), 4u);
        EXPECT_EQ(rim_stops[1].a, c.light ? 95 : 115);
    }
}

TEST(DockPainter, EdgeGlintsOnlyOnAPlateWiderThanItsCorners) {
    DockFrameInput in = small_dock({});
    in.samples.fill(Rgb8{40, 90, 160});
    RecordingCanvas wide = paint(in);
    std::vector<RectOp> glints;
    for (const RectOp& op : wide.ops<RectOp>()) {
        // With no items in the dock, the glints are the only rectangles drawn without rounded
        // corners, so this flag is enough to find them.
        if (!op.rounded) {
            glints.push_back(op);
        }
    }
    ASSERT_EQ(glints.size(), 4u);
    // Between the corners: 20 + 17 to 320 - 17; 1.15 px strips at both edges, then fainter ones.
    EXPECT_TRUE(same_rect(glints[0].rect, RectF{37, 76, 303, 77.15f}));
    EXPECT_TRUE(same_rect(glints[1].rect, RectF{37, 128.85f, 303, 130}));
    EXPECT_TRUE(same_rect(glints[2].rect, RectF{37, 77.15f, 303, 78.15f}));
    EXPECT_TRUE(same_rect(glints[3].rect, RectF{37, 127.85f, 303, 128.85f}));
    EXPECT_FLOAT_EQ(glints[0].brush.opacity, 1);
    EXPECT_FLOAT_EQ(glints[3].brush.opacity, 0.24f);
    const auto& stops = std::get<LinearGradient>(glints[0].brush.paint).stops;
    ASSERT_EQ(stops.size(), 7u);
    EXPECT_EQ(stops.front().a, 0);
    EXPECT_EQ(stops[1].a, 190);  // dark theme tint
    EXPECT_EQ(stops.back().a, 0);

    // The span runs from 20 + 17 = 37 to 54 - 17 = 37, so it has no width and the glints must be
    // left out.
    in.metrics.content_width = 34;  // exactly twice the corner radius
    RecordingCanvas narrow = paint(in);
    for (const RectOp& op : narrow.ops<RectOp>()) {
        EXPECT_TRUE(op.rounded);
    }
}

// A slot's square is 32 DIP wide, so app.a's mark is centred at 114 + 16 = 130 and app.b's at 156
// + 16 = 172. The mark's shape and colour depend on the item's state: 4 gives a wide bar, 1 a
// small dot.
TEST(DockPainter, RunningMarksBadgesAndTheStartButton) {
    DockFrameInput in = small_dock(usual_items());
    RecordingCanvas dark = paint(in);

    // app.a (slot 2): left 114, top 87, foreground mark 8 x 3 centred at (130, 123.5).
    const auto fg = solid_fills_at(dark, RectF{126, 122, 134, 125});
    ASSERT_EQ(fg.size(), 1u);
    EXPECT_TRUE(same_colour(*fg[0].brush.solid_color(), rgba(234, 251, 241, 255)));
    EXPECT_TRUE(near(fg[0].radius, 1.5f));
    // app.b (slot 3): background mark 3 x 3 centred at (172, 123.5).
    const auto bg = solid_fills_at(dark, RectF{170.5f, 122, 173.5f, 125});
    ASSERT_EQ(bg.size(), 1u);
    EXPECT_TRUE(same_colour(*bg[0].brush.solid_color(), rgba(199, 219, 208, 155)));

    // The unread badge of app.a at its top right corner: a ring, then the red dot.
    const auto badge = discs_at(dark, 145.55f, 87.65f);
    // Ring and dot share a centre, and the ring must be drawn first or it would cover the dot: 5.2
    // - 4 leaves 1.2 DIP of it showing.
    ASSERT_EQ(badge.size(), 2u);
    EXPECT_TRUE(near(badge[0].radius_x, 5.2f));
    EXPECT_TRUE(same_colour(*badge[0].brush.solid_color(), rgba(32, 20, 29, 245)));
    EXPECT_TRUE(near(badge[1].radius_x, 4));
    EXPECT_TRUE(same_colour(*badge[1].brush.solid_color(), rgba(249, 75, 93, 255)));

    // Over a light backdrop the marks and the badge ring turn dark.
    in.samples.fill(Rgb8{250, 250, 250});
    RecordingCanvas light = paint(in);
    const auto fg_light = solid_fills_at(light, RectF{126, 122, 134, 125});
    ASSERT_EQ(fg_light.size(), 1u);
    EXPECT_TRUE(same_colour(*fg_light[0].brush.solid_color(), rgba(5, 16, 11, 255)));
    EXPECT_TRUE(same_colour(*discs_at(light, 145.55f, 87.65f)[0].brush.solid_color(),
                            rgba(255, 241, 242, 248)));

    // Every state's mark, and none for state 0 or beyond 4.
    struct Mark {
        std::uint8_t state;
        RectF rect;
        ColorF dark;
    };
    // States 1 and 4 are checked above. Both marks here are centred on app.b at (172, 123.5):
    // state 2 is 3.5 DIP wide, 172 - 1.75 = 170.25, and state 3 is 4 DIP wide.
    const Mark marks[] = {
        {2, RectF{170.25f, 121.75f, 173.75f, 125.25f}, rgba(213, 236, 222, 170)},
        {3, RectF{170, 121.5f, 174, 125.5f}, rgba(225, 246, 234, 235)},
    };
    for (const Mark& m : marks) {
        DockFrameInput one = small_dock(usual_items());
        one.items[2].state = m.state;
        RecordingCanvas c = paint(one);
        const auto found = solid_fills_at(c, m.rect);
        ASSERT_EQ(found.size(), 1u) << int{m.state};
        EXPECT_TRUE(same_colour(*found[0].brush.solid_color(), m.dark));
    }

    // The Start button (slot 0, square 30, 87, 32): the logo's four squares, no mark, no badge;
    // its highlight only while asked for.
    EXPECT_TRUE(solid_fills_at(dark, RectF{25.5f, 82.5f, 66.5f, 123.5f}).empty());
    DockFrameInput start = small_dock(usual_items());
    start.start_highlight = true;
    start.light_backdrop = true;
    RecordingCanvas highlighted = paint(start);
    const auto halo = solid_fills_at(highlighted, RectF{25.5f, 82.5f, 66.5f, 123.5f});
    ASSERT_EQ(halo.size(), 1u);
    EXPECT_TRUE(same_colour(*halo[0].brush.solid_color(), rgba(0, 0, 0, 22)));
    EXPECT_TRUE(near(halo[0].radius, 0.28f * 32));
    int logo_squares = 0;
    for (const RectOp& op : dark.ops<RectOp>()) {
        if (op.rect.left >= 30 && op.rect.right <= 62 && op.rect.top >= 87 &&
            op.rect.bottom <= 119 && std::holds_alternative<LinearGradient>(op.brush.paint)) {
            ++logo_squares;
        }
    }
    EXPECT_EQ(logo_squares, 4);
    EXPECT_TRUE(solid_fills_at(dark, RectF{44, 122, 48, 125}).empty());
}

TEST(DockPainter, IconsTilesLettersAndHandles) {
    DockFrameInput in = small_dock(usual_items());
    RecordingCanvas c = paint(in);

    const auto images = c.ops<ImageOp>();
    ASSERT_EQ(images.size(), 3u);
    // The settings item: the logo grown by 0.047 w on every side.
    EXPECT_TRUE(same_rect(images[0].dest, RectF{72 - 1.504f, 87 - 1.504f, 104 + 1.504f,
                                                119 + 1.504f}));
    // The settings item has no icon of its own and borrows the frame's logo.
    EXPECT_EQ(images[0].image, in.logo);
    // app.a: full-bleed, its picture in the rounded square.
    EXPECT_TRUE(same_rect(images[1].dest, RectF{114, 87, 146, 119}));
    EXPECT_TRUE(near(images[1].corner_radius, 0.24f * 32));
    // The recycle bin's picture is drawn plainly, whatever its tile style.
    EXPECT_TRUE(same_rect(images[2].dest, RectF{282, 87, 314, 119}));
    EXPECT_TRUE(near(images[2].corner_radius, 0));

    // app.c has no icon: the first character of its name in the large format.
    const auto texts = c.ops<TextOp>();
    // The first character is taken whole, all three bytes of its UTF-8 form. The single text also
    // shows that the settings and overflow items, which have no icon either, get no letter.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "微");
    EXPECT_TRUE(same_rect(texts[0].box, RectF{198 + 8, 87 + 3.2f, 230, 119}));
    EXPECT_EQ(texts[0].format, graphics::title_text_format());
    EXPECT_TRUE(same_colour(texts[0].color, rgba(244, 245, 247)));

    // app.b has only an icon handle: its dark tile, and the handle drawn last.
    const auto tile = [&](const RectF& square) {
        std::vector<RectOp> out;
        for (const RectOp& op : c.ops<RectOp>()) {
            if (same_rect(op.rect, square) || same_rect(op.rect, square.inset(0.5f))) {
                out.push_back(op);
            }
        }
        return out;
    };
    const auto b_tile = tile(RectF{156, 87, 188, 119});
    ASSERT_EQ(b_tile.size(), 2u);
    EXPECT_FALSE(b_tile[0].stroke);
    EXPECT_EQ(std::get<LinearGradient>(b_tile[0].brush.paint).stops.front(),
              (graphics::GradientStop{0, 44, 48, 58, 255}));
    EXPECT_TRUE(b_tile[1].stroke);
    // The handle comes after app.c, the overflow item and the recycle bin, though app.b stands
    // before them in the list, so the painter must hold handles back until the end.
    const auto* last = std::get_if<NativeIconOp>(&c.commands().back().op);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->icon, kHandle);
    // Handles are placed in whole pixels. The margin is 4.48 on each side, so the top is round(87
    // + 4.48) = 91.
    EXPECT_EQ(last->x, 160);  // round(156 + 4.48)
    EXPECT_EQ(last->y, 91);
    EXPECT_EQ(last->size, 23);  // round(32 - 8.96)
    EXPECT_EQ(c.ops<NativeIconOp>().size(), 1u);

    // The overflow item (slot 5, square 240, 87): the dark tile and three dots.
    EXPECT_EQ(tile(RectF{240, 87, 272, 119}).size(), 2u);
    for (float x : {240 + 0.26f * 32, 256.0f, 240 + 0.74f * 32}) {
        const auto dot = discs_at(c, x, 103);
        ASSERT_EQ(dot.size(), 1u) << x;
        EXPECT_TRUE(near(dot[0].radius_x, 2.56f));
        EXPECT_TRUE(same_colour(*dot[0].brush.solid_color(), rgba(244, 245, 247, 235)));
    }

    // A tiled picture sits inset in its tile; the recycle bin's picture fills whole pixels.
    DockFrameInput tiled = small_dock(usual_items());
    tiled.scale = 1.5;
    tiled.items[1].icon = PaintIcon{tiny_image(), 1, 0};
    tiled.items[5].icon = PaintIcon{tiny_image(), 0, 0};
    RecordingCanvas t = paint(tiled);
    const auto pictures = t.ops<ImageOp>();
    ASSERT_EQ(pictures.size(), 3u);
    // Slot 2: left 114 x 1.5; d = 4.16: round(118.16 x 1.5) = 177, side round(23.68 x 1.5) = 36.
    EXPECT_TRUE(same_rect(pictures[1].dest, RectF{177, 137, 213, 173}));
    EXPECT_TRUE(near(pictures[1].corner_radius, 0.14f * 32 * 1.5f));
    // Recycle bin, slot 6: left 282 x 1.5 = 423, top 130.5 rounds to 131, side 48; no corners.
    EXPECT_TRUE(same_rect(pictures[2].dest, RectF{423, 131, 471, 179}));
    EXPECT_TRUE(near(pictures[2].corner_radius, 0));
}

TEST(DockPainter, DividersStandBeforeTheOverflowAndTheRecycleBin) {
    struct Case {
        std::vector<std::string> ids;
        std::size_t dividers;
    };
    // A divider stands before an overflow or recycle-bin item that directly follows an ordinary
    // one. The Start button does not count as ordinary, so a lone bin gets none, and neither does
    // a bin right after the overflow item.
    const Case cases[] = {
        {{"a", "b", "vellora:overflow", "vellora:recycle-bin"}, 1},
        {{"a", "b", "vellora:recycle-bin"}, 1},
        {{"vellora:overflow", "a", "vellora:recycle-bin"}, 1},
        {{"vellora:recycle-bin"}, 0},
        {{"vellora:overflow", "vellora:recycle-bin"}, 0},
        {{"a", "b", "c"}, 0},
    };
    for (const Case& c : cases) {
        std::vector<PaintItem> items;
        for (const auto& id : c.ids) {
            items.push_back(item(id, id));
        }
        RecordingCanvas canvas = paint(small_dock(items));
        EXPECT_EQ(dividers(canvas).size(), c.dividers) << c.ids.size() << " items";
    }

    // Halfway between the previous frame's end (178 + 32) and the frame (220), from 91 to 113.
    RecordingCanvas canvas = paint(small_dock(usual_items()));
    const auto found = dividers(canvas);
    ASSERT_EQ(found.size(), 1u);
    // In content units (210 + 220) / 2 = 215; adding content_x gives 235, with half a pixel on
    // either side.
    EXPECT_TRUE(same_rect(found[0].rect, RectF{234.5f, 91, 235.5f, 113}));
    EXPECT_TRUE(near(found[0].radius, 0.5f));
    const auto& stops = std::get<LinearGradient>(found[0].brush.paint).stops;
    ASSERT_EQ(stops.size(), 4u);
    EXPECT_EQ(stops[1], (graphics::GradientStop{0.3f, 255, 255, 255, 102}));
    EXPECT_EQ(stops[0].a, 0);
}

TEST(DockPainter, TheDraggedItemShowsOnlyItsSlot) {
    std::vector<PaintItem> items = usual_items();
    items[1].dragged = true;  // app.a: badge, mark and picture
    items[2].dragged = true;  // app.b: icon handle
    RecordingCanvas c = paint(small_dock(items));
    const auto slot = solid_fills_at(c, RectF{114, 87, 146, 119});
    ASSERT_EQ(slot.size(), 1u);
    EXPECT_TRUE(same_colour(*slot[0].brush.solid_color(), rgba(255, 255, 255, 24)));
    EXPECT_TRUE(discs_at(c, 145.55f, 87.65f).empty());
    EXPECT_TRUE(solid_fills_at(c, RectF{126, 122, 134, 125}).empty());
    EXPECT_TRUE(c.ops<NativeIconOp>().empty());
    EXPECT_EQ(c.ops<ImageOp>().size(), 2u);  // the settings logo and the recycle bin
}

TEST(DockPainter, ALaunchingIconHopsAndItsMarkStays) {
    const Instant start = Instant{} + std::chrono::hours(2);
    LaunchHopInput launch;
    launch.animate = true;
    launch.tracker_started = start;
    using std::chrono::milliseconds;
    // A negative hop is upwards. The hop repeats every 580 ms: 11 DIP up at 215 ms, at rest at 500
    // ms, and up again at 795 ms.
    EXPECT_NEAR(launch_hop(launch, start + milliseconds(215)), -11, 1e-9);
    EXPECT_EQ(launch_hop(launch, start + milliseconds(500)), 0);
    EXPECT_NEAR(launch_hop(launch, start + milliseconds(580 + 215)), -11, 1e-9);
    // A finished tracker stops the hop at once unless a settling bounce is set.
    launch.tracker_finished = true;
    EXPECT_EQ(launch_hop(launch, start + milliseconds(215)), 0);
    launch.settle_end = start + milliseconds(1000);
    launch.settle_duration = milliseconds(300);
    // The bounce is counted from settle_end, whatever its name suggests: p = 100 / 300 = 1/3, and
    // -18.9 x p x (1 - p)^2 is about -2.8. It is over after settle_duration, at 1300 ms.
    EXPECT_NEAR(launch_hop(launch, start + milliseconds(1100)),
                -18.9 * (1.0 / 3) * (2.0 / 3) * (2.0 / 3), 1e-9);
    EXPECT_EQ(launch_hop(launch, start + milliseconds(1300)), 0);
    launch.animate = false;
    EXPECT_EQ(launch_hop(launch, start + milliseconds(1100)), 0);

    std::vector<PaintItem> items = usual_items();
    items[1].hop = launch_hop(LaunchHopInput{true, false, start, {}, {}}, start + milliseconds(215));
    RecordingCanvas c = paint(small_dock(items));
    // Image 0 is the settings logo, so index 1 is app.a: its top moves from 87 to 87 - 11 = 76.
    // The mark below keeps its place.
    EXPECT_TRUE(same_rect(c.ops<ImageOp>()[1].dest, RectF{114, 76, 146, 108}));
    EXPECT_EQ(solid_fills_at(c, RectF{126, 122, 134, 125}).size(), 1u);
}

TEST(DockPainter, HooksPillAndDropMarkerComeInOrder) {
    DockFrameInput in = small_dock(usual_items());
    in.show_wave = true;
    in.notice = "已固定";
    in.drop_marker = 100;
    in.light_backdrop = true;
    std::vector<std::string> order;
    graphics::RectF strip;
    DockPaintHooks hooks;
    // Each hook writes its name as text, so the recording shows where it ran among the painter's
    // own texts.
    hooks.wave_layer = [&](graphics::Canvas& c, const RectF& r) {
        order.push_back("wave");
        strip = r;
        c.draw_text("wave", r, graphics::body_text_format(), rgba(0, 0, 0));
    };
    hooks.system_area = [&](graphics::Canvas& c) {
        order.push_back("system");
        c.draw_text("system", RectF{}, graphics::body_text_format(), rgba(0, 0, 0));
    };
    RecordingCanvas c = paint(in, hooks);
    EXPECT_EQ(order, (std::vector<std::string>{"wave", "system"}));
    // L = 20 + 306 - 4 + 8 = 330; width max(20 + 300 - 17 - 330, 120) = 120; 24 DIP above the bar.
    EXPECT_TRUE(same_rect(strip, RectF{330, 52, 450, 76}));
    // The wave comes before the items' letters, the system area after them, and the notice last
    // among the texts.
    EXPECT_EQ(c.texts(), (std::vector<std::string>{"wave", "微", "system", "已固定"}));

    const auto pill = solid_fills_at(c, RectF{86, 46, 254, 69});
    ASSERT_EQ(pill.size(), 1u);
    EXPECT_TRUE(same_colour(*pill[0].brush.solid_color(), rgba(27, 29, 33, 235)));
    const auto* pill_text = c.find_text("已固定");
    ASSERT_NE(pill_text, nullptr);
    EXPECT_TRUE(same_rect(std::get<TextOp>(pill_text->op).box, RectF{97, 49, 247, 69}));
    EXPECT_EQ(std::get<TextOp>(pill_text->op).format, graphics::body_text_format());

    // drop_marker is an offset from the content's left edge: 20 + 100 = 120, with one DIP to each
    // side.
    const auto marker = solid_fills_at(c, RectF{119, 88, 121, 118});
    ASSERT_EQ(marker.size(), 1u);
    EXPECT_TRUE(same_colour(*marker[0].brush.solid_color(), rgba(25, 25, 25, 145)));

    // The hook is still set; show_wave alone decides whether it is called.
    in.show_wave = false;
    order.clear();
    paint(in, hooks);
    EXPECT_EQ(order, (std::vector<std::string>{"system"}));
}

TEST(DockPainter, TheFrameEndsAtTheFirstCanvasFailure) {
    RecordingCanvas canvas({800, 200});
    // The canvas is set to fail before painting starts, and paint_dock_frame is called directly
    // because paint expects success. The error must come back with its code unchanged, and the
    // system area hook and the icon handles must not be reached.
    canvas.fail(Error(static_cast<HResult>(0x8899000C), "lost"));
    bool system_area = false;
    DockPaintHooks hooks;
    hooks.system_area = [&](graphics::Canvas&) { system_area = true; };
    auto painted = paint_dock_frame(canvas, small_dock(usual_items()), hooks);
    ASSERT_FALSE(painted.ok());
    EXPECT_EQ(painted.error().hresult(), static_cast<HResult>(0x8899000C));
    EXPECT_FALSE(system_area);
    EXPECT_TRUE(canvas.ops<NativeIconOp>().empty());

    EXPECT_TRUE(dock_paints(true, 0));
    EXPECT_TRUE(dock_paints(true, 1));
    EXPECT_FALSE(dock_paints(true, kForegroundFullScreen));
    EXPECT_FALSE(dock_paints(false, 0));
}

}  // namespace
}  // namespace vellora::dock
