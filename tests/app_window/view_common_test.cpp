// The settings window's palette, drawing resources and shared drawing routines, checked on the
// draw list of a recording canvas.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app_window/view.hpp"
#include "graphics/recording_canvas.hpp"

namespace vellora::app_window {
namespace {

using graphics::RecordingCanvas;
using graphics::RectF;
using graphics::RectOp;

// Turns a packed colour into the form a recorded brush or text holds, so the two can be compared.
graphics::ColorF col(std::uint32_t packed) {
    return packed_color(packed);
}

// A brush that is not a plain colour gives -1 in each channel, which no palette colour equals. The
// comparison then fails instead of reading through a null pointer.
graphics::ColorF solid(const graphics::Brush& b) {
    const auto* c = b.solid_color();
    return c ? *c : graphics::ColorF{-1, -1, -1, -1};
}

// Everything a drawing routine needs, on an 800 x 600 DIP page. A test may change state after
// construction and the next draw call sees it through ctx.
struct ViewFixture {
    explicit ViewFixture(double scale = 1, bool light = true)
        : resources(build_view_resources(scale, nullptr).value()), ctx{canvas, resources,
                                                                       state,  inputs,
                                                                       icons,  view_palette(light),
                                                                       scale,  800,
                                                                       600,    {},
                                                                       {},     {}} {}

    // Holds 800 x 600 DIPs at scale 2, the largest scale the fixture is used with.
    RecordingCanvas canvas{{1600, 1200}};
    // Built for the same scale as ctx, because the font sizes inside are already in device pixels.
    ViewResources resources;
    MainWindowState state;
    ViewInputs inputs;
    IconLookup icons = [](std::string_view) { return std::optional<CachedIcon>{}; };
    // Must stay the last member: members are initialised in the order they are declared, and this
    // one is put together from those above.
    ViewContext ctx;
};

// Two targets without a payload, so that a test can tell "this one is hot" from "something is
// hot".
const MainWindowTarget kDock = MainWindowTarget::of(TargetOp::ToggleDock);
const MainWindowTarget kLighting = MainWindowTarget::of(TargetOp::ToggleLighting);

TEST(ViewPalette, EveryEntryInBothThemes) {
    // The pointer to member lets one table row name a palette entry and be read from both themes.
    struct Row {
        std::uint32_t ViewPalette::*entry;
        std::uint32_t light;
        std::uint32_t dark;
    };
    const std::vector<Row> rows{
        {&ViewPalette::window_background, 0xF5F6F8, 0x141416},
        {&ViewPalette::sidebar_background, 0xECEEF2, 0x18181B},
        {&ViewPalette::card_fill, 0xFFFFFF, 0x1E1E22},
        {&ViewPalette::inset_fill, 0xF0F2F6, 0x25252B},
        {&ViewPalette::hover_fill, 0xE6E9F0, 0x2C2C34},
        {&ViewPalette::chip_selected_fill, 0xDDE2EC, 0x32323C},
        {&ViewPalette::card_border, 0xE0E4EC, 0x2B2B33},
        {&ViewPalette::divider, 0xE6E9F0, 0x26262D},
        {&ViewPalette::text_primary, 0x181A1F, 0xF4F4F6},
        {&ViewPalette::text_secondary, 0x525866, 0x9898A4},
        {&ViewPalette::text_tertiary, 0x7B8294, 0x6D6D79},
        {&ViewPalette::accent, 0x059669, 0x34D399},
        {&ViewPalette::accent_strong, 0x059669, 0x10B981},
        {&ViewPalette::accent_wash, 0xDCFCE7, 0x133329},
        {&ViewPalette::danger, 0xDC2626, 0xF87171},
        {&ViewPalette::danger_wash, 0xFEE2E2, 0x351C20},
        {&ViewPalette::control_fill, 0xFFFFFF, 0x27272E},
        {&ViewPalette::control_border, 0xD5DAE4, 0x363640},
        {&ViewPalette::toggle_off_fill, 0xD5DAE4, 0x35353F},
        {&ViewPalette::toggle_knob, 0xFFFFFF, 0xD4D4DC},
        {&ViewPalette::warm_wash, 0xFEF3C7, 0x2E261A},
        {&ViewPalette::pill_fill, 0xE4E8F0, 0x23232B},
    };
    const ViewPalette light = view_palette(true);
    const ViewPalette dark = view_palette(false);
    for (const auto& r : rows) {
        // The table is written as 0xRRGGBB while the palette keeps red in the low byte, so the
        // bytes are taken apart and packed again. Each cast keeps the low eight bits: 0xF5F6F8 >>
        // 8 is 0xF5F6, which leaves 0xF6.
        const auto packed = [](std::uint32_t rrggbb) {
            return graphics::pack_rgba(static_cast<std::uint8_t>(rrggbb >> 16),
                                       static_cast<std::uint8_t>(rrggbb >> 8),
                                       static_cast<std::uint8_t>(rrggbb), 255);
        };
        // The colour in the message tells which row failed.
        EXPECT_EQ(light.*r.entry, packed(r.light)) << std::hex << r.light;
        EXPECT_EQ(dark.*r.entry, packed(r.dark)) << std::hex << r.dark;
    }
}

TEST(ViewPalette, PackedColoursAreRedLowOpaque) {
    // Red 0x11 ends up in the lowest byte and the alpha 0xFF in the highest.
    EXPECT_EQ(rgb_packed(0x112233), 0xFF332211U);
    EXPECT_EQ(packed_color(rgb_packed(0xFF0000)), (graphics::ColorF{1, 0, 0, 1}));
    // Alpha is read from the packed value, so 0 is fully transparent and not black.
    EXPECT_EQ(packed_color(0x00000000U), (graphics::ColorF{0, 0, 0, 0}));
}

// Each byte moves 0.45 of its distance to 255 and the fraction is dropped: 200 + 55 x 0.45 =
// 224.75 gives 224. Alpha is treated like the colours, so 0 becomes 114 and 128 becomes 185, while
// 255 stays.
TEST(ViewPalette, LightenMovesEveryByteTowardsWhiteTruncated) {
    struct Case {
        std::uint32_t in;
        std::uint32_t out;
    };
    // 35 + 220 x 0.45 is exactly 134: a float 0.45 lands just below and would give 133.
    const std::vector<Case> cases{
        {graphics::pack_rgba(0, 35, 200, 255), graphics::pack_rgba(114, 134, 224, 255)},
        {graphics::pack_rgba(255, 254, 1, 0), graphics::pack_rgba(255, 254, 115, 114)},
        {graphics::pack_rgba(100, 15, 55, 128), graphics::pack_rgba(169, 123, 145, 185)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lighten_color(c.in), c.out) << std::hex << c.in;
    }
}

TEST(ViewResources, FormatsScaleAndGlyphsAllParse) {
    const auto res = build_view_resources(1.5, nullptr);
    // The result is dereferenced from here on, so a failed build ends the test with its message.
    ASSERT_TRUE(res.ok()) << res.error().message();
    // Sizes in DIPs with their weights, in the order of the formats array. The scale is applied
    // when the resources are built: 13 becomes 19.5 at 1.5.
    const std::vector<std::pair<float, std::uint16_t>> expected{{13, 400}, {11.5F, 400}, {14, 500},
                                                                {16, 600}, {24, 600},    {20, 600}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& f = res->formats[i];
        EXPECT_EQ(f.family, "Segoe UI");
        EXPECT_FLOAT_EQ(f.size, expected[i].first * 1.5F) << i;
        EXPECT_EQ(f.weight, expected[i].second) << i;
        EXPECT_EQ(f.align, graphics::TextAlign::Leading);
        EXPECT_EQ(f.paragraph, graphics::ParagraphAlign::Center);
    }
    for (std::size_t i = 0; i < res->glyphs.size(); ++i) {
        ASSERT_TRUE(res->glyphs[i].has_value()) << i;
        const auto& b = res->glyphs[i]->bounds;
        // The larger of the two extents is tested, because a flat line has no height and is still
        // a valid glyph.
        EXPECT_GT(std::max(b.right - b.left, b.bottom - b.top), 0) << i;
    }
    const auto start = graphics::glyph_geometry("Start");
    ASSERT_TRUE(start.ok());
    // This glyph is the shared one from the graphics code, so both must have the same bounds.
    EXPECT_EQ(res->glyphs[static_cast<std::size_t>(ViewGlyph::Start)]->bounds, start->bounds);
    // The grid's four squares span 4..20 both ways; the minimise bar is a flat line.
    EXPECT_EQ(res->glyphs[0]->bounds, (RectF{4, 4, 20, 20}));
    EXPECT_FLOAT_EQ(res->glyphs[5]->bounds.right - res->glyphs[5]->bounds.left, 10);
}

TEST(ViewRoutines, BorderedRoundRectIsAnOuterFillAndAnInsetFill) {
    ViewFixture f(2);
    // The fill colour comes before the border colour in the call, but the border is painted first
    // and the fill covers its middle. The inset is one DIP, 2 pixels at this scale, and the inner
    // radius shrinks by the same amount: (6 - 1) x 2 = 10. That keeps the border equally wide
    // around the corners.
    fill_bordered_round_rect(f.ctx, {10, 20, 50, 40}, 6, rgb_packed(0x111111),
                             rgb_packed(0x222222));
    auto rects = f.canvas.ops<RectOp>();
    ASSERT_EQ(rects.size(), 2U);
    EXPECT_EQ(rects[0].rect, (RectF{20, 40, 100, 80}));
    EXPECT_FLOAT_EQ(rects[0].radius, 12);
    EXPECT_EQ(solid(rects[0].brush), col(rgb_packed(0x222222)));
    EXPECT_EQ(rects[1].rect, (RectF{22, 42, 98, 78}));
    EXPECT_FLOAT_EQ(rects[1].radius, 10);
    EXPECT_EQ(solid(rects[1].brush), col(rgb_packed(0x111111)));
    EXPECT_FALSE(rects[0].stroke || rects[1].stroke);

    // A radius under one DIP gives a square-cornered inside; a sliver of two DIPs or less is all
    // border; an empty rectangle draws nothing.
    f.canvas.reset();
    // The inner radius would be 0.5 - 1, so it is held at 0.
    fill_bordered_round_rect(f.ctx, {0, 0, 10, 10}, 0.5F, 1, 2);
    rects = f.canvas.ops<RectOp>();
    ASSERT_EQ(rects.size(), 2U);
    EXPECT_FLOAT_EQ(rects[1].radius, 0);
    f.canvas.reset();
    // One DIP off the top and one off the bottom leave no height for the fill, so only the outer
    // rectangle is drawn.
    fill_bordered_round_rect(f.ctx, {0, 0, 10, 2}, 3, 1, 2);
    EXPECT_EQ(f.canvas.ops<RectOp>().size(), 1U);
    f.canvas.reset();
    fill_bordered_round_rect(f.ctx, {10, 0, 10, 20}, 3, 1, 2);
    // Here the bottom lies above the top; a negative size is treated like an empty one.
    fill_round_rect(f.ctx, {0, 5, 10, 4}, 3, 1);
    fill_view_rect(f.ctx, {0, 0, 0, 0}, 1);
    EXPECT_TRUE(f.canvas.commands().empty());
}

TEST(ViewRoutines, FocusRingIsFourBarsWithOpenCornersOnlyWhenFocused) {
    ViewFixture f(2);
    // Nothing has the focus yet, so the call must leave the canvas untouched.
    draw_focus_ring(f.ctx, kDock, {10, 10, 30, 20});
    EXPECT_TRUE(f.canvas.commands().empty());

    f.state.focused = kDock;
    draw_focus_ring(f.ctx, kDock, {10, 10, 30, 20});
    const auto bars = f.canvas.ops<RectOp>();
    ASSERT_EQ(bars.size(), 4U);
    // The rectangle is 20, 20, 60, 40 in pixels. Each bar is one DIP (2 pixels) thick and stops
    // two DIPs (4 pixels) short of the corners, so the top bar runs from 24 to 56.
    EXPECT_EQ(bars[0].rect, (RectF{24, 20, 56, 22}));  // top
    EXPECT_EQ(bars[1].rect, (RectF{24, 38, 56, 40}));  // bottom
    EXPECT_EQ(bars[2].rect, (RectF{20, 24, 22, 36}));  // left
    EXPECT_EQ(bars[3].rect, (RectF{58, 24, 60, 36}));  // right
    for (const auto& b : bars) {
        EXPECT_FALSE(b.rounded);
        EXPECT_EQ(solid(b.brush), col(f.ctx.palette.accent));
    }
    // Drawing the ring adds no target: focus follows what was recorded.
    EXPECT_TRUE(f.state.targets.empty());

    // Four DIPs high: the side bars would have no height and are left out.
    f.canvas.reset();
    // Two DIPs are left open at each end of a side bar: 4 - 2 x 2 = 0.
    draw_focus_ring(f.ctx, kDock, {10, 10, 30, 14});
    EXPECT_EQ(f.canvas.ops<RectOp>().size(), 2U);
}

// A target is cut to the visible area, so the part of a control scrolled out of view cannot be
// hit. Without a clip the rectangle is kept as it is, negative coordinates included.
TEST(ViewRoutines, RecordTargetClipsToTheContextClip) {
    struct Case {
        std::optional<RectDip> clip;
        RectDip rect;
        std::optional<RectDip> recorded;
    };
    // Touching is not overlapping: a rectangle ending at y 49 under a clip that starts at 49 has
    // no height left and is not recorded. An empty rectangle is dropped even without a clip.
    const std::vector<Case> cases{
        {std::nullopt, {-5, -5, 10, 10}, RectDip{-5, -5, 10, 10}},
        {RectDip{217, 49, 799, 599}, {240, 30, 300, 70}, RectDip{240, 49, 300, 70}},
        {RectDip{217, 49, 799, 599}, {200, 580, 900, 650}, RectDip{217, 580, 799, 599}},
        {RectDip{217, 49, 799, 599}, {240, 10, 300, 49}, std::nullopt},
        {RectDip{217, 49, 799, 599}, {100, 100, 217, 120}, std::nullopt},
        {std::nullopt, {10, 10, 10, 20}, std::nullopt},
    };
    for (const auto& c : cases) {
        ViewFixture f;
        f.ctx.clip = c.clip;
        // Passed as disabled to show that such a target is still recorded and keeps its flag.
        record_target(f.ctx, kDock, c.rect, false);
        if (!c.recorded) {
            EXPECT_TRUE(f.state.targets.empty());
            continue;
        }
        ASSERT_EQ(f.state.targets.size(), 1U);
        const auto& t = f.state.targets[0];
        EXPECT_EQ((RectDip{t.left, t.top, t.right, t.bottom}), *c.recorded);
        EXPECT_FALSE(t.enabled);
        EXPECT_EQ(t.target.op, TargetOp::ToggleDock);
    }
}

// Either field is enough, and each is compared with the target asked about.
TEST(ViewRoutines, HotMeansHoveredOrPressed) {
    MainWindowState s;
    EXPECT_FALSE(target_is_hot(s, kDock));
    s.hovered = kDock;
    EXPECT_TRUE(target_is_hot(s, kDock));
    EXPECT_FALSE(target_is_hot(s, kLighting));
    // A default target stands for "nothing hovered", which leaves the pressed one as the sole
    // reason to be hot.
    s.hovered = {};
    s.pressed = kLighting;
    EXPECT_TRUE(target_is_hot(s, kLighting));
    EXPECT_FALSE(target_is_hot(s, MainWindowTarget::with_byte(TargetOp::ChooseTheme, 1)));
}

// The y argument is the middle of the track: 50 gives a track 42 wide and 24 high from 38 to 62.
// Disabling changes the colours but not the knob's side, so the setting can still be read.
TEST(ViewRoutines, ToggleTrackKnobAndRecordedRectangle) {
    struct Case {
        bool on;
        bool enabled;
        std::uint32_t ViewPalette::*track;
        std::uint32_t ViewPalette::*border;
        // The 18 wide knob keeps 3 from the end of the track: 100 + 3 = 103 when off, 142 - 3 - 18
        // = 121 when on.
        float knob_left;
        std::uint32_t ViewPalette::*knob;
    };
    const std::vector<Case> cases{
        {true, true, &ViewPalette::accent_strong, &ViewPalette::accent_strong, 121,
         &ViewPalette::toggle_knob},
        {false, true, &ViewPalette::toggle_off_fill, &ViewPalette::control_border, 103,
         &ViewPalette::toggle_knob},
        {true, false, &ViewPalette::toggle_off_fill, &ViewPalette::control_border, 121,
         &ViewPalette::text_tertiary},
        {false, false, &ViewPalette::toggle_off_fill, &ViewPalette::control_border, 103,
         &ViewPalette::text_tertiary},
    };
    for (bool light : {true, false}) {
        for (const auto& c : cases) {
            ViewFixture f(1, light);
            draw_view_toggle(f.ctx, 100, 50, c.on, kDock, c.enabled);
            const auto rects = f.canvas.ops<RectOp>();
            // They come in paint order: the border, the track inside it, then the knob on top.
            ASSERT_EQ(rects.size(), 3U);
            EXPECT_EQ(rects[0].rect, (RectF{100, 38, 142, 62}));
            EXPECT_FLOAT_EQ(rects[0].radius, 12);
            EXPECT_EQ(solid(rects[0].brush), col(f.ctx.palette.*c.border));
            EXPECT_EQ(solid(rects[1].brush), col(f.ctx.palette.*c.track));
            EXPECT_EQ(rects[2].rect, (RectF{c.knob_left, 41, c.knob_left + 18, 59}));
            EXPECT_FLOAT_EQ(rects[2].radius, 9);
            EXPECT_EQ(solid(rects[2].brush), col(f.ctx.palette.*c.knob));
            ASSERT_EQ(f.state.targets.size(), 1U);
            const auto& t = f.state.targets[0];
            // The target is larger than the track, by 2 on the left and 3 on the other sides, so
            // it is easier to hit.
            EXPECT_EQ((RectDip{t.left, t.top, t.right, t.bottom}), (RectDip{98, 35, 145, 65}));
            EXPECT_EQ(t.enabled, c.enabled);
        }
    }
    // The ring sits on the track, not on the larger recorded rectangle.
    ViewFixture f;
    f.state.focused = kDock;
    draw_view_toggle(f.ctx, 100, 50, true, kDock, true);
    const auto rects = f.canvas.ops<RectOp>();
    // The toggle's own three rectangles come first, followed by the four bars of the ring.
    ASSERT_EQ(rects.size(), 7U);
    // The top bar is one DIP high and starts 2 in from the track's left edge at 100.
    EXPECT_EQ(rects[3].rect, (RectF{102, 38, 140, 39}));
}

// Disabled outranks the rest: such a button looks the same whether it is hot, accented or neither.
// An enabled accent button does not react to being hot, so only a plain one changes its face.
TEST(ViewRoutines, ButtonFaceBorderAndLabelByState) {
    struct Case {
        bool enabled;
        bool accent;
        bool hot;
        std::uint32_t ViewPalette::*face;
        std::uint32_t ViewPalette::*border;
        std::uint32_t ViewPalette::*label;  // null: white
    };
    const std::vector<Case> cases{
        {true, true, false, &ViewPalette::accent_strong, &ViewPalette::accent_strong, nullptr},
        {true, true, true, &ViewPalette::accent_strong, &ViewPalette::accent_strong, nullptr},
        {true, false, true, &ViewPalette::hover_fill, &ViewPalette::control_border,
         &ViewPalette::text_primary},
        {true, false, false, &ViewPalette::control_fill, &ViewPalette::control_border,
         &ViewPalette::text_primary},
        {false, false, true, &ViewPalette::control_fill, &ViewPalette::control_border,
         &ViewPalette::text_tertiary},
        {false, true, false, &ViewPalette::control_fill, &ViewPalette::control_border,
         &ViewPalette::text_tertiary},
    };
    for (bool light : {true, false}) {
        for (const auto& c : cases) {
            ViewFixture f(1, light);
            if (c.hot) {
                // Pressed without hovered is enough to make the button hot.
                f.state.pressed = kDock;
            }
            draw_view_button(f.ctx, "配置 Dock", {10, 10, 97, 42}, kDock, c.enabled, c.accent);
            const auto rects = f.canvas.ops<RectOp>();
            ASSERT_EQ(rects.size(), 2U);
            EXPECT_FLOAT_EQ(rects[0].radius, 7);
            EXPECT_EQ(solid(rects[0].brush), col(f.ctx.palette.*c.border));
            EXPECT_EQ(solid(rects[1].brush), col(f.ctx.palette.*c.face));
            const auto* text = f.canvas.find_text("配置 Dock");
            ASSERT_NE(text, nullptr);
            const auto& op = std::get<graphics::TextOp>(text->op);
            // The label on an accent face is white in both themes and so is not taken from the
            // palette.
            EXPECT_EQ(op.color, c.label ? col(f.ctx.palette.*c.label) : col(rgb_packed(0xFFFFFF)));
            // The stored formats are leading aligned; the button centres its label itself.
            EXPECT_EQ(op.format.align, graphics::TextAlign::Center);
            EXPECT_EQ(op.format.size, f.resources.formats[0].size);
            ASSERT_EQ(f.state.targets.size(), 1U);
            EXPECT_EQ(f.state.targets[0].enabled, c.enabled);
        }
    }
}

// The three looks differ in how many rectangles they draw: a selected chip has a border and a
// fill, a hot one a fill alone, and a plain one just its text.
TEST(ViewRoutines, ChipSelectedHotAndPlain) {
    // The theme is carried in the byte, so chips of one row share the op and differ in this value.
    const auto chip = MainWindowTarget::with_byte(TargetOp::ChooseTheme, 2);
    {
        ViewFixture f;
        draw_view_chip(f.ctx, "白天", {10, 10, 78, 38}, chip, true);
        const auto rects = f.canvas.ops<RectOp>();
        ASSERT_EQ(rects.size(), 2U);
        EXPECT_FLOAT_EQ(rects[0].radius, 6);
        EXPECT_EQ(solid(rects[1].brush), col(f.ctx.palette.chip_selected_fill));
        EXPECT_EQ(std::get<graphics::TextOp>(f.canvas.find_text("白天")->op).color,
                  col(f.ctx.palette.text_primary));
    }
    {
        ViewFixture f;
        f.state.hovered = chip;
        draw_view_chip(f.ctx, "白天", {10, 10, 78, 38}, chip, false);
        const auto rects = f.canvas.ops<RectOp>();
        ASSERT_EQ(rects.size(), 1U);
        EXPECT_EQ(solid(rects[0].brush), col(f.ctx.palette.hover_fill));
        EXPECT_EQ(std::get<graphics::TextOp>(f.canvas.find_text("白天")->op).color,
                  col(f.ctx.palette.text_secondary));
    }
    {
        // Hovering another chip with the same op but another value leaves this one plain.
        ViewFixture f;
        f.state.hovered = MainWindowTarget::with_byte(TargetOp::ChooseTheme, 1);
        draw_view_chip(f.ctx, "白天", {10, 10, 78, 38}, chip, false);
        EXPECT_TRUE(f.canvas.ops<RectOp>().empty());
        ASSERT_EQ(f.state.targets.size(), 1U);
        // A chip that draws no face is still recorded and can be chosen.
        EXPECT_TRUE(f.state.targets[0].enabled);
    }
}

TEST(ViewRoutines, TextSkipsEmptyBoxesAndCentresWithoutChangingTheFormat) {
    ViewFixture f(2);
    // One box has no width and the next has no height; neither leaves a command, not even an empty
    // text.
    draw_view_text(f.ctx, "a", {10, 10, 10, 30}, TextStyle::TextBody, 1);
    draw_centered_text(f.ctx, "b", {10, 30, 50, 30}, TextStyle::TextBody, 1);
    EXPECT_TRUE(f.canvas.commands().empty());

    draw_big_centered_text(f.ctx, "72", {10, 10, 60, 40}, f.ctx.palette.text_primary);
    // Drawn after the centred text on purpose: if centring had changed the shared formats and not
    // a copy, later text could come out centred too.
    draw_view_text(f.ctx, "c", {10, 10, 60, 40}, TextStyle::TextDisplay, 1);
    const auto texts = f.canvas.ops<graphics::TextOp>();
    ASSERT_EQ(texts.size(), 2U);
    EXPECT_EQ(texts[0].box, (RectF{20, 20, 120, 80}));
    EXPECT_EQ(texts[0].format.align, graphics::TextAlign::Center);
    // The 20 DIP format at scale 2.
    EXPECT_FLOAT_EQ(texts[0].format.size, 40);
    EXPECT_EQ(texts[1].format.align, graphics::TextAlign::Leading);
    // The big text uses this format, so this is the one that centring could have altered.
    EXPECT_EQ(f.resources.formats[5].align, graphics::TextAlign::Leading);
}

TEST(ViewRoutines, GlyphFitsItsSquareWithAStrokeInDevicePixels) {
    // Two scales are needed to tell what grows with the scale from what does not.
    for (double scale : {1.0, 2.0}) {
        ViewFixture f(scale);
        // The close glyph spans 1..10 both ways, so its centre 5.5 lands on the point.
        draw_view_glyph(f.ctx, ViewGlyph::Close, 100, 24, 9, 1.2F, f.ctx.palette.text_secondary);
        const auto paths = f.canvas.ops<graphics::PathOp>();
        ASSERT_EQ(paths.size(), 1U);
        const auto& p = paths[0];
        EXPECT_TRUE(p.stroke);
        // The width is handed on as given, 1.2 at scale 2 as well, while the shape itself doubles.
        EXPECT_FLOAT_EQ(p.width, 1.2F);
        const auto s = static_cast<float>(scale);
        EXPECT_FLOAT_EQ(p.transform.scale, s);  // 9 DIPs over 9 glyph units
        // The glyph is placed by its centre, so mapping that one point checks the offset and the
        // scale together: (5.5, 5.5) goes to (200, 48) at scale 2.
        const auto centre = p.transform.apply({5.5F, 5.5F});
        EXPECT_FLOAT_EQ(centre.x, 100 * s);
        EXPECT_FLOAT_EQ(centre.y, 24 * s);
        EXPECT_EQ(p.brush, graphics::Brush(col(f.ctx.palette.text_secondary)));
    }
}

}  // namespace
}  // namespace vellora::app_window
