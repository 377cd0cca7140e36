/*
 * Draws the popup's content from a TrayOverflowState that it only reads.
 * paint_tray_overflow_content picks the empty, list or grid painter by layout kind, and the latter
 * two walk the current page's cells, turn each cell into an item index and hand the icon to
 * draw_tray_icon. Hover values from 0 to 1 set how strong the tints, outlines and zoom are, while
 * a pressed or dragged cell uses fixed strengths instead. Geometry is in DIP and becomes pixels
 * when it reaches the canvas.
 */
#include "tray_overflow/tray_overflow_painter.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "base/unicode_case.hpp"
#include "base/units.hpp"
#include "base/utf.hpp"
#include "windowing/popup_painter.hpp"

namespace vellora::tray_overflow {
namespace {

using graphics::pack_rgba;
using graphics::PackedColor;
using graphics::PointF;
using graphics::RectF;

constexpr std::string_view kBullet = "\u2022";
constexpr float kIconBoxDip = 19;

// Rounds a computed strength to an alpha byte. The negated test sends NaN to 0 along with zero and
// negative values, and anything above 255 is capped.
std::uint8_t alpha_of(double v) noexcept {
    if (!(v > 0)) {
        return 0;
    }
    return static_cast<std::uint8_t>(std::min<long>(std::lround(v), 255));
}

// Overlay tint that contrasts with the theme: black on light, white on dark. Callers vary only the
// alpha, usually with a smaller one for light.
PackedColor ink(bool light, std::uint8_t alpha) noexcept {
    return light ? pack_rgba(0, 0, 0, alpha) : pack_rgba(255, 255, 255, alpha);
}
PackedColor primary(bool light) noexcept {
    return light ? pack_rgba(32, 36, 44, 255) : pack_rgba(244, 245, 247, 255);
}
PackedColor secondary(bool light) noexcept {
    return light ? pack_rgba(85, 93, 108, 255) : pack_rgba(168, 172, 181, 255);
}
PackedColor title_colour(bool light) noexcept {
    return light ? pack_rgba(78, 86, 100, 230) : pack_rgba(196, 202, 214, 226);
}

graphics::TextFormat centred(graphics::TextFormat format) {
    format.align = graphics::TextAlign::Center;
    return format;
}

// The base case tables only lower; an upper-case letter is found as the smallest code point
// that lowers to it, which picks the ordinary capital over compatibility signs (K over the
// kelvin sign, Å over the angstrom sign).
char32_t simple_upper(char32_t cp) {
    // ASCII has to be settled before the table is asked. The table's scan starts at 0x80, so it
    // never sees the plain capitals, and k could only be found there through the kelvin sign.
    if (cp < 0x80) {
        return (cp >= 'a' && cp <= 'z') ? cp - 32 : cp;
    }
    // Built once, on the first non-ASCII letter, and kept for the life of the process. That first
    // call pays for a scan of nearly 0x20000 code points.
    static const std::unordered_map<char32_t, char32_t> uppers = [] {
        std::unordered_map<char32_t, char32_t> m;
        for (char32_t c = 0x80; c < 0x20000; ++c) {
            const char32_t lower = simple_lower(c);
            if (lower != c) {
                // emplace keeps an entry that is already there, so the ascending scan leaves the
                // smallest capital for each lower-case letter. Assigning with [] would leave the
                // largest.
                m.emplace(lower, c);
            }
        }
        return m;
    }();
    const auto it = uppers.find(cp);
    return it != uppers.end() ? it->second : cp;
}

// Bundles the DIP-to-pixel mapping with the theme flag, so the small drawing helpers need one
// argument for both.
struct Space {
    windowing::PopupSpace space;
    bool light = false;
};

// Skips the draw at zero alpha. List rows at rest rely on this: their hover value of 0 gives a
// background alpha of 0, and nothing is drawn for it.
void fill(graphics::Canvas& canvas, const Space& s, const RectF& dip, double radius,
          PackedColor colour) {
    if (graphics::packed_alpha(colour) == 0) {
        return;
    }
    windowing::fill_popup_rounded_rect(canvas, s.space, dip, radius, colour);
}

void outline(graphics::Canvas& canvas, const Space& s, const RectF& dip, double radius,
             PackedColor colour) {
    if (graphics::packed_alpha(colour) == 0) {
        return;
    }
    windowing::stroke_popup_rounded_rect(canvas, s.space, dip, radius, colour);
}

// Takes centre and radius in DIP and converts both here, unlike the popup helpers, which are given
// the space and DIP values.
void dot(graphics::Canvas& canvas, const Space& s, PointF centre, double radius,
         PackedColor colour) {
    const float r = s.space.length(radius);
    canvas.fill_ellipse(s.space.to_pixels(centre), r, r, graphics::color_from_packed(colour));
}

// Null when the picture list is shorter than the item list; draw_tray_icon then falls back to a
// letter tile. The result points into the caller's span and lives no longer than it.
const TrayIconPicture* picture_of(std::span<const TrayIconPicture> pictures, std::size_t index) {
    return index < pictures.size() ? &pictures[index] : nullptr;
}

// The text box is 46 DIP high, the full height tray_layout gives the empty popup, and 10 DIP is
// left free at each side.
void paint_empty(graphics::Canvas& canvas, const TrayOverflowState& state, const Space& s,
                 const TrayTextFormats& formats) {
    const auto w = static_cast<float>(state.layout.width);
    windowing::draw_popup_text(canvas, s.space, state.empty_text, RectF{10, 0, w - 10, 46},
                               secondary(s.light), formats.empty);
}

void paint_list(graphics::Canvas& canvas, const TrayOverflowState& state, const TrayPaintLook& look,
                const Space& s, const TrayTextFormats& formats,
                std::span<const TrayIconPicture> pictures) {
    const bool light = look.light;
    // Takes the smaller count so that neither a page with few items nor a layout with few cells is
    // read past its end.
    const std::size_t count = std::min(items_on_current_page(state), state.layout.cells.size());
    for (std::size_t i = 0; i < count; ++i) {
        const RectF cell = state.layout.cells[i];
        // A cell without a stored hover value is painted as if at rest.
        const float v = i < state.hover_values.size() ? state.hover_values[i] : 0.0f;
        // An empty `pressed` equals no index, so without a press every row compares false.
        const bool pressed = state.pressed == i;
        const bool dragged = pressed && state.dragging;
        const float cy = cell.center().y;
        // The loop stays below the page's item count, which is the very limit item_of_cell tests,
        // so the optional holds a value here.
        const std::size_t index = *item_of_cell(state, i);
        const shell::TrayIcon& item = state.items[index];

        std::uint8_t bg = 0;
        // Dragging is tested first because a dragged row is also pressed. It gets a weaker fill
        // than a plain press, 16 against 24 on light, but a stronger outline.
        if (dragged) {
            bg = light ? 16 : 22;
        } else if (pressed) {
            bg = light ? 24 : 32;
        } else {
            bg = alpha_of(v * (light ? 14 : 19));
        }
        fill(canvas, s, cell, 9, ink(light, bg));

        if (dragged) {
            // The threshold of 0.05 drops the outline for the last, barely visible part of a hover
            // fading out.
            outline(canvas, s, cell, 9, ink(light, 45));
        } else if (v > 0.05f || pressed) {
            const std::uint8_t a = pressed ? (light ? 24 : 34) : alpha_of(v * (light ? 16 : 24));
            outline(canvas, s, cell, 9, ink(light, a));
        }

        // The plate behind the icon shows even at rest: its alpha runs from 6 to 12 on light and
        // from 10 to 18 on dark as the hover value goes from 0 to 1.
        const std::uint8_t plate = light ? alpha_of(6 + 6 * v) : alpha_of(10 + 8 * v);
        fill(canvas, s, RectF{cell.left + 6, cy - 14, cell.left + 34, cy + 14}, 8,
             ink(light, plate));

        // While a ghost carries the icon under the cursor, the row keeps its plate and label but
        // not the icon, so it isn't seen twice.
        if (!(dragged && look.ghost)) {
            draw_tray_icon(canvas, look, formats, item, picture_of(pictures, index),
                           PointF{cell.left + 20, cy}, pressed ? 0.94f : 1 + 0.07f * v);
        }

        // The label starts past the plate, which ends at 34, and stops 22 DIP before the right
        // edge, leaving room for the handle dots at 14 and 10.
        const std::string_view label =
            item.display_name.empty() ? kNamelessRowLabel : std::string_view(item.display_name);
        windowing::draw_popup_text(canvas, s.space, label,
                                   RectF{cell.left + 40, cell.top, cell.right - 22, cell.bottom},
                                   primary(light), formats.row_label);

        // A grip of two columns by three dots, fading in with the hover value to mark the row as
        // draggable.
        if (v > 0.05f) {
            const PackedColor handle = ink(light, alpha_of(v * (light ? 80 : 96)));
            for (const float x : {cell.right - 14, cell.right - 10}) {
                for (const float y : {cy - 4, cy, cy + 4}) {
                    dot(canvas, s, PointF{x, y}, 0.9, handle);
                }
            }
        }
    }
}

// The grid's cells have no labels, so the header names the hovered item. Otherwise it shows the
// title with a pill: the item count on a single page, or the page position.
void paint_header(graphics::Canvas& canvas, const TrayOverflowState& state, const Space& s,
                  const TrayTextFormats& formats) {
    const bool light = s.light;
    const auto w = static_cast<float>(state.layout.width);
    if (state.hover) {
        // A hover beyond the page's items yields no index and falls through to the plain title.
        if (const auto index = item_of_cell(state, *state.hover)) {
            const std::string& name = state.items[*index].display_name;
            windowing::draw_popup_text(canvas, s.space,
                                       name.empty() ? kTrayTitle : std::string_view(name),
                                       RectF{12, 7, w - 12, 25}, primary(light), formats.title);
            // Leaves before the pill is drawn, since the name uses the whole header width.
            return;
        }
    }
    const std::size_t n = state.items.size();
    const std::size_t pages = tray_page_count(n);
    // Width follows the text: 20 for one digit, 24 for two, 42 for a page position. The title's
    // right edge is 6 DIP short of the pill. At width 214 with 8 items the title ends at 178 and
    // the pill spans 184 to 204.
    const float pill = pages > 1 ? 42.0f : (n <= 9 ? 20.0f : 24.0f);
    windowing::draw_popup_text(canvas, s.space, pages > 1 ? kTrayPagedTitle : kTrayTitle,
                               RectF{12, 7, w - 16 - pill, 25}, title_colour(light), formats.title);
    const RectF pill_box{w - 10 - pill, 8.5f, w - 10, 23.5f};
    fill(canvas, s, pill_box, 7.5, ink(light, light ? 12 : 18));
    // Pages count from 0 in the state and from 1 on screen: the first page of 45 items reads 1/3.
    const std::string text = pages > 1
                                 ? std::to_string(state.page + 1) + "/" + std::to_string(pages)
                                 : std::to_string(n);
    windowing::draw_popup_text(canvas, s.space, text, pill_box, secondary(light), formats.pill);
}

// Works like paint_list, except that tiles keep a faint fill at rest and names appear only in the
// header.
void paint_grid(graphics::Canvas& canvas, const TrayOverflowState& state, const TrayPaintLook& look,
                const Space& s, const TrayTextFormats& formats,
                std::span<const TrayIconPicture> pictures) {
    const bool light = look.light;
    paint_header(canvas, state, s, formats);
    const std::size_t count = std::min(items_on_current_page(state), state.layout.cells.size());
    for (std::size_t i = 0; i < count; ++i) {
        const RectF cell = state.layout.cells[i];
        const float v = i < state.hover_values.size() ? state.hover_values[i] : 0.0f;
        const bool pressed = state.pressed == i;
        const bool dragged = pressed && state.dragging;
        const std::size_t index = *item_of_cell(state, i);

        std::uint8_t bg = 0;
        if (dragged) {
            bg = light ? 18 : 22;
        } else if (pressed) {
            bg = light ? 26 : 34;
        } else {
            // The constant part keeps each tile visible without hover: alpha 4 rising to 18 on
            // light, 6 rising to 24 on dark.
            bg = light ? alpha_of(4 + 14 * v) : alpha_of(6 + 18 * v);
        }
        fill(canvas, s, cell, 11, ink(light, bg));

        bool show_icon = true;
        if (dragged) {
            outline(canvas, s, cell, 11, ink(light, 45));
            // Same rule as in the list: the tile hides its icon only when a ghost is showing it.
            show_icon = !look.ghost;
        } else if (v > 0.02f || pressed) {
            const std::uint8_t a = pressed ? (light ? 28 : 38) : alpha_of(v * (light ? 20 : 28));
            outline(canvas, s, cell, 11, ink(light, a));
        }
        if (show_icon) {
            draw_tray_icon(canvas, look, formats, state.items[index], picture_of(pictures, index),
                           cell.center(), pressed ? 0.93f : 1 + 0.08f * v);
        }
    }
}

}  // namespace

TrayTextFormats tray_text_formats(double scale) {
    // The values are matched to fields by position: title, row_label, pill, empty, letter.
    // Reordering the struct without this list would swap formats with no compile error.
    return TrayTextFormats{
        graphics::text_format(11.5f, scale, 500),
        graphics::text_format(12.5f, scale, 500),
        centred(graphics::text_format(10, scale, 500)),
        centred(graphics::text_format(11.5f, scale, 400)),
        centred(graphics::text_format(11.5f, scale, 500)),
    };
}

// Uses the first code point alone, so "wifi" gives W. Bytes that don't decode as UTF-8 give the
// bullet, just as an empty name does.
std::string tray_letter(std::string_view name) {
    char32_t cp = 0;
    std::size_t length = 0;
    if (name.empty() || !decode_utf8_at(name, 0, cp, length)) {
        return std::string(kBullet);
    }
    std::string out;
    append_utf8(out, simple_upper(cp));
    return out;
}

// Tries three sources in order: a bitmap with a real size, then a native icon handle, then a
// letter tile. The badge goes on last so that it lies over whichever was drawn. `picture` may be
// null.
void draw_tray_icon(graphics::Canvas& canvas, const TrayPaintLook& look,
                    const TrayTextFormats& formats, const shell::TrayIcon& item,
                    const TrayIconPicture* picture, PointF centre, float zoom) {
    const Space s{windowing::PopupSpace{look.scale, false}, look.light};
    const float half = kIconBoxDip * zoom / 2;
    const RectF box{centre.x - half, centre.y - half, centre.x + half, centre.y + half};
    // Requiring positive sides also keeps the divisions by the longer side below from dividing by
    // zero.
    const graphics::ImageRef* bitmap = picture != nullptr && picture->bitmap &&
                                               picture->bitmap->width > 0 &&
                                               picture->bitmap->height > 0
                                           ? &picture->bitmap
                                           : nullptr;
    const graphics::NativeIconHandle handle = picture != nullptr ? picture->icon : 0;
    if (bitmap != nullptr) {
        const auto& image = **bitmap;
        const double longer = std::max(image.width, image.height);
        const double fit = kIconBoxDip / longer;
        const double most = 21 / longer;
        // Icons of little ink are drawn larger, so all of them show about the same visible area;
        // an icon that reports no ink at all simply fills the box.
        const double coverage = picture->coverage;
        // Aims for a drawn ink area of about 17.5 squared, with the longer side held between 19
        // and 21 DIP. For a 32 x 32 image, coverage 784 gives 17.5 / 28 = 0.625, so 20 DIP. Full
        // coverage of 1024 gives 0.547, raised to fit at 19 DIP, and a sparse 400 gives 0.875, cut
        // to 21 DIP.
        const double k = coverage > 0 && std::isfinite(coverage)
                             ? std::clamp(17.5 / std::sqrt(coverage), fit, most)
                             : fit;
        // Half extents, since the rectangle is built outwards from the centre. One factor k for
        // both sides keeps the aspect ratio.
        const auto w = static_cast<float>(image.width * k * zoom / 2);
        const auto h = static_cast<float>(image.height * k * zoom / 2);
        canvas.draw_image(*bitmap, s.space.to_pixels(RectF{centre.x - w, centre.y - h, centre.x + w,
                                                           centre.y + h}));
    } else if (handle != 0 && handle != graphics::NativeIconHandle(-1)) {
        canvas.draw_native_icon(handle, round_saturate_i32(box.left * look.scale),
                                round_saturate_i32(box.top * look.scale),
                                dip_size_to_px(kIconBoxDip * zoom, look.scale));
    } else {
        // The disc fills the icon box, 9.5 DIP in radius at zoom 1, so a letter item takes the
        // same room as an icon and follows the same zoom.
        dot(canvas, s, centre, half, ink(look.light, look.light ? 16 : 22));
        windowing::draw_popup_text(canvas, s.space, tray_letter(item.display_name), box,
                                   primary(look.light), formats.letter);
    }
    if (item.badge_mark) {
        // The offset is fixed and ignores zoom, so the badge stays put while the icon grows or
        // shrinks under it.
        const PointF at{centre.x + 12, centre.y - 11};
        // A larger disc in a theme-dependent colour goes down first and leaves a 1 DIP rim around
        // the red dot, separating it from the icon.
        dot(canvas, s, at, 4,
            look.light ? pack_rgba(255, 241, 242, 248) : pack_rgba(32, 20, 29, 245));
        dot(canvas, s, at, 3, pack_rgba(249, 75, 93, 255));
    }
}

void paint_tray_overflow_content(graphics::Canvas& canvas, const TrayOverflowState& state,
                                 const TrayPaintLook& look, const TrayTextFormats& formats,
                                 std::span<const TrayIconPicture> pictures) {
    const Space s{windowing::PopupSpace{look.scale, false}, look.light};
    switch (state.layout.kind) {
        case TrayLayoutKind::empty:
            paint_empty(canvas, state, s, formats);
            break;
        case TrayLayoutKind::list:
            paint_list(canvas, state, look, s, formats, pictures);
            break;
        case TrayLayoutKind::grid:
            paint_grid(canvas, state, look, s, formats, pictures);
            break;
    }
}

}  // namespace vellora::tray_overflow
