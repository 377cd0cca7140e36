/*
 * Paints one dock frame from a record the caller fills, working in DIP and turning lengths into
 * pixels with the frame's scale as they go to the canvas. paint_dock_frame sets the order: plate,
 * music strip, slots from left to right, system area, notice, drop marker and last the icon
 * handles queued while the slots were painted. Later steps cover earlier ones, so the order
 * matters. The canvas status is tested after each stage, and a failure leaves the rest undrawn.
 * launch_hop and wave_strip_rect are pure calculations; the hop reaches the painter as part of the
 * item record.
 */
#include "dock/dock_painter.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "appearance/color.hpp"
#include "base/units.hpp"
#include "dock/glass_tint.hpp"
#include "graphics/text_format.hpp"

namespace vellora::dock {

namespace {

using graphics::Brush;
using graphics::Canvas;
using graphics::ColorF;
using graphics::GradientStop;
using graphics::PointF;
using graphics::RectF;
using graphics::rgba;

// Items with these ids get their own drawing or divider rules, so they must equal the ids the
// caller puts into PaintItem. Other items are painted from their icon record alone.
constexpr std::string_view kSettingsId = "vellora:settings";
constexpr std::string_view kOverflowId = "vellora:overflow";
constexpr std::string_view kRecycleBinId = "vellora:recycle-bin";

// Positions are worked out in double and narrowed only when they are handed to the canvas, so
// rounding errors don't build up.
float f(double v) {
    return static_cast<float>(v);
}

GradientStop stop(float position, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return GradientStop{position, r, g, b, a};
}

// The alpha argument replaces the colour's own alpha, which lets a gradient fade to nothing while
// it keeps its hue.
GradientStop stop(float position, appearance::PackedColor c, std::uint8_t a) {
    return GradientStop{position, appearance::color_red(c), appearance::color_green(c),
                        appearance::color_blue(c), a};
}

ColorF packed(appearance::PackedColor c) {
    return rgba(appearance::color_red(c), appearance::color_green(c), appearance::color_blue(c),
                appearance::color_alpha(c));
}

// A square in pixels from DIP left, top and side.
RectF dip_square(double left, double top, double side, double s) {
    return RectF{f(left * s), f(top * s), f((left + side) * s), f((top + side) * s)};
}

// The square snapped to whole pixels: rounded corner and rounded side.
RectF pixel_square(double left, double top, double side, double s) {
    // Corner and side are rounded apart, so the pixel size doesn't change with the position. At
    // scale 1, left 10.3 and side 20.4 give 10 to 30; rounding both edges would give 10 to 31, and
    // a moving icon would flicker between two sizes.
    const float x = f(round_saturate_i32(left * s));
    const float y = f(round_saturate_i32(top * s));
    const float n = f(round_saturate_i32(side * s));
    return RectF{x, y, x + n, y + n};
}

// Everything but the scale s is in DIP, measured from the window's top-left corner. y0 is the
// bar's top, 130 minus H, so a bar 60 high starts at 70 and y0 + H is always the bar line.
struct Geometry {
    double s;
    double x0;
    double y0;
    double W;
    double Wi;
    double H;
};

// The drawn square of one slot.
struct Square {
    double left;
    double top;
    double w;
};

void paint_plate(Canvas& c, const DockFrameInput& in, const Geometry& g) {
    const double s = g.s;
    const RectF plate{f(g.x0 * s), f(g.y0 * s), f((g.x0 + g.W) * s), f(kDockBarLineDip * s)};
    const float radius = f(in.corner_radius * s);
    const appearance::PackedColor colour =
        in.glass ? appearance::glass_plate_color(in.background, in.light_theme)
                 : appearance::solid_plate_color(in.background, in.light_theme);
    c.fill_rounded_rect(plate, radius, packed(colour));

    const float top = plate.top;
    const float bottom = plate.bottom;
    // The sheen is a barely visible overlay: the light theme brightens both ends, the dark one
    // brightens the top and darkens the bottom.
    auto sheen =
        in.light_theme
            ? graphics::vertical_gradient(top, bottom,
                                          {stop(0, 240, 255, 248, 8), stop(0.32f, 240, 255, 248, 0),
                                           stop(1, 240, 255, 248, 4)})
            : graphics::vertical_gradient(
                  top, bottom,
                  {stop(0, 228, 248, 238, 5), stop(0.45f, 0, 0, 0, 0), stop(1, 0, 0, 0, 10)});
    c.fill_rounded_rect(plate, radius, sheen);

    const std::uint8_t rim_alpha = in.light_theme ? 95 : 115;
    auto rim =
        graphics::vertical_gradient(top, bottom,
                                    {stop(0, 243, 255, 249, 20), stop(0.29f, 0, 5, 4, rim_alpha),
                                     stop(0.71f, 0, 5, 4, rim_alpha), stop(1, 230, 250, 240, 15)});
    // A one-pixel stroke is centred on its path, so the path moves in by half a pixel to keep the
    // rim inside the plate. The radius shrinks by the same half, and not below zero for square
    // corners.
    c.stroke_rounded_rect(plate.inset(0.5f), std::max(radius - 0.5f, 0.0f), 1, rim);

    // Edge glints: the tints of the backdrop along the top and bottom edges, between the
    // rounded corners.
    const double r = in.corner_radius * s;
    const double left = g.x0 * s + r;
    const double right = (g.x0 + g.W) * s - r;
    // A bar no wider than its two corner radii has no straight edge to carry a glint.
    if (!(left < right)) {
        return;
    }
    const GlassTints tint = glass_tint_colours(in.samples, in.light_theme);
    // The five tints sit at 8, 29, 50, 71 and 92 percent of the straight edge. The end stops
    // repeat the outer tints with alpha 0, so the glint fades out before the corners begin.
    Brush glint = graphics::linear_gradient(
        PointF{f(left), top}, PointF{f(right), top},
        {stop(0, tint[0], 0), stop(0.08f, tint[0], appearance::color_alpha(tint[0])),
         stop(0.29f, tint[1], appearance::color_alpha(tint[1])),
         stop(0.5f, tint[2], appearance::color_alpha(tint[2])),
         stop(0.71f, tint[3], appearance::color_alpha(tint[3])),
         stop(0.92f, tint[4], appearance::color_alpha(tint[4])), stop(1, tint[4], 0)});
    const float l = f(left);
    const float rr = f(right);
    // Each edge gets a band of 1.15 pixels and, towards the inside, a one-pixel band at 24 percent
    // opacity that softens it. These widths are pixels, not DIP, so they stay thin at high scales.
    c.fill_rect(RectF{l, top, rr, top + 1.15f}, glint);
    c.fill_rect(RectF{l, bottom - 1.15f, rr, bottom}, glint);
    const Brush faint = glint.with_opacity(0.24f);
    c.fill_rect(RectF{l, top + 1.15f, rr, top + 2.15f}, faint);
    c.fill_rect(RectF{l, bottom - 2.15f, rr, bottom - 1.15f}, faint);
}

void paint_start(Canvas& c, const DockFrameInput& in, const Square& sq, double s) {
    if (in.start_highlight) {
        const double grow = 4.5;
        c.fill_rounded_rect(dip_square(sq.left - grow, sq.top - grow, sq.w + 2 * grow, s),
                            f(0.28 * sq.w * s),
                            in.light_backdrop ? rgba(0, 0, 0, 22) : rgba(255, 255, 255, 32));
    }
    // From here on lengths are in pixels. A 48-pixel slot has a margin of 1.44, leaving 45.12; the
    // gap takes 2.48 and each of the four panes is 21.32 wide. The lower limits on gap and radius
    // keep the panes apart and rounded when the slot is tiny.
    const double l = sq.w * s;
    const double m = 0.03 * l;
    const double X = l - 2 * m;
    const double gap = std::max(0.055 * X, 1.2);
    const double q = (X - gap) / 2;
    const float radius = f(std::max(0.18 * q, 1.5));
    const double ox = sq.left * s + m;
    const double oy = sq.top * s + m;
    // The gradient runs across the whole logo, not one pane, so the four panes share a single
    // sweep of colour.
    Brush logo = graphics::linear_gradient(
        PointF{f(ox), f(oy)}, PointF{f(ox + X), f(oy + X)},
        {stop(0, 114, 224, 255, 255), stop(0.5f, 48, 174, 250, 255), stop(1, 8, 122, 224, 255)});
    for (double dy : {0.0, q + gap}) {
        for (double dx : {0.0, q + gap}) {
            c.fill_rounded_rect(RectF{f(ox + dx), f(oy + dy), f(ox + dx + q), f(oy + dy + q)},
                                radius, logo);
        }
    }
}

void paint_tile(Canvas& c, const Square& sq, double s, std::uint8_t style) {
    const RectF square = dip_square(sq.left, sq.top, sq.w, s);
    const float radius = f(0.24 * sq.w * s);
    // Any style but 2 gives the plain white tile, so callers must deal with style 0 before they
    // come here.
    if (style != 2) {
        c.fill_rounded_rect(square, radius, rgba(255, 255, 255));
        return;
    }
    c.fill_rounded_rect(
        square, radius,
        graphics::vertical_gradient(square.top, square.bottom,
                                    {stop(0, 44, 48, 58, 255), stop(1, 22, 25, 32, 255)}));
    c.stroke_rounded_rect(
        square.inset(0.5f), std::max(radius - 0.5f, 0.0f), 1,
        graphics::vertical_gradient(square.top, square.bottom,
                                    {stop(0, 255, 255, 255, 68), stop(1, 255, 255, 255, 16)}));
}

// The first character of a UTF-8 name.
std::string first_character(const std::string& name) {
    if (name.empty()) {
        return {};
    }
    const auto lead = static_cast<unsigned char>(name[0]);
    // The lead byte tells the length: 0xC3 shifted right by 5 is 6, so two bytes; 0xE5 shifted by
    // 4 is 0xE, so three. The limit below keeps a name cut off in mid-character within its own
    // bytes.
    std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
    n = std::min(n, name.size());
    return name.substr(0, n);
}

// The branches run from special to general: settings logo, overflow dots, letter for a missing
// icon record, tile alone for a missing bitmap, then the bitmap. The two special ids return before
// the icon record is looked at, and paint_dock_frame relies on that when it queues icon handles.
void paint_icon(Canvas& c, const DockFrameInput& in, const PaintItem& item, const Square& sq,
                double s) {
    if (item.id == kSettingsId) {
        const double grow = 0.047 * sq.w;
        c.draw_image(in.logo, dip_square(sq.left - grow, sq.top - grow, sq.w + 2 * grow, s));
        return;
    }
    if (item.id == kOverflowId) {
        paint_tile(c, sq, s, in.light_backdrop ? 1 : 2);
        const float radius = f(std::max(0.08 * sq.w * s, 1.8));
        const ColorF dot = in.light_backdrop ? rgba(35, 39, 48, 220) : rgba(244, 245, 247, 235);
        for (double at : {0.26, 0.5, 0.74}) {
            c.fill_ellipse(PointF{f((sq.left + at * sq.w) * s), f((sq.top + 0.5 * sq.w) * s)},
                           radius, radius, dot);
        }
        return;
    }
    const bool recycle_bin = item.id == kRecycleBinId;
    if (!item.icon) {
        const std::string letter = first_character(item.name);
        if (!letter.empty()) {
            const RectF box{f((sq.left + 0.25 * sq.w) * s), f((sq.top + 0.1 * sq.w) * s),
                            f((sq.left + sq.w) * s), f((sq.top + sq.w) * s)};
            c.draw_text(letter, box, graphics::title_text_format(),
                        in.light_theme ? rgba(35, 39, 48) : rgba(244, 245, 247));
        }
        return;
    }
    const PaintIcon& icon = *item.icon;
    if (!icon.bitmap) {
        // Only the tile is painted now; paint_dock_frame draws the icon handle over it later. The
        // recycle bin goes without a tile in either case.
        if (!recycle_bin) {
            paint_tile(c, sq, s, icon.tile_style);
        }
        return;
    }
    if (recycle_bin) {
        c.draw_image(icon.bitmap, pixel_square(sq.left, sq.top, sq.w, s));
        return;
    }
    if (icon.tile_style == 0) {
        // Without a tile the bitmap fills the whole slot and takes the same 0.24 ratio that tiles
        // use for their corners.
        c.draw_image(icon.bitmap, pixel_square(sq.left, sq.top, sq.w, s), f(0.24 * sq.w * s));
        return;
    }
    paint_tile(c, sq, s, icon.tile_style);
    // The bitmap is inset on all sides so the tile shows around it: on a 48 DIP white tile by
    // 6.24, leaving 35.52.
    const double d = (icon.tile_style == 1 ? 0.13 : 0.15) * sq.w;
    c.draw_image(icon.bitmap, pixel_square(sq.left + d, sq.top + d, sq.w - 2 * d, s),
                 f(0.14 * sq.w * s));
}

void paint_divider(Canvas& c, const DockFrameInput& in, const Geometry& g, const ItemFrame& prev,
                   const ItemFrame& cur, bool light_local) {
    const double s = g.s;
    // Halfway between the previous slot's right edge and this slot's left: 100 + 48 and 156 give
    // 152. It uses the frames rather than the drawn square, so the divider stays still while an
    // item hops.
    const double x = (g.x0 + (prev.x + prev.width + cur.x) / 2) * s;
    const double yc = g.y0 + (g.H - 2) / 2;
    // Half the line's width, held to at least half a pixel so that the line doesn't get thinner
    // than one pixel at scales below 1.
    const double half = std::max(s / 2, 0.5);
    const float top = f((yc - 11) * s);
    const float bottom = f((yc + 11) * s);
    const std::uint8_t a = in.light_theme ? 94 : 102;
    const std::array<std::uint8_t, 3> tone = light_local
                                                 ? std::array<std::uint8_t, 3>{35, 39, 48}
                                                 : std::array<std::uint8_t, 3>{255, 255, 255};
    auto fill = graphics::vertical_gradient(
        top, bottom,
        {stop(0, tone[0], tone[1], tone[2], 0), stop(0.3f, tone[0], tone[1], tone[2], a),
         stop(0.7f, tone[0], tone[1], tone[2], a), stop(1, tone[0], tone[1], tone[2], 0)});
    c.fill_rounded_rect(RectF{f(x - half), top, f(x + half), bottom}, f(half), fill);
}

void paint_badge(Canvas& c, const Square& sq, double s, bool light_local) {
    // An eighth of the slot within limits: a 24 DIP slot gets 3.4 instead of 3, a 48 DIP slot 5
    // instead of 6. The ring beneath is 1.2 DIP wider and sets the dot off from the icon.
    const double rb = std::clamp(sq.w / 8, 3.4, 5.0);
    const PointF centre{f((sq.left + sq.w - 0.45) * s), f((sq.top + 0.65) * s)};
    const float ring = f((rb + 1.2) * s);
    c.fill_ellipse(centre, ring, ring,
                   light_local ? rgba(255, 241, 242, 248) : rgba(32, 20, 29, 245));
    const float dot = f(rb * s);
    c.fill_ellipse(centre, dot, dot, rgba(249, 75, 93, 255));
}

struct MarkStyle {
    double width;
    double height;
    ColorF dark_backdrop;
    ColorF light_backdrop;
};

void paint_running_mark(Canvas& c, const Geometry& g, const Square& sq, std::uint8_t state,
                        bool light_local) {
    static const std::array<MarkStyle, 4> kMarks = {{
        {3, 3, rgba(199, 219, 208, 155), rgba(23, 32, 28, 155)},
        {3.5, 3.5, rgba(213, 236, 222, 170), rgba(17, 26, 22, 180)},
        {4, 4, rgba(225, 246, 234, 235), rgba(6, 17, 12, 240)},
        {8, 3, rgba(234, 251, 241, 255), rgba(5, 16, 11, 255)},
    }};
    // State n uses entry n - 1. Zero means no mark, and a state past the table is treated the same
    // way instead of reading beyond it.
    if (state == 0 || state > kMarks.size()) {
        return;
    }
    const MarkStyle& m = kMarks[state - 1];
    const double s = g.s;
    const double cx = sq.left + sq.w / 2;
    // Taken from the bar, not from the square, so the mark stays at 123.5 DIP while its item hops
    // above it.
    const double cy = g.y0 + g.H - 6.5;
    const RectF mark{f((cx - m.width / 2) * s), f((cy - m.height / 2) * s),
                     f((cx + m.width / 2) * s), f((cy + m.height / 2) * s)};
    c.fill_rounded_rect(mark, f(m.height / 2 * s),
                        light_local ? m.light_backdrop : m.dark_backdrop);
}

// Whether the backdrop behind the square's centre is light.
bool light_behind(const DockFrameInput& in, const Geometry& g, const Square& sq) {
    // The square's centre as a share of the content width, which is how the backdrop samples are
    // looked up. Contrast is therefore chosen per item, and a dock over a half-light wallpaper can
    // mix both styles.
    const double fraction = (sq.left + sq.w / 2 - g.x0) / g.W;
    return backdrop_luma_at(in.samples, fraction) >= kLightLocalBackdropLuma;
}

}  // namespace

// While no settle end is set, or it still lies ahead, the hop repeats; after it comes one smaller
// hop that ends at rest. Every path that has nothing to animate returns 0.
double launch_hop(const LaunchHopInput& launch, Instant now) noexcept {
    if (!launch.animate) {
        return 0;
    }
    if (!launch.settle_end || now < *launch.settle_end) {
        if (launch.tracker_finished) {
            return 0;
        }
        const auto t =
            std::chrono::duration_cast<std::chrono::nanoseconds>(now - launch.tracker_started)
                .count();
        // The second remainder keeps the phase from going negative when now is earlier than the
        // start. Each 580 ms round hops for 430 ms and rests for 150 ms, because b stops at 1
        // there. The peak is 11 DIP, at 215 ms.
        const double phase = static_cast<double>(((t % 580'000'000) + 580'000'000) % 580'000'000);
        const double b = std::min(phase / 430'000'000.0, 1.0);
        return -44 * b * (1 - b);
    }
    const auto elapsed = now - *launch.settle_end;
    // Leaving here also keeps a zero or negative duration out of the division below.
    if (elapsed >= launch.settle_duration || launch.settle_duration <= Duration::zero()) {
        return 0;
    }
    const double b = std::chrono::duration<double>(elapsed).count() /
                     std::chrono::duration<double>(launch.settle_duration).count();
    // The squared factor makes it rise fast and land softly: the peak of 2.8 DIP comes a third of
    // the way through.
    return -18.9 * b * (1 - b) * (1 - b);
}

graphics::RectF wave_strip_rect(const DockFrameInput& in) noexcept {
    const DockMetrics& m = in.metrics;
    const double s = in.scale;
    const double y0 = kDockBarLineDip - m.bar_height;
    // At most 4 DIP of the padding is taken back before the gap of 8 is added: content at 20,
    // items 400 wide and padding 10 give 424. The width below has a floor of 120, so a crowded bar
    // can't make it negative.
    const double left = in.content_x + m.items_width - std::min(in.horizontal_padding, 4.0) + 8;
    const double width =
        std::max(in.content_x + m.content_width - std::max(in.corner_radius, 12.0) - left, 120.0);
    return RectF{f(left * s), f((y0 - 24) * s), f((left + width) * s), f(y0 * s)};
}

Result<void> paint_dock_frame(Canvas& c, const DockFrameInput& in, const DockPaintHooks& hooks) {
    const Geometry g{in.scale,
                     in.content_x,
                     kDockBarLineDip - in.metrics.bar_height,
                     in.metrics.content_width,
                     in.metrics.items_width,
                     in.metrics.bar_height};
    const double s = g.s;

    paint_plate(c, in, g);
    VELLORA_TRY(c.status());

    if (in.show_wave && hooks.wave_layer) {
        hooks.wave_layer(c, wave_strip_rect(in));
        VELLORA_TRY(c.status());
    }

    // Icon handles go on after the vector frame, in item order.
    struct HandleIcon {
        graphics::NativeIconHandle icon;
        Square square;
    };
    std::vector<HandleIcon> handles;

    // Slot 0 is Start and slot i shows item i - 1. Taking the smaller count keeps the loop inside
    // both lists when they differ in length.
    const std::size_t slots = std::min(in.frames.size(), in.items.size() + 1);
    for (std::size_t i = 0; i < slots; ++i) {
        const ItemFrame& frame = in.frames[i];
        if (i == 0) {
            paint_start(c, in, Square{g.x0 + frame.x, g.y0 + frame.y, frame.width}, s);
            VELLORA_TRY(c.status());
            continue;
        }
        const PaintItem& item = in.items[i - 1];
        const Square sq{g.x0 + frame.x, g.y0 + frame.y + item.hop, frame.width};
        const bool light_local = light_behind(in, g, sq);
        // A dragged item leaves only its faint slot; the divider, icon, badge, mark and queued
        // handle are all skipped.
        if (item.dragged) {
            c.fill_rounded_rect(dip_square(sq.left, sq.top, sq.w, s), f(0.24 * sq.w * s),
                                light_local ? rgba(0, 0, 0, 24) : rgba(255, 255, 255, 24));
            VELLORA_TRY(c.status());
            continue;
        }
        // The overflow item and the recycle bin are set off by a divider, but side by side they
        // share the one before the overflow item. The test i >= 2 must come first, since items[i -
        // 2] doesn't exist for the first item.
        const bool divided =
            i >= 2 && (item.id == kOverflowId ||
                       (item.id == kRecycleBinId && in.items[i - 2].id != kOverflowId));
        if (divided) {
            paint_divider(c, in, g, in.frames[i - 1], frame, light_local);
        }
        paint_icon(c, in, item, sq, s);
        // Picks out the items for which paint_icon left the icon itself undrawn. The square is
        // stored with its hop, so the handle lands on its tile.
        if (item.icon && !item.icon->bitmap && item.id != kSettingsId && item.id != kOverflowId) {
            handles.push_back(HandleIcon{item.icon->icon, sq});
        }
        if (item.notice) {
            paint_badge(c, sq, s, light_local);
        }
        paint_running_mark(c, g, sq, item.state, light_local);
        VELLORA_TRY(c.status());
    }

    if (hooks.system_area) {
        hooks.system_area(c);
        VELLORA_TRY(c.status());
    }

    if (in.notice) {
        const double cx = g.x0 + g.W / 2;
        // The pill has a fixed size of 168 by 23 DIP, centred over the content and ending 7 above
        // the bar; it doesn't grow with the text.
        c.fill_rounded_rect(
            RectF{f((cx - 84) * s), f((g.y0 - 30) * s), f((cx + 84) * s), f((g.y0 - 7) * s)},
            f(7 * s), in.light_theme ? rgba(248, 250, 253, 242) : rgba(27, 29, 33, 235));
        c.draw_text(
            *in.notice,
            RectF{f((cx - 73) * s), f((g.y0 - 27) * s), f((cx + 77) * s), f((g.y0 - 7) * s)},
            graphics::body_text_format(),
            in.light_theme ? rgba(24, 28, 36, 255) : rgba(244, 245, 247, 255));
        VELLORA_TRY(c.status());
    }

    if (in.drop_marker) {
        const double x = g.x0 + *in.drop_marker;
        const std::uint8_t tone = in.light_backdrop ? 25 : 235;
        // The marker ends at 118, which is 12 above the bar line, to match the 12 it leaves below
        // the bar's top.
        c.fill_rounded_rect(RectF{f((x - 1) * s), f((g.y0 + 12) * s), f((x + 1) * s), f(118 * s)},
                            f(s), rgba(tone, tone, tone, 145));
        VELLORA_TRY(c.status());
    }

    for (const HandleIcon& h : handles) {
        const Square& sq = h.square;
        // Handles are inset by 14 percent on each side: a 48 DIP slot at scale 1 draws its icon 35
        // pixels wide. A failure in this loop is reported by the final status.
        c.draw_native_icon(h.icon, round_saturate_i32((sq.left + 0.14 * sq.w) * s),
                           round_saturate_i32((sq.top + 0.14 * sq.w) * s),
                           round_saturate_i32((sq.w - 0.28 * sq.w) * s));
    }
    return c.status();
}

}  // namespace vellora::dock
