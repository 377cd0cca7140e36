/*
 * Paints the Lighting page, with its lamp preview card, and the Widgets page, with a miniature
 * monitor that shows where the desktop clock sits. Layout is worked out in DIPs: the view helpers
 * take DIPs, while direct canvas calls take pixels, so their coordinates go through to_px,
 * point_px or the scale first. The Lighting painter hands back the rectangle for the hosted panel.
 * The Widgets painter instead leaves its scroll range and clock geometry in the shared layout
 * state. Both draw back to front, so the order of calls decides what covers what, and a failed
 * gradient ends the drawing early.
 */
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "app_window/lighting_widgets_model.hpp"
#include "app_window/view.hpp"

namespace vellora::app_window {
namespace {

// These are plain 0xRRGGBB values and go through rgb_packed before use, unlike the palette's
// colours, which are passed on as they are.
constexpr std::uint32_t kPillOffFill = 0x25252C;
constexpr std::uint32_t kStageFill = 0x0F1014;
constexpr std::uint32_t kReadoutOn = 0xF5F5FA;
constexpr std::uint32_t kReadoutOff = 0x7E8290;
constexpr const char* kNoValue = "—";

// Scales without rounding, so edges may fall between pixels.
graphics::RectF to_px(const ViewContext& view, const RectDip& r) {
    const auto s = static_cast<float>(view.scale);
    return graphics::RectF{r.left * s, r.top * s, r.right * s, r.bottom * s};
}

graphics::PointF point_px(const ViewContext& view, float x, float y) {
    const auto s = static_cast<float>(view.scale);
    return graphics::PointF{x * s, y * s};
}

graphics::ColorF color_of(std::uint32_t packed) {
    return graphics::color_from_packed(packed);
}

std::uint32_t packed_rgb(const Rgb& c) {
    return graphics::pack_rgba(c.r, c.g, c.b);
}

// Alpha is separate from the colour so that a gradient can fade out while keeping its hue: the
// glow ends in the lamp's own colour at alpha 0.
graphics::GradientStop stop(float position, const Rgb& c, std::uint8_t alpha) {
    return graphics::GradientStop{position, c.r, c.g, c.b, alpha};
}

// A plain circle of diameter 7 centred on the point, as every status dot is drawn.
void draw_dot(ViewContext& view, float cx, float cy, std::uint32_t color) {
    // The radius is half the side, which turns the square into a circle.
    fill_round_rect(view, RectDip{cx - 3.5F, cy - 3.5F, cx + 3.5F, cy + 3.5F}, 3.5F, color);
}

// The radial layers of the lamp on the stage, each centred on (cx, cy) unless said.
void draw_lamp_layers(ViewContext& view, float cx, const LampLook& look) {
    // Off and Offline look the same on the stage; the pill's text tells them apart.
    const bool on = look.power == LampPower::On;
    const Rgb c = look.color;
    const Rgb white{255, 255, 255};
    const auto s = static_cast<float>(view.scale);
    // Centre, radii and offset are given in DIPs and scaled here together, so the layers keep
    // their proportions at any display scale. The offset moves the gradient within its ellipse,
    // not the ellipse itself.
    auto radial = [&](float centre_y, float rx, float ry, graphics::PointF offset,
                      std::vector<graphics::GradientStop> stops) {
        view.canvas.fill_ellipse(point_px(view, cx, centre_y), rx * s, ry * s,
                                 graphics::radial_gradient(
                                     point_px(view, cx, centre_y), rx * s, ry * s, std::move(stops),
                                     graphics::PointF{offset.x * s, offset.y * s}));
    };
    // The glow goes first so that the bulb covers its middle. With a radius of 125 around 282 it
    // spans 157 to 407, beyond the stage's 180 to 400, so it relies on the caller's clip.
    radial(282, 125, 125, {},
           {stop(0, c, on ? 0xB0 : 0x0E), stop(0.45F, c, on ? 0x42 : 0x07), stop(1, c, 0)});
    // A faint ring: transparent up to 0.975 of the radius, brightest at 0.99, about 63.4 DIPs from
    // the centre, and gone at 64.
    radial(
        282, 64, 64, {},
        {stop(0, white, 0), stop(0.975F, white, 0), stop(0.99F, white, 0x18), stop(1, white, 0)});
    if (on) {
        // lighten_color works on packed colours, so the colour is packed for it and taken apart
        // again for the gradient stops.
        const std::uint32_t light = lighten_color(packed_rgb(c));
        const Rgb lit{graphics::packed_red(light), graphics::packed_green(light),
                      graphics::packed_blue(light)};
        // The products are computed as int, so they cannot overflow a byte: 255 gives 10710 / 100
        // = 107, which then fits.
        const Rgb deep{static_cast<std::uint8_t>(c.r * 42 / 100),
                       static_cast<std::uint8_t>(c.g * 42 / 100),
                       static_cast<std::uint8_t>(c.b * 42 / 100)};
        radial(282, 51, 51, {-13, -14},
               {stop(0, lit, 0xFF), stop(0.52F, c, 0xFF), stop(1, deep, 0xFF)});
    } else {
        // A lamp that is not on gets fixed greys, whatever colour it last reported.
        radial(282, 51, 51, {-13, -14},
               {stop(0, rgb_from_hex(0x3F424C), 0xFF), stop(0.52F, rgb_from_hex(0x262830), 0xFF),
                stop(1, rgb_from_hex(0x16171C), 0xFF)});
    }
    // The highlight comes last, over the bulb, in either state.
    radial(257, 29, 17, {0, -8}, {stop(0, white, 0x41), stop(1, white, 0)});
}

// value_left is separate from x0 so that the colour tile can leave room for its dot; the label
// keeps the same inset in both tiles.
void draw_lamp_tile(ViewContext& view, float x0, float x1, std::string_view label,
                    std::string_view value, float value_left) {
    const ViewPalette& p = view.palette;
    fill_bordered_round_rect(view, RectDip{x0, 474, x1, 529}, 9, p.inset_fill, p.card_border);
    draw_view_text(view, label, RectDip{x0 + 12, 478, x1 - 6, 501}, TextStyle::TextSmall,
                   p.text_tertiary);
    draw_view_text(view, value, RectDip{value_left, 501, x1 - 6, 524}, TextStyle::TextLabel,
                   p.text_primary);
}

// The preview card; false when a gradient could not be made (the canvas keeps the failure).
bool draw_lamp_preview(ViewContext& view, const lighting::LampState& lamp) {
    // Draws the card, the stage with the lamp, then the readout, texts and tiles. On failure the
    // card is left without what follows the stage.
    const ViewPalette& p = view.palette;
    const float w = view.width;
    // The card runs from w - 328 to w - 28 and its content is inset by 20, which makes it 260
    // wide. At a width of 1000, x0 is 692, x1 is 952 and cx is 822.
    const float x0 = w - 308;
    const float x1 = w - 48;
    const float cx = (x0 + x1) / 2;
    const LampLook look = lamp_look(lamp);
    const bool on = look.power == LampPower::On;

    fill_bordered_round_rect(view, RectDip{w - 328, 128, w - 28, 550}, 12, p.card_fill,
                             p.card_border);
    draw_view_text(view, "实时预览", RectDip{x0, 140, w - 138, 174}, TextStyle::TextSmall,
                   p.text_tertiary);

    fill_round_rect(view, RectDip{x1 - 62, 145, x1, 166}, 9,
                    on ? p.accent_wash : rgb_packed(kPillOffFill));
    const std::uint32_t pill_ink = on ? p.accent : p.text_tertiary;
    draw_dot(view, x1 - 50, 155.5F, pill_ink);
    const char* pill_text = on ? "已开启" : look.power == LampPower::Off ? "已关闭" : "离线";
    // The text box starts 9 DIPs inside the pill, which moves the centred text to the right to
    // make room for the dot.
    draw_centered_text(view, pill_text, RectDip{x1 - 53, 145, x1, 166}, TextStyle::TextSmall,
                       pill_ink);

    fill_bordered_round_rect(view, RectDip{x0, 178, x1, 402}, 12, rgb_packed(kStageFill),
                             p.divider);
    // Two DIPs inside the stage, so the lamp's layers do not paint over its border.
    view.canvas.push_clip(to_px(view, RectDip{x0 + 2, 180, x1 - 2, 400}));
    draw_lamp_layers(view, cx, look);
    // Popped before the status check, so the clip stack is balanced on the failure path too.
    view.canvas.pop_clip();
    if (!view.canvas.status()) {
        return false;
    }

    // An on lamp without a brightness reading shows 0% here, while the tile below shows the dash.
    if (on) {
        draw_big_centered_text(view, std::to_string(look.brightness.value_or(0)) + "%",
                               RectDip{x0, 262, x1, 302}, rgb_packed(kReadoutOn));
    } else {
        draw_big_centered_text(view, "OFF", RectDip{x0, 262, x1, 302}, rgb_packed(kReadoutOff));
    }
    draw_view_text(view, lamp_model_name(lamp), RectDip{x0, 408, x1, 437}, TextStyle::TextHeading,
                   p.text_primary);
    draw_view_text(view, lamp_status_line(lamp), RectDip{x0, 437, x1, 463}, TextStyle::TextBody,
                   p.text_secondary);

    const std::string brightness =
        look.brightness ? std::to_string(*look.brightness) + "%" : kNoValue;
    draw_lamp_tile(view, x0, cx - 5, "当前亮度", brightness, x0 + 12);
    // The 0 stands in only when the flag beside it is false, so it is never printed as "0 K".
    const auto color_text = lamp_color_text(look.color_text, look.color_temperature.has_value(),
                                            look.color_temperature.value_or(0));
    const float right_tile = cx + 5;
    draw_lamp_tile(view, right_tile, x1, look.color_writable ? "色彩 / 色温" : "色温",
                   color_text ? *color_text : std::string(kNoValue), right_tile + 26);
    // The dot spans 12.5 to 19.5 DIPs into the tile, clear of the value at 26. It uses the look's
    // colour, so it is drawn in the fallback colour even when the value is a dash.
    draw_dot(view, right_tile + 16, 513, packed_rgb(look.color));
    return true;
}

}  // namespace

// The title and refresh button are drawn with or without a lamp, and the returned panel rectangle
// does not depend on there being one. The two cards need a lamp.
std::optional<RectDip> paint_lighting_page_view(ViewContext& view) {
    const ViewPalette& p = view.palette;
    const float w = view.width;
    const float h = view.height;
    draw_view_text(view, "灯光", RectDip{244, 72, w - 123, 112}, TextStyle::TextPageTitle,
                   p.text_primary);
    draw_view_button(view, "刷新状态", RectDip{w - 108, 76, w - 28, 108},
                     MainWindowTarget::of(TargetOp::RefreshLamps), true, false);

    // The hosted panel is a window: it keeps at least one DIP each way in a tiny client.
    const RectDip panel{244, 128, std::max(w - 28, 245.0F), std::max(h - 24, 129.0F)};
    if (!view.inputs.lamp) {
        return panel;
    }
    // The card follows the panel's height but stops 24 DIPs above the window's bottom. For a
    // window 700 high and a panel of 300 it ends at 516; without a panel it ends at 506.
    const float host_bottom =
        std::min(h - 24, view.inputs.panel_exists ? view.inputs.panel_height + 216 : 506.0F);
    // Ends 14 DIPs short of the preview card, which starts at w - 328.
    fill_bordered_round_rect(view, RectDip{244, 128, w - 342, host_bottom}, 12, p.card_fill,
                             p.card_border);
    // The result can be dropped because nothing more is drawn here and the canvas remembers the
    // failure.
    draw_lamp_preview(view, *view.inputs.lamp);
    return panel;
}

// The title, status box and switch are drawn before the clip is set and without the scroll offset,
// so they stay put while the two cards below move.
void paint_widgets_page(ViewContext& view) {
    const ViewPalette& p = view.palette;
    const float w = view.width;
    const float h = view.height;
    const appearance::ClockConfig& clock = view.inputs.preferences.DesktopClock;
    const ClockDrag& drag = view.state.clock_drag;

    draw_view_text(view, "桌面时钟", RectDip{244, 79, w - 213, 119}, TextStyle::TextPageTitle,
                   p.text_primary);
    fill_bordered_round_rect(view, RectDip{w - 194, 79, w - 28, 119}, 12, p.card_fill,
                             p.card_border);
    draw_dot(view, w - 179, 99, clock.Enabled ? p.accent : p.text_tertiary);
    draw_view_text(view, clock.Enabled ? "时钟已启用" : "时钟已关闭",
                   RectDip{w - 168, 81, w - 84, 116}, TextStyle::TextBody, p.text_primary);
    draw_view_toggle(view, w - 82, 99, clock.Enabled,
                     MainWindowTarget::of(TargetOp::ToggleDesktopClock), true);

    const desktop_clock::MonitorArea& monitor = view.inputs.monitor;
    const PreviewSize preview =
        clock_preview_size(w, monitor.monitor.width(), monitor.monitor.height());
    // Without scrolling, the lower card ends at preview.height + 430, and 40 more DIPs are left
    // beneath it. A preview 198 high in a window of 600 can scroll by 68. The preview's size
    // depends on the window's width, so the range does too.
    const float max_scroll = std::max(0.0F, preview.height + 470 - h);
    view.state.layout.page_max_scroll = max_scroll;
    const float scroll = std::clamp(view.state.page_scroll, 0.0F, max_scroll);

    const RectDip clip{244, 135, w - 28, h - 1};
    view.canvas.push_clip(to_px(view, clip));
    // Set together with the canvas clip, and the two must be undone together.
    view.clip = clip;
    // Each return from here on has to call this first, or the clip would outlast the page.
    auto finish = [&view] {
        view.canvas.pop_clip();
        view.clip.reset();
    };

    const float top = 135 - scroll;
    fill_bordered_round_rect(view, RectDip{244, top, w - 28, top + preview.height + 74}, 12,
                             p.card_fill, p.card_border);
    fill_bordered_round_rect(view, RectDip{262, top + 14, 326, top + 38}, 7, p.inset_fill,
                             p.card_border);
    draw_centered_text(view, "实时预览", RectDip{262, top + 14, 326, top + 38},
                       TextStyle::TextSmall, p.text_primary);
    draw_view_text(view, "拖动调整主屏位置", RectDip{336, top + 14, w - 158, top + 38},
                   TextStyle::TextSmall, p.text_secondary);

    // During a drag the position comes from the drag, otherwise from the preferences. The label,
    // the clock and the position chips all read this pair, so they agree while the clock moves and
    // nothing is saved by painting.
    const std::uint16_t shown_x = drag.active ? drag.x : clock.X;
    const std::uint16_t shown_y = drag.active ? drag.y : clock.Y;
    const auto shown_label = clock_position_label(shown_x, shown_y);
    draw_centered_text(view, shown_label ? *shown_label : "自定义位置",
                       RectDip{w - 134, top + 14, w - 46, top + 38}, TextStyle::TextSmall,
                       p.text_tertiary);

    // Centres the screen between 244 and w - 28. At a width of 1000 with a preview 352 wide it
    // starts at 432 and ends at 784.
    const float mx0 = (244 + w - 28 - preview.width) / 2;
    const RectDip screen{mx0, top + 54, mx0 + preview.width, top + 54 + preview.height};
    const graphics::RectF screen_px = to_px(view, screen);
    view.canvas.fill_rounded_rect(
        screen_px, 10 * static_cast<float>(view.scale),
        graphics::linear_gradient(
            graphics::PointF{screen_px.left, screen_px.top},
            graphics::PointF{screen_px.right, screen_px.bottom},
            {stop(0, rgb_from_hex(0x16221F), 0xFF), stop(0.55F, rgb_from_hex(0x1F2E2A), 0xFF),
             stop(1, rgb_from_hex(0x111918), 0xFF)}));
    // Leaving here keeps the clock geometry of the last paint that got further.
    if (!view.canvas.status()) {
        finish();
        return;
    }
    view.canvas.stroke_rounded_rect(screen_px, 10 * static_cast<float>(view.scale),
                                    static_cast<float>(view.scale), color_of(p.control_border));
    // 42% of the screen's width, but with at least 12 DIPs free on either side. A preview of 24
    // DIPs or less leaves nothing, hence the test before drawing. At 352 wide the bar is 147.84.
    const float taskbar = std::min(0.42F * preview.width, preview.width - 24);
    if (taskbar > 0) {
        const float x = mx0 + (preview.width - taskbar) / 2;
        view.canvas.fill_rounded_rect(
            to_px(view, RectDip{x, screen.bottom - 12, x + taskbar, screen.bottom - 7}),
            2.5F * static_cast<float>(view.scale), graphics::rgba(255, 255, 255, 28));
    }
    const MainWindowTarget preview_target = MainWindowTarget::of(TargetOp::ClockPreview);
    draw_focus_ring(view, preview_target, screen);
    record_target(view, preview_target, screen, true);

    // The origin includes the scroll offset, so the geometry has to be computed and stored again
    // on every paint for input to match what is on screen.
    const ClockPreviewGeometry geometry = preview_geometry(
        desktop_clock::clock_geometry(monitor, clock, mx0, top + 54, preview.factor));
    view.state.layout.clock_preview = geometry;
    const RectDip box = preview_clock_box(geometry, shown_x, shown_y);
    // The outline appears only while a drag rests exactly on one of the nine quick positions, and
    // is drawn before the clock so that it lies beneath it.
    if (drag.active && shown_label) {
        view.canvas.stroke_rounded_rect(to_px(view, box), 4 * static_cast<float>(view.scale),
                                        static_cast<float>(view.scale), color_of(p.accent));
    }
    const auto s = static_cast<float>(view.scale);
    // Takes pixels, so the box's corner and the unit are scaled by the same factor. If it fails,
    // the lower card is not drawn.
    if (!desktop_clock::paint_desktop_clock(view.canvas, box.left * s, box.top * s,
                                            geometry.unit * s, view.inputs.clock_time)) {
        finish();
        return;
    }

    // The preview card ends at top + preview.height + 74, so this leaves a gap of 16.
    const float t2 = top + preview.height + 90;
    fill_bordered_round_rect(view, RectDip{244, t2, w - 28, t2 + 205}, 12, p.card_fill,
                             p.card_border);
    draw_view_text(view, "时钟大小", RectDip{264, t2, w - 258, t2 + 64}, TextStyle::TextLabel,
                   p.text_primary);
    fill_bordered_round_rect(view, RectDip{w - 224, t2 + 14, w - 48, t2 + 50}, 9, p.inset_fill,
                             p.card_border);
    // The index is the value sent by ClockSize, so the order of the labels matters.
    static constexpr std::array<const char*, 3> kSizes{"小", "中", "大"};
    for (std::uint8_t size = 0; size < kSizes.size(); ++size) {
        const float left = w - 220 + 56.0F * size;
        // Any stored size of 2 or more selects the last chip: a Size of 5 shows as the largest.
        const bool selected = size == 2 ? clock.Size >= 2 : clock.Size == size;
        draw_view_chip(view, kSizes[size], RectDip{left, t2 + 18, left + 56, t2 + 46},
                       MainWindowTarget::with_byte(TargetOp::ClockSize, size), selected);
    }
    // In a window 312 DIPs wide or less the line would have no width, or a negative one.
    if (w - 48 > 264) {
        fill_view_rect(view, RectDip{264, t2 + 64, w - 48, t2 + 65}, p.divider);
    }
    const float g = t2 + 81;
    const float gx = w - 316;
    draw_view_text(view, "快捷位置", RectDip{264, g + 4, gx - 16, g + 28}, TextStyle::TextLabel,
                   p.text_primary);
    draw_view_text(view, "快速对齐主屏九宫格", RectDip{264, g + 32, gx - 16, g + 52},
                   TextStyle::TextSmall, p.text_secondary);
    // The frame fits the grid exactly: three chips of 84 and four gaps of 4 make 268 across, three
    // of 30 and four gaps of 4 make 106 down.
    fill_bordered_round_rect(view, RectDip{gx, g, w - 48, g + 106}, 10, p.inset_fill,
                             p.card_border);
    for (std::uint16_t row = 0; row < 3; ++row) {
        for (std::uint16_t col = 0; col < 3; ++col) {
            const auto x = static_cast<std::uint16_t>(500 * col);
            const auto y = static_cast<std::uint16_t>(500 * row);
            const float left = gx + 4 + 88.0F * col;
            const float chip_top = g + 4 + 34.0F * row;
            // Each of these nine positions has a label, so the empty fallback is not reached. A
            // chip is selected only on an exact match, so a custom position selects none.
            draw_view_chip(view, clock_position_label(x, y).value_or(""),
                           RectDip{left, chip_top, left + 84, chip_top + 30},
                           MainWindowTarget::anchor(x, y), shown_x == x && shown_y == y);
        }
    }
    finish();
}

}  // namespace vellora::app_window
