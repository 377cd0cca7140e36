/*
 * Holds the card's content, hit testing, press rules, placement and drawing without touching a
 * window. A notice becomes a MessagePreviewContent, which mouse handling then updates through its
 * hovered and pressed fields and which painting reads back. Layout constants are in DIPs from the
 * card's top left, so hit testing is independent of scale and drawing converts through px. A press
 * is remembered in the content until a release or cancel clears it, and a click counts only when
 * both ends fall on the same part.
 */
#include "dock/message_preview.hpp"

#include <algorithm>
#include <cmath>

#include "base/unicode_case.hpp"
#include "base/units.hpp"
#include "base/utf.hpp"

namespace vellora::dock {
namespace {

using graphics::ColorF;
using graphics::RectF;
using graphics::rgba;

constexpr graphics::RectF kOpenAreaTop{6, 6, 280, 60};
constexpr graphics::RectF kOpenAreaBottom{6, 65, 190, 90};
constexpr graphics::RectF kButton{198, 67, 274, 89};

// Right and bottom edges are excluded, so a point at x = 274 is already outside the button while x
// = 198 is inside.
bool hit(const RectF& r, graphics::PointF p) noexcept {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Every kind other than CountBadge is shown as the attention dot.
std::uint8_t preview_kind(const NoticeState& notice) noexcept {
    return notice.kind == NoticeState::Kind::CountBadge ? kPreviewCountBadge : kPreviewAttentionDot;
}

// The card's colours for one theme.
struct Palette {
    bool light = false;
    ColorF title;
    ColorF secondary;
    // Translucent black on the light theme, translucent white on the dark one; each theme takes
    // its own alpha because the same value would not stand out equally on both.
    ColorF ink(std::uint8_t light_alpha, std::uint8_t dark_alpha) const {
        return light ? rgba(0, 0, 0, light_alpha) : rgba(255, 255, 255, dark_alpha);
    }
    ColorF pick(ColorF light_colour, ColorF dark_colour) const {
        return light ? light_colour : dark_colour;
    }
};

Palette palette(bool light) {
    Palette p;
    p.light = light;
    p.title = light ? rgba(32, 36, 44) : rgba(244, 245, 247);
    p.secondary = light ? rgba(85, 93, 108) : rgba(168, 172, 181);
    return p;
}

constexpr ColorF kBadgeRed = rgba(249, 75, 93);

// A DIP rectangle in pixels.
RectF px(const RectF& r, double scale) {
    const auto s = static_cast<float>(scale);
    return RectF{r.left * s, r.top * s, r.right * s, r.bottom * s};
}

// Takes the whole byte sequence of the first code point, so a two-byte "é" is not cut in half. An
// empty name or one that does not start with decodable UTF-8 gives the bullet.
std::string first_character(std::string_view name) {
    char32_t cp = 0;
    std::size_t len = 0;
    if (name.empty() || !decode_utf8_at(name, 0, cp, len)) {
        return "\xE2\x80\xA2";  // a bullet stands for a nameless app
    }
    return std::string(name.substr(0, len));
}

}  // namespace

// Trimming serves only the test: a preview of blanks falls back to the stock text, but one with
// real content is returned with its surrounding spaces intact.
std::string message_preview_text(const NoticeState& notice) {
    if (notice.preview && !trim_unicode_white_space(*notice.preview).empty()) {
        return *notice.preview;
    }
    return std::string(notice.kind == NoticeState::Kind::CountBadge ? kNewNoticeText
                                                                    : kUnreadMessagesText);
}

bool set_message_preview_text(MessagePreviewContent& content, const NoticeState& notice) {
    const std::uint8_t kind = preview_kind(notice);
    std::string text = message_preview_text(notice);
    // The text is compared after the stock fallback. A count matters only for a badge, since the
    // dot does not show it; when a dot later turns into a badge, the kind differs and the current
    // count is copied then. Going from 100 to 120 still reports a change, although both read
    // "99+".
    const bool changed = text != content.text || kind != content.kind ||
                         (kind == kPreviewCountBadge && notice.count != content.count);
    if (changed) {
        content.text = std::move(text);
        content.kind = kind;
        content.count = notice.count;
    }
    return changed;
}

// Hovered and pressed keep their default of kPreviewNone, so a new card starts with nothing
// highlighted.
MessagePreviewContent message_preview_content(std::string name, std::string id,
                                              const NoticeState& notice) {
    MessagePreviewContent content;
    content.name = std::move(name);
    content.id = std::move(id);
    content.kind = preview_kind(notice);
    content.count = notice.count;
    content.text = message_preview_text(notice);
    return content;
}

// The three rectangles do not overlap, and the strips between them belong to no part: (200, 70) is
// the button, (100, 70) opens, while (100, 62) on the divider and (194, 70) beside the button give
// kPreviewNone.
std::uint8_t message_preview_part(graphics::PointF dip) noexcept {
    if (hit(kButton, dip)) {
        return kPreviewDismiss;
    }
    if (hit(kOpenAreaTop, dip) || hit(kOpenAreaBottom, dip)) {
        return kPreviewOpen;
    }
    return kPreviewNone;
}

// The result is one to three characters long; the painter picks the pill's width from that length.
std::string preview_count_text(std::size_t count) {
    return count >= 100 ? std::string("99+") : std::to_string(count);
}

MessagePreviewPlacement place_message_preview(PixelPoint anchor, const PixelRect& work_area,
                                              double scale) noexcept {
    return place_hover_card(anchor, work_area, scale, kMessagePreviewWidthDip,
                            kMessagePreviewHeightDip);
}

HoverCardPlacement place_hover_card(PixelPoint anchor, const PixelRect& work_area, double scale,
                                    double width_dip, double height_dip) noexcept {
    const double width = std::max<double>(double(work_area.right) - work_area.left, 1);
    // Room is measured from the work area's top to the anchor, or to the work area's bottom if the
    // anchor lies below it. The floor of 1 keeps the scale positive when the anchor is at or above
    // the top.
    const double room =
        std::max<double>(double(std::min(anchor.y, work_area.bottom)) - work_area.top, 1);
    // The smallest of the wanted scale and the two fits wins. With 48 px of room and a 96 DIP
    // card, a wanted scale of 1 drops to 0.5.
    double u = std::min({scale, width / width_dip, room / height_dip});
    // Written as a negation because a NaN fails every comparison; a zero or negative scale ends up
    // here too.
    if (!(u > 0)) {
        u = 1;  // a NaN scale
    }
    HoverCardPlacement placed;
    placed.scale = u;
    placed.size = PixelSize{dip_size_to_px(width_dip, u), dip_size_to_px(height_dip, u)};
    const std::int64_t half = round_saturate_i32(width_dip / 2 * u);
    // The upper bound never drops below the lower one, even when the card is larger than the work
    // area. std::clamp needs that order, and the card then sits at the left or top edge.
    const std::int64_t x_max =
        std::max<std::int64_t>(std::int64_t(work_area.right) - placed.size.width, work_area.left);
    const std::int64_t y_max =
        std::max<std::int64_t>(std::int64_t(work_area.bottom) - placed.size.height, work_area.top);
    // Done in 64 bits so that subtracting near the 32-bit limits cannot overflow. For a 286 by 96
    // card at scale 1, anchor (100, 1000) and a work area starting at (0, 0), x is 100 - 143 =
    // -43, clamped to 0, and y is 1000 - 96 = 904.
    const std::int64_t x = std::clamp<std::int64_t>(anchor.x - half, work_area.left, x_max);
    const std::int64_t y =
        std::clamp<std::int64_t>(std::int64_t(anchor.y) - placed.size.height, work_area.top, y_max);
    placed.position = PixelPoint{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
    return placed;
}

PreviewButtonOutcome on_message_preview_button(MessagePreviewContent& content, PreviewButton button,
                                               std::uint8_t part) noexcept {
    PreviewButtonOutcome out;
    // Read before the switch overwrites it, because each case compares against the part pressed
    // until now.
    const std::uint8_t was = content.pressed;
    switch (button) {
        case PreviewButton::down:
            // A press outside both parts also clears an earlier press whose release never arrived,
            // and repaints only if there was one.
            content.pressed = part;
            if (part != kPreviewNone) {
                out.capture = true;
                out.repaint = true;
            } else {
                out.repaint = was != kPreviewNone;
            }
            break;
        case PreviewButton::up:
            content.pressed = kPreviewNone;
            // Set on every release, even without a press; the caller has to check that it holds
            // the mouse before giving it back.
            out.release_capture = true;
            out.repaint = was != kPreviewNone;
            // Pressing the button, dragging to the open area and releasing there chooses nothing,
            // so the user can back out of a click.
            if (was != kPreviewNone && part == was) {
                out.chosen = was;
            }
            break;
        case PreviewButton::cancel:
            // Does nothing when no part is pressed, so a cancel that follows a completed release
            // is harmless.
            if (was != kPreviewNone) {
                content.pressed = kPreviewNone;
                out.release_capture = true;
                out.repaint = true;
            }
            break;
    }
    return out;
}

// Count and button text are centred in their boxes; the name, text and hint keep the default
// alignment. The button format also centres the initial on the icon tile.
MessagePreviewFormats message_preview_formats(double scale) {
    MessagePreviewFormats f;
    f.name = graphics::text_format(13.5f, scale, 600);
    f.text = graphics::text_format(11.5f, scale, 400);
    f.hint = graphics::text_format(11, scale, 400);
    f.button = graphics::text_format(11, scale, 500);
    f.button.align = graphics::TextAlign::Center;
    f.count = graphics::text_format(10.5f, scale, 600);
    f.count.align = graphics::TextAlign::Center;
    return f;
}

void paint_message_preview(graphics::Canvas& canvas, const MessagePreviewContent& content,
                           const MessagePreviewLook& look) {
    const double s = look.scale;
    const auto fs = static_cast<float>(s);
    const Palette p = palette(look.light);
    const MessagePreviewFormats formats = message_preview_formats(s);

    const bool open_hovered = content.hovered == kPreviewOpen;
    const bool open_pressed = content.pressed == kPreviewOpen;
    if (open_hovered || open_pressed) {
        // Pressed outranks hovered, and stays visible while the pointer is dragged off the part.
        const ColorF fill = open_pressed ? p.ink(28, 36) : p.ink(16, 22);
        // Only the upper open area gets a fill. The outline below is inset by half a DIP with a
        // radius smaller by the same amount, so its one DIP line stays within the fill's edge.
        canvas.fill_rounded_rect(px(kOpenAreaTop, s), 9 * fs, fill);
        canvas.stroke_rounded_rect(px(RectF{6.5f, 6.5f, 279.5f, 59.5f}, s), 8.5f * fs, fs,
                                   p.ink(22, 30));
    }

    const RectF icon_box{14, 14, 50, 50};
    if (look.icon) {
        canvas.draw_image(look.icon, graphics::fit_image_into(*look.icon, px(icon_box, s)), 9 * fs);
    } else {
        canvas.fill_rounded_rect(px(icon_box, s), 9 * fs, p.ink(16, 22));
        canvas.draw_text(first_character(content.name), px(icon_box, s), formats.button, p.title);
    }

    const bool badge = content.kind == kPreviewCountBadge;
    // The name stops at 236 beside a badge, 4 DIP short of the widest pill's left edge at 240.
    canvas.draw_text(content.name, px(RectF{60, 14, badge ? 236.0f : 272.0f, 33}, s), formats.name,
                     p.title);
    if (badge) {
        const std::string count = preview_count_text(content.count);
        // The pill grows leftwards from a fixed right edge at 272: 20 DIP wide for "7", 26 for
        // "42" and 32 for "99+".
        const float left = count.size() == 1 ? 252.0f : (count.size() == 2 ? 246.0f : 240.0f);
        ColorF red = kBadgeRed;
        red.a = 236 / 255.0f;
        const RectF pill = px(RectF{left, 15, 272, 32}, s);
        canvas.fill_rounded_rect(pill, 8.5f * fs, red);
        canvas.draw_text(count, pill, formats.count, rgba(255, 255, 255));
        canvas.draw_text(content.text, px(RectF{60, 34, 272, 51}, s), formats.text, p.secondary);
    } else {
        // The dot spans 60 to 66 across and is centred on the text line (34 to 51, middle 42.5);
        // the text moves right to 72 to clear it.
        canvas.fill_ellipse(graphics::PointF{63 * fs, 42.5f * fs}, 3 * fs, 3 * fs, kBadgeRed);
        canvas.draw_text(content.text, px(RectF{72, 34, 272, 51}, s), formats.text, p.secondary);
    }

    canvas.fill_rect(px(RectF{14, 62, 272, 63}, s), p.ink(16, 18));

    // The hint brightens for either open area, which is how the lower one shows that it is active.
    const ColorF hint = open_hovered || open_pressed
                            ? p.title
                            : p.pick(rgba(96, 104, 118, 220), rgba(156, 162, 174, 210));
    canvas.draw_text(kOpenHint, px(RectF{14, 67, 184, 89}, s), formats.hint, hint);

    const bool button_pressed = content.pressed == kPreviewDismiss;
    const bool button_hot = button_pressed || content.hovered == kPreviewDismiss;
    const ColorF button_fill =
        button_pressed ? p.ink(30, 38) : (button_hot ? p.ink(20, 28) : p.ink(10, 14));
    canvas.fill_rounded_rect(px(kButton, s), 7.5f * fs, button_fill);
    canvas.stroke_rounded_rect(px(RectF{198.5f, 67.5f, 273.5f, 88.5f}, s), 7 * fs, fs,
                               button_hot ? p.ink(30, 42) : p.ink(16, 22));
    const ColorF label =
        button_hot ? p.title : p.pick(rgba(68, 75, 88, 240), rgba(206, 210, 218, 235));
    canvas.draw_text(kDismissLabel, px(kButton, s), formats.button, label);
}

const shell::DockItem* previewed_item_to_open(std::span<const shell::DockItem> visible,
                                              std::optional<std::size_t> frame,
                                              std::string_view id) noexcept {
    // Frame 0 is no item, and testing it first keeps the subtraction below from wrapping. With
    // three visible items, frame 3 is the last valid one and maps to index 2.
    if (!frame || *frame == 0 || *frame > visible.size()) {
        return nullptr;
    }
    const shell::DockItem& item = visible[*frame - 1];
    // The list may have changed since the card was shown, so the id must still match. The pointer
    // refers into the caller's span and is good only as long as those items stay in place.
    return item.Id == id ? &item : nullptr;
}

}  // namespace vellora::dock
