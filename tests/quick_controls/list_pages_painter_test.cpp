/*
 * Paints panel states into a RecordingCanvas and checks the drawing commands together with the hit
 * regions that painting leaves in panel.regions. Most tests take a panel from panel_on, set its
 * rows, selection or text, paint once, and then look up shapes by exact geometry and labels by
 * text. Painting has to come before any look at the regions, because the same call fills them. The
 * expected coordinates are literals from one layout, with rows 48 apart in a card that shows at
 * most five, so a layout change touches the lookup helpers as well as the tests.
 */
#include "quick_controls/list_pages_painter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "graphics/recording_canvas.hpp"

namespace vellora::quick_controls {
namespace {

using graphics::ColorF;
using graphics::EllipseOp;
using graphics::RecordingCanvas;
using graphics::RectF;
using graphics::RectOp;
using graphics::rgba;
using graphics::TextOp;
using quick_devices::BluetoothRow;
using quick_devices::OutputDevice;
using quick_devices::WifiNetwork;

// Both radios start on so that the list pages show their rows or the plain empty text; tests about
// a radio that is off overwrite these fields afterwards. The 32, 1.25 and 0 passed as controls are
// the values the Dock page test expects to read back as "32 px", "1.25×" and "0 px".
QuickControlsPanel panel_on(QuickPage page) {
    QuickControlsPanel panel = new_quick_controls_panel(
        page, appearance::Preferences{}, appearance::Controls{32, 1.25, 0}, panel_host::Popup{},
        PixelPoint{}, PixelRect{}, DeviceStatus{}, Instant{});
    panel.frame.height = 360;
    panel.devices.wifi_radio = kStateOn;
    panel.devices.bluetooth_radio = kStateOn;
    return panel;
}

// The base network is secured, connectable and has no profile name, which is the state that asks
// for a password. Tests reach the other states by changing single fields of it. The quality of 70
// is what appears as "信号 70%" in the expected status texts.
WifiNetwork network(std::string name, bool connected = false) {
    WifiNetwork n;
    n.name = std::move(name);
    n.connected = connected;
    n.connectable = true;
    n.auth_algorithm = quick_devices::kAuthRsnaPsk;
    n.cipher_algorithm = quick_devices::kCipherCcmp;
    n.security_enabled = true;
    n.signal_quality = 70;
    return n;
}

std::vector<PanelRow> networks(std::size_t n) {
    std::vector<PanelRow> rows;
    for (std::size_t i = 0; i < n; ++i) {
        rows.emplace_back(network("Net " + std::to_string(i)));
    }
    return rows;
}

// Name has to be assigned before ImagePath: the parameter has been moved from by then, so the path
// is built from a.Name.
appearance::App app(std::string name) {
    appearance::App a;
    a.Name = std::move(name);
    a.ImagePath = "C:\\Apps\\" + a.Name + ".exe";
    return a;
}

// Takes the panel by mutable reference because painting writes its hit regions. Callers assert
// ok() on the result before they read the canvas or the regions. Tests that need more than the
// light flag, such as icons, build their own PanelPaintInput.
Result<void> paint(RecordingCanvas& canvas, QuickControlsPanel& panel, bool light = true) {
    PanelPaintInput in;
    in.light = light;
    return paint_quick_controls(canvas, panel, in);
}

// The returned pointers refer to elements of panel.regions, so they hold only while the panel
// lives and that vector is unchanged; call this again after another paint.
std::vector<const PanelHitRegion*> of_kind(const QuickControlsPanel& panel, PanelKind kind) {
    std::vector<const PanelHitRegion*> out;
    for (const auto& r : panel.regions) {
        // Regions store their kind as a raw 32-bit number, hence the cast before comparing.
        if (r.kind == static_cast<std::uint32_t>(kind)) {
            out.push_back(&r);
        }
    }
    return out;
}

// Returns the first filled rectangle whose four edges each lie within 1e-3 of the wanted ones, or
// nullptr. Outlines are skipped, so a border drawn on the same bounds is not mistaken for the
// fill. The tolerance absorbs float rounding in computed positions.
const RectOp* rect_at(const RecordingCanvas& c, const RectF& r) {
    for (const auto& cmd : c.commands()) {
        if (const auto* op = std::get_if<RectOp>(&cmd.op)) {
            if (!op->stroke && std::abs(op->rect.left - r.left) < 1e-3 &&
                std::abs(op->rect.top - r.top) < 1e-3 &&
                std::abs(op->rect.right - r.right) < 1e-3 &&
                std::abs(op->rect.bottom - r.bottom) < 1e-3) {
                return op;
            }
        }
    }
    return nullptr;
}

// A brush with no solid colour gives components of -1, which match no colour expected here, so the
// comparison fails without dereferencing a null pointer.
ColorF solid(const graphics::Brush& b) {
    const ColorF* c = b.solid_color();
    return c != nullptr ? *c : ColorF{-1, -1, -1, -1};
}

// Separators are the zero-radius fills of the rows.
std::vector<RectF> separators(const RecordingCanvas& c) {
    std::vector<RectF> out;
    for (const RectOp& op : c.ops<RectOp>()) {
        // The left edge of 26 is what tells a separator from other square-cornered fills. The
        // exact float comparison works because 26 is exactly representable.
        if (!op.stroke && op.radius == 0 && op.rect.left == 26) {
            out.push_back(op.rect);
        }
    }
    return out;
}

// The bar is recognised only by its left edge at 318, so moving it in the layout requires changing
// this number too. A nullptr result means that no bar was drawn, which is what a list that fits
// should give.
const RectOp* scrollbar(const RecordingCanvas& c) {
    for (const auto& cmd : c.commands()) {
        if (const auto* op = std::get_if<RectOp>(&cmd.op); op && op->rect.left == 318) {
            return op;
        }
    }
    return nullptr;
}

TEST(ListPagesPainter, WifiHeaderSwitchAndRowsInDrawingOrder) {
    QuickControlsPanel panel = panel_on(QuickPage::Wifi);
    panel.devices.wifi_name = "Net 0";
    panel.rows = {PanelRow{network("Net 0", true)}, PanelRow{network("Cafe")}};
    RecordingCanvas canvas;
    ASSERT_TRUE(paint(canvas, panel).ok());
    const std::vector<std::uint32_t> want{35, 41, 37, 42, 42};  // back, refresh, switch, rows
    std::vector<std::uint32_t> got;
    for (const auto& r : panel.regions) {
        got.push_back(r.kind);
    }
    EXPECT_EQ(got, want);
    const PanelHitRegion& sw = panel.regions[2];
    // For the switch, small carries the bit of the tile it toggles; for rows, large carries the
    // row index.
    EXPECT_EQ(sw.small, kWifiTileBit);
    EXPECT_EQ((RectF{sw.x0, sw.y0, sw.x1, sw.y1}), (RectF{246, 13, 290, 41}));
    const PanelHitRegion& row1 = panel.regions[4];
    EXPECT_EQ(row1.large, 1U);
    // Row 0 starts at y 60, so row 1 starts at 60 + 48 = 108. It is 44 high and ends at 152, which
    // leaves a gap of 4 before the next row.
    EXPECT_EQ((RectF{row1.x0, row1.y0, row1.x1, row1.y1}), (RectF{16, 108, 320, 152}));
    for (const char* t : {"Wi-Fi 网络", "已连接", "需要密码 · 信号 70%", "连接"}) {
        EXPECT_NE(canvas.find_text(t), nullptr) << t;
    }
    // The subtitle names the connected network; its row's status is in the accent.
    const auto* sub = canvas.find_text("Net 0");
    ASSERT_NE(sub, nullptr);
    // "Net 0" is also the name of the first row. A top of 31 lies above the card, which starts at
    // 54, so the text found is the one in the header.
    EXPECT_EQ(std::get<TextOp>(sub->op).box.top, 31);
    EXPECT_EQ(std::get<TextOp>(canvas.find_text("已连接")->op).color, rgba(16, 185, 129));
    // Two rows: card of 48 x 2 + 8 from y 54, no scrollbar, only the first row has a separator.
    EXPECT_NE(rect_at(canvas, RectF{12, 54, 324, 158}), nullptr);
    EXPECT_EQ(scrollbar(canvas), nullptr);
    EXPECT_EQ(separators(canvas).size(), 1U);
}

TEST(ListPagesPainter, LongListsScrollNarrowAndCarryWholeListIndexes) {
    // Eight rows with five visible give a largest useful scroll of 3, and the thumb can travel 228
    // - 142.5 = 85.5. Scroll 2 therefore puts its top at 64 + 85.5 * 2 / 3 = 121, and scroll 3 at
    // 149.5. Larger offsets still shorten the set of drawn rows, down to none from 8 on, while the
    // thumb stays at 149.5.
    struct Case {
        std::size_t scroll;
        std::vector<std::uint64_t> indexes;
        float thumb_top;
    };
    // 8 rows: card 248, track 228 from y 64, thumb max(5*228/8, 24) = 142.5.
    const Case cases[] = {
        {0, {0, 1, 2, 3, 4}, 64},
        {2, {2, 3, 4, 5, 6}, 64 + (228 - 142.5F) * 2 / 3},
        {3, {3, 4, 5, 6, 7}, 64 + (228 - 142.5F)},
        {6, {6, 7}, 64 + (228 - 142.5F)},  // past the last full page: the thumb stays on track
        {8, {}, 64 + (228 - 142.5F)},
        {50, {}, 64 + (228 - 142.5F)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scroll);
        QuickControlsPanel panel = panel_on(QuickPage::Wifi);
        panel.rows = networks(8);
        panel.list_scroll = c.scroll;
        RecordingCanvas canvas;
        ASSERT_TRUE(paint(canvas, panel).ok());
        std::vector<std::uint64_t> got;
        for (const PanelHitRegion* r : of_kind(panel, PanelKind::SelectRow)) {
            // The index counts from the start of the whole list and not from the first visible
            // row: at scroll 2 the top row reports 2. Code that handles a click can then use it
            // without adding the scroll offset.
            got.push_back(r->large);
            // With a scrollbar the rows end at 314 instead of 320, which keeps them clear of the
            // bar at 318.
            EXPECT_FLOAT_EQ(r->x1, 314);
        }
        EXPECT_EQ(got, c.indexes);
        const RectOp* bar = scrollbar(canvas);
        ASSERT_NE(bar, nullptr);
        EXPECT_NEAR(bar->rect.top, c.thumb_top, 1e-3);
        EXPECT_NEAR(bar->rect.bottom - bar->rect.top, 142.5F, 1e-3);
        // At full scroll the thumb ends at 149.5 + 142.5 = 292, exactly the end of the track, so
        // the check needs a small tolerance.
        EXPECT_LE(bar->rect.bottom, 64 + 228 + 1e-3);
        // The card and the action bar stay.
        EXPECT_NE(rect_at(canvas, RectF{12, 54, 324, 302}), nullptr);
        EXPECT_NE(canvas.find_text("连接"), nullptr);
        // The last drawn row keeps its separator when fewer than five remain.
        const std::size_t drawn = c.indexes.size();
        EXPECT_EQ(separators(canvas).size(), drawn == 5 ? 4U : drawn);
    }
}

// Covers the dark variant, since paint gets light = false. The three rows are paired only, neither
// paired nor connected, and both at once; the last one is expected to read as connected, so that
// state wins over paired.
TEST(ListPagesPainter, SelectedRowIsAccentedAndHasNoSeparator) {
    QuickControlsPanel panel = panel_on(QuickPage::Bluetooth);
    BluetoothRow paired{"Headset", "id1", {}, true, false, false};
    BluetoothRow fresh{"Mouse", "id2", {}, false, false, false};
    BluetoothRow linked{"Keyboard", "id3", {}, true, true, false};
    panel.rows = {PanelRow{paired}, PanelRow{fresh}, PanelRow{linked}};
    panel.selected = 1;
    RecordingCanvas canvas;
    ASSERT_TRUE(paint(canvas, panel, false).ok());
    const RectOp* sel = rect_at(canvas, RectF{16, 108, 320, 152});
    ASSERT_NE(sel, nullptr);
    // The selection fill uses the same accent colour as the connected status text, at alpha 42 so
    // that the row stays readable through it.
    EXPECT_EQ(solid(sel->brush), rgba(16, 185, 129, 42));
    EXPECT_EQ(separators(canvas).size(), 1U);  // row 0 only: row 1 selected, row 2 last
    for (const char* t : {"已配对", "可配对", "已连接", "配对"}) {
        EXPECT_NE(canvas.find_text(t), nullptr) << t;
    }
    // The selected row is the unpaired one, so the pair button can be pressed and has its region.
    ASSERT_EQ(of_kind(panel, PanelKind::RowAction).size(), 1U);
    EXPECT_FLOAT_EQ(of_kind(panel, PanelKind::RowAction)[0]->x0, 250);
}

TEST(ListPagesPainter, ActionBarByPageSelectionAndBusySlot) {
    // Here action and unpin say whether the button has a hit region, not whether its label is
    // drawn. The label must be found in each case, even when nothing is selected or the button is
    // disabled.
    struct Case {
        const char* name;
        QuickPage page;
        std::vector<PanelRow> rows;
        std::optional<std::size_t> selected;
        bool busy;
        const char* label;
        bool action;
        bool unpin;
    };
    OutputDevice speakers{"s", "扬声器", true};
    OutputDevice headphones{"h", "耳机", false};
    const std::vector<Case> cases = {
        {"no selection names the first row",
         QuickPage::Audio,
         {PanelRow{speakers}, PanelRow{headphones}},
         std::nullopt,
         false,
         "切换输出",
         false,
         false},
        {"default output cannot be switched to",
         QuickPage::Audio,
         {PanelRow{speakers}},
         0,
         false,
         "切换输出",
         false,
         false},
        {"another output",
         QuickPage::Audio,
         {PanelRow{speakers}, PanelRow{headphones}},
         1,
         false,
         "切换输出",
         true,
         false},
        {"app selected",
         QuickPage::Background,
         {PanelRow{app("Notes")}},
         0,
         false,
         "固定",
         true,
         true},
        {"app without selection",
         QuickPage::Background,
         {PanelRow{app("Notes")}},
         std::nullopt,
         false,
         "固定",
         false,
         false},
        {"busy slot",
         QuickPage::Background,
         {PanelRow{app("Notes")}},
         0,
         true,
         "固定",
         false,
         false},
        {"connected network",
         QuickPage::Wifi,
         {PanelRow{network("Home", true)}},
         0,
         false,
         "连接",
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuickControlsPanel panel = panel_on(c.page);
        panel.rows = c.rows;
        panel.selected = c.selected;
        // Declared outside the if so that the sender returned by start() is still held while the
        // panel is painted.
        Sender<ActionResult> worker;
        if (c.busy) {
            worker = panel.action.start();
        }
        RecordingCanvas canvas;
        ASSERT_TRUE(paint(canvas, panel).ok());
        ASSERT_NE(canvas.find_text(c.label), nullptr);
        const ColorF label = std::get<TextOp>(canvas.find_text(c.label)->op).color;
        // The label colour and the region have to agree: white goes with a button that can be
        // pressed, grey with one that has no RowAction region.
        EXPECT_EQ(label, c.action ? rgba(255, 255, 255) : rgba(85, 93, 108));
        EXPECT_EQ(of_kind(panel, PanelKind::RowAction).size(), c.action ? 1U : 0U);
        EXPECT_EQ(of_kind(panel, PanelKind::RowUnpin).size(), c.unpin ? 1U : 0U);
        EXPECT_EQ(canvas.find_text("取消固定") != nullptr, c.unpin);
        if (c.page == QuickPage::Audio) {
            // A wider button on the Audio page: 84 DIPs.
            const float top = 44 + 48 * static_cast<float>(c.rows.size()) + 8 + 10;
            EXPECT_NE(rect_at(canvas, RectF{240, top, 324, top + 34}), nullptr);
        }
    }
}

// The order of precedence matters here: a busy slot shows the searching text even with the radio
// off, and the radio hint comes before the "nothing found" text. Audio has no radio, so it shows
// "nothing found" although both radio states are off.
TEST(ListPagesPainter, EmptyListTexts) {
    struct Case {
        QuickPage page;
        std::uint8_t radio;
        bool busy;
        const char* text;
    };
    const Case cases[] = {
        {QuickPage::Wifi, kStateOff, false, "开启 Wi-Fi 后可选择网络。"},
        {QuickPage::Bluetooth, kStateOff, false, "开启蓝牙后可选择设备。"},
        {QuickPage::Wifi, kStateOn, false, "未找到可用项目"},
        {QuickPage::Audio, kStateOff, false, "未找到可用项目"},
        {QuickPage::Wifi, kStateOff, true, "正在搜索…"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QuickControlsPanel panel = panel_on(c.page);
        panel.devices.wifi_radio = c.radio;
        panel.devices.bluetooth_radio = c.radio;
        Sender<ActionResult> worker;
        if (c.busy) {
            worker = panel.action.start();
        }
        RecordingCanvas canvas;
        ASSERT_TRUE(paint(canvas, panel).ok());
        EXPECT_NE(canvas.find_text(c.text), nullptr);
        EXPECT_TRUE(of_kind(panel, PanelKind::RowAction).empty());
        // A busy slot takes the radio switch's region away.
        const bool radio_page = c.page != QuickPage::Audio;
        // The switch keeps its region while the radio is off, since it is the way to turn the
        // radio back on.
        EXPECT_EQ(of_kind(panel, PanelKind::TileSwitch).size(), radio_page && !c.busy ? 1U : 0U);
    }
}

// The box shows the placeholder, one dot per typed byte, or the plain text. The caret "|" is added
// only when focus is held and the caret is in its visible phase, so "abc" without focus gives
// three dots and no caret. With focus and the caret off, an empty box shows the placeholder again,
// but in the normal text colour instead of grey.
TEST(ListPagesPainter, PasswordBoxShowsDotsTextOrPlaceholder) {
    struct Case {
        const char* name;
        std::string typed;
        bool show;
        bool entry;
        bool caret;
        std::string shown;
        ColorF colour;
    };
    // The dot takes several bytes in UTF-8, so the string is built by appending, not with a
    // repeated char. The cap of 22 applies to the dots alone: 30 typed characters give 22 dots,
    // and the caret follows them. The two characters of "密码" are six bytes and give six dots.
    std::string dots22;
    for (int i = 0; i < 22; ++i) {
        dots22 += "●";
    }
    const std::vector<Case> cases = {
        {"placeholder", "", false, false, true, "输入 Wi-Fi 密码", rgba(85, 93, 108)},
        {"caret only", "", false, true, true, "|", rgba(32, 36, 44)},
        {"entry, caret off", "", false, true, false, "输入 Wi-Fi 密码", rgba(32, 36, 44)},
        {"dots", "abc", false, false, true, "●●●", rgba(32, 36, 44)},
        {"dots capped", std::string(30, 'x'), false, true, true, dots22 + "|", rgba(32, 36, 44)},
        {"one dot per byte", "密码", false, false, true, "●●●●●●", rgba(32, 36, 44)},
        {"shown", "secret", true, true, false, "secret", rgba(32, 36, 44)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuickControlsPanel panel = panel_on(QuickPage::Wifi);
        panel.rows = {PanelRow{network("Cafe")}};
        panel.selected = 0;
        panel.text = SecretBuffer(c.typed);
        panel.show_password = c.show;
        panel.focus_held = c.entry;
        panel.caret_visible = c.caret;
        RecordingCanvas canvas;
        ASSERT_TRUE(paint(canvas, panel).ok());
        const auto* text = canvas.find_text(c.shown);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::get<TextOp>(text->op).color, c.colour);
        // One row makes the card end at 54 + 48 + 8 = 110, and the gap of 10 puts the box at 120.
        // The text stops at 210, just before the reveal button at 212, so the two do not overlap.
        EXPECT_EQ((std::get<TextOp>(text->op).box), (RectF{22, 120, 210, 154}));
        ASSERT_EQ(of_kind(panel, PanelKind::PasswordField).size(), 1U);
        ASSERT_EQ(of_kind(panel, PanelKind::PasswordReveal).size(), 1U);
        EXPECT_FLOAT_EQ(of_kind(panel, PanelKind::PasswordReveal)[0]->x0, 212);
    }
}

TEST(ListPagesPainter, PasswordBoxOnlyForKeyedNetworksAndWithoutControlsWhileBusy) {
    // Applies one change to a fresh keyed network, so each case differs from the base only in what
    // its lambda sets.
    auto with = [](auto change) {
        WifiNetwork n = network("Cafe");
        change(n);
        return n;
    };
    struct Case {
        const char* name;
        WifiNetwork net;
        bool box;
    };
    const std::vector<Case> cases = {
        {"keyed", network("Cafe"), true},
        {"saved profile", with([](WifiNetwork& n) { n.profile_name = "Cafe"; }), false},
        {"open", with([](WifiNetwork& n) {
             n.auth_algorithm = quick_devices::kAuthOpen;
             n.cipher_algorithm = quick_devices::kCipherNone;
             n.security_enabled = false;
         }),
         false},
        {"connected", network("Cafe", true), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuickControlsPanel panel = panel_on(QuickPage::Wifi);
        panel.rows = {PanelRow{c.net}};
        panel.selected = 0;
        RecordingCanvas canvas;
        ASSERT_TRUE(paint(canvas, panel).ok());
        // The field appears only where a password is still needed: a saved profile, an open
        // network and an existing connection each remove it.
        EXPECT_EQ(of_kind(panel, PanelKind::PasswordField).size(), c.box ? 1U : 0U);
    }
    QuickControlsPanel panel = panel_on(QuickPage::Wifi);
    panel.rows = {PanelRow{network("Cafe")}};
    panel.selected = 0;
    // Icons are supplied so that their paths reach the canvas and can be counted at the end.
    const PanelIcons icons = build_panel_icons();
    PanelPaintInput in;
    in.light = true;
    in.icons = &icons;
    // Starting the action makes the panel busy. The box must then stay visible but lose both of
    // its regions, so that clicks cannot reach it.
    Sender<ActionResult> worker = panel.action.start();
    RecordingCanvas canvas;
    ASSERT_TRUE(paint_quick_controls(canvas, panel, in).ok());
    EXPECT_NE(canvas.find_text("输入 Wi-Fi 密码"), nullptr);  // the box is still drawn
    EXPECT_TRUE(of_kind(panel, PanelKind::PasswordField).empty());
    EXPECT_TRUE(of_kind(panel, PanelKind::PasswordReveal).empty());
    // No eye icon: the paths drawn are the header's back and refresh only.
    EXPECT_EQ(canvas.ops<graphics::PathOp>().size(), 2U);
}

// Calls wifi_row_status directly, without painting. A network counts as open here with open
// authentication, no cipher and security off. Turning security off alone leaves the key settings
// in place, and that contradictory mix falls back to the text asking for an existing Windows
// profile, as does SAE combined with TKIP.
TEST(ListPagesPainter, WifiRowStatusRules) {
    auto with = [](auto change) {
        WifiNetwork n = network("x");
        change(n);
        return n;
    };
    struct Case {
        WifiNetwork net;
        const char* status;
    };
    const std::vector<Case> cases = {
        {network("x", true), "已连接"},
        {with([](WifiNetwork& n) { n.profile_name = "x"; }), "已保存 · 信号 70%"},
        {with([](WifiNetwork& n) { n.connectable = false; }), "需要已有 Windows 网络配置"},
        {with([](WifiNetwork& n) {
             n.auth_algorithm = quick_devices::kAuthOpen;
             n.cipher_algorithm = quick_devices::kCipherNone;
             n.security_enabled = false;
         }),
         "开放网络 · 信号 70%"},
        {network("x"), "需要密码 · 信号 70%"},
        {with([](WifiNetwork& n) {
             n.auth_algorithm = quick_devices::kAuthWpa3Sae;
             n.cipher_algorithm = quick_devices::kCipherTkip;
         }),
         "需要已有 Windows 网络配置"},
        {with([](WifiNetwork& n) { n.security_enabled = false; }), "需要已有 Windows 网络配置"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wifi_row_status(c.net), c.status);
    }
}

TEST(ListPagesPainter, DockPageSlidersValuesAndRestoreButton) {
    QuickControlsPanel panel = panel_on(QuickPage::Dock);
    // The hovered region has an empty rectangle, so only its kind and its last argument, 1, can
    // pick out the second slider. That is why "1.25×" is expected in the dark text colour while
    // "32 px" stays grey.
    panel.hovered = panel_region(PanelKind::DockControlSlider, 0, 0, 0, 0, 0, 1);
    RecordingCanvas canvas;
    ASSERT_TRUE(paint(canvas, panel).ok());
    const std::vector<std::uint32_t> want{35, 48, 48, 48, 49};  // back, no refresh
    std::vector<std::uint32_t> got;
    for (const auto& r : panel.regions) {
        got.push_back(r.kind);
    }
    EXPECT_EQ(got, want);
    for (std::uint64_t i = 0; i < 3; ++i) {
        const PanelHitRegion& r = panel.regions[1 + i];
        EXPECT_EQ(r.large, i);
        // The sliders repeat every 50: the third one, i = 2, covers y 168 to 197.
        EXPECT_EQ((RectF{r.x0, r.y0, r.x1, r.y1}),
                  (RectF{16, 68 + 50.0F * i, 320, 97 + 50.0F * i}));
    }
    EXPECT_EQ(std::get<TextOp>(canvas.find_text("32 px")->op).color, rgba(85, 93, 108));
    EXPECT_EQ(std::get<TextOp>(canvas.find_text("1.25×")->op).color, rgba(32, 36, 44));
    EXPECT_NE(canvas.find_text("0 px"), nullptr);
    EXPECT_NE(canvas.find_text("恢复默认"), nullptr);
    // Knobs at 0.5, 1/3 and 0 of 24..312: the white knob circles.
    std::vector<float> knobs;
    for (const EllipseOp& e : canvas.ops<EllipseOp>()) {
        if (e.brush.solid_color() && *e.brush.solid_color() == rgba(255, 255, 255)) {
            knobs.push_back(e.center.x);
        }
    }
    // Knob centres are 24 plus the fraction of the 288 wide track: 24 + 144 = 168, 24 + 96 = 120,
    // and 24 for a value at its minimum.
    ASSERT_EQ(knobs.size(), 3U);
    EXPECT_NEAR(knobs[0], 168, 1e-3);
    EXPECT_NEAR(knobs[1], 120, 1e-3);
    EXPECT_NEAR(knobs[2], 24, 1e-3);
}

TEST(ListPagesPainter, DockSlidersOutsideTheirRangesStayOnTrack) {
    QuickControlsPanel panel = panel_on(QuickPage::Dock);
    // One value is not a number, one is too large and one is negative. NaN needs its own case
    // because it compares false with both bounds, so a plain clamp would let it through into the
    // knob position.
    panel.controls = appearance::Controls{std::nan(""), 9, -5};
    RecordingCanvas canvas;
    ASSERT_TRUE(paint(canvas, panel).ok());
    for (const EllipseOp& e : canvas.ops<EllipseOp>()) {
        // The finite check names the NaN case directly; the two bounds then hold the centres to
        // the track from 24 to 312.
        EXPECT_TRUE(std::isfinite(e.center.x));
        EXPECT_GE(e.center.x, 24);
        EXPECT_LE(e.center.x, 312);
    }
}

}  // namespace
}  // namespace vellora::quick_controls
