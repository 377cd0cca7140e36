/*
 * Paints panels onto a RecordingCanvas and examines two results: the commands left on the canvas
 * and the hit regions that painting writes into the panel. A test builds a panel, derives the
 * paint input from it, paints, and then looks up texts, rectangles or regions by place and colour.
 * What is drawn comes from panel.devices, the lighting facts in the input and panel.knobs, the
 * animated switch positions, which painting fills in where they are missing. Other tests call the
 * switch, slider, colour bar and conversion helpers directly, often with values outside their
 * range.
 */
#include "quick_controls/panel_painter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "graphics/recording_canvas.hpp"

namespace vellora::quick_controls {
namespace {

using graphics::ClearOp;
using graphics::ColorF;
using graphics::EllipseOp;
using graphics::RecordingCanvas;
using graphics::RectF;
using graphics::RectOp;
using graphics::rgba;
using graphics::TextOp;

// NaN compares false with everything, so it can slip through a clamp made of plain comparisons.
// The range tests below expect it to act like the lowest value.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The default 0x4B chooses Wi-Fi, Bluetooth, night light and volume, without the lighting tile
// 0x80. The height is fixed at 300 instead of being laid out, and the footer's expected position
// depends on it.
QuickControlsPanel panel_on(QuickPage page, std::uint32_t bits = 0x4B, bool lighting = false) {
    appearance::Preferences prefs;
    prefs.QuickControls = bits;
    prefs.LightingEnabled = lighting;
    QuickControlsPanel panel = new_quick_controls_panel(
        page, prefs, appearance::Controls{32, 1.25, 0}, panel_host::Popup{}, PixelPoint{},
        PixelRect{}, DeviceStatus{}, Instant{});
    panel.frame.height = 300;
    return panel;
}

// Every state is known here, which is what makes the overview offer its switches, the mute button
// and the volume slider.
DeviceStatus read_devices() {
    DeviceStatus d;
    d.wifi_name = "HomeNet";
    d.wifi_radio = kStateOn;
    d.bluetooth_radio = kStateOff;
    d.night_light = kStateOff;
    d.volume = 0.5F;
    d.muted = kStateOff;
    d.refreshed = 1;
    return d;
}

struct Painted {
    RecordingCanvas canvas;
    Result<void> result = ok_result();
};

// Text formats are made for the frame's scale at the time of the call, so a test must set
// panel.frame.scale first. Icons and the lighting page painter keep their defaults until a test
// sets them.
PanelPaintInput input_for(const QuickControlsPanel& panel, bool light = true) {
    PanelPaintInput in;
    in.light = light;
    in.formats = panel_text_formats(panel.frame.scale);
    return in;
}

Result<void> paint(RecordingCanvas& canvas, QuickControlsPanel& panel, const PanelPaintInput& in) {
    return paint_quick_controls(canvas, panel, in);
}

// The rectangle is followed by the payload: small carries a page number or a tile bit, and both
// values stay zero where the kind alone says what to do.
PanelHitRegion own(PanelKind kind, float x0, float y0, float x1, float y1, std::uint32_t small = 0,
                   std::uint64_t large = 0) {
    return panel_region(kind, x0, y0, x1, y1, small, large);
}

// Compares in order, since the position in the list matters for overlapping regions. The size
// check comes first so that the loop cannot index past the end of got; it leaves this helper but
// not the calling test.
void expect_regions(const std::vector<PanelHitRegion>& got,
                    const std::vector<PanelHitRegion>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].kind, want[i].kind);
        EXPECT_EQ(got[i].small, want[i].small);
        EXPECT_EQ(got[i].large, want[i].large);
        EXPECT_FLOAT_EQ(got[i].x0, want[i].x0);
        EXPECT_FLOAT_EQ(got[i].y0, want[i].y0);
        EXPECT_FLOAT_EQ(got[i].x1, want[i].x1);
        EXPECT_FLOAT_EQ(got[i].y1, want[i].y1);
    }
}

bool has_text(const RecordingCanvas& c, std::string_view text) {
    return c.find_text(text) != nullptr;
}

// A missing text gives a colour no paint produces, so the comparison fails with a message instead
// of following a null pointer.
ColorF text_colour(const RecordingCanvas& c, std::string_view text) {
    const auto* cmd = c.find_text(text);
    return cmd != nullptr ? std::get<TextOp>(cmd->op).color : ColorF{-1, -1, -1, -1};
}

// Finds the first rectangle with these edges, filled or stroked as asked. The tolerance absorbs
// float rounding from scaled coordinates. The result points into the canvas's commands, so it
// should be read before the canvas is reset or painted again.
const RectOp* rect_at(const RecordingCanvas& c, const RectF& r, bool stroke = false) {
    for (const auto& cmd : c.commands()) {
        if (const auto* op = std::get_if<RectOp>(&cmd.op)) {
            if (op->stroke == stroke && std::abs(op->rect.left - r.left) < 1e-3 &&
                std::abs(op->rect.top - r.top) < 1e-3 &&
                std::abs(op->rect.right - r.right) < 1e-3 &&
                std::abs(op->rect.bottom - r.bottom) < 1e-3) {
                return op;
            }
        }
    }
    return nullptr;
}

// A gradient has no single colour and yields the same impossible value as a missing text.
ColorF solid(const graphics::Brush& b) {
    const ColorF* c = b.solid_color();
    return c != nullptr ? *c : ColorF{-1, -1, -1, -1};
}

// Plain numbers, because panel kinds and lighting tags share the region's kind field.
std::vector<std::uint32_t> kinds(const std::vector<PanelHitRegion>& regions) {
    std::vector<std::uint32_t> out;
    for (const auto& r : regions) {
        out.push_back(r.kind);
    }
    return out;
}

TEST(PanelPainter, OverviewRecordsTilesSwitchesAndVolumeCardInDrawingOrder) {
    QuickControlsPanel panel = panel_on(QuickPage::Overview);
    panel.devices = read_devices();
    panel.regions.push_back(own(PanelKind::RowAction, 0, 0, 1, 1));  // from an earlier paint
    RecordingCanvas canvas;
    ASSERT_TRUE(paint(canvas, panel, input_for(panel)).ok());

    // An OpenPage region carries its target page as a number in small.
    const auto page = [](QuickPage p) { return static_cast<std::uint32_t>(p); };
    // Rows are 48 high and 52 apart: 50, 102, 154. Each switch region is 44 x 28, starting 10
    // below the top of its row. Night light has no page of its own, so its row adds a switch and
    // no OpenPage region. The region left from the earlier paint must be gone.
    expect_regions(panel.regions,
                   {
                       own(PanelKind::OpenPage, 276, 11, 324, 34, page(QuickPage::Editor)),
                       own(PanelKind::OpenPage, 16, 50, 320, 98, page(QuickPage::Wifi)),
                       own(PanelKind::TileSwitch, 252, 60, 296, 88, kWifiTileBit),
                       own(PanelKind::OpenPage, 16, 102, 320, 150, page(QuickPage::Bluetooth)),
                       own(PanelKind::TileSwitch, 252, 112, 296, 140, kBluetoothTileBit),
                       own(PanelKind::NightLightSwitch, 252, 164, 296, 192),
                       own(PanelKind::MuteButton, 20, 227, 50, 257),
                       own(PanelKind::VolumeSlider, 54, 223, 254, 261),
                       own(PanelKind::OpenPage, 296, 228, 322, 256, page(QuickPage::Audio)),
                   });
    for (const char* text : {"快速设置", "编辑", "Wi-Fi", "HomeNet", "蓝牙", "夜间模式", "50%"}) {
        EXPECT_TRUE(has_text(canvas, text)) << text;
    }
    EXPECT_FALSE(has_text(canvas, "音量"));  // the volume card stands for the tile
    // The switch inside a row takes the click; the rest of the row opens its page.
    EXPECT_EQ(hit_test_regions(panel.regions, 270, 74)->kind,
              static_cast<std::uint32_t>(PanelKind::TileSwitch));
    // Both rectangles contain (270, 74), and the switch, recorded after its row, is the one found.
    // At x = 100 the row alone matches.
    EXPECT_EQ(hit_test_regions(panel.regions, 100, 74)->kind,
              static_cast<std::uint32_t>(PanelKind::OpenPage));
}

TEST(PanelPainter, OverviewBeforeTheDevicesAreReadOffersNoSwitches) {
    QuickControlsPanel panel = panel_on(QuickPage::Overview);
    panel.devices.muted = kStateUnknown;  // nothing read yet
    RecordingCanvas canvas;
    ASSERT_TRUE(paint(canvas, panel, input_for(panel)).ok());
    // Kind 35 is OpenPage. Pages can be opened before any state is known, but a switch, the mute
    // button or the slider would act on an unknown value, so none of them gets a region.
    const std::vector<std::uint32_t> want{35, 35, 35, 35};  // pill, two rows, the Audio link
    EXPECT_EQ(kinds(panel.regions), want);
    const auto texts = canvas.texts();
    // One placeholder each for Wi-Fi, Bluetooth and night light; the volume card shows a dash
    // instead.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "读取中…"), 3);
    EXPECT_TRUE(has_text(canvas, "—"));
    // Unavailable switches: translucent knobs over faint shadows.
    const RectOp* knob = rect_at(canvas, RectF{259, 67, 273, 81});
    // The knob is at its off position: the switch is centred on 274, 74, the knob's centre sits 8
    // to the left at 266, and 7 on either side gives 259 to 273. The shadow is the same shape one
    // DIP lower.
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(solid(knob->brush), rgba(255, 255, 255, 110));
    const RectOp* shadow = rect_at(canvas, RectF{259, 68, 273, 82});
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(solid(shadow->brush), rgba(0, 0, 0, 16));
}

TEST(PanelPainter, OverviewWithNothingChosenShowsOnlyTheHint) {
    QuickControlsPanel panel = panel_on(QuickPage::Overview, 0);
    RecordingCanvas canvas;
    ASSERT_TRUE(paint(canvas, panel, input_for(panel)).ok());
    EXPECT_TRUE(has_text(canvas, "在「编辑」里选择要显示的模块。"));
    // A card without rows would still have 8 DIP of padding, from 44 to 52, so this looks for that
    // empty strip.
    EXPECT_EQ(rect_at(canvas, RectF{12, 44, 324, 52}), nullptr);  // no card
    ASSERT_EQ(panel.regions.size(), 1U);                          // the Edit pill
}

TEST(PanelPainter, OverviewTwoLampsReplaceTheLightingTile) {
    QuickControlsPanel panel = panel_on(QuickPage::Overview, kLightingTileBit, true);
    PanelPaintInput in = input_for(panel);
    in.lighting.lamp_count = 2;
    // The first lamp has a known state and the id 77, which its switch region must carry. The
    // second has neither, so its row opens the Lighting page and offers no switch.
    in.lighting.lamp_rows = {
        OverviewLampRow{true, "米家床头灯3", "亮度 40%", kStateOn, 77},
        OverviewLampRow{true, "书桌灯", "正在读取…", kStateUnknown, std::nullopt},
    };
    RecordingCanvas canvas;
    ASSERT_TRUE(paint(canvas, panel, in).ok());
    const auto lighting = static_cast<std::uint32_t>(QuickPage::Lighting);
    expect_regions(panel.regions,
                   {
                       own(PanelKind::OpenPage, 276, 11, 324, 34, 1),
                       own(PanelKind::OpenPage, 16, 50, 320, 98, lighting),
                       lighting_region(LightingTag::RowPower, 252, 60, 296, 88, 0, 77),
                       own(PanelKind::OpenPage, 16, 102, 320, 150, lighting),
                   });
    EXPECT_TRUE(has_text(canvas, "米家床头灯3"));
    EXPECT_TRUE(has_text(canvas, "亮度 40%"));
    EXPECT_TRUE(has_text(canvas, "书桌灯"));

    // Three lamps: one lighting row without a switch.
    in.lighting.lamp_count = 3;
    // With a third lamp the tile goes back to a single row, which takes its text from summary_text
    // instead of the lamp rows.
    in.lighting.lamp_rows.clear();
    in.lighting.summary_text = "3 盏灯";
    // Commands pile up over several paints, so without a reset the texts of the previous frame
    // would still be found. Regions need no such step, as each paint starts their list afresh.
    canvas.reset();
    ASSERT_TRUE(paint(canvas, panel, in).ok());
    const std::vector<std::uint32_t> want{35, 35};
    EXPECT_EQ(kinds(panel.regions), want);
    EXPECT_TRUE(has_text(canvas, "3 盏灯"));
}

TEST(PanelPainter, LightingTileSwitchFollowsThePowerRequest) {
    QuickControlsPanel panel = panel_on(QuickPage::Overview, kLightingTileBit, true);
    PanelPaintInput in = input_for(panel);
    in.lighting.lamp_count = 1;
    in.lighting.summary_text = "已关闭";
    in.lighting.summary_power = kStateOff;
    in.lighting.power_switchable = true;
    // The pending request outranks the reported state: the lamps say off, but the text reads as
    // switching and the knob belongs at on.
    panel.lamp_power_request = kStateOn;
    RecordingCanvas canvas;
    ASSERT_TRUE(paint(canvas, panel, in).ok());
    EXPECT_TRUE(has_text(canvas, "正在切换…"));
    ASSERT_EQ(panel.regions.size(), 3U);
    EXPECT_EQ(panel.regions[2].kind, static_cast<std::uint32_t>(LightingTag::Power));
    // Painting adds a missing knob directly at its target, so a switch shown for the first time
    // does not slide over from off.
    EXPECT_FLOAT_EQ(panel.knobs.at(kLightingTileBit), 1.0F);

    in.lighting.power_switchable = false;  // no writable "on": the switch is only drawn
    ASSERT_TRUE(paint(canvas, panel, in).ok());
    // The pill and the row remain; the row still leads to the Lighting page.
    EXPECT_EQ(panel.regions.size(), 2U);
}

TEST(PanelPainter, EditorRowsToggleModulesOverTheWholeRow) {
    // 0x41 chooses Wi-Fi and volume, yet Bluetooth and night light are listed too, since this is
    // where they get switched on. Lighting is disabled, so its 0x80 row is left out. Rows are 38
    // high and 42 apart, and each region carries the bit it toggles.
    QuickControlsPanel panel = panel_on(QuickPage::Editor, 0x41);
    RecordingCanvas canvas;
    ASSERT_TRUE(paint(canvas, panel, input_for(panel)).ok());
    const auto overview = static_cast<std::uint32_t>(QuickPage::Overview);
    expect_regions(panel.regions, {
                                      own(PanelKind::OpenPage, 276, 11, 324, 34, overview),
                                      own(PanelKind::ToggleModule, 16, 50, 320, 88, 0x1),
                                      own(PanelKind::ToggleModule, 16, 92, 320, 130, 0x2),
                                      own(PanelKind::ToggleModule, 16, 134, 320, 172, 0x8),
                                      own(PanelKind::ToggleModule, 16, 176, 320, 214, 0x40),
                                  });
    EXPECT_TRUE(has_text(canvas, "显示模块"));
    EXPECT_TRUE(has_text(canvas, "完成"));
    EXPECT_TRUE(has_text(canvas, "音量"));
    // The Editor's knobs live under 1000 + bit: Wi-Fi chosen, Bluetooth not.
    EXPECT_FLOAT_EQ(panel.knobs.at(1001), 1.0F);
    EXPECT_FLOAT_EQ(panel.knobs.at(1002), 0.0F);
    // Card for four rows of 42.
    EXPECT_NE(rect_at(canvas, RectF{12, 44, 324, 220}), nullptr);
}

TEST(PanelPainter, KnobMapGainsMissingKeysAndKeepsExistingOnes) {
    QuickControlsPanel panel = panel_on(QuickPage::Overview, 0xCB, true);
    panel.devices = read_devices();
    // Wi-Fi is on, so its target is 1. Overwriting 0.3 with the target would make a moving switch
    // jump.
    panel.knobs[kWifiTileBit] = 0.3F;  // mid-animation
    LightingOverview lighting;
    lighting.summary_power = kStateOn;
    ensure_knob_keys(panel, lighting);
    // Overview switches use the tile bit as their key, Editor switches 1000 more. Key 64 is absent
    // because volume has a card and no switch there, while 1064 exists because the Editor lists
    // volume like the rest.
    const std::map<std::uint32_t, float> want{
        {1, 0.3F},    {2, 0.0F},    {8, 0.0F},    {128, 1.0F},  {1001, 1.0F},
        {1002, 1.0F}, {1008, 1.0F}, {1064, 1.0F}, {1128, 1.0F},
    };
    EXPECT_EQ(panel.knobs, want);

    // A pending power request wins over the lamps' own state.
    QuickControlsPanel other = panel_on(QuickPage::Overview, 0x1);
    other.lamp_power_request = kStateOff;
    ensure_knob_keys(other, lighting);
    // Key 128 is created although this panel has lighting disabled and the tile unchosen, so it is
    // ready if the tile appears later.
    EXPECT_FLOAT_EQ(other.knobs.at(128), 0.0F);
    EXPECT_FLOAT_EQ(other.knobs.at(1002), 0.0F);
}

TEST(PanelPainter, SwitchKnobStaysOnTrackAtAndBeyondItsEnds) {
    struct Case {
        float t;
        float knob_x;
        bool outline;
    };
    // The switch is centred on x = 100 and the knob's centre travels 8 to either side, so 0.5
    // lands on 100. Values under 0 and NaN stop at 92, values over 1 at 108.
    const Case cases[] = {
        {0, 92, true},   {1, 108, false},  {-0.5F, 92, true},
        {2, 108, false}, {kNaN, 92, true}, {0.5F, 100, true},
    };
    QuickControlsPanel panel = panel_on(QuickPage::Overview);
    PanelPaintInput in = input_for(panel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        RecordingCanvas canvas;
        PanelPaint p(canvas, panel, in);
        draw_panel_switch(p, 100, 50, kStateOn, c.t, false, false);
        const auto rects = canvas.ops<RectOp>();
        // The track is drawn first and the knob last, with a shadow between them. In the cases
        // short of fully on there is also an outline, which makes four.
        ASSERT_EQ(rects.size(), c.outline ? 4U : 3U);
        const RectOp& knob = rects.back();
        EXPECT_FLOAT_EQ((knob.rect.left + knob.rect.right) / 2, c.knob_x);
        EXPECT_FLOAT_EQ(knob.rect.width(), 14);
    }
    // Pressed: the knob widens and travels less.
    RecordingCanvas canvas;
    PanelPaint p(canvas, panel, in);
    // The knob is 16.5 wide instead of 14 and its centre moves 6.75 instead of 8. Both give the
    // same outer edge, 6.75 + 8.25 = 8 + 7 = 15, so pressing does not push the knob out of the
    // track.
    draw_panel_switch(p, 100, 50, kStateOn, 1, false, true);
    const RectOp knob = canvas.ops<RectOp>().back();
    EXPECT_FLOAT_EQ(knob.rect.left, 100 + 6.75F - 8.25F);
    EXPECT_FLOAT_EQ(knob.rect.right, 100 + 6.75F + 8.25F);
}

TEST(PanelPainter, SwitchTrackBlendsOffAndOnColours) {
    QuickControlsPanel panel = panel_on(QuickPage::Overview);
    struct Case {
        bool light;
        bool hovered;
        float t;
        ColorF track;
    };
    // The theme decides the off colour, black or white at low alpha, and hovering strengthens it
    // or brightens the green. All four channels are blended and halves round up: in the dark theme
    // at 0.5, (255 + 16) / 2 = 135.5 becomes 136 and the alpha (28 + 255) / 2 = 141.5 becomes 142.
    const Case cases[] = {
        {true, false, 0, rgba(0, 0, 0, 28)},        {true, false, 1, rgba(16, 185, 129, 255)},
        {false, false, 0, rgba(255, 255, 255, 28)}, {false, true, 1, rgba(52, 211, 153, 255)},
        {true, true, 0, rgba(0, 0, 0, 38)},         {false, false, 0.5F, rgba(136, 220, 192, 142)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.light << c.hovered << c.t);
        PanelPaintInput in = input_for(panel, c.light);
        RecordingCanvas canvas;
        PanelPaint p(canvas, panel, in);
        draw_panel_switch(p, 100, 50, kStateOn, c.t, c.hovered, false);
        EXPECT_EQ(solid(canvas.ops<RectOp>().front().brush), c.track);
    }
}

TEST(PanelPainter, SliderFillAndKnobStayInsideTheTrack) {
    struct Case {
        float value;
        float knob_x;
        bool filled;
    };
    // The track runs from 60 to 248, so 0.5 puts the knob at 60 + 0.5 * 188 = 154. Anything
    // outside 0 to 1 stops at the nearer end, and NaN counts as 0.
    const Case cases[] = {
        {0, 60, false}, {1, 248, true},    {-3, 60, false},
        {7, 248, true}, {kNaN, 60, false}, {0.5F, 154, true},
    };
    QuickControlsPanel panel = panel_on(QuickPage::Overview);
    PanelPaintInput in = input_for(panel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        RecordingCanvas canvas;
        PanelPaint p(canvas, panel, in);
        ASSERT_TRUE(draw_panel_slider(p, 60, 248, 100, c.value, kNaN, false, false).ok());
        const auto rects = canvas.ops<RectOp>();
        // At zero the fill is left out altogether instead of being drawn with no width, so the
        // track is the one rectangle.
        ASSERT_EQ(rects.size(), c.filled ? 2U : 1U);
        if (c.filled) {
            EXPECT_TRUE(std::holds_alternative<graphics::LinearGradient>(rects[1].brush.paint));
        }
        const auto circles = canvas.ops<EllipseOp>();
        ASSERT_EQ(circles.size(), 2U);  // no halo at rest
        for (const EllipseOp& e : circles) {
            EXPECT_FLOAT_EQ(e.center.x, c.knob_x);
            EXPECT_FLOAT_EQ(e.radius_x, 6.2F);
        }
    }
}

TEST(PanelPainter, SliderHaloGreyFillAndBrushFailure) {
    QuickControlsPanel panel = panel_on(QuickPage::Overview);
    PanelPaintInput in = input_for(panel, false);
    RecordingCanvas canvas;
    PanelPaint p(canvas, panel, in);
    // With both flags set, the fill turns from a gradient into a plain grey and a halo appears
    // around the knob.
    ASSERT_TRUE(draw_panel_slider(p, 60, 248, 100, 0.5F, 0, true, true).ok());
    const auto rects = canvas.ops<RectOp>();
    ASSERT_EQ(rects.size(), 2U);
    EXPECT_EQ(solid(rects[1].brush), rgba(255, 255, 255, 90));  // grey fill, dark theme
    const auto circles = canvas.ops<EllipseOp>();
    ASSERT_EQ(circles.size(), 3U);
    // The halo comes first in the list and so lies beneath the other two circles; it reaches 3.5
    // past a knob grown from 6.2 to 6.8.
    EXPECT_FLOAT_EQ(circles[0].radius_x, 6.8F + 3.5F);
    EXPECT_EQ(solid(circles[0].brush), rgba(255, 255, 255, 46));

    // The gradient needs a brush from the canvas, and that can fail. The slider has to hand the
    // error back for the frame to be given up.
    RecordingCanvas failing;
    failing.fail(Error{static_cast<HResult>(0x80004005), "no brush"});
    PanelPaint q(failing, panel, in);
    EXPECT_FALSE(draw_panel_slider(q, 60, 248, 100, 0.5F, 0, false, false).ok());
}

TEST(PanelPainter, SliderFractionOfEmptyOrBrokenRangesIsZero) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value, minimum, maximum;
        float want;
    };
    // An ordinary range divides through: (32 - 16) / (48 - 16) = 0.5. An empty range would divide
    // by zero and a reversed one would turn the slider round, so both give 0. An endless or NaN
    // bound gives 0 as well, but an infinite value in a finite range is simply past one end.
    const Case cases[] = {
        {32, 16, 48, 0.5F}, {16, 16, 48, 0}, {60, 16, 48, 1}, {5, 5, 5, 0},
        {7, 5, 5, 0},       {1, 2, 1, 0},    {kNaN, 0, 1, 0}, {0.5, kNaN, 1, 0},
        {0.5, 0, inf, 0},   {inf, 0, 1, 1},  {-inf, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.minimum << " " << c.maximum);
        const float f = slider_fraction(c.value, c.minimum, c.maximum);
        // Checked on its own because the result becomes a drawing coordinate, where NaN or
        // infinity would spread to every edge computed from it.
        EXPECT_TRUE(std::isfinite(f));
        EXPECT_FLOAT_EQ(f, c.want);
    }
}

TEST(PanelPainter, StatusTexts) {
    EXPECT_EQ(radio_state_text(0), "已关闭");
    EXPECT_EQ(radio_state_text(1), "已开启");
    // 2 and numbers with no meaning of their own, such as 9, share one text, so an unexpected
    // state still reads sensibly.
    EXPECT_EQ(radio_state_text(2), "不可用");
    EXPECT_EQ(radio_state_text(9), "不可用");
    DeviceStatus d = read_devices();
    EXPECT_EQ(wifi_status_text(d), "HomeNet");
    // The name is still set here, but a radio that is off hides it. With the radio on and no name,
    // the text falls back to the radio's state.
    d.wifi_radio = kStateOff;
    EXPECT_EQ(wifi_status_text(d), "已关闭");
    d.wifi_radio = kStateOn;
    d.wifi_name.reset();
    EXPECT_EQ(wifi_status_text(d), "已开启");
}

TEST(PanelPainter, ColourConversions) {
    struct Hue {
        float hue;
        std::uint32_t rgb;
    };
    // Hues wrap round the circle in both directions: -60 equals 300, and 780 equals 60, which is
    // yellow. At 30 the green channel is half of 255, and 127.5 rounds up to 0x80. NaN is treated
    // as hue 0, red.
    const Hue hues[] = {{0, 0xFF0000},        {120, 0x00FF00}, {240, 0x0000FF},
                        {-60, 0xFF00FF},      {300, 0xFF00FF}, {360, 0xFF0000},
                        {720 + 60, 0xFFFF00}, {30, 0xFF8000},  {kNaN, 0xFF0000}};
    for (const Hue& h : hues) {
        EXPECT_EQ(hue_to_rgb(h.hue), h.rgb) << h.hue;
    }
    struct Back {
        std::uint32_t rgb;
        Hsv hsv;
    };
    // Greys have no hue and black has no brightness to divide by, so hue and saturation are
    // defined as 0 there. The value is the largest channel over 255.
    const Back backs[] = {
        {0x000000, {0, 0, 0}},
        {0xFFFFFF, {0, 0, 1}},
        {0xFF0000, {0, 1, 1}},
        {0x00FF00, {120, 1, 1}},
        {0x0000FF, {240, 1, 1}},
        {0xFF00FF, {300, 1, 1}},
        {0x808080, {0, 0, 128 / 255.0F}},
    };
    for (const Back& b : backs) {
        SCOPED_TRACE(b.rgb);
        const Hsv got = rgb_to_hsv(b.rgb);
        EXPECT_NEAR(got.hue, b.hsv.hue, 1e-4);
        EXPECT_NEAR(got.saturation, b.hsv.saturation, 1e-6);
        EXPECT_NEAR(got.value, b.hsv.value, 1e-6);
    }
}

TEST(PanelPainter, ColourBarThumbAndGradientFill) {
    QuickControlsPanel panel = panel_on(QuickPage::Lighting);
    PanelPaintInput in = input_for(panel);
    // The thumb's centre travels from 25 to 309. Values above 1 stop at the right end, and NaN
    // goes to the left end.
    for (const auto& [value, x] : {std::pair{0.0F, 25.0F}, std::pair{1.0F, 309.0F},
                                   std::pair{2.0F, 309.0F}, std::pair{kNaN, 25.0F}}) {
        RecordingCanvas canvas;
        PanelPaint p(canvas, panel, in);
        draw_color_bar_thumb(p, 100, value);
        const auto rects = canvas.ops<RectOp>();
        ASSERT_EQ(rects.size(), 2U);
        // The second rectangle is the thumb itself; the first is the shadow under it.
        EXPECT_FLOAT_EQ((rects[1].rect.left + rects[1].rect.right) / 2, x);
        EXPECT_EQ(solid(rects[0].brush), rgba(0, 0, 0, 52));
    }
    RecordingCanvas canvas;
    PanelPaint p(canvas, panel, in);
    const std::vector<graphics::GradientStop> stops{{0, 255, 0, 0, 255}, {1, 0, 0, 255, 255}};
    // The flag before the radius asks for a vertical gradient, so it runs from the rectangle's top
    // at 20 to its bottom at 40 with x unchanged. The stops have to arrive unaltered.
    ASSERT_TRUE(fill_gradient_rounded_rect(p, RectF{10, 20, 110, 40}, stops, true, 4).ok());
    const auto g = std::get<graphics::LinearGradient>(canvas.ops<RectOp>()[0].brush.paint);
    EXPECT_EQ(g.start, (graphics::PointF{10, 20}));
    EXPECT_EQ(g.end, (graphics::PointF{10, 40}));
    EXPECT_EQ(g.stops, stops);
    canvas.fail(Error{kEFail, "no brush"});
    EXPECT_FALSE(fill_gradient_rounded_rect(p, RectF{10, 20, 110, 40}, stops, false, 4).ok());
}

TEST(PanelPainter, BrightnessTextAndConnectedRowName) {
    // Without a known brightness the number is ignored, as a made-up percentage would mislead, and
    // the text says only that the lamp is on.
    EXPECT_EQ(brightness_status_text(true, 40), "亮度 40%");
    EXPECT_EQ(brightness_status_text(false, 40), "已开启");
    quick_devices::WifiNetwork a;
    a.name = "A";
    quick_devices::WifiNetwork b;
    b.name = "B";
    b.connected = true;
    quick_devices::WifiNetwork c = b;
    c.name = "C";
    // B and C are both connected, and the earlier row wins. A is skipped because it is not.
    EXPECT_EQ(first_connected_row_name({PanelRow{a}, PanelRow{b}, PanelRow{c}}), "B");
    // Rows can also hold an app, which has no connection state and must be passed over. With no
    // match the result is empty, not an empty name.
    EXPECT_EQ(first_connected_row_name({PanelRow{a}, PanelRow{appearance::App{}}}), std::nullopt);
}

TEST(PanelPainter, ThemeColoursOfTitleCardAndPill) {
    struct Case {
        bool light;
        ColorF title;
        ColorF pill;
        ColorF card;
    };
    const Case cases[] = {
        {true, rgba(32, 36, 44), rgba(0, 0, 0, 9), rgba(0, 0, 0, 6)},
        {false, rgba(244, 245, 247), rgba(255, 255, 255, 13), rgba(255, 255, 255, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.light);
        QuickControlsPanel panel = panel_on(QuickPage::Overview);
        RecordingCanvas canvas;
        ASSERT_TRUE(paint(canvas, panel, input_for(panel, c.light)).ok());
        EXPECT_EQ(text_colour(canvas, "快速设置"), c.title);
        const RectOp* pill = rect_at(canvas, RectF{276, 11, 324, 34});
        ASSERT_NE(pill, nullptr);
        EXPECT_EQ(solid(pill->brush), c.pill);
        // Three rows of 52 and 8 of padding take the card from 44 to 208. The volume card lies
        // below and is not part of it.
        const RectOp* card = rect_at(canvas, RectF{12, 44, 324, 208});
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(solid(card->brush), c.card);
    }
}

TEST(PanelPainter, HoveredAndPressedControlsChangeTheirLook) {
    QuickControlsPanel panel = panel_on(QuickPage::Overview);
    panel.devices = read_devices();
    // The region's rectangle is left empty on purpose: a control is recognised by its kind and
    // page, not by its place, so a highlight survives a repaint that moves the control.
    panel.hovered =
        own(PanelKind::OpenPage, 0, 0, 0, 0, static_cast<std::uint32_t>(QuickPage::Editor));
    RecordingCanvas canvas;
    ASSERT_TRUE(paint(canvas, panel, input_for(panel)).ok());
    EXPECT_EQ(solid(rect_at(canvas, RectF{276, 11, 324, 34})->brush), rgba(0, 0, 0, 18));
    EXPECT_EQ(text_colour(canvas, "编辑"), rgba(32, 36, 44));

    // Cleared so that the pressed look is tested alone.
    panel.hovered.reset();
    panel.pressed =
        own(PanelKind::OpenPage, 0, 0, 0, 0, static_cast<std::uint32_t>(QuickPage::Wifi));
    canvas.reset();
    ASSERT_TRUE(paint(canvas, panel, input_for(panel)).ok());
    const RectOp* row = rect_at(canvas, RectF{16, 50, 320, 98});
    ASSERT_NE(row, nullptr);
    // The Bluetooth row has the same kind but another page number, which is why both parts must be
    // compared before a row is highlighted.
    EXPECT_EQ(solid(row->brush), rgba(0, 0, 0, 24));
    EXPECT_EQ(rect_at(canvas, RectF{16, 102, 320, 150}), nullptr);  // Bluetooth row untouched
}

TEST(PanelPainter, ScaleMultipliesDrawingButRegionsStayInPanelDips) {
    QuickControlsPanel panel = panel_on(QuickPage::Overview);
    // Set before input_for runs, as the text formats are built from this scale.
    panel.frame.scale = 1.5;
    RecordingCanvas canvas;
    ASSERT_TRUE(paint(canvas, panel, input_for(panel)).ok());
    const auto* title = canvas.find_text("快速设置");
    ASSERT_NE(title, nullptr);
    // Panel coordinates times 1.5: 18 becomes 27, 11 becomes 16.5 and 249 becomes 373.5.
    const RectF box = std::get<TextOp>(title->op).box;
    EXPECT_FLOAT_EQ(box.left, 27);
    EXPECT_FLOAT_EQ(box.top, 16.5F);
    EXPECT_FLOAT_EQ(box.right, 373.5F);
    EXPECT_FLOAT_EQ(std::get<TextOp>(title->op).format.size, 13.5F * 1.5F);
    EXPECT_NE(rect_at(canvas, RectF{414, 16.5F, 486, 51}), nullptr);  // the pill
    // Regions remain unscaled, so a pointer position has to be divided by the scale before it is
    // tested against them.
    EXPECT_FLOAT_EQ(panel.regions.front().x0, 276);
    EXPECT_FLOAT_EQ(panel.regions.front().y1, 34);
}

TEST(PanelPainter, FooterShowsTheStatusTextOffTheLightingPage) {
    QuickControlsPanel panel = panel_on(QuickPage::Dock);
    panel.status = "正在处理…";
    RecordingCanvas canvas;
    ASSERT_TRUE(paint(canvas, panel, input_for(panel)).ok());
    const auto* footer = canvas.find_text("正在处理…");
    ASSERT_NE(footer, nullptr);
    // The footer begins 22 above the panel's bottom edge: 300 - 22.
    EXPECT_FLOAT_EQ(std::get<TextOp>(footer->op).box.top, 278);

    change_quick_page(panel, QuickPage::Lighting);
    canvas.reset();
    // No lighting page painter is set for this paint, and the frame still has to succeed.
    ASSERT_TRUE(paint(canvas, panel, input_for(panel)).ok());
    EXPECT_FALSE(has_text(canvas, "正在处理…"));
}

TEST(PanelPainter, LightingPageHandsItsContentToTheLightingPainter) {
    QuickControlsPanel panel = panel_on(QuickPage::Lighting, 0xCB, true);
    PanelPaintInput in = input_for(panel);
    int calls = 0;
    // The page painter draws through the same PanelPaint as the header, so what it records is
    // added to the panel's own region list.
    in.lighting_page = [&](PanelPaint& p) -> Result<void> {
        ++calls;
        p.record(lighting_region(LightingTag::QrLogin, 20, 60, 100, 90));
        return ok_result();
    };
    RecordingCanvas canvas;
    ASSERT_TRUE(paint(canvas, panel, in).ok());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(has_text(canvas, "灯光"));
    // Header regions come first, back and then reconnect, followed by what the page painter
    // recorded.
    expect_regions(panel.regions, {
                                      own(PanelKind::OpenPage, 12, 9, 40, 37, 0),
                                      lighting_region(LightingTag::Reconnect, 296, 9, 324, 37),
                                      lighting_region(LightingTag::QrLogin, 20, 60, 100, 90),
                                  });

    // A lamp opened from the list: no title, no back button.
    in.lighting.detail_open = true;
    canvas.reset();
    ASSERT_TRUE(paint(canvas, panel, in).ok());
    EXPECT_FALSE(has_text(canvas, "灯光"));
    EXPECT_EQ(panel.regions.front().kind, static_cast<std::uint32_t>(LightingTag::Reconnect));

    // The lighting painter's failure ends the frame.
    in.lighting_page = [](PanelPaint&) -> Result<void> {
        return Error{static_cast<HResult>(0x80004005), "lamp"};
    };
    // The header is already drawn when the callback fails; its error must not be lost on the way
    // out.
    EXPECT_FALSE(paint(canvas, panel, in).ok());
}

TEST(PanelPainter, HostedPanelClearsToItsBackgroundAndDrawsOnlyTheLightingPage) {
    struct Case {
        bool light;
        bool list;
        ColorF background;
    };
    const Case cases[] = {
        {true, true, rgba(245, 246, 248)},
        {true, false, rgba(255, 255, 255)},
        {false, true, rgba(20, 20, 22)},
        {false, false, rgba(30, 30, 34)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.light << c.list);
        // The page is Lighting and the host is switched afterwards, so the differences below come
        // from the host alone.
        QuickControlsPanel panel = panel_on(QuickPage::Lighting, 0xCB, true);
        panel.host = panel_host::Hosted{0, 0, 600, 400, 0, 1};
        PanelPaintInput in = input_for(panel, c.light);
        in.lighting.list_view = c.list;
        // Fills and records the same rectangle, which lets the checks below compare drawn
        // coordinates with recorded ones.
        in.lighting_page = [](PanelPaint& p) -> Result<void> {
            p.fill(RectF{12, 50, 100, 80}, 4, p.ink(20));
            p.record(lighting_region(LightingTag::BackToList, 12, 50, 100, 80));
            return ok_result();
        };
        RecordingCanvas canvas;
        ASSERT_TRUE(paint(canvas, panel, in).ok());
        const auto clears = canvas.ops<ClearOp>();
        ASSERT_EQ(clears.size(), 1U);
        EXPECT_EQ(clears[0].color, c.background);
        EXPECT_TRUE(canvas.texts().empty());  // no header, no footer
        // Drawing sits 38 DIP higher; the region keeps panel coordinates.
        EXPECT_NE(rect_at(canvas, RectF{12, 12, 100, 42}), nullptr);
        // The header's back and reconnect regions must be missing along with its texts, or
        // invisible controls would take clicks. The one region left keeps y = 50 although it is
        // drawn at 12, so pointer positions need the same 38 DIP added back.
        ASSERT_EQ(panel.regions.size(), 1U);
        EXPECT_FLOAT_EQ(panel.regions[0].y0, 50);
    }
}

TEST(PanelPainter, AFailedFrameReportsItsError) {
    QuickControlsPanel panel = panel_on(QuickPage::Overview);
    RecordingCanvas canvas;
    // The canvas fails from the start, and paint has to pass that on instead of reporting a
    // finished frame.
    canvas.fail(Error{static_cast<HResult>(0x88990001), "target lost"});
    EXPECT_FALSE(paint(canvas, panel, input_for(panel)).ok());
}

TEST(PanelPainter, IconSetBuildsEveryIcon) {
    const PanelIcons icons = build_panel_icons();
    for (PanelIcon icon :
         {PanelIcon::Wifi, PanelIcon::Bluetooth, PanelIcon::Lighting, PanelIcon::Moon,
          PanelIcon::Forward, PanelIcon::Back, PanelIcon::Refresh, PanelIcon::Check, PanelIcon::Eye,
          PanelIcon::EyeOff, PanelIcon::Volume, PanelIcon::Muted}) {
        SCOPED_TRACE(static_cast<int>(icon));
        ASSERT_TRUE(icons.contains(icon));
        // A path that was never filled in would have empty bounds, so the width shows that the
        // icon has a shape.
        EXPECT_GT(icons.at(icon).bounds.width(), 0);
    }
    // With icons the muted speaker is drawn in red; without them nothing is drawn.
    QuickControlsPanel panel = panel_on(QuickPage::Overview, kVolumeTileBit);
    panel.devices.muted = kStateOn;
    PanelPaintInput in = input_for(panel);
    // The input holds a pointer, so the icon set must outlive each paint that uses it.
    in.icons = &icons;
    RecordingCanvas canvas;
    ASSERT_TRUE(paint(canvas, panel, in).ok());
    bool red = false;
    for (const auto& op : canvas.ops<graphics::PathOp>()) {
        // Other icons are drawn in the same frame, so one red path among them is enough.
        red = red || solid(op.brush) == rgba(239, 98, 98, 235);
    }
    EXPECT_TRUE(red);
    // Icons are optional: without them the frame must still succeed, just with no paths in it.
    in.icons = nullptr;
    canvas.reset();
    ASSERT_TRUE(paint(canvas, panel, in).ok());
    EXPECT_TRUE(canvas.ops<graphics::PathOp>().empty());
}

}  // namespace
}  // namespace vellora::quick_controls
