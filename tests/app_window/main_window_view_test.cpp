// The settings window's frame and Home page, painted whole into a recording canvas: what is
// drawn where and, above all, which targets are recorded in which order (the focus order).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app_window/view.hpp"
#include "graphics/recording_canvas.hpp"

namespace vellora::app_window {
namespace {

using graphics::RecordingCanvas;
using graphics::RectF;
using graphics::RectOp;

// Turns a packed palette value into the float colour the canvas records, so the tests can compare
// expected and recorded colours with plain equality.
graphics::ColorF col(std::uint32_t packed) {
    return packed_color(packed);
}

// A brush that is not a solid colour comes back as -1 in all four channels, outside the 0 to 1
// range of a real colour, so the comparison fails with a readable value and no null pointer is
// followed.
graphics::ColorF solid(const graphics::Brush& b) {
    const auto* c = b.solid_color();
    return c ? *c : graphics::ColorF{-1, -1, -1, -1};
}

// The page number travels in the target's byte, so two ShowPage targets differ in that byte alone.
// The section helper below works the same way with ShowSection.
MainWindowTarget page(SettingsFeature f) {
    return MainWindowTarget::with_byte(TargetOp::ShowPage, static_cast<std::uint8_t>(f));
}
MainWindowTarget section(SettingsSection s) {
    return MainWindowTarget::with_byte(TargetOp::ShowSection, static_cast<std::uint8_t>(s));
}

// Keeps only the position, in DIPs; the target itself and its enabled flag are checked separately.
RectDip rect_of(const TargetEntry& t) {
    return {t.left, t.top, t.right, t.bottom};
}

// One window ready to paint. A test changes state and inputs, calls run, then reads the recorded
// commands and state.targets. At the default scale of 1 DIPs and pixels coincide, which lets tests
// compare target rectangles (DIPs) directly with recorded fills (pixels); at any other scale the
// two must be converted.
struct Paint {
    // Width and height are in DIPs and the canvas is sized in pixels: 900 by 600 at scale 2 gives
    // 1800 by 1200. The resources are built for the same scale, with a 2 by 2 picture as the logo.
    explicit Paint(float w = 900, float h = 600, double scale = 1)
        : canvas({static_cast<std::int32_t>(w * scale), static_cast<std::int32_t>(h * scale)}),
          resources(
              build_view_resources(scale, graphics::make_pixel_image(
                                              2, 2, std::vector<graphics::PremultipliedBgra>(4)))
                  .value()) {
        // Lighting has to be on for the sidebar to show its row, so the full focus order depends
        // on this line. The light theme set next must agree with the palette member, which holds
        // the expected colours.
        inputs.preferences.LightingEnabled = true;
        inputs.sync.light_theme = true;
    }

    // The canvas is emptied first, so after a second run the commands describe the last frame
    // only. The state is kept between runs, which lets a test change the scroll offset and paint
    // again.
    MainWindowViewResult run() {
        canvas.reset();
        return paint_main_window_view(canvas, resources, state, inputs, icons);
    }

    // Returns the first match in focus order, or null. The Lighting page has two targets while
    // lighting is on, the sidebar row and the Home card's button, and this finds the row. The
    // pointer refers into state.targets, so it must not be used after another run.
    const TargetEntry* find(const MainWindowTarget& t) const {
        for (const auto& e : state.targets) {
            if (targets_equal(e.target, t)) {
                return &e;
            }
        }
        return nullptr;
    }
    // Null when the string was not drawn, which some tests check for on purpose. The pointer
    // refers into the canvas and does not outlive the next run.
    const graphics::TextOp* text(std::string_view s) const {
        const auto* c = canvas.find_text(s);
        return c ? &std::get<graphics::TextOp>(c->op) : nullptr;
    }
    // For strings drawn more than once in a frame: the boxes come back in drawing order, so a
    // caller can tell a sidebar row from the title strip by index.
    std::vector<RectF> boxes_of(std::string_view s) const {
        std::vector<RectF> out;
        for (const auto& t : canvas.ops<graphics::TextOp>()) {
            if (t.text == s) {
                out.push_back(t.box);
            }
        }
        return out;
    }
    // The fills of exactly this pixel rectangle, in drawing order.
    std::vector<RectOp> fills_at(RectF r) const {
        std::vector<RectOp> out;
        for (const auto& op : canvas.ops<RectOp>()) {
            // There is no tolerance here: a fill set in by a single pixel, at 26 where the border
            // is at 24, counts as a different rectangle.
            if (op.rect == r) {
                out.push_back(op);
            }
        }
        return out;
    }

    RecordingCanvas canvas;
    ViewResources resources;
    MainWindowState state;
    ViewInputs inputs;
    // Answers every lookup with no icon, so the paints do not depend on any icon having been
    // loaded.
    IconLookup icons = [](std::string_view) { return std::optional<CachedIcon>{}; };
    ViewPalette palette = view_palette(true);
};

// Fixes the complete focus order of Home at 900 by 600: sidebar rows, quit row, window buttons,
// then the page's controls. Sidebar rows are 38 high and start 42 apart, so they begin at 88, 130,
// 172, 214, 256 and 298.
TEST(MainWindowView, HomeRecordsSidebarTitleButtonsThenPageInFocusOrder) {
    Paint p(900, 600);
    p.run();
    const float w = 900;
    const float r = w - 28;
    // The page runs from 244 to r = 872, so its middle c is 558. The two cards stop 8 short of it
    // on either side, at 550 and 566, and each switch starts 18 inside its card: 262 for the dock,
    // 584 (c + 26) for lighting.
    const float c = (244 + r) / 2;
    const std::vector<std::pair<MainWindowTarget, RectDip>> expected{
        {page(SettingsFeature::Home), {12, 88, 204, 126}},
        {section(SettingsSection::General), {12, 130, 204, 168}},
        {section(SettingsSection::Appearance), {12, 172, 204, 210}},
        {section(SettingsSection::Pins), {12, 214, 204, 252}},
        {page(SettingsFeature::Widgets), {12, 256, 204, 294}},
        {page(SettingsFeature::Lighting), {12, 298, 204, 336}},
        {MainWindowTarget::of(TargetOp::QuitApp), {12, 551, 142, 584}},
        {MainWindowTarget::of(TargetOp::MinimizeWindow), {w - 134, 7, w - 92, 41}},
        {MainWindowTarget::of(TargetOp::MaximizeWindow), {w - 92, 7, w - 50, 41}},
        {MainWindowTarget::of(TargetOp::CloseWindow), {w - 50, 7, w - 8, 41}},
        {page(SettingsFeature::Dock), {c - 8 - 106, 200, c - 8 - 19, 232}},
        {MainWindowTarget::of(TargetOp::ToggleDock), {262, 201, 309, 231}},
        {page(SettingsFeature::Lighting), {r - 106, 200, r - 19, 232}},
        {MainWindowTarget::of(TargetOp::ToggleLighting), {c + 26, 201, c + 73, 231}},
        {MainWindowTarget::with_byte(TargetOp::ChooseTheme, 0), {r - 228, 292, r - 160, 320}},
        {MainWindowTarget::with_byte(TargetOp::ChooseTheme, 1), {r - 160, 292, r - 92, 320}},
        {MainWindowTarget::with_byte(TargetOp::ChooseTheme, 2), {r - 92, 292, r - 24, 320}},
    };
    // Must stop the test on a mismatch, because the loop below indexes both lists with the same i.
    ASSERT_EQ(p.state.targets.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& t = p.state.targets[i];
        EXPECT_TRUE(targets_equal(t.target, expected[i].first)) << i;
        EXPECT_EQ(rect_of(t), expected[i].second) << i;
        EXPECT_TRUE(t.enabled) << i;
    }
    // "概览" three times: the sidebar row, the title strip, the page title.
    const auto boxes = p.boxes_of("概览");
    ASSERT_EQ(boxes.size(), 3U);
    EXPECT_EQ(boxes[0], (RectF{50, 88, 184, 126}));
    EXPECT_EQ(boxes[1], (RectF{244, 7, w - 154, 42}));
    EXPECT_EQ(boxes[2], (RectF{244, 70, r, 110}));
    EXPECT_EQ(p.state.layout.page_max_scroll, 0);
    // Every layer or clip the paint opened has been closed again by the end of the frame.
    EXPECT_EQ(p.canvas.open_layers(), 0U);
}

// Turning lighting off removes the sidebar row but keeps the Home card. The card's button has the
// same target as the missing row, so the test counts the matches to know which of the two it is
// looking at.
TEST(MainWindowView, LightingOffLeavesTheRowSlotEmptyAndDisablesOpenLighting) {
    Paint p(900, 600);
    p.inputs.preferences.LightingEnabled = false;
    p.run();
    EXPECT_EQ(p.text("桌面灯光"), nullptr);
    // The widgets row keeps its place and the quit row follows directly in the focus order.
    ASSERT_GE(p.state.targets.size(), 6U);
    // With lighting on, index 5 would be the Lighting row and quit would be 6. Here quit moves up
    // to 5 while the widgets row at 4 keeps its rectangle.
    EXPECT_TRUE(targets_equal(p.state.targets[4].target, page(SettingsFeature::Widgets)));
    EXPECT_EQ(rect_of(p.state.targets[4]), (RectDip{12, 256, 204, 294}));
    EXPECT_EQ(p.state.targets[5].target.op, TargetOp::QuitApp);
    const auto lighting =
        std::count_if(p.state.targets.begin(), p.state.targets.end(), [](const TargetEntry& e) {
            return targets_equal(e.target, page(SettingsFeature::Lighting));
        });
    EXPECT_EQ(lighting, 1);  // the Home card's button only, and that one disabled
    const auto* open = p.find(page(SettingsFeature::Lighting));
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(open->enabled);
    const float cx = (open->left + open->right) / 2;
    const float cy = (open->top + open->bottom) / 2;
    // The disabled button is still in the target list, yet a hit at its very centre finds nothing:
    // the hit test has to respect the enabled flag, not just the rectangle.
    EXPECT_FALSE(hit_test_main_window(p.state.targets, cx, cy).has_value());
    EXPECT_EQ(p.text("打开灯光")->color, col(p.palette.text_tertiary));
    const auto* toggle = p.find(MainWindowTarget::of(TargetOp::ToggleLighting));
    ASSERT_NE(toggle, nullptr);
    // The switch stays usable while the button beside it does not; otherwise lighting could not be
    // turned on again from this card.
    EXPECT_TRUE(toggle->enabled);
    // Both cards report their state; the dock stays on.
    EXPECT_NE(p.text("运行中"), nullptr);
    EXPECT_EQ(p.text("已关闭")->color, col(p.palette.text_secondary));
}

// The Home page needs a window 488 high, so the maximum scroll is 488 minus the height and never
// below 0: a height of 400 gives 88, while 488 and 700 give 0. The offset drawn is the stored one
// held between 0 and that maximum, so 100 draws as 88, and -20 and NaN both draw as 0.
TEST(MainWindowView, HomeMaximumScrollAndTheOffsetDrawn) {
    struct Case {
        float height;
        float stored;
        float max;
        float used;
    };
    const std::vector<Case> cases{
        {400, 100, 88, 88}, {400, 40, 88, 40},
        {488, 30, 0, 0},    {700, 30, 0, 0},
        {400, -20, 88, 0},  {400, std::numeric_limits<float>::quiet_NaN(), 88, 0},
    };
    for (const auto& c : cases) {
        Paint p(900, c.height);
        p.state.page_scroll = c.stored;
        p.run();
        EXPECT_FLOAT_EQ(p.state.layout.page_max_scroll, c.max) << c.height;
        // The page title is the last "概览" drawn (after the sidebar row and the title strip).
        const auto boxes = p.boxes_of("概览");
        ASSERT_EQ(boxes.size(), 3U);
        // The title sits at 70 when unscrolled, so its position gives the offset really drawn: a
        // stored 40 puts it at 30, a stored 100 at -18.
        EXPECT_FLOAT_EQ(boxes[2].top, 70 - c.used) << c.height << " " << c.stored;
        // The window's own offset is left alone: only the wheel handler clamps it.
        EXPECT_TRUE(p.state.page_scroll == c.stored || std::isnan(c.stored));
    }
}

// Clipping must reach the recorded targets as well as the drawing. If it did not, a page button
// hidden beneath the title strip could still be hit there.
TEST(MainWindowView, ControlsScrolledUnderTheTitleStripAreClippedOrAbsent) {
    Paint p(900, 300);  // maximum scroll 188
    p.state.page_scroll = 170;
    p.run();
    // Button 30..62 and switch 31..61 straddle the strip's edge at 49.
    const auto* button = p.find(page(SettingsFeature::Dock));
    // Unscrolled, the button spans 200 to 232, so an offset of 170 moves it to 30..62 and only the
    // part from 49 down may remain as a target.
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->top, 49);
    EXPECT_EQ(button->bottom, 62);
    const auto* toggle = p.find(MainWindowTarget::of(TargetOp::ToggleDock));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(rect_of(*toggle), (RectDip{262, 49, 309, 61}));

    p.state.page_scroll = 188;  // button 12..44: gone entirely
    // This paint rebuilds the target list, so the button and toggle pointers above are stale from
    // here on and the targets are looked up afresh.
    p.run();
    EXPECT_EQ(p.find(page(SettingsFeature::Dock)), nullptr);
    EXPECT_EQ(p.find(MainWindowTarget::of(TargetOp::ToggleDock)), nullptr);
    // The theme chips at 292..320 move to 104..132, well inside the content area, so scrolling
    // drops only the controls that have left it.
    EXPECT_NE(p.find(MainWindowTarget::with_byte(TargetOp::ChooseTheme, 0)), nullptr);
    // The sidebar and the window buttons are never clipped by the content area.
    EXPECT_NE(p.find(MainWindowTarget::of(TargetOp::CloseWindow)), nullptr);
    EXPECT_NE(p.find(page(SettingsFeature::Home)), nullptr);

    // The page is drawn inside the content clip; the chrome is not.
    const auto* title = p.canvas.find_text("外观主题");
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(title->clip.has_value());
    // The content area begins right of the sidebar and below the strip, and stops one pixel short
    // of the window's right and bottom edges: 899 and 299 in a window of 900 by 300.
    EXPECT_EQ(*title->clip, (RectF{217, 49, 899, 299}));
    EXPECT_FALSE(p.canvas.find_text("Vellora")->clip.has_value());
}

// Six paints, one per theme and button. The close button turns red with a white glyph in both
// themes; the other two take their colours from the palette of the theme in use.
TEST(MainWindowView, WindowButtonsWhenHotInBothThemes) {
    for (bool light : {true, false}) {
        for (auto op :
             {TargetOp::MinimizeWindow, TargetOp::MaximizeWindow, TargetOp::CloseWindow}) {
            Paint p(900, 600);
            p.inputs.sync.light_theme = light;
            // The paint picks its colours from inputs.sync.light_theme. This member only supplies
            // the expected values, so the two must be switched together.
            p.palette = view_palette(light);
            p.state.hovered = MainWindowTarget::of(op);
            p.run();
            const auto* entry = p.find(MainWindowTarget::of(op));
            ASSERT_NE(entry, nullptr);
            const RectF px{entry->left, entry->top, entry->right, entry->bottom};
            const auto fills = p.fills_at(px);
            // A single fill means the hot background is drawn once and nothing else covers exactly
            // the same rectangle.
            ASSERT_EQ(fills.size(), 1U);
            EXPECT_FLOAT_EQ(fills[0].radius, 6);
            const bool close = op == TargetOp::CloseWindow;
            EXPECT_EQ(solid(fills[0].brush),
                      col(close ? rgb_packed(0xC42B1C) : p.palette.hover_fill));
            // The glyph is stroked just after the hot fill.
            const auto& cmds = p.canvas.commands();
            // fills_at returns copies without their position, so the fill is searched for again in
            // the full command list to reach the command that follows it.
            const auto it = std::find_if(cmds.begin(), cmds.end(), [&](const auto& c) {
                const auto* r = std::get_if<RectOp>(&c.op);
                return r && r->rect == px;
            });
            ASSERT_NE(it, cmds.end());
            const auto* glyph = std::get_if<graphics::PathOp>(&(it + 1)->op);
            // Null if the next command is anything other than a path, so drawing something between
            // the fill and the glyph breaks this check.
            ASSERT_NE(glyph, nullptr);
            EXPECT_FLOAT_EQ(glyph->width, 1.2F);
            EXPECT_EQ(solid(glyph->brush),
                      col(close ? rgb_packed(0xFFFFFF) : p.palette.text_secondary));
        }
    }
}

// Hovered and pressed are set one at a time and must each be enough for the red look. At rest the
// row has no fill at all and its text goes back to the secondary colour.
TEST(MainWindowView, QuitRowTurnsDangerWhenHoveredOrPressed) {
    for (bool pressed : {false, true}) {
        Paint p(900, 600);
        (pressed ? p.state.pressed : p.state.hovered) = MainWindowTarget::of(TargetOp::QuitApp);
        p.run();
        const auto fills = p.fills_at({12, 551, 142, 584});
        ASSERT_EQ(fills.size(), 1U);
        EXPECT_EQ(solid(fills[0].brush), col(p.palette.danger_wash));
        EXPECT_EQ(p.text("退出 Vellora")->color, col(p.palette.danger));
        EXPECT_EQ(p.text("退出 Vellora")->box, (RectF{45, 552, 142, 583}));
    }
    Paint p(900, 600);
    p.run();
    EXPECT_TRUE(p.fills_at({12, 551, 142, 584}).empty());
    EXPECT_EQ(p.text("退出 Vellora")->color, col(p.palette.text_secondary));
}

// Selection, focus, hover and the dock's dot in one frame at scale 2. Recorded rectangles are in
// pixels, twice the DIP values: the Appearance row at 12, 172, 204, 210 is expected at 24, 344,
// 408, 420.
TEST(MainWindowView, SelectedRowHotRowAndStatusDot) {
    Paint p(900, 600, 2);
    p.state.page = SettingsFeature::Dock;
    p.state.section = SettingsSection::Appearance;
    p.state.hovered = page(SettingsFeature::Widgets);
    // Focus is put on the selected row itself, so the ring must show on top of the selection
    // instead of being replaced by it.
    p.state.focused = section(SettingsSection::Appearance);
    p.inputs.sync.dock_enabled = false;
    p.run();
    // Row 2 (y 172) selected at scale 2: border, inset fill, accent bar.
    const auto selected = p.fills_at({24, 344, 408, 420});
    ASSERT_EQ(selected.size(), 1U);
    EXPECT_EQ(solid(selected[0].brush), col(p.palette.control_border));
    // The border is itself a filled rectangle, and the second fill lies one DIP, here two pixels,
    // inside it, so only a thin rim of the border colour is left.
    EXPECT_EQ(solid(p.fills_at({26, 346, 406, 418})[0].brush), col(p.palette.inset_fill));
    const auto bar = p.fills_at({24, 366, 30, 398});
    // The accent bar is 3 DIPs wide and 16 high, centred on the row: 183 to 199 around the row's
    // middle at 191, doubled to 366 and 398.
    ASSERT_EQ(bar.size(), 1U);
    EXPECT_EQ(solid(bar[0].brush), col(p.palette.accent));
    EXPECT_EQ(p.text("外观与动效")->color, col(p.palette.text_primary));
    EXPECT_EQ(p.text("常规与行为")->color, col(p.palette.text_secondary));
    // The focused row shows its ring (top bar from left + 2).
    EXPECT_EQ(p.fills_at({28, 344, 404, 346}).size(), 1U);
    // Row 4 (y 256) hot.
    const auto hot = p.fills_at({24, 512, 408, 588});
    ASSERT_EQ(hot.size(), 1U);
    EXPECT_EQ(solid(hot[0].brush), col(p.palette.hover_fill));
    // Row 1's dot follows the dock's state.
    const auto dot = p.fills_at({361, 291, 375, 305});
    // The dot is 7 DIPs across, 14 pixels here, and centred on row 1, whose middle of 149 DIPs is
    // pixel 298. With the dock switched off above, it takes the tertiary text colour.
    ASSERT_EQ(dot.size(), 1U);
    EXPECT_EQ(solid(dot[0].brush), col(p.palette.text_tertiary));
    EXPECT_EQ(p.text("设置 / 外观与动效")->box, (RectF{488, 14, 1492, 84}));
    // The logo is the first picture drawn and goes into its square whatever the scale.
    const auto images = p.canvas.ops<graphics::ImageOp>();
    ASSERT_FALSE(images.empty());
    EXPECT_EQ(images[0].dest, (RectF{36, 24, 84, 72}));
}

// Each page must show its own title, draw inside the content area and return only what belongs to
// it: a place for the search box comes back from Pins alone, a panel from Lighting alone. The
// section takes part in the title only on the Dock page.
TEST(MainWindowView, PagesAreDispatchedInsideTheContentClip) {
    struct Case {
        SettingsFeature page;
        SettingsSection section;
        std::string_view title;
        bool edit;
        bool panel;
    };
    const std::vector<Case> cases{
        {SettingsFeature::Dock, SettingsSection::General, "设置 / 常规与行为", false, false},
        {SettingsFeature::Dock, SettingsSection::Appearance, "设置 / 外观与动效", false, false},
        {SettingsFeature::Dock, SettingsSection::Pins, "设置 / 固定应用", true, false},
        {SettingsFeature::Lighting, SettingsSection::General, "设置 / 桌面灯光", false, true},
        {SettingsFeature::Widgets, SettingsSection::General, "桌面组件", false, false},
    };
    for (const auto& c : cases) {
        Paint p(800, 500);
        p.state.page = c.page;
        p.state.section = c.section;
        const auto result = p.run();
        const auto boxes = p.boxes_of(c.title);
        // A page may draw its title text elsewhere too, so the strip's own box is looked for among
        // all matches. It ends 154 before the window's edge: 800 - 154 = 646.
        EXPECT_NE(std::find(boxes.begin(), boxes.end(), RectF{244, 7, 646, 42}), boxes.end())
            << c.title;
        const auto& cmds = p.canvas.commands();
        EXPECT_TRUE(std::any_of(cmds.begin(), cmds.end(), [](const graphics::DrawCommand& d) {
            // The command that opens the clip does not count, so a page that set up the clip and
            // then drew nothing would fail.
            return d.clip == RectF{217, 49, 799, 499} &&
                   !std::holds_alternative<graphics::PushClipOp>(d.op);
        })) << c.title;
        EXPECT_EQ(result.edit.has_value(), c.edit) << c.title;
        EXPECT_EQ(result.panel.has_value(), c.panel) << c.title;
        // The chrome comes first in the focus order whatever the page.
        ASSERT_GE(p.state.targets.size(), 10U);
        // Six sidebar rows, quit, minimize and maximize fill indexes 0 to 8, which makes close the
        // tenth target and puts page controls at index 10 or later.
        EXPECT_TRUE(
            targets_equal(p.state.targets[9].target, MainWindowTarget::of(TargetOp::CloseWindow)));
        EXPECT_EQ(p.canvas.open_layers(), 0U);
    }
}

TEST(MainWindowView, EveryPaintStartsFromFreshTargetsAndLayout) {
    Paint p(800, 500);
    // Whatever the last paint left for input is stale now.
    p.state.layout.page_max_scroll = 99;
    p.state.layout.clock_preview = ClockPreviewGeometry{};
    p.state.layout.preview_strip = RectDip{1, 2, 3, 4};
    // Home never records this target, so finding it after the paint would mean that the old list
    // had been added to and not replaced.
    p.state.targets.push_back(TargetEntry{MainWindowTarget::of(TargetOp::RefreshLamps)});
    p.run();
    // At a height of 500 the page fits, since it needs 488, so the stale 99 must become 0.
    EXPECT_EQ(p.state.layout.page_max_scroll, 0);
    EXPECT_FALSE(p.state.layout.clock_preview.has_value());
    EXPECT_FALSE(p.state.layout.preview_strip.has_value());
    EXPECT_EQ(p.find(MainWindowTarget::of(TargetOp::RefreshLamps)), nullptr);
    const auto first = p.state.targets.size();
    p.run();
    // A second paint with unchanged inputs must give a list of the same length; appending to the
    // old one would double it.
    EXPECT_EQ(p.state.targets.size(), first);
}

TEST(MainWindowView, ClearsToTheThemeBackgroundFirst) {
    for (bool light : {true, false}) {
        Paint p;
        p.inputs.sync.light_theme = light;
        p.run();
        const auto& first = p.canvas.commands().front();
        const auto* clear = std::get_if<graphics::ClearOp>(&first.op);
        // The clear has to be the very first command, because it would wipe out whatever was drawn
        // before it.
        ASSERT_NE(clear, nullptr);
        EXPECT_EQ(clear->color, col(view_palette(light).window_background));
        EXPECT_EQ(p.text("Vellora")->color, col(view_palette(light).text_primary));
    }
}

// Two opposite sets of inputs, everything on and everything off. Both contain "已隐藏", once for the
// taskbar and once for the bell, so a text proves its meaning only by its place in the order.
TEST(HomePage, CardsThemeChipsAndStatusTextsFollowTheInputs) {
    struct Case {
        bool dock;
        bool lighting;
        bool guard;
        bool login;
        bool bell;
        std::uint8_t theme;
        std::vector<std::string_view> texts;
    };
    const std::vector<Case> cases{
        {true, true, true, true, true, 0, {"运行中", "已启用", "已隐藏", "已开启", "已显示"}},
        {false,
         false,
         false,
         false,
         false,
         2,
         {"已关闭", "已关闭", "正常显示", "未开启", "已隐藏"}},
    };
    for (const auto& c : cases) {
        Paint p(900, 600);
        p.inputs.sync.dock_enabled = c.dock;
        p.inputs.preferences.LightingEnabled = c.lighting;
        p.inputs.sync.taskbar_guard_running = c.guard;
        p.inputs.sync.launch_at_login = c.login;
        p.inputs.preferences.ShowNotificationBell = c.bell;
        p.inputs.preferences.Theme = c.theme;
        p.run();
        const auto texts = p.canvas.texts();
        // Two pills, then the three status values, in drawing order.
        std::vector<std::string_view> seen;
        // Keeps the drawing order and any duplicates. The second case expects "已关闭" twice, once
        // per card, so comparing the whole list also catches a missing pill or one drawn too
        // often.
        for (const auto& t : texts) {
            if (std::find(c.texts.begin(), c.texts.end(), t) != c.texts.end()) {
                seen.push_back(t);
            }
        }
        EXPECT_EQ(seen, c.texts);
        // Only the chosen theme's chip carries the selected fill.
        const float r = 900 - 28;
        for (std::uint8_t i = 0; i < 3; ++i) {
            // Chips are 68 wide and start at 644, 712 and 780. The selected fill lies one DIP
            // inside its chip, so for i = 0 it covers 645..711.
            const float x = r - 228 + 68 * i;
            const auto fills = p.fills_at({x + 1, 293, x + 67, 319});
            EXPECT_EQ(fills.size(), i == c.theme ? 1U : 0U) << int(i);
        }
        // The toggles show each card's state.
        const auto knob_on = p.fills_at({244 + 41, 207, 244 + 59, 225});
        // This is the knob's place when the dock's switch is on, 285..303 within a switch spanning
        // 262..309. When it is off, nothing may be filled there.
        EXPECT_EQ(knob_on.size(), c.dock ? 1U : 0U);
    }
}

TEST(HomePage, StatusColumnsShareTheCardWidth) {
    Paint p(1000, 600);
    p.run();
    // The card spans 244 to 972 with 20 of padding on each side, leaving 688 for three columns of
    // about 229.33 each. They start at 264, 493.33 and 722.67.
    const float w = (972 - 284) / 3.0F;
    const std::vector<std::string_view> labels{"Windows 任务栏", "登录启动", "通知图标"};
    for (std::size_t j = 0; j < labels.size(); ++j) {
        const auto* t = p.text(labels[j]);
        ASSERT_NE(t, nullptr);
        const float x = 264 + w * static_cast<float>(j);
        EXPECT_FLOAT_EQ(t->box.left, x);
        // Each label stops 7 short of the next column, so neighbouring texts cannot touch.
        EXPECT_FLOAT_EQ(t->box.right, x + w - 7);
        EXPECT_EQ(t->box.top, 404);
    }
}

}  // namespace
}  // namespace vellora::app_window
