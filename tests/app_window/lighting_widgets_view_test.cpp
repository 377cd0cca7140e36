/*
 * Paints the lighting and widgets pages into a recording canvas and checks the texts, shapes,
 * gradients and clips recorded there, together with the click targets and layout values the paint
 * leaves in the window state. The Page helper owns everything a paint needs: a test fills in its
 * inputs and state, paints once, then reads the results back from the same object. Expected places
 * are in DIPs, while the canvas records pixels, so checks against recorded shapes multiply by the
 * scale. Failure cases make the canvas report an error and check that no clip is left open.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app_window/lighting_widgets_model.hpp"
#include "app_window/view.hpp"
#include "base/geometry.hpp"
#include "base/json.hpp"
#include "desktop_clock/clock_face.hpp"
#include "desktop_clock/clock_geometry.hpp"
#include "graphics/recording_canvas.hpp"

namespace vellora::app_window {
namespace {

using graphics::RecordingCanvas;

// One paint of a page into a recording canvas, W x H client DIPs at a scale.
class Page {
  public:
    Page(float width, float height, double scale = 1)
        : width_(width), height_(height), scale_(scale) {}

    // Set these before painting; the paint writes its targets and layout back into state, where
    // the tests read them.
    MainWindowState state;
    ViewInputs inputs;
    RecordingCanvas canvas{PixelSize{2400, 1800}};
    // The tests compare against colours from this same palette, so they hold for any colour values
    // as long as the right entry is used.
    ViewPalette palette = view_palette(false);
    bool failing = false;  // the canvas reports a failure from the start of the paint

    // Returns the place the page keeps for the lamp's panel. The context is built afresh for the
    // call and does not outlive it.
    std::optional<RectDip> paint_lighting() {
        begin();
        ViewContext view = context();
        return paint_lighting_page_view(view);
    }
    void paint_widgets() {
        begin();
        ViewContext view = context();
        paint_widgets_page(view);
        // The context is gone after this call, so its clip has to be checked here, and every
        // widgets test gets the check.
        EXPECT_FALSE(view.clip);
    }

    // Keeps the order in which the page added them, so a chip can be picked by its index.
    std::vector<TargetEntry> targets_of(TargetOp op) const {
        std::vector<TargetEntry> out;
        std::copy_if(state.targets.begin(), state.targets.end(), std::back_inserter(out),
                     [op](const TargetEntry& e) { return e.target.op == op; });
        return out;
    }
    bool drew(std::string_view text) const { return canvas.find_text(text) != nullptr; }

    // The radial gradients drawn, in order.
    std::vector<graphics::RadialGradient> radials() const {
        // Ellipses with another kind of brush are skipped, so an index here counts gradients and
        // not ellipses.
        std::vector<graphics::RadialGradient> out;
        for (const auto& e : canvas.ops<graphics::EllipseOp>()) {
            if (const auto* g = std::get_if<graphics::RadialGradient>(&e.brush.paint)) {
                out.push_back(*g);
            }
        }
        return out;
    }
    // Whether a bordered fill of this rectangle (DIPs) has this face: the face lies one DIP
    // inside the border.
    bool filled(const RectDip& outer, std::uint32_t color) const {
        // The edges are compared with ==, not with a tolerance, so a test has to pass a rectangle
        // whose edges come out exactly as the page computes them. The published targets serve well
        // for that.
        const auto s = static_cast<float>(scale_);
        const RectDip r{outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1};
        for (const auto& op : canvas.ops<graphics::RectOp>()) {
            const auto* solid = op.brush.solid_color();
            if (!op.stroke && solid && *solid == graphics::color_from_packed(color) &&
                op.rect.left == r.left * s && op.rect.top == r.top * s &&
                op.rect.right == r.right * s && op.rect.bottom == r.bottom * s) {
                return true;
            }
        }
        return false;
    }

  private:
    void begin() {
        // Empties the targets and the recording so that what a test counts afterwards comes from
        // this paint alone. The failure is set last, after the reset and before the page draws
        // anything.
        state.targets.clear();
        canvas.reset();
        if (failing) {
            canvas.fail(Error::message_only("no gradient"));
        }
    }
    ViewContext context() {
        // The fields are positional, so their order must follow ViewContext. The clip starts
        // absent.
        return ViewContext{canvas, resources_, state,   inputs,       icons_, palette,
                           scale_, width_,     height_, std::nullopt, {},     {}};
    }

    float width_;
    float height_;
    double scale_;
    ViewResources resources_;
    // No icon is ever found, so no result here depends on a cached one.
    IconLookup icons_ = [](std::string_view) -> std::optional<CachedIcon> { return std::nullopt; };
};

// The model is one with a known name, so the card is expected to show that name rather than the
// device name set here.
lighting::LampState lamp(std::initializer_list<std::pair<const char*, const char*>> values) {
    lighting::LampState l;
    l.device.name = "书桌灯";
    l.device.model = "xiaomi.light.bed3";
    l.connection = lighting::LampConnection::Cloud;
    for (const auto& [name, text] : values) {
        l.values[name] = json::parse(text).value();
    }
    return l;
}

// --- Lighting page ---

TEST(LightingPageViewTest, WithoutALampOnlyTheHeaderAndThePanelPlace) {
    Page page(960, 700);
    const auto panel = page.paint_lighting();
    // The page's content starts at x 244 and keeps 28 DIPs free on the right and 24 at the bottom:
    // 960 - 28 = 932 and 700 - 24 = 676.
    EXPECT_EQ(panel, (RectDip{244, 128, 932, 676}));
    EXPECT_TRUE(page.drew("灯光"));
    EXPECT_TRUE(page.drew("刷新状态"));
    EXPECT_FALSE(page.drew("实时预览"));
    // Refreshing stays possible without a lamp, and nothing else can be clicked.
    ASSERT_EQ(page.state.targets.size(), 1U);
    EXPECT_EQ(page.state.targets[0].target.op, TargetOp::RefreshLamps);
    EXPECT_TRUE(page.radials().empty());
}

TEST(LightingPageViewTest, ThePanelPlaceNeverCollapsesInATinyWindow) {
    Page page(100, 60);
    const auto panel = page.paint_lighting();
    // At 100 x 60 the content's left edge, 244, already lies outside the window, so plain
    // subtraction would give a negative width.
    ASSERT_TRUE(panel);
    EXPECT_GE(panel->right - panel->left, 1);
    EXPECT_GE(panel->bottom - panel->top, 1);
}

TEST(LightingPageViewTest, HostCardBottomFollowsThePanelAndTheWindow) {
    struct Case {
        float height;
        bool panel;
        float panel_height;
        float bottom;
    };
    // The card starts at 128, so 128 + 378 = 506 without a panel. A window 500 high cuts it at 500
    // - 24 = 476. A panel 300 high gives a card of 388, ending at 516, and one of 900 is cut at
    // 900 - 24 = 876.
    const Case cases[] = {
        {900, false, 0, 506},  // 378 DIPs tall without a panel
        {500, false, 0, 476},  // cut by the window
        {900, true, 300, 516},
        {900, true, 900, 876},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " " << c.panel << " " << c.panel_height);
        Page page(960, c.height);
        page.inputs.lamp = lamp({{"on", "true"}});
        page.inputs.panel_exists = c.panel;
        page.inputs.panel_height = c.panel_height;
        page.paint_lighting();
        // Only the bottom changes between the cases; the right edge stays 342 DIPs from the
        // window's right side.
        EXPECT_TRUE(page.filled(RectDip{244, 128, 960 - 342, c.bottom}, page.palette.card_fill));
    }
}

TEST(LightingPageViewTest, LampCardTextsAndGlowFollowTheLampState) {
    // The readout is the large brightness figure and the tiles are the small cards, which treat a
    // missing value differently, so each has its own expected text.
    struct Case {
        const char* name;
        lighting::LampState lamp;
        const char* pill;
        const char* readout;
        const char* brightness_tile;
        const char* color_tile;
        std::uint8_t glow_alpha;
        std::uint8_t glow_mid_alpha;
        graphics::GradientStop glow;  // colour of the first stop
    };
    // An unknown brightness reads "0%" in the readout of a lit lamp but a dash in its tile. A lamp
    // that is off reads "OFF" while its tile keeps the stored 70%. The glow takes the lamp's
    // colour, 65280 being 0x00FF00, and its alpha drops from B0 to 0E when the lamp is not on.
    const Case cases[] = {
        {"colour mode",
         lamp({{"on", "true"},
               {"brightness", "40"},
               {"current-color-mode", "1"},
               {"color", "65280"}}),
         "已开启",
         "40%",
         "40%",
         "#00FF00",
         0xB0,
         0x42,
         {0, 0, 255, 0, 0xB0}},
        {"warm white",
         lamp({{"on", "true"},
               {"current-color-mode", "2"},
               {"color", "65280"},
               {"color-temperature", "2700"}}),
         "已开启",
         "0%",
         "—",
         "2700 K",
         0xB0,
         0x42,
         {0, 255, 166, 87, 0xB0}},
        {"off",
         lamp({{"on", "false"}, {"brightness", "70"}}),
         "已关闭",
         "OFF",
         "70%",
         "—",
         0x0E,
         0x07,
         {0, 0xFF, 0xE2, 0xB3, 0x0E}},
        {"offline", lamp({}), "离线", "OFF", "—", "—", 0x0E, 0x07, {0, 0xFF, 0xE2, 0xB3, 0x0E}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page(960, 700);
        page.inputs.lamp = c.lamp;
        page.paint_lighting();
        EXPECT_TRUE(page.drew("实时预览"));
        EXPECT_TRUE(page.drew(c.pill));
        EXPECT_TRUE(page.drew(c.readout));
        EXPECT_TRUE(page.drew(c.brightness_tile));
        EXPECT_TRUE(page.drew(c.color_tile));
        EXPECT_TRUE(page.drew("米家床头灯3"));
        EXPECT_TRUE(page.drew("当前亮度"));
        EXPECT_TRUE(page.drew("色温"));  // no writable colour property

        const auto radials = page.radials();
        // The size is asserted before the stops are indexed. The first gradient is the glow, which
        // fades through its middle stop to fully transparent.
        ASSERT_EQ(radials.size(), 4U);
        ASSERT_EQ(radials[0].stops.size(), 3U);
        EXPECT_EQ(radials[0].stops[0], c.glow);
        EXPECT_EQ(radials[0].stops[1].a, c.glow_mid_alpha);
        EXPECT_EQ(radials[0].stops[2].a, 0);
        EXPECT_FLOAT_EQ(radials[0].radius_x, 125);
        EXPECT_EQ(radials[0].center, (graphics::PointF{(652.0F + 912) / 2, 282}));
        // The four layers lie inside the stage's clip, popped after them.
        EXPECT_EQ(page.canvas.open_layers(), 0U);
        // The card adds nothing to click: the count is the same as on the page without a lamp.
        EXPECT_EQ(page.state.targets.size(), 1U);
    }
}

TEST(LightingPageViewTest, BulbUsesTheLampColourWhenOnAndFixedDarkColoursOtherwise) {
    Page on(960, 700);
    on.inputs.lamp = lamp({{"on", "true"}, {"current-color-mode", "1"}, {"color", "16711680"}});
    on.paint_lighting();
    // The bulb is the third gradient. 16711680 is 0xFF0000, pure red, so the green channel of a
    // stop shows only what was mixed in.
    const auto lit = on.radials().at(2);
    EXPECT_EQ(lit.origin_offset, (graphics::PointF{-13, -14}));
    ASSERT_EQ(lit.stops.size(), 3U);
    // Red moved 45% of the way to white, red itself, red at 42%.
    EXPECT_EQ(lit.stops[1], (graphics::GradientStop{0.52F, 255, 0, 0, 255}));
    // 42% of 255 is 107.1, which is stored as 107.
    EXPECT_EQ(lit.stops[2], (graphics::GradientStop{1, 107, 0, 0, 255}));
    EXPECT_EQ(lit.stops[0].r, 255);
    // 45% of the way from 0 to 255 is about 115; the loose bound leaves the rounding open.
    EXPECT_GT(lit.stops[0].g, 100);

    Page off(960, 700);
    // The colour is the same red as above, which proves that the dark stops come from the power
    // state and not from the colour.
    off.inputs.lamp = lamp({{"on", "false"}, {"current-color-mode", "1"}, {"color", "16711680"}});
    off.paint_lighting();
    const auto dark = off.radials().at(2);
    EXPECT_EQ(dark.stops[0], (graphics::GradientStop{0, 0x3F, 0x42, 0x4C, 255}));
    EXPECT_EQ(dark.stops[1], (graphics::GradientStop{0.52F, 0x26, 0x28, 0x30, 255}));
    EXPECT_EQ(dark.stops[2], (graphics::GradientStop{1, 0x16, 0x17, 0x1C, 255}));
}

TEST(LightingPageViewTest, WritableColourRenamesTheTileAndScaleReachesTheGradients) {
    // At scale 1.5 the gradients' radius, centre and origin offset must all grow alike: the radius
    // of 125 DIPs becomes 187.5 pixels. One left in DIPs would shift the light against the shape
    // it fills.
    Page page(960, 700, 1.5);
    lighting::LampState l = lamp({{"on", "true"}});
    lighting::Property color;
    color.name = "color";
    // Being writable is enough to rename the tile; the lamp reports no colour value here.
    color.writable = true;
    l.properties["color"] = color;
    page.inputs.lamp = l;
    page.paint_lighting();
    EXPECT_TRUE(page.drew("色彩 / 色温"));
    const auto radials = page.radials();
    ASSERT_EQ(radials.size(), 4U);
    EXPECT_FLOAT_EQ(radials[0].radius_x, 125 * 1.5F);
    EXPECT_FLOAT_EQ(radials[3].center.y, 257 * 1.5F);
    EXPECT_FLOAT_EQ(radials[3].origin_offset.y, -8 * 1.5F);
}

TEST(LightingPageViewTest, AGradientFailureStopsTheCardWithItsClipPopped) {
    Page page(960, 700);
    page.inputs.lamp = lamp({{"on", "true"}, {"brightness", "40"}});
    // The context is built by hand because paint_lighting() would reset the canvas first, and
    // failing is not set on this page.
    page.canvas.fail(Error::message_only("no gradient"));
    ViewResources resources;
    IconLookup icons = [](std::string_view) -> std::optional<CachedIcon> { return {}; };
    ViewContext view{page.canvas, resources, page.state, page.inputs,  icons, page.palette,
                     1.0,         960,       700,        std::nullopt, {},    {}};
    paint_lighting_page_view(view);
    // The brightness is known and would read "40%", so its absence shows that the card stopped
    // before its texts.
    EXPECT_FALSE(page.drew("40%"));
    EXPECT_EQ(page.canvas.open_layers(), 0U);
}

// --- Widgets page ---

desktop_clock::MonitorArea monitor(std::int32_t w, std::int32_t h, std::int32_t taskbar = 48) {
    // A monitor at the origin with the taskbar along its bottom edge: the work area loses that
    // height and keeps the full width.
    desktop_clock::MonitorArea m;
    m.monitor = pixel_rect_at(PixelPoint{0, 0}, PixelSize{w, h});
    m.work = pixel_rect_at(PixelPoint{0, 0}, PixelSize{w, h - taskbar});
    m.scale = 1;
    return m;
}

TEST(WidgetsPageTest, PreviewGeometryForMonitorShapes) {
    struct Case {
        float width;
        std::int32_t mw;
        std::int32_t mh;
        float pw;
        float ph;
    };
    const Case cases[] = {
        {960, 2560, 1440, 352, 198},
        {400, 1920, 1080, 120, 67.5F},
        {960, 1080, 1920, 111.375F, 198},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mw << "x" << c.mh << " in " << c.width);
        Page page(c.width, 800);
        page.inputs.monitor = monitor(c.mw, c.mh);
        page.paint_widgets();

        // The miniature is centred between 244 and the window's width less 28: for 2560 x 1440
        // that is (244 + 960 - 28 - 352) / 2 = 412.
        const float mx0 = (244 + c.width - 28 - c.pw) / 2;
        const auto preview = page.targets_of(TargetOp::ClockPreview);
        ASSERT_EQ(preview.size(), 1U);
        // A target is cut where the content begins, so its left edge is never expected before 244.
        EXPECT_FLOAT_EQ(preview[0].left, std::max(mx0, 244.0F));
        EXPECT_FLOAT_EQ(preview[0].top, 189);
        EXPECT_FLOAT_EQ(preview[0].right, mx0 + c.pw);
        EXPECT_FLOAT_EQ(preview[0].bottom, 189 + c.ph);

        // The published geometry is the desktop clock's own, mapped into the miniature.
        const auto g =
            desktop_clock::clock_geometry(page.inputs.monitor, page.inputs.preferences.DesktopClock,
                                          mx0, 189, c.pw / static_cast<float>(c.mw));
        ASSERT_TRUE(page.state.layout.clock_preview);
        const ClockPreviewGeometry& p = *page.state.layout.clock_preview;
        // The preview must use the same limits as the real clock, otherwise a position chosen by
        // dragging would land elsewhere on the desktop. The miniature's scale is its width over
        // the monitor's, 352 / 2560 = 0.1375 in the first case.
        EXPECT_FLOAT_EQ(p.unit, g.unit);
        EXPECT_FLOAT_EQ(p.min_x, g.low_x);
        EXPECT_FLOAT_EQ(p.centre_x, g.centre_x);
        EXPECT_FLOAT_EQ(p.max_x, g.high_x);
        EXPECT_FLOAT_EQ(p.min_y, g.low_y);
        EXPECT_FLOAT_EQ(p.centre_y, g.centre_y);
        EXPECT_FLOAT_EQ(p.max_y, g.high_y);
        // The clock's range lies inside the miniature.
        EXPECT_GE(p.min_x, mx0);
        EXPECT_LE(p.max_x, mx0 + c.pw);
        EXPECT_GE(p.min_y, 189);
        EXPECT_LE(p.max_y, 189 + c.ph);
        // The content needs the miniature's height plus 470 DIPs. In a window 800 high even 198 +
        // 470 = 668 fits, so the maximum is 0 in these cases.
        EXPECT_FLOAT_EQ(page.state.layout.page_max_scroll, std::max(0.0F, c.ph + 470 - 800));
    }
}

TEST(WidgetsPageTest, PositionNameAndQuickChipFollowTheShownPosition) {
    // The stored position and the dragged one are separate, so a case can show which of them the
    // page follows.
    struct Case {
        const char* name;
        std::uint16_t x;
        std::uint16_t y;
        bool dragging;
        std::uint16_t drag_x;
        std::uint16_t drag_y;
        const char* label;
        std::optional<std::pair<std::uint16_t, std::uint16_t>> selected;
        bool outline;
    };
    // During a drag the dragged position wins. In the last case the stored 500, 1000 has a name
    // and a chip, yet at 10, 0 the page shows the custom label and selects none.
    const Case cases[] = {
        {"stored quick position", 500, 1000, false, 0, 0, "下方居中", {{500, 1000}}, false},
        {"stored custom position", 250, 500, false, 0, 0, "自定义位置", std::nullopt, false},
        {"dragged onto a quick position", 250, 500, true, 1000, 0, "右上", {{1000, 0}}, true},
        {"dragged elsewhere", 500, 1000, true, 10, 0, "自定义位置", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page(960, 800);
        page.inputs.monitor = monitor(1920, 1080);
        page.inputs.preferences.DesktopClock = appearance::ClockConfig{true, 0, c.x, c.y};
        page.state.clock_drag.active = c.dragging;
        page.state.clock_drag.x = c.drag_x;
        page.state.clock_drag.y = c.drag_y;
        page.paint_widgets();
        EXPECT_TRUE(page.drew(c.label));

        const auto anchors = page.targets_of(TargetOp::ClockAnchor);
        ASSERT_EQ(anchors.size(), 9U);
        int selected = 0;
        for (const TargetEntry& a : anchors) {
            const RectDip r{a.left, a.top, a.right, a.bottom};
            // The fill tells a selected chip from the others. A chip filled when none is expected
            // fails at the assertion, before the optional is read.
            if (page.filled(r, page.palette.chip_selected_fill)) {
                ++selected;
                ASSERT_TRUE(c.selected);
                EXPECT_EQ(a.target.x, c.selected->first);
                EXPECT_EQ(a.target.y, c.selected->second);
            }
        }
        // Counting catches both a missing selection and more than one.
        EXPECT_EQ(selected, c.selected ? 1 : 0);
        // The size chips keep the stored size during a drag.
        const auto sizes = page.targets_of(TargetOp::ClockSize);
        // The stored size is 0 in every case, which selects the first of the three chips.
        ASSERT_EQ(sizes.size(), 3U);
        EXPECT_TRUE(
            page.filled(RectDip{sizes[0].left, sizes[0].top, sizes[0].right, sizes[0].bottom},
                        page.palette.chip_selected_fill));

        // Only a drag onto one of the nine outlines the clock box in the accent colour.
        const auto accent = graphics::color_from_packed(page.palette.accent);
        // The stroke, the radius of 4 and the accent colour must all match, so an accent outline
        // of another radius does not count.
        const auto strokes = page.canvas.ops<graphics::RectOp>();
        const bool outlined = std::any_of(strokes.begin(), strokes.end(), [&](const auto& op) {
            const auto* solid = op.brush.solid_color();
            return op.stroke && op.radius == 4 && solid && *solid == accent;
        });
        EXPECT_EQ(outlined, c.outline);
    }
}

TEST(WidgetsPageTest, TargetOrderAndLargeSizeSelectsTheLastChip) {
    Page page(960, 2000);
    page.inputs.monitor = monitor(2560, 1440);
    // Size 7 is beyond the three chips and selects the last one. The clock is switched off, yet
    // its preview and all chips must still be there to click.
    page.inputs.preferences.DesktopClock = appearance::ClockConfig{false, 7, 0, 0};
    page.paint_widgets();

    std::vector<TargetOp> ops;
    for (const TargetEntry& e : page.state.targets) {
        ops.push_back(e.target.op);
    }
    // The whole list is compared, so an extra target fails as well as one out of order.
    std::vector<TargetOp> expected{TargetOp::ToggleDesktopClock, TargetOp::ClockPreview};
    expected.insert(expected.end(), 3, TargetOp::ClockSize);
    expected.insert(expected.end(), 9, TargetOp::ClockAnchor);
    EXPECT_EQ(ops, expected);
    const auto anchors = page.targets_of(TargetOp::ClockAnchor);
    for (std::size_t i = 0; i < anchors.size(); ++i) {
        // The anchors run row by row: index 5 is column 2 of row 1, so x 1000 and y 500.
        EXPECT_EQ(anchors[i].target.x, 500 * (i % 3));
        EXPECT_EQ(anchors[i].target.y, 500 * (i / 3));
    }
    EXPECT_TRUE(page.drew("左上"));
    EXPECT_TRUE(page.drew("右下"));
    EXPECT_TRUE(page.drew("时钟已关闭"));
    const auto sizes = page.targets_of(TargetOp::ClockSize);
    EXPECT_TRUE(page.filled(RectDip{sizes[2].left, sizes[2].top, sizes[2].right, sizes[2].bottom},
                            page.palette.chip_selected_fill));
    // 198 + 470 is far below 2000, and the negative difference is held at 0.
    EXPECT_FLOAT_EQ(page.state.layout.page_max_scroll, 0);
}

TEST(WidgetsPageTest, ScrollMovesTheCardsUnderTheClippedTitleArea) {
    // 2560 x 1440 in a window 960 x 600: the preview is 198 high, the maximum scroll 68.
    Page page(960, 600);
    page.inputs.monitor = monitor(2560, 1440);
    // Further than the page can scroll, so the paint has to use the maximum instead: 198 + 470 -
    // 600 = 68.
    page.state.page_scroll = 500;
    page.paint_widgets();
    EXPECT_FLOAT_EQ(page.state.layout.page_max_scroll, 68);

    // The miniature's top would be 135 - 68 + 54 = 121: its target is cut at the clip's top.
    const auto preview = page.targets_of(TargetOp::ClockPreview);
    ASSERT_EQ(preview.size(), 1U);
    // The part scrolled under the title must not be clickable, while the bottom edge, 319, is
    // still in view and stays uncut.
    EXPECT_FLOAT_EQ(preview[0].top, 135);
    EXPECT_FLOAT_EQ(preview[0].bottom, 121 + 198);
    ASSERT_TRUE(page.state.layout.clock_preview);
    EXPECT_LT(page.state.layout.clock_preview->min_y, 121 + 198);

    // The switch above the clip keeps its place.
    const auto toggle = page.targets_of(TargetOp::ToggleDesktopClock);
    ASSERT_EQ(toggle.size(), 1U);
    // The toggle is placed from fixed values with no scroll in them, so 68 DIPs of scrolling must
    // not move it.
    EXPECT_FLOAT_EQ(toggle[0].top, 99 - 15);
    EXPECT_EQ(page.canvas.open_layers(), 0U);
}

TEST(WidgetsPageTest, AFailedBrushEndsThePageWithItsClipPoppedAndCleared) {
    Page page(960, 800);
    page.inputs.monitor = monitor(1920, 1080);
    // The failure goes through the helper, which sets it after resetting the canvas.
    page.failing = true;
    page.paint_widgets();  // also checks the context's clip is absent afterwards
    EXPECT_EQ(page.canvas.open_layers(), 0U);
    // The chips come after the preview in the paint, so stopping at the failed brush leaves them
    // out, and no preview geometry is published for a drag to use.
    EXPECT_TRUE(page.targets_of(TargetOp::ClockSize).empty());
    EXPECT_TRUE(page.targets_of(TargetOp::ClockAnchor).empty());
    EXPECT_FALSE(page.state.layout.clock_preview);
    // The error is still on the canvas afterwards, so the caller can see that the paint failed.
    EXPECT_FALSE(page.canvas.status());
}

TEST(WidgetsPageTest, ClockShowsTheTimeOfThePaintAtTheViewScale) {
    Page page(960, 800, 2);
    page.inputs.monitor = monitor(2560, 1440);
    // A fixed time makes the date text and the dots predictable.
    page.inputs.clock_time = desktop_clock::ClockTime{2026, 12, 18, 5, 9, 41};
    page.paint_widgets();
    EXPECT_TRUE(page.drew(desktop_clock::clock_date_text(page.inputs.clock_time)));

    // The page's clip and the miniature are drawn in pixels: every DIP times the scale.
    const auto clips = page.canvas.ops<graphics::PushClipOp>();
    ASSERT_FALSE(clips.empty());
    // In DIPs this is 244, 135, 932 and 799, doubled.
    EXPECT_EQ(clips.front().rect, (graphics::RectF{488, 270, 1864, 1598}));
    const auto& g = *page.state.layout.clock_preview;
    // The position is not set in this test, so the check relies on the default preferences placing
    // the clock at 500, 500.
    const RectDip box = preview_clock_box(g, 500, 500);
    // The box is in DIPs, so its corner and the unit are both doubled before the dots are
    // computed.
    const auto dots =
        desktop_clock::clock_dots(box.left * 2, box.top * 2, g.unit * 2, page.inputs.clock_time);
    const auto fills = page.canvas.ops<graphics::RectOp>();
    // Comparing centres with a small tolerance allows for float rounding between the two
    // calculations. Only the first dot is looked for, since it already fixes the origin.
    const bool first_dot_drawn = std::any_of(fills.begin(), fills.end(), [&](const auto& op) {
        const graphics::PointF c = op.rect.center();
        return std::abs(c.x - dots.front().centre.x) < 1e-3F &&
               std::abs(c.y - dots.front().centre.y) < 1e-3F;
    });
    EXPECT_TRUE(first_dot_drawn);
}

}  // namespace
}  // namespace vellora::app_window
