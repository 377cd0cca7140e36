/*
 * Paints one frame of the quick-controls panel and records the regions the pointer can hit while
 * it draws them. A hosted panel gets a cleared background and the lighting content only; a popup
 * gets its missing knob positions seeded, then the header, the page's content and a status line.
 * The painters draw through PanelPaint, which takes panel DIPs and the theme's colours to the
 * canvas, and they find hover and press by comparing a freshly built region with the one stored in
 * the panel. Drawing errors are collected by the canvas and come back through its status. The
 * colour conversions and status texts near the end work without a canvas.
 */
#include "quick_controls/panel_painter.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "quick_controls/list_pages_painter.hpp"

namespace vellora::quick_controls {
namespace {

using graphics::pack_rgba;
using graphics::PackedColor;
using graphics::PointF;
using graphics::RectF;

// Volume is missing here because the overview shows it as a slider card without a switch; the
// editor list below does include it.
constexpr std::array<std::uint32_t, 4> kTileKnobKeys{kWifiTileBit, kBluetoothTileBit,
                                                     kNightLightTileBit, kLightingTileBit};
// These are stored under kEditorKnobBase + bit, so a module's editor switch and its overview
// switch keep separate knob positions.
constexpr std::array<std::uint32_t, 5> kEditorKnobBits{
    kWifiTileBit, kBluetoothTileBit, kNightLightTileBit, kVolumeTileBit, kLightingTileBit};

graphics::TextFormat aligned(graphics::TextFormat f, graphics::TextAlign align) {
    f.align = align;
    return f;
}

std::uint8_t round_alpha(double v) noexcept {
    // Written as a negated comparison so that a value that is not a number also gives 0. At the
    // other end 300 is cut to 255 before the narrowing cast.
    if (!(v > 0)) {
        return 0;
    }
    return static_cast<std::uint8_t>(std::min(std::lround(v), 255L));
}

// The lighting switch follows a pending power request until its reply settles it.
std::uint8_t lighting_state(const QuickControlsPanel& panel, const LightingOverview& lighting) {
    // 0 and 1 are requests for off and on; kNoPowerRequest is 2, fails the comparison and lets the
    // lamps' own summary through.
    return panel.lamp_power_request <= kStateOn ? panel.lamp_power_request : lighting.summary_power;
}

// The state a knob should rest at. Keys from kEditorKnobBase up carry a module bit and answer
// whether that module is shown; lower keys answer with the device's state, and the lighting tile
// is what remains for the default case.
std::uint8_t knob_state(const QuickControlsPanel& panel, const LightingOverview& lighting,
                        std::uint32_t key) {
    if (key >= kEditorKnobBase) {
        return (panel.masks.bits & (key - kEditorKnobBase)) != 0 ? kStateOn : kStateOff;
    }
    switch (key) {
        case kWifiTileBit:
            return panel.devices.wifi_radio;
        case kBluetoothTileBit:
            return panel.devices.bluetooth_radio;
        case kNightLightTileBit:
            return panel.devices.night_light;
        default:
            return lighting_state(panel, lighting);
    }
}

float knob_of(const std::map<std::uint32_t, float>& knobs, std::uint32_t key) {
    // Uses find rather than operator[], so a lookup never adds a key; a missing one reads as the
    // off position.
    const auto it = knobs.find(key);
    return it != knobs.end() ? it->second : 0.0F;
}

std::string percent_text(double fraction) {
    char buf[32];
    // The format rounds to whole percents: 0.256 becomes "26%".
    std::snprintf(buf, sizeof buf, "%.0f%%", fraction * 100.0);
    return buf;
}

// `bit` is the module's mask bit and doubles as the key of its knob, with kEditorKnobBase added on
// the editor page.
struct Row {
    std::string_view title;
    PanelIcon icon = PanelIcon::Wifi;
    std::uint32_t bit = 0;
    std::optional<QuickPage> page;
    std::optional<std::size_t> lamp;  // a lamp row: its place in the lamp list
};

// The editor lists each available module so that hidden ones can be switched back on. The overview
// leaves out the hidden ones, and volume too, because paint_overview draws that as a card of its
// own below the rows.
std::vector<Row> page_rows(const QuickControlsPanel& panel, const LightingOverview& lighting,
                           bool editor) {
    std::vector<Row> rows;
    for (const QuickTile& tile : kQuickTiles) {
        if ((panel.masks.available & tile.bit) == 0) {
            continue;
        }
        if (!editor) {
            if ((panel.masks.bits & tile.bit) == 0 || tile.bit == kVolumeTileBit) {
                continue;
            }
            // Two lamps get a row each in place of the shared lighting row. Both counts are
            // checked because the rows carry indexes 0 and 1 into `lamp_rows`; a count of 2 with
            // only one lamp row listed keeps the single tile.
            if (tile.bit == kLightingTileBit && lighting.lamp_count == 2 &&
                lighting.lamp_rows.size() == 2) {
                rows.push_back({tile.title, tile.icon, tile.bit, tile.page, 0});
                rows.push_back({tile.title, tile.icon, tile.bit, tile.page, 1});
                continue;
            }
        }
        rows.push_back({tile.title, tile.icon, tile.bit, tile.page, std::nullopt});
    }
    return rows;
}

// What a row shows, settled before anything is drawn so that paint_tile_rows can handle overview
// and editor rows with the same steps.
struct RowLook {
    std::string title;
    std::string status;
    std::uint8_t state = kStateUnknown;
    bool has_switch = false;
    float knob = 0;
    std::optional<PanelHitRegion> switch_region;  // at the origin; moved onto the switch
};

RowLook overview_row_look(PanelPaint& p, const Row& row) {
    const QuickControlsPanel& panel = p.panel();
    const LightingOverview& lighting = p.input().lighting;
    const DeviceStatus& d = panel.devices;
    // Until a device refresh has produced the record, the radio rows say they are being read and
    // take the unknown state, which also keeps paint_tile_rows from recording their switches.
    const bool read = d.refreshed != 0;
    RowLook look;
    look.title = std::string(row.title);
    auto radio_row = [&](std::uint8_t state) {
        look.status = read ? std::string(radio_state_text(state)) : "读取中…";
        look.state = read ? state : kStateUnknown;
        look.has_switch = true;
        look.knob = knob_of(panel.knobs, row.bit);
    };
    // The summary for the lamps as a whole. Its switch appears with fewer than two lamps, and it
    // can be clicked only when `power_switchable` is set; without that the switch is drawn but has
    // no region.
    auto lighting_tile = [&] {
        look.status = panel.lamp_power_request <= kStateOn ? "正在切换…" : lighting.summary_text;
        look.state = lighting_state(panel, lighting);
        look.has_switch = lighting.lamp_count < 2;
        look.knob = knob_of(panel.knobs, kLightingTileBit);
        if (look.has_switch && lighting.power_switchable) {
            look.switch_region = lighting_region(LightingTag::Power, 0, 0, 0, 0);
        }
    };
    switch (row.bit) {
        case kWifiTileBit:
            radio_row(d.wifi_radio);
            // Replaces the plain radio text with the network's name where there is one, but not
            // before the first refresh, when the reading text has to stay.
            if (read) {
                look.status = wifi_status_text(d);
            }
            look.switch_region = panel_region(PanelKind::TileSwitch, 0, 0, 0, 0, kWifiTileBit);
            break;
        case kBluetoothTileBit:
            radio_row(d.bluetooth_radio);
            look.switch_region = panel_region(PanelKind::TileSwitch, 0, 0, 0, 0, kBluetoothTileBit);
            break;
        case kNightLightTileBit:
            radio_row(d.night_light);
            look.switch_region = panel_region(PanelKind::NightLightSwitch, 0, 0, 0, 0);
            break;
        default:
            // A lamp row needs an index inside the list and a controller behind it. Failing
            // either, it falls back to the summary look, with the switch and its region removed so
            // that one lamp's row never offers the shared power switch.
            if (row.lamp && *row.lamp < lighting.lamp_rows.size() &&
                lighting.lamp_rows[*row.lamp].has_controller) {
                const OverviewLampRow& lamp = lighting.lamp_rows[*row.lamp];
                look.title = lamp.title;
                look.status = lamp.status;
                look.state = lamp.state;
                look.has_switch = true;
                // Lamp rows have no entry in `panel.knobs`, so the knob is placed straight from
                // the state, at one end or the other.
                look.knob = lamp.state == kStateOn ? 1.0F : 0.0F;
                // Without a key there is nothing for a click to address, so the switch is drawn
                // without a region.
                if (lamp.power_key) {
                    look.switch_region =
                        lighting_region(LightingTag::RowPower, 0, 0, 0, 0, 0, *lamp.power_key);
                }
            } else {
                lighting_tile();
                if (row.lamp) {
                    look.has_switch = false;
                    look.switch_region.reset();
                }
            }
            break;
    }
    return look;
}

void paint_card(PanelPaint& p, float top, float bottom) {
    p.fill(RectF{12, top, 324, bottom}, 13, p.ink(p.pick(6, 10)));
    // The outline is inset by 0.5 DIP and its radius reduced by the same amount, from 13 to 12.5,
    // which keeps its corners concentric with the fill's.
    p.outline(RectF{12.5F, top + 0.5F, 323.5F, bottom - 0.5F}, 12.5, p.ink(p.pick(11, 16)));
}

// The highlight shared by the header's round buttons and the volume card's buttons.
void paint_button_highlight(PanelPaint& p, const PanelHitRegion& region, const RectF& rect,
                            double radius) {
    // Press is tested before hover because a pressed button normally has the pointer over it as
    // well.
    if (p.pressed(region)) {
        p.fill(rect, radius, p.ink(p.pick(28, 36)));
    } else if (p.hovered(region)) {
        p.fill(rect, radius, p.ink(p.pick(16, 22)));
    }
}

Result<void> paint_tile_rows(PanelPaint& p, bool editor) {
    QuickControlsPanel& panel = p.panel();
    const std::vector<Row> rows = page_rows(panel, p.input().lighting, editor);
    const float pitch = editor ? 42.0F : 52.0F;
    const auto n = static_cast<float>(rows.size());
    if (!rows.empty()) {
        // Rows start at y = 48 and the card reaches 4 DIPs beyond them at both ends: three
        // overview rows fill 48 to 204 and the card spans 44 to 208. paint_overview relies on this
        // bottom edge to place the volume card.
        paint_card(p, 44, 52 + n * pitch);
    }
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const Row& row = rows[k];
        const float y = 48 + static_cast<float>(k) * pitch;
        const float cy = y + pitch / 2;
        const RectF rect{16, y + 2, 320, y + pitch - 2};
        RowLook look;
        if (editor) {
            look.title = std::string(row.title);
            look.state = (panel.masks.bits & row.bit) != 0 ? kStateOn : kStateOff;
            look.has_switch = true;
            look.knob = knob_of(panel.knobs, kEditorKnobBase + row.bit);
            // In the editor the whole row is the switch's target, so the region takes the row's
            // rectangle here and is not moved later.
            look.switch_region = panel_region(PanelKind::ToggleModule, rect.left, rect.top,
                                              rect.right, rect.bottom, row.bit);
        } else {
            look = overview_row_look(p, row);
        }
        // Overview rows with a page open it from anywhere on the row; the page number travels as
        // the region's argument. Editor rows never get a link.
        const std::optional<PanelHitRegion> link =
            !editor && row.page
                ? std::optional(panel_region(PanelKind::OpenPage, rect.left, rect.top, rect.right,
                                             rect.bottom, static_cast<std::uint32_t>(*row.page)))
                : std::nullopt;
        // The row lights up for whatever a click on its body would do: toggling in the editor,
        // opening the page on the overview. Hovering an overview switch leaves the row itself
        // plain.
        const std::optional<PanelHitRegion> highlight = editor ? look.switch_region : link;
        if (highlight && p.pressed(*highlight)) {
            p.fill(rect, 9, p.ink(p.pick(24, 32)));
        } else if (highlight && p.hovered(*highlight)) {
            p.fill(rect, 9, p.ink(p.pick(13, 18)));
        }
        const bool on = look.state == kStateOn;
        p.fill(RectF{22, cy - 15, 52, cy + 15}, 8, p.ink(on ? p.pick(18, 26) : p.pick(10, 14)));
        p.outline(RectF{22.5F, cy - 14.5F, 51.5F, cy + 14.5F}, 7.5, p.ink(on ? 38 : 18));
        draw_panel_icon(p.input().icons, row.icon, p, PointF{37, cy}, 14, p.primary());
        // Editor titles are centred on the row because no status line follows; overview titles sit
        // higher to leave room for it.
        const RectF title_box =
            editor ? RectF{64, cy - 11, 232, cy + 11} : RectF{64, cy - 17.5F, 232, cy + 4.5F};
        p.text(look.title, title_box, p.formats().tile, p.primary());
        if (!editor) {
            p.text(look.status, RectF{64, cy + 1.5F, 232, cy + 18}, p.formats().small,
                   p.secondary());
        }
        if (link) {
            draw_panel_icon(p.input().icons, PanelIcon::Forward, p, PointF{308, cy}, 8,
                            p.hovered(*link) ? p.primary() : p.secondary());
            // The overview switch lies inside this row-wide region, so the two overlap. The link
            // is recorded first and the switch after it; hit testing sees them in that order.
            p.record(*link);
        }
        if (look.has_switch) {
            const float cx = editor ? 296.0F : 274.0F;
            std::optional<PanelHitRegion> region = look.switch_region;
            // overview_row_look left the region at the origin. It becomes a 44 by 28 DIP box
            // around the switch, and this has to happen before the hover and press tests and
            // before recording.
            if (region && !editor) {
                region->x0 = cx - 22;
                region->y0 = cy - 14;
                region->x1 = cx + 22;
                region->y1 = cy + 14;
            }
            const bool hov = region && p.hovered(*region);
            const bool prs = region && p.pressed(*region);
            draw_panel_switch(p, cx, cy, look.state, look.knob, hov, prs);
            // A switch in the unknown state is still drawn, but without a recorded region there is
            // nothing to click.
            if (region && look.state != kStateUnknown) {
                p.record(*region);
            }
        }
        // Separators go between rows only, so the last row has none. They start at x = 64, in line
        // with the titles.
        if (k + 1 < rows.size()) {
            p.fill(RectF{64, y + pitch - 0.5F, 312, y + pitch + 0.25F}, 0, p.ink(p.pick(10, 11)));
        }
    }
    return ok_result();
}

Result<void> paint_volume_card(PanelPaint& p, float y0) {
    QuickControlsPanel& panel = p.panel();
    const DeviceStatus& d = panel.devices;
    const float cy = y0 + 26;
    paint_card(p, y0, y0 + 52);
    const PanelHitRegion mute = panel_region(PanelKind::MuteButton, 20, cy - 15, 50, cy + 15);
    paint_button_highlight(p, mute, RectF{20, cy - 15, 50, cy + 15}, 15);
    // Only a known mute shows the red muted icon; an unknown state shows the ordinary speaker.
    if (d.muted == kStateOn) {
        draw_panel_icon(p.input().icons, PanelIcon::Muted, p, PointF{35, cy}, 14,
                        pack_rgba(239, 98, 98, 235));
    } else {
        draw_panel_icon(p.input().icons, PanelIcon::Volume, p, PointF{35, cy}, 14, p.primary());
    }
    const PanelHitRegion link = panel_region(PanelKind::OpenPage, 296, cy - 14, 322, cy + 14,
                                             static_cast<std::uint32_t>(QuickPage::Audio));
    paint_button_highlight(p, link, RectF{296, cy - 14, 322, cy + 14}, 13);
    draw_panel_icon(p.input().icons, PanelIcon::Forward, p, PointF{309, cy}, 8,
                    p.hovered(link) ? p.primary() : p.secondary());
    // With the mute state unknown the stored volume is not shown either: the slider rests at 0, a
    // dash replaces the percentage, and neither the mute button nor the slider is recorded. The
    // link to the audio page stays usable.
    const bool unknown = d.muted == kStateUnknown;
    const float value = unknown ? 0.0F : slider_fraction(d.volume, 0, 1);
    const float emphasis = panel.slider_emphasis[0];
    // The held flag stands for pressed, so the thumb stays enlarged for as long as a drag holds
    // the endpoint volume.
    VELLORA_TRY(draw_panel_slider(p, 60, 248, cy, value, emphasis, panel.endpoint_volume_held,
                                  d.muted == kStateOn));
    const bool strong = panel.endpoint_volume_held || emphasis > 0.1F;
    p.text(unknown ? std::string("—") : percent_text(value), RectF{254, y0 + 11, 294, y0 + 41},
           p.formats().value, strong ? p.primary() : p.secondary());
    if (!unknown) {
        p.record(mute);
        // The region reaches 6 DIPs past both ends of the 60 to 248 track, so a thumb resting at 0
        // or 100% can be grabbed on its outer half too.
        p.record(panel_region(PanelKind::VolumeSlider, 54, y0 + 7, 254, y0 + 45));
    }
    p.record(link);
    return ok_result();
}

Result<void> paint_overview(PanelPaint& p) {
    QuickControlsPanel& panel = p.panel();
    // Must count the same rows that paint_tile_rows draws, or the volume card would overlap them
    // or leave a gap.
    const std::size_t n = page_rows(panel, p.input().lighting, false).size();
    VELLORA_TRY(paint_tile_rows(p, false));
    if (quick_control_shown(panel.masks, kVolumeTileBit)) {
        // Leaves 8 DIPs below the tile card: with two rows that card ends at 156 and this one
        // starts at 164. Without rows no tile card is drawn and the volume card takes its place at
        // 44.
        const float y0 = n == 0 ? 44.0F : 52 + static_cast<float>(n) * 52 + 8;
        VELLORA_TRY(paint_volume_card(p, y0));
    }
    // Both masks count: a module that is chosen but not available leaves the page just as empty,
    // so the hint appears then as well.
    if ((panel.masks.bits & panel.masks.available) == 0) {
        p.text("在「编辑」里选择要显示的模块。", RectF{18, 48, 324, 72}, p.formats().small,
               p.secondary());
    }
    return ok_result();
}

void paint_edit_pill(PanelPaint& p, bool editor) {
    // The pill always leads to the other of the two pages, which is why one region and one drawing
    // routine serve both.
    const QuickPage target = editor ? QuickPage::Overview : QuickPage::Editor;
    const PanelHitRegion region =
        panel_region(PanelKind::OpenPage, 276, 11, 324, 34, static_cast<std::uint32_t>(target));
    const bool hov = p.hovered(region);
    std::uint8_t alpha = editor ? p.pick(20, 26) : p.pick(9, 13);
    // A press overrides the hover fill, while the outline and text below still follow hover alone.
    if (p.pressed(region)) {
        alpha = p.pick(26, 34);
    } else if (hov) {
        alpha = p.pick(18, 24);
    }
    p.fill(RectF{276, 11, 324, 34}, 11.5, p.ink(alpha));
    p.outline(RectF{276.5F, 11.5F, 323.5F, 33.5F}, 11, p.ink(hov ? 34 : 18));
    p.text(editor ? "完成" : "编辑", RectF{276, 11, 324, 34}, p.formats().button,
           editor || hov ? p.primary() : p.secondary());
    p.record(region);
}

void paint_header(PanelPaint& p) {
    const QuickPage page = p.panel().page;
    const bool overview_or_editor = page == QuickPage::Overview || page == QuickPage::Editor;
    const bool radio_page = page == QuickPage::Wifi || page == QuickPage::Bluetooth;
    const bool lamp_detail = page == QuickPage::Lighting && p.input().lighting.detail_open;
    // Wi-Fi and Bluetooth have their header row 4 DIPs lower than the other pages; the buttons
    // below are placed from this centre.
    const float cy = radio_page ? 27.0F : 23.0F;
    if (!lamp_detail) {
        // Pages with a back button start their title at 46, clear of the button's right edge at
        // 40.
        const float x = overview_or_editor ? 18.0F : 46.0F;
        const float y = radio_page ? 9.0F : 11.0F;
        p.text(quick_page_title(page), RectF{x, y, 249, y + 24}, p.formats().title, p.primary());
    }
    // The overview and the editor have no back or refresh button, so the header ends with the
    // pill.
    if (overview_or_editor) {
        paint_edit_pill(p, page == QuickPage::Editor);
        return;
    }
    // The single-lamp view gets neither the title nor this back button, but its refresh button
    // below remains.
    if (!lamp_detail) {
        const PanelHitRegion back = panel_region(PanelKind::OpenPage, 12, cy - 14, 40, cy + 14,
                                                 static_cast<std::uint32_t>(QuickPage::Overview));
        paint_button_highlight(p, back, RectF{12, cy - 14, 40, cy + 14}, 14);
        draw_panel_icon(p.input().icons, PanelIcon::Back, p, PointF{26, cy}, 9.5F, p.primary());
        p.record(back);
    }
    // The Dock page has no refresh button. On the lighting page the same icon records a reconnect
    // region in place of the device refresh.
    if (page != QuickPage::Dock) {
        const PanelHitRegion refresh =
            page == QuickPage::Lighting
                ? lighting_region(LightingTag::Reconnect, 296, cy - 14, 324, cy + 14)
                : panel_region(PanelKind::RefreshButton, 296, cy - 14, 324, cy + 14);
        paint_button_highlight(p, refresh, RectF{296, cy - 14, 324, cy + 14}, 14);
        draw_panel_icon(p.input().icons, PanelIcon::Refresh, p, PointF{310, cy}, 11, p.primary());
        p.record(refresh);
    }
    if (radio_page) {
        paint_radio_header(p);
    }
}

Result<void> paint_lighting_content(PanelPaint& p) {
    // The lighting page is drawn by a callback from the input. Without one the content stays empty
    // and the paint still succeeds.
    if (p.input().lighting_page) {
        return p.input().lighting_page(p);
    }
    return ok_result();
}

Result<void> paint_content(PanelPaint& p) {
    switch (p.panel().page) {
        case QuickPage::Overview:
            return paint_overview(p);
        case QuickPage::Editor:
            return paint_tile_rows(p, true);
        case QuickPage::Lighting:
            return paint_lighting_content(p);
        case QuickPage::Dock:
            return paint_dock_page(p);
        // The remaining pages are row lists and share one painter.
        default:
            paint_list_page(p);
            return ok_result();
    }
}

}  // namespace

PanelTextFormats panel_text_formats(double scale) {
    using graphics::text_format;
    using graphics::TextAlign;
    // The entries fill the struct by position, so their order has to match its field declarations;
    // a swapped pair would still compile and only show as wrong text styles. The sizes are bound
    // to `scale`, so a window whose scale changes needs a new set.
    return PanelTextFormats{
        text_format(13.5F, scale, 600),
        text_format(13, scale, 500),
        text_format(11, scale, 400),
        text_format(12, scale, 400),
        aligned(text_format(12, scale, 500), TextAlign::Center),
        aligned(text_format(11.5F, scale, 500), TextAlign::Trailing),
        text_format(13, scale, 500),
    };
}

PanelIcons build_panel_icons() {
    PanelIcons icons;
    // A glyph that cannot be built is left out of the map instead of failing the whole set;
    // draw_panel_icon then draws nothing for that name.
    auto put = [&](PanelIcon name, Result<graphics::GlyphGeometry> glyph) {
        if (glyph.ok()) {
            icons.emplace(name, std::move(glyph).value());
        }
    };
    put(PanelIcon::Wifi, graphics::glyph_geometry("Wifi"));
    put(PanelIcon::Bluetooth, graphics::glyph_geometry("Bluetooth"));
    constexpr std::array<std::pair<PanelIcon, std::string_view>, 8> kPaths{{
        {PanelIcon::Lighting,
         "M9 18 H15 M9 21 H15 M9 15 C9 13 6 12 6 8 A6 6 0 1 1 18 8 C18 12 15 13 15 15 Z"},
        {PanelIcon::Moon,
         "M 19.5,15.5 A 8.5,8.5 0 0 1 8.5,4.5 A 8.5,8.5 0 1 0 19.5,15.5 Z M 17,3 V 9 M 14,6 H 20 "
         "M 21,10 V 14 M 19,12 H 23"},
        {PanelIcon::Forward, "M 9,5 L 16,12 L 9,19"},
        {PanelIcon::Back, "M 15,5 L 8,12 L 15,19"},
        {PanelIcon::Refresh, "M 20,4 V 9 H 15 M 20,9 A 8,8 0 1 0 20,15"},
        {PanelIcon::Check, "M 5,12.5 L 10,17.5 L 19,7.5"},
        {PanelIcon::Eye,
         "M 2,12 C 5,6.5 9,5 12,5 C 15,5 19,6.5 22,12 C 19,17.5 15,19 12,19 C 9,19 5,17.5 2,12 Z "
         "M 12,9 A 3,3 0 1 0 12,15 A 3,3 0 1 0 12,9 Z"},
        {PanelIcon::EyeOff,
         "M 3,3 L 21,21 M 10.6,10.6 A 3,3 0 0 0 13.4,13.4 M 6.5,6.7 C 4.5,8.1 3,10 2,12 C 5,17.5 "
         "9,19 12,19 C 14,19 15.8,18.4 17.5,17.3 M 9.9,5.3 C 10.6,5.1 11.3,5 12,5 C 15,5 19,6.5 "
         "22,12 C 21.3,13.3 20.4,14.5 19.3,15.5"},
    }};
    for (const auto& [name, path] : kPaths) {
        put(name, graphics::parse_glyph_path(path));
    }
    put(PanelIcon::Volume, graphics::speaker_glyph_geometry(false));
    put(PanelIcon::Muted, graphics::speaker_glyph_geometry(true));
    return icons;
}

// The pixel conversion is set up from the frame's scale and from whether the panel is hosted,
// because a hosted window begins below the title strip in panel coordinates. `panel.frame`
// therefore has to be current before painting starts.
PanelPaint::PanelPaint(graphics::Canvas& canvas, QuickControlsPanel& panel,
                       const PanelPaintInput& input)
    : canvas_(canvas),
      panel_(panel),
      input_(input),
      space_{panel.frame.scale, is_hosted(panel.host)} {}

PackedColor PanelPaint::primary() const noexcept {
    return input_.light ? pack_rgba(32, 36, 44) : pack_rgba(244, 245, 247);
}
PackedColor PanelPaint::secondary() const noexcept {
    return input_.light ? pack_rgba(85, 93, 108) : pack_rgba(168, 172, 181);
}
// Black in the light theme and white in the dark one, so a low alpha gives a subtle tint over
// either background.
PackedColor PanelPaint::ink(std::uint8_t alpha) const noexcept {
    return input_.light ? pack_rgba(0, 0, 0, alpha) : pack_rgba(255, 255, 255, alpha);
}
PackedColor PanelPaint::accent(std::uint8_t alpha) const noexcept {
    return pack_rgba(16, 185, 129, alpha);
}
// The same green as accent() in the light theme, so a slider's gradient between the two is flat
// there and brightens only in the dark theme.
PackedColor PanelPaint::accent_light(std::uint8_t alpha) const noexcept {
    return input_.light ? pack_rgba(16, 185, 129, alpha) : pack_rgba(52, 211, 153, alpha);
}

void PanelPaint::fill(const RectF& dip, double radius, PackedColor color) {
    windowing::fill_popup_rounded_rect(canvas_, space_, dip, radius, color);
}
void PanelPaint::outline(const RectF& dip, double radius, PackedColor color) {
    canvas_.stroke_rounded_rect(space_.to_pixels(dip), space_.length(radius), space_.length(1),
                                graphics::color_from_packed(color));
}
void PanelPaint::circle(PointF centre, double radius, PackedColor color) {
    const float r = space_.length(radius);
    canvas_.fill_ellipse(space_.to_pixels(centre), r, r, graphics::color_from_packed(color));
}
void PanelPaint::text(std::string_view text, const RectF& dip, const graphics::TextFormat& format,
                      PackedColor color) {
    if (text.empty()) {
        return;
    }
    windowing::draw_popup_text(canvas_, space_, text, dip, color, format);
}
// The stored region is a copy, so it survives the clearing of `panel.regions` at the start of a
// paint and can be compared with a region built anew in this one.
bool PanelPaint::hovered(const PanelHitRegion& region) const noexcept {
    return panel_.hovered && panel_target_eq(*panel_.hovered, region);
}
bool PanelPaint::pressed(const PanelHitRegion& region) const noexcept {
    return panel_.pressed && panel_target_eq(*panel_.pressed, region);
}

void draw_hover_highlight(PanelPaint& p, const RectF& rect, bool hovered, bool pressed) {
    if (!hovered && !pressed) {
        return;
    }
    // Half the shorter side makes a round or pill shape, but never below 6: a 28 by 28 button gets
    // 14, a strip 10 high gets 6.
    const double radius = std::max(std::min(rect.width(), rect.height()) / 2.0, 6.0);
    p.fill(rect, radius, p.ink(pressed ? p.pick(28, 36) : p.pick(16, 22)));
}

// The look follows two separate inputs: `t`, the knob's position, sets the track colour and the
// knob's place, while `state` only decides whether the knob is drawn faint as unavailable. A
// caller can therefore draw a switch part-way between off and on.
void draw_panel_switch(PanelPaint& p, float cx, float cy, std::uint8_t state, float t, bool hovered,
                       bool pressed) {
    t = slider_fraction(t, 0, 1);
    PackedColor on = p.accent();
    std::uint8_t off_alpha = 28;
    if (hovered) {
        on = p.light() ? p.accent() : p.accent_light();
        off_alpha = p.light() ? 38 : 40;
    }
    const PackedColor off = p.ink(off_alpha);
    auto mix = [t](std::uint8_t a, std::uint8_t b) {
        // The difference is taken as an int, so blending downwards works as well: from 255 to 16
        // at t = 0.5 gives 136.
        return static_cast<std::uint8_t>(std::lround(a + (b - a) * static_cast<double>(t)));
    };
    using graphics::packed_alpha;
    using graphics::packed_blue;
    using graphics::packed_green;
    using graphics::packed_red;
    // Alpha is blended along with the colour, from the faint off track to opaque: 28 at t = 0, 142
    // at 0.5 and 255 at 1.
    const PackedColor track =
        pack_rgba(mix(packed_red(off), packed_red(on)), mix(packed_green(off), packed_green(on)),
                  mix(packed_blue(off), packed_blue(on)), mix(packed_alpha(off), 255));
    p.fill(RectF{cx - 18, cy - 10, cx + 18, cy + 10}, 10, track);
    // The outline belongs to the off look and fades as the knob travels, with alpha 24 at t = 0
    // and 12 at 0.5; near the on end it is skipped.
    if (t < 0.99F) {
        p.outline(RectF{cx - 17.5F, cy - 9.5F, cx + 17.5F, cy + 9.5F}, 9.5,
                  p.ink(round_alpha((1 - t) * 24.0)));
    }
    // A press widens the knob and shortens its travel by the same 1.25 DIPs, so its outer edge
    // stays put: at t = 1 it lies at 8 + 7 = 15 from the centre, and pressed at 6.75 + 8.25 = 15,
    // still 3 inside the track's end.
    const float push = pressed ? 1.25F : 0.0F;
    const float r = 7 + push;
    const float kx = cx + (2 * t - 1) * (8 - push);
    const bool unavailable = state == kStateUnknown;
    // The shadow is the knob's shape moved down by 1 DIP and has to be drawn before it.
    p.fill(RectF{kx - r, cy - 6, kx + r, cy + 8}, 7, pack_rgba(0, 0, 0, unavailable ? 16 : 42));
    p.fill(RectF{kx - r, cy - 7, kx + r, cy + 7}, 7,
           pack_rgba(255, 255, 255, unavailable ? 110 : 255));
}

// Draws track, filled part, halo and thumb in that order, each over the last. Value and emphasis
// pass through slider_fraction first, so a value that is not a number puts the thumb at the left
// end. `grey` swaps the accent for neutral ink, as the volume card does when muted.
Result<void> draw_panel_slider(PanelPaint& p, float x0, float x1, float cy, float value,
                               float emphasis, bool pressed, bool grey) {
    const float v = slider_fraction(value, 0, 1);
    const float e = slider_fraction(emphasis, 0, 1);
    const float h = 3 + 0.5F * e;
    p.fill(RectF{x0, cy - h, x1, cy + h}, h, p.ink(p.pick(24, 30)));
    const float xf = x0 + (x1 - x0) * v;
    // A filled part of half a DIP or less is not drawn; the thumb covers that end of the track
    // anyway.
    if (xf > x0 + 0.5F) {
        if (grey) {
            p.fill(RectF{x0, cy - h, xf, cy + h}, h, p.ink(p.pick(75, 90)));
        } else {
            const PackedColor a = p.accent();
            const PackedColor b = p.accent_light();
            using graphics::packed_blue;
            using graphics::packed_green;
            using graphics::packed_red;
            // The gradient runs over the whole track and not just the filled part, so the colour
            // at a given point stays the same while the value changes.
            const graphics::Brush brush = graphics::linear_gradient(
                p.space().to_pixels(PointF{x0, cy}), p.space().to_pixels(PointF{x1, cy}),
                {{0, packed_red(a), packed_green(a), packed_blue(a), 255},
                 {1, packed_red(b), packed_green(b), packed_blue(b), 255}});
            p.canvas().fill_rounded_rect(p.space().to_pixels(RectF{x0, cy - h, xf, cy + h}),
                                         p.space().length(h), brush);
            // Checked here so that a failed gradient fill ends the call before the thumb is drawn.
            VELLORA_TRY(p.canvas().status());
        }
    }
    // The radius grows from 6.2 at rest to 7.6 at full emphasis, and to 8.2 when pressed as well.
    const float k = 6.2F + 1.4F * e + (pressed ? 0.6F : 0.0F);
    if (e > 0.02F || pressed) {
        // A press gives the full halo at once, even if the emphasis has not risen yet.
        const float g = std::max(e, pressed ? 1.0F : 0.0F);
        const std::uint8_t alpha = round_alpha(46.0 * g);
        p.circle(PointF{xf, cy}, k + 3.5F * g, grey ? p.ink(alpha) : p.accent(alpha));
    }
    p.circle(PointF{xf, cy + 1}, k, pack_rgba(0, 0, 0, 48));
    p.circle(PointF{xf, cy}, k, pack_rgba(255, 255, 255, 255));
    return ok_result();
}

void draw_panel_icon(const PanelIcons* icons, PanelIcon name, PanelPaint& p, PointF centre,
                     float size, PackedColor color) {
    // An absent icon set or an icon that failed to build is no error; the control is simply shown
    // without its picture.
    if (icons == nullptr) {
        return;
    }
    const auto it = icons->find(name);
    if (it == icons->end()) {
        return;
    }
    const double s = p.space().scale;
    graphics::draw_glyph(p.canvas(), it->second,
                         PointF{static_cast<float>(centre.x * s), static_cast<float>(centre.y * s)},
                         static_cast<float>(size * s), graphics::color_from_packed(color),
                         static_cast<float>(1.3 * s));
}

void draw_color_bar_thumb(PanelPaint& p, float cy, float value) {
    // The thumb's centre runs from x = 25 to 309, so a value of 0.5 puts it at 167.
    const float x = 25 + 284 * slider_fraction(value, 0, 1);
    p.fill(RectF{x - 6.5F, cy - 5.5F, x + 6.5F, cy + 7.5F}, 6.5, pack_rgba(0, 0, 0, 52));
    p.fill(RectF{x - 6.5F, cy - 6.5F, x + 6.5F, cy + 6.5F}, 6.5, pack_rgba(255, 255, 255));
}

Result<void> fill_gradient_rounded_rect(PanelPaint& p, const RectF& rect,
                                        const std::vector<graphics::GradientStop>& stops,
                                        bool vertical, float radius) {
    // The end points go through the same pixel conversion as the rectangle; otherwise the gradient
    // would not line up with the shape it fills.
    const PointF start{rect.left, rect.top};
    const PointF end = vertical ? PointF{rect.left, rect.bottom} : PointF{rect.right, rect.top};
    const graphics::Brush brush =
        graphics::linear_gradient(p.space().to_pixels(start), p.space().to_pixels(end), stops);
    p.canvas().fill_rounded_rect(p.space().to_pixels(rect), p.space().length(radius), brush);
    return p.canvas().status();
}

// The fully saturated, full-brightness colour of a hue in degrees, packed as 0xRRGGBB. In each
// 60-degree sector one channel is 1, one is 0 and the third is `x`. For 90, s is 1.5 and x is 0.5,
// which gives 0x80FF00.
std::uint32_t hue_to_rgb(float hue) noexcept {
    // A hue that is not finite counts as 0, red. Others are wrapped into one turn: 450 becomes 90,
    // and -30 becomes 330 after the correction below.
    double h = std::isfinite(hue) ? std::fmod(static_cast<double>(hue), 360.0) : 0.0;
    if (h < 0) {
        h += 360;
    }
    const double s = h / 60;
    const double x = 1 - std::abs(std::fmod(s, 2.0) - 1);
    // These are the values for the last sector, 300 to 360, which the default case keeps. A tiny
    // negative hue that rounds up to exactly 360 also lands there, with x = 0, and correctly gives
    // red.
    double r = 1;
    double g = 0;
    double b = x;
    switch (static_cast<int>(std::floor(s))) {
        case 0:
            r = 1, g = x, b = 0;
            break;
        case 1:
            r = x, g = 1, b = 0;
            break;
        case 2:
            r = 0, g = 1, b = x;
            break;
        case 3:
            r = 0, g = x, b = 1;
            break;
        case 4:
            r = x, g = 0, b = 1;
            break;
        default:
            break;
    }
    auto byte = [](double c) {
        return static_cast<std::uint32_t>(std::clamp(std::lround(c * 255), 0L, 255L));
    };
    return byte(r) << 16 | byte(g) << 8 | byte(b);
}

Hsv rgb_to_hsv(std::uint32_t rgb) noexcept {
    const double r = ((rgb >> 16) & 0xFF) / 255.0;
    const double g = ((rgb >> 8) & 0xFF) / 255.0;
    const double b = (rgb & 0xFF) / 255.0;
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    const double delta = mx - mn;
    double hue = 0;
    // Greys have no spread between channels; they keep hue 0, which also avoids dividing by zero.
    if (delta > 0) {
        // Exact comparison works because `mx` is a copy of one of the three. When two channels tie
        // for the largest, either branch gives the same hue: yellow comes to 60 from red or green.
        if (mx == r) {
            hue = (g - b) / delta;
        } else if (mx == g) {
            hue = (b - r) / delta + 2;
        } else {
            hue = (r - g) / delta + 4;
        }
    }
    hue = std::fmod(hue * 60, 360.0);
    // Happens when red is largest and blue exceeds green: 0xFF0080 first gives about -30.1 and
    // ends as 329.9.
    if (hue < 0) {
        hue += 360;
    }
    // Black has a largest channel of 0, so its saturation is set to 0 without the division.
    return Hsv{static_cast<float>(hue), static_cast<float>(mx > 0 ? delta / mx : 0.0),
               static_cast<float>(mx)};
}

std::string_view radio_state_text(std::uint8_t state) noexcept {
    switch (state) {
        case kStateOff:
            return "已关闭";
        case kStateOn:
            return "已开启";
        // Covers the unknown state and any other byte, so a radio that is absent reads as
        // unavailable.
        default:
            return "不可用";
    }
}

std::string wifi_status_text(const DeviceStatus& status) {
    // A name left in the record while the radio is not on is ignored. With the radio on but no
    // name, the plain on text is used.
    if (status.wifi_radio == kStateOn && status.wifi_name) {
        return *status.wifi_name;
    }
    return std::string(radio_state_text(status.wifi_radio));
}

std::string brightness_status_text(bool has_value, std::uint32_t value) {
    // Without a brightness reading the text only says that the lamp is on. A value of 40 gives "亮度
    // 40%"; the number is shown as it comes, without a range check.
    return has_value ? "亮度 " + std::to_string(value) + "%" : std::string("已开启");
}

std::optional<std::string> first_connected_row_name(const std::vector<PanelRow>& rows) {
    for (const PanelRow& row : rows) {
        // Rows of other kinds give a null pointer here and are passed over, so a list without
        // Wi-Fi rows yields no name.
        const auto* n = std::get_if<quick_devices::WifiNetwork>(&row);
        if (n != nullptr && n->connected) {
            return n->name;
        }
    }
    return std::nullopt;
}

// Gives switches seen for the first time their resting position, so they appear in place; an
// unknown state rests at off. Keys already present are left alone, even when their knob is
// part-way or the state has changed since.
void ensure_knob_keys(QuickControlsPanel& panel, const LightingOverview& lighting) {
    auto ensure = [&](std::uint32_t key) {
        if (!panel.knobs.contains(key)) {
            panel.knobs[key] = knob_state(panel, lighting, key) == kStateOn ? 1.0F : 0.0F;
        }
    };
    for (const std::uint32_t key : kTileKnobKeys) {
        ensure(key);
    }
    for (const std::uint32_t bit : kEditorKnobBits) {
        ensure(kEditorKnobBase + bit);
    }
}

Result<void> paint_quick_controls(graphics::Canvas& canvas, QuickControlsPanel& panel,
                                  const PanelPaintInput& input) {
    // Cleared before anything can fail, so an early return leaves no regions from the previous
    // paint behind.
    panel.regions.clear();
    PanelPaint p(canvas, panel, input);
    if (is_hosted(panel.host)) {
        const bool list = input.lighting.list_view;
        PackedColor bg = 0;
        if (list) {
            bg = input.light ? pack_rgba(245, 246, 248) : pack_rgba(20, 20, 22);
        } else {
            bg = input.light ? pack_rgba(255, 255, 255) : pack_rgba(30, 30, 34);
        }
        // A hosted panel covers its child window with an opaque colour of its own, chosen by theme
        // and by whether the lamp list is showing. Header, knobs and status line are not part of
        // this form.
        canvas.clear(graphics::color_from_packed(bg));
        VELLORA_TRY(paint_lighting_content(p));
        return canvas.status();
    }
    // The plate under the content is the popup frame's own.
    VELLORA_TRY(canvas.status());
    // Has to run before the content: knob_of reads a missing key as 0, so a switch that is on
    // would be drawn in the off position.
    ensure_knob_keys(panel, input.lighting);
    paint_header(p);
    VELLORA_TRY(paint_content(p));
    // The message sits in the panel's last 22 DIPs, measured from the laid-out height, so the
    // frame must already fit the current page. The lighting page does not get this line.
    if (panel.page != QuickPage::Lighting && panel.status && !panel.status->empty()) {
        const auto h = static_cast<float>(panel.frame.height);
        p.text(*panel.status, RectF{16, h - 22, 320, h - 4}, p.formats().small, p.secondary());
    }
    return canvas.status();
}

}  // namespace vellora::quick_controls
