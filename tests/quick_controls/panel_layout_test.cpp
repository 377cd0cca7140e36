/*
 * Checks how a quick controls panel gets its size and how that size reaches the window showing it.
 * A panel from panel_on is given rows, a host and a scale, then goes with the lamp facts through
 * quick_panel_size or relayout_quick_controls. Relayout speaks to the window through
 * PanelWindowOps, and FakeWindow keeps the arguments of calls that succeed, so the panel's own
 * frame can be compared with what the window was told. Popups are resized and placed from an
 * anchor, while hosted panels get a whole window plan. Panel sizes are in DIP, window positions
 * and rectangles in pixels.
 */
#include "quick_controls/panel_layout.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vellora::quick_controls {
namespace {

using quick_devices::OutputDevice;
using quick_devices::WifiNetwork;

// The starting height comes from the page and its masks, before rows or lamp facts exist. Content
// that a test adds afterwards is what gives relayout a different height to reach.
QuickControlsPanel panel_on(QuickPage page, std::uint32_t bits, bool lighting,
                            PanelHost host = panel_host::Popup{}) {
    appearance::Preferences prefs;
    prefs.QuickControls = bits;
    prefs.LightingEnabled = lighting;
    QuickControlsPanel panel = new_quick_controls_panel(
        page, prefs, appearance::Controls{32, 1.1, 10}, host, PixelPoint{1000, 900},
        PixelRect{0, 0, 1920, 1040}, DeviceStatus{}, Instant{});
    panel.frame.height = initial_page_height(page, panel.masks);
    return panel;
}

// The same Wi-Fi rows serve the Bluetooth and Background cases too, because the expected heights
// depend on how many rows there are and not on what they hold.
std::vector<PanelRow> wifi_rows(std::size_t n) {
    return std::vector<PanelRow>(n, PanelRow{WifiNetwork{}});
}

TEST(PanelLayout, HeightPerPageAndContent) {
    struct Case {
        std::string name;
        QuickPage page;
        std::uint32_t bits;
        bool lighting;
        std::size_t rows;
        // In initialiser order: QR login shown, lamp count, detail view open, and a flag that
        // counts for a single lamp's view. The login beats the lamps (306 with four of them) and
        // the detail view beats the grid (460 with three). The five-lamp grid is 494 even with the
        // last flag false.
        LightingLayoutFacts lamps;
        double height;
    };
    // Bit 0x80 is the lighting tile, so 0x4B is 0xCB without it. Its row costs 52: 332 drops to
    // 280 when the tile is unchosen or lighting is off, and grows to 384 when two lamps take a row
    // each. Wi-Fi starts at 120 and adds 48 a row up to five: 120 + 3 * 48 = 264, and eight rows
    // stop at 120 + 5 * 48 = 360.
    const std::vector<Case> cases = {
        {"overview, all tiles", QuickPage::Overview, 0xCB, true, 0, {}, 332},
        {"overview, two lamps add their row", QuickPage::Overview, 0xCB, true, 0, {false, 2}, 384},
        {"overview, three lamps add nothing", QuickPage::Overview, 0xCB, true, 0, {false, 3}, 332},
        {"overview, two lamps without the tile",
         QuickPage::Overview,
         0x4B,
         true,
         0,
         {false, 2},
         280},
        {"overview, two lamps with lighting off",
         QuickPage::Overview,
         0xCB,
         false,
         0,
         {false, 2},
         280},
        {"editor", QuickPage::Editor, 0, true, 0, {}, 274},
        {"wifi empty", QuickPage::Wifi, 0xCB, false, 0, {}, 120},
        {"wifi three", QuickPage::Wifi, 0xCB, false, 3, {}, 264},
        {"wifi eight scroll past five", QuickPage::Wifi, 0xCB, false, 8, {}, 360},
        {"bluetooth one", QuickPage::Bluetooth, 0xCB, false, 1, {}, 168},
        {"audio empty", QuickPage::Audio, 0xCB, false, 0, {}, 110},
        {"background six", QuickPage::Background, 0xCB, false, 6, {}, 350},
        {"dock", QuickPage::Dock, 0xCB, false, 0, {}, 260},
        {"lighting, qr login over lamps",
         QuickPage::Lighting,
         0xCB,
         true,
         0,
         {true, 4, false, true},
         306},
        {"lighting, two-lamp grid",
         QuickPage::Lighting,
         0xCB,
         true,
         0,
         {false, 2, false, true},
         494},
        {"lighting, five lamps, two rows shown",
         QuickPage::Lighting,
         0xCB,
         true,
         0,
         {false, 5, false, false},
         494},
        {"lighting, detail view", QuickPage::Lighting, 0xCB, true, 0, {false, 3, true, true}, 460},
        {"lighting, one lamp", QuickPage::Lighting, 0xCB, true, 0, {false, 1, false, true}, 460},
        {"lighting, no lamp", QuickPage::Lighting, 0xCB, true, 0, {}, 114},
    };
    for (const Case& c : cases) {
        QuickControlsPanel panel = panel_on(c.page, c.bits, c.lighting);
        panel.rows = wifi_rows(c.rows);
        const PanelSize size = quick_panel_size(panel, c.lamps);
        EXPECT_DOUBLE_EQ(size.height, c.height) << c.name;
        // A popup keeps this width for the lamp grid as well, whereas a hosted grid takes its
        // width from the host area.
        EXPECT_DOUBLE_EQ(size.width, kPanelWidth) << c.name;
        EXPECT_DOUBLE_EQ(size.fit, 1.0) << c.name;
    }
}

// Records what relayout asks of the window and fails when told to.
class FakeWindow final : public PanelWindowOps {
  public:
    // The optionals stay empty until a call succeeds, which separates "never asked" from "asked
    // for zero".
    std::optional<DipSize> popup_size;
    std::optional<PixelPoint> popup_position;
    std::optional<HostedWindowPlan> hosted;
    int painter_rebuilds = 0;
    int after_resizes = 0;
    bool focus_retaken = false;
    // Refuses popup and hosted changes alike, before anything is recorded. Rebuilding painter
    // resources still succeeds.
    bool fail = false;

    Result<void> resize_popup(DipSize size, PixelPoint position) override {
        if (fail) {
            return Error(kEFail, "resize failed");
        }
        popup_size = size;
        popup_position = position;
        return ok_result();
    }
    // The DIP size is not kept: tests read it from panel.frame and take the pixels from the plan.
    Result<void> replace_hosted_window(const HostedWindowPlan& plan, DipSize) override {
        if (fail) {
            return Error(kEFail, "window failed");
        }
        hosted = plan;
        return ok_result();
    }
    Result<void> recreate_painter_resources() override {
        ++painter_rebuilds;
        return ok_result();
    }
    void after_resize(bool retake_focus) override {
        ++after_resizes;
        focus_retaken = retake_focus;
    }
};

TEST(PanelLayout, PopupResizesAndStaysInTheWorkArea) {
    // The panel's lower right corner goes to the anchor, then the panel is pushed into the work
    // area: 1000 - 336 = 664, 900 - 360 = 540. At 1.5 it measures 504 x 540 pixels, giving 496,
    // 360. Past the right edge it stops at 1920 - 336 = 1584 and 1040 - 360 = 680. If it cannot
    // fit, as with 504 pixels in a 300-pixel area, the left and top edges win.
    struct Case {
        std::string name;
        double scale;
        PixelPoint anchor;
        PixelRect work_area;
        PixelPoint position;
    };
    // Wi-Fi page, eight rows: 336 x 360 DIP.
    const std::vector<Case> cases = {
        {"upper left of the anchor", 1, {1000, 900}, {0, 0, 1920, 1040}, {664, 540}},
        {"upper left at 1.5", 1.5, {1000, 900}, {0, 0, 1920, 1040}, {496, 360}},
        {"anchor near the left edge", 1, {100, 900}, {40, 0, 1920, 1040}, {40, 540}},
        {"anchor near the top", 1.5, {1000, 300}, {0, 20, 1920, 1040}, {496, 20}},
        {"anchor beyond the right edge", 1, {2500, 1200}, {0, 0, 1920, 1040}, {1584, 680}},
        {"work area narrower than the panel", 1.5, {300, 300}, {10, 20, 310, 320}, {10, 20}},
    };
    for (const Case& c : cases) {
        QuickControlsPanel panel = panel_on(QuickPage::Wifi, 0xCB, false);
        panel.frame.scale = c.scale;
        panel.anchor = c.anchor;
        panel.work_area = c.work_area;
        panel.rows = wifi_rows(8);
        FakeWindow window;
        ASSERT_TRUE(relayout_quick_controls(panel, {}, window).ok()) << c.name;
        // Guards the dereferences below; the fake sets position and size together.
        ASSERT_TRUE(window.popup_position) << c.name;
        EXPECT_EQ(*window.popup_position, c.position) << c.name;
        // The size is handed over in DIP, so it is 360 at scale 1.5 too.
        EXPECT_DOUBLE_EQ(window.popup_size->height, 360) << c.name;
        EXPECT_DOUBLE_EQ(panel.frame.height, 360) << c.name;
        EXPECT_EQ(window.after_resizes, 1) << c.name;
        // The scale is set before relayout and does not change during it, so the painter's
        // resources remain valid.
        EXPECT_EQ(window.painter_rebuilds, 0) << c.name;
    }
}

TEST(PanelLayout, SmallChangesAndFailedResizesLeaveTheFrame) {
    QuickControlsPanel panel = panel_on(QuickPage::Dock, 0xCB, false);
    // Off by 0.005 from the 260 that the Dock page wants, which is too little for a window call.
    panel.frame.height = 260.005;
    FakeWindow window;
    ASSERT_TRUE(relayout_quick_controls(panel, {}, window).ok());
    EXPECT_FALSE(window.popup_size);
    EXPECT_EQ(window.after_resizes, 0);

    // Wi-Fi without rows wants 120, a real change, so this time the window is asked and refuses.
    panel.page = QuickPage::Wifi;
    window.fail = true;
    const Result<void> failed = relayout_quick_controls(panel, {}, window);
    ASSERT_FALSE(failed.ok());
    EXPECT_DOUBLE_EQ(panel.frame.height, 260.005);  // the window did not change, nor the frame
    EXPECT_EQ(window.after_resizes, 0);

    // The retry works because the frame still holds the old height. Had the failed call stored
    // 120, this one would find no difference and leave the window at its old size.
    window.fail = false;
    panel.focus_held = true;
    ASSERT_TRUE(relayout_quick_controls(panel, {}, window).ok());
    EXPECT_DOUBLE_EQ(panel.frame.height, 120);
    EXPECT_TRUE(window.focus_retaken);
}

TEST(PanelLayout, HostedPanelFitsTheSettingsWindowArea) {
    struct Case {
        std::string name;
        panel_host::Hosted host;
        LightingLayoutFacts lamps;
        // Panel width in DIP before the fit is applied: a grid that fills 1100 at fit 1.16 is laid
        // out about 948 wide.
        double width;
        double height;
        double fit;
        // Rounded once, after fit and host scale: 456 * 1.16 = 528.96 gives 529, and times 1.5
        // gives 793. Scaling the already rounded 529 would end at 794.
        PixelRect rect;
    };
    // A host lists its edges in DIP and, last, its scale. The narrow panel's area starts 12 in and
    // 24 down and ends 326 before the host's right edge: 600 - 326 - 12 = 262. The window leaves
    // out the 38 DIP title strip, so its height is (460 - 38) * 262 / 336, about 329. The grid
    // uses the full host width.
    const std::vector<Case> cases = {
        // One lamp: the narrow panel at the host's upper left, shrunk to 262 / 336.
        {"narrow, scale 1",
         {0, 0, 600, 500, 0, 1},
         {false, 1, false, true},
         336,
         460,
         262.0 / 336,
         {12, 24, 274, 24 + 329}},
        {"narrow, scale 1.5",
         {0, 0, 600, 500, 0, 1.5},
         {false, 1, false, true},
         336,
         460,
         262.0 / 336,
         {18, 36, 18 + 393, 36 + 494}},
        // A wide host area keeps the narrow panel at its natural size.
        {"narrow in a wide area",
         {20, 40, 1200, 700, 0, 1},
         {false, 0, false, false},
         336,
         114,
         1,
         {32, 64, 32 + 336, 64 + 76}},
        // Three lamps: two grid rows, the fit capped at 1.16.
        {"grid, scale 1",
         {0, 0, 1100, 600, 0, 1},
         {false, 3, false, true},
         1100 / 1.16,
         494,
         1.16,
         {0, 0, 1100, 529}},
        {"grid, scale 1.5",
         {0, 0, 1100, 600, 0, 1.5},
         {false, 3, false, true},
         1100 / 1.16,
         494,
         1.16,
         {0, 0, 1650, 793}},
        // A lower host area: its height decides the fit.
        {"grid, lower area",
         {0, 0, 700, 500, 0, 1},
         {false, 4, false, true},
         700 / (500.0 / 456),
         494,
         500.0 / 456,
         {0, 0, 700, 500}},
        // Too low to grow: the panel keeps its size and the area's width.
        {"grid, short area",
         {0, 0, 600, 300, 0, 1},
         {false, 4, false, true},
         600,
         494,
         1,
         {0, 0, 600, 456}},
        // Below 510 DIP the grid keeps one column at the area's width.
        {"grid, narrow area",
         {0, 0, 400, 600, 0, 1},
         {false, 2, false, true},
         400,
         494,
         1,
         {0, 0, 400, 456}},
    };
    for (const Case& c : cases) {
        QuickControlsPanel panel = panel_on(QuickPage::Lighting, 0xCB, true, c.host);
        // Differs from each expected height, so every case has a change to carry out.
        panel.frame.height = 83;
        FakeWindow window;
        ASSERT_TRUE(relayout_quick_controls(panel, c.lamps, window).ok()) << c.name;
        ASSERT_TRUE(window.hosted) << c.name;
        EXPECT_NEAR(panel.frame.width, c.width, 1e-9) << c.name;
        EXPECT_DOUBLE_EQ(panel.frame.height, c.height) << c.name;
        EXPECT_NEAR(window.hosted->fit, c.fit, 1e-9) << c.name;
        // The frame's scale combines fit and host scale, so one factor leads from panel DIP to
        // pixels.
        EXPECT_NEAR(panel.frame.scale, c.fit * c.host.scale, 1e-9) << c.name;
        EXPECT_EQ(window.hosted->rect, c.rect) << c.name;
        EXPECT_FALSE(window.popup_size) << c.name;
    }
}

TEST(PanelLayout, HostedWindowNeverDegenerates) {
    // A host area with no width must not give a window of no size or a scale of zero, which
    // would make every later point conversion divide by zero.
    const panel_host::Hosted empty{100, 100, 100, 100, 0, 1.25F};
    // With no width to fit into, the fit falls back to 1 and the host's scale acts alone: 336 *
    // 1.25 = 420. The height would be 30 - 38, below zero.
    const HostedWindowPlan plan = hosted_window_plan(empty, 336, 30, 1);
    EXPECT_DOUBLE_EQ(plan.fit, 1);
    EXPECT_DOUBLE_EQ(plan.scale, 1.25);
    EXPECT_EQ(plan.rect.width(), 420);
    EXPECT_EQ(plan.rect.height(), 1);  // shorter than the title strip: still one pixel

    const panel_host::Hosted tiny{0, 0, 0.1F, 10, 0, 1};
    // Shrinking 336 DIP into 0.1 would round both sides to zero pixels without a lower bound.
    const HostedWindowPlan small = hosted_window_plan(tiny, 336, 460, 1);
    EXPECT_GE(small.rect.width(), 1);
    EXPECT_GE(small.rect.height(), 1);
    EXPECT_GT(small.scale, 0);

    // The narrow panel's area keeps at least one DIP when the host leaves less than 326.
    const panel_host::Hosted area = hosted_panel_area({0, 0, 200, 300, 0, 1}, false);
    // The right edge would be 200 - 326, left of the left edge, so it moves to 12 + 1.
    EXPECT_FLOAT_EQ(area.x0, 12);
    EXPECT_FLOAT_EQ(area.x1, 13);
}

TEST(PanelLayout, HostedRescaleRebuildsPainterResources) {
    QuickControlsPanel panel =
        panel_on(QuickPage::Lighting, 0xCB, true, panel_host::Hosted{0, 0, 1100, 600, 0, 1});
    panel.frame.height = 83;
    FakeWindow window;
    ASSERT_TRUE(relayout_quick_controls(panel, {false, 3, false, true}, window).ok());
    EXPECT_EQ(window.painter_rebuilds, 1);  // 1 -> 1.16

    // The detail view: back to the narrow panel, never enlarged past scale 1.
    ASSERT_TRUE(relayout_quick_controls(panel, {false, 3, true, true}, window).ok());
    // The narrow area is 1100 - 326 - 12 = 762 wide, more than twice 336, and still the fit stops
    // at 1.
    EXPECT_DOUBLE_EQ(panel.frame.scale, 1);
    EXPECT_EQ(window.painter_rebuilds, 2);

    // Same scale, new height: no new resources.
    ASSERT_TRUE(relayout_quick_controls(panel, {false, 3, true, false}, window).ok());
    EXPECT_DOUBLE_EQ(panel.frame.height, 114);
    EXPECT_EQ(window.painter_rebuilds, 2);
}

TEST(PanelLayout, PointInPanel) {
    // The far edges are outside: 336 * 1.5 = 504 and 92 * 1.5 = 138, so offset 503, 137 is the
    // last pixel inside. A hosted window begins below the 38 DIP title strip, which leaves 54 DIP,
    // or 108 pixels at scale 2. For the far point, the difference from the origin does not fit in
    // 32 bits.
    struct Case {
        std::string name;
        bool hosted;
        double scale;
        PixelPoint screen;
        bool inside;
    };
    // Window origin (100, 200); panel 336 x 92 DIP.
    const std::vector<Case> cases = {
        {"top-left corner", false, 1.5, {100, 200}, true},
        {"last pixel", false, 1.5, {100 + 503, 200 + 137}, true},
        {"right edge", false, 1.5, {100 + 504, 250}, false},
        {"bottom edge", false, 1.5, {150, 200 + 138}, false},
        {"left of the panel", false, 1, {99, 250}, false},
        {"hosted, first shown row", true, 1, {100, 200}, true},
        {"hosted, title strip", true, 1, {100, 199}, false},
        {"hosted, bottom edge", true, 2, {150, 200 + 108}, false},
        {"hosted, above the bottom edge", true, 2, {150, 200 + 107}, true},
        {"far away", false, 1, {INT32_MIN, INT32_MAX}, false},
    };
    for (const Case& c : cases) {
        QuickControlsPanel panel = panel_on(QuickPage::Overview, 0, false);
        if (c.hosted) {
            // An empty host is enough: its kind takes away the title strip, while the scale is
            // read from the frame set next.
            panel.host = panel_host::Hosted{};
        }
        panel.frame = PanelFrame{336, 92, 1, c.scale};
        EXPECT_EQ(quick_controls_contains(panel, {100, 200}, c.screen), c.inside) << c.name;
    }
}

}  // namespace
}  // namespace vellora::quick_controls
