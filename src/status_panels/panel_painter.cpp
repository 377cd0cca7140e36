/*
 * Draws the notifications panel in DIPs, scales to pixels only at the canvas call, and records the
 * clickable regions as it goes. A paint draws the header, then either the empty-list text with an
 * optional button, or the clipped cards followed by the scrollbar. Colours and text formats are
 * built anew for each paint from the theme flag and the scale. Regions are only appended, so the
 * caller must empty its vector first; the pointer code tests later points against them.
 */
#include "status_panels/panel_painter.hpp"

#include <algorithm>

namespace vellora::status_panels {
namespace {

using graphics::ColorF;
using graphics::RectF;
using graphics::rgba;

constexpr float W = kPanelWidth;
constexpr float kHighlightRadius = 7;

// Lives for one paint only: the canvas, the input and the region list are references, while
// colours and formats are its own copies.
struct Painter {
    graphics::Canvas& canvas;
    const NotificationsPaint& in;
    const PanelColors colors;
    const PanelFormats formats;
    std::vector<PanelHit>& hits;

    float s() const { return static_cast<float>(in.scale); }
    RectF px(RectF r) const { return {r.left * s(), r.top * s(), r.right * s(), r.bottom * s()}; }

    // Formats are numbered from 1, so format 2 reads formats[1], the 12 DIP regular one. Zero is
    // not a valid number, since the subtraction would leave the array.
    void text(std::string_view t, RectF box, int format, ColorF color) {
        canvas.draw_text(t, px(box), formats[static_cast<std::size_t>(format - 1)], color);
    }
    // Pressed is tested first because a held button usually makes the same target both pressed and
    // hovered. Call this before drawing the label, or the fill covers it.
    void highlight(RectF box, PanelTarget target) {
        const PanelPointer& p = *in.pointer;
        if (p.pressed == target) {
            canvas.fill_rounded_rect(px(box), kHighlightRadius * s(), colors.pressed);
        } else if (p.hovered == target) {
            canvas.fill_rounded_rect(px(box), kHighlightRadius * s(), colors.hovered);
        }
    }
    // Regions stay unscaled because the pointer is also converted to DIPs before the hit test.
    void hit(RectF box, PanelTarget target) {
        hits.push_back({box.left, box.top, box.right, box.bottom, target});
    }

    void header() {
        text("通知", {17, 14, 188, 43}, 1, colors.primary);
        // The note ends at W - 110 = 218, just short of the button that starts at 223.
        if (in.stale) {
            text(kStaleListNote, {64, 14, W - 110, 43}, 2, colors.secondary);
        }
        const PanelTarget center{PanelControl::NotificationCenter, 0};
        highlight({W - 105, 15, W - 13, 43}, center);
        text("系统通知中心", {W - 93, 15, W - 14, 43}, 2, colors.primary);
        hit({W - 105, 15, W - 13, 43}, center);
    }

    void empty_list() {
        const NotificationSnapshot& snapshot = *in.snapshot;
        text(empty_list_text(snapshot), {17, 41, W - 13, 71}, 2, colors.secondary);
        if (!shows_access_button(snapshot)) {
            return;
        }
        const PanelTarget button{PanelControl::AccessButton, 0};
        const bool pressed = in.pointer->pressed == button;
        // The button has a fill even at rest, the hovered colour, so only a press changes its
        // look.
        canvas.fill_rounded_rect(px({14, 79, 108, 108}), kHighlightRadius * s(),
                                 pressed ? colors.pressed : colors.hovered);
        text(access_button_label(snapshot), {23, 79, 107, 108}, 2, colors.primary);
        hit({14, 79, 108, 108}, button);
    }

    // y0 and y1 are the card's edges after scrolling and may lie outside the viewport; bottom is
    // the viewport's lower edge.
    void card(std::size_t i, float y0, float y1, float bottom) {
        const NotificationEntry& entry = in.snapshot->list()[i];
        const NoticeCard& c = in.cards[i];
        canvas.fill_rounded_rect(px({14.5F, y0, W - 22, y1}), 10 * s(), colors.card_fill);
        // The path runs half a DIP inside the fill, with radius 9.5 instead of 10, so a one DIP
        // stroke centred on it ends flush with the fill's edge.
        canvas.stroke_rounded_rect(px({15, y0 + 0.5F, W - 22.5F, y1 - 0.5F}), 9.5F * s(), s(),
                                   colors.card_outline);
        text(entry.app_name, {26.5F, y0 + 9, W - 127, y0 + 26}, 2, colors.secondary);
        text(c.time_text, {W - 104, y0 + 9, W - 59, y0 + 26}, 3, colors.secondary);
        canvas.draw_text(entry.title,
                         px({26.5F, y0 + 29, 26.5F + kCardTextWidth, y0 + 29 + c.title_height}),
                         card_title_format(in.scale), colors.primary);
        if (c.body_height) {
            // The body starts 3 DIP below the title: a title 17 high ends at y0 + 46 and the body
            // begins at y0 + 49.
            const float top = y0 + 32 + c.title_height;
            canvas.draw_text(entry.body,
                             px({26.5F, top, 26.5F + kCardTextWidth, top + *c.body_height}),
                             card_body_format(in.scale), colors.secondary);
        }
        // The target carries the card's position in the list, not the notice's id; the click
        // handler looks the entry up by that index.
        const PanelTarget dismiss{PanelControl::Dismiss, i};
        const RectF cross{W - 60, y0 + 10, W - 36, y0 + 34};
        highlight(cross, dismiss);
        text("×", cross, 5, colors.primary);
        // The clip cuts the drawn cross but not its region, so the region is trimmed to the
        // viewport by hand. With y0 = 30 the cross spans 40 to 64 and the region 48 to 64; with y0
        // = 10 it ends at 44, above the list, and gets no region.
        const float top = std::max(y0 + 10, kListTop);
        const float low = std::min(y0 + 34, bottom);
        if (top < low) {
            hit({W - 60, top, W - 36, low}, dismiss);
        }
    }

    void scrollbar() {
        const PanelPointer& p = *in.pointer;
        if (!p.list.scrollable()) {
            return;
        }
        const Thumb thumb = scroll_thumb(p.list);
        float x = W - 14;
        float width = 3.5F;
        float alpha = 44;
        // Dragging comes first because a drag also sets the hot flag. The wider thumb starts half
        // a DIP further left, which keeps its centre at 315.75.
        if (p.dragging) {
            x = W - 14.5F;
            width = 4.5F;
            alpha = 96;
        } else if (p.scrollbar_hot) {
            x = W - 14.5F;
            width = 4.5F;
            alpha = 72;
        }
        ColorF color = colors.thumb;
        color.a = alpha / 255.0F;
        canvas.fill_rounded_rect(px({x, thumb.top, x + width, thumb.top + thumb.length}),
                                 width / 2 * s(), color);
    }

    void cards() {
        const ListMetrics& list = in.pointer->list;
        const float bottom = kListTop + list.visible;
        canvas.push_clip(px({0, kListTop, W, bottom}));
        // With a scroll of 100 the first card starts at -52. If it is 80 high it ends at 28 and is
        // skipped, and the next one starts at 34.
        float y0 = kListTop - list.scroll;
        // The smaller count keeps both lookups in range when the laid-out cards and the snapshot
        // differ in length.
        const std::size_t count = std::min(in.cards.size(), in.snapshot->list().size());
        for (std::size_t i = 0; i < count && y0 < bottom; ++i) {
            const float y1 = y0 + in.cards[i].height;
            if (y1 > kListTop) {
                card(i, y0, y1, bottom);
            }
            // Skipped cards must advance y0 too, or the ones after them would be drawn too high.
            y0 = y1 + kCardGap;
        }
        canvas.pop_clip();
        scrollbar();
    }
};

}  // namespace

// The values fill PanelColors by position, so their order must follow the struct's fields.
PanelColors panel_colors(bool light) {
    if (light) {
        return {rgba(32, 36, 44),  rgba(85, 93, 108), rgba(0, 0, 0, 18), rgba(0, 0, 0, 30),
                rgba(0, 0, 0, 20), rgba(0, 0, 0, 18), rgba(0, 0, 0)};
    }
    return {rgba(244, 245, 247),     rgba(168, 172, 181),     rgba(255, 255, 255, 26),
            rgba(255, 255, 255, 38), rgba(255, 255, 255, 20), rgba(255, 255, 255, 18),
            rgba(255, 255, 255)};
}

PanelFormats panel_formats(double scale) {
    using graphics::TextAlign;
    auto make = [scale](float size, std::uint16_t weight, TextAlign align) {
        graphics::TextFormat f = graphics::text_format(size, scale, weight);
        f.align = align;
        return f;
    };
    return {make(16, 600, TextAlign::Leading), make(12, 400, TextAlign::Leading),
            make(11, 400, TextAlign::Center),  make(12, 400, TextAlign::Center),
            make(12, 600, TextAlign::Center),  make(19, 400, TextAlign::Center),
            make(13, 600, TextAlign::Leading)};
}

namespace {
// Measuring and painting both use these formats, so a change here moves the line breaks and the
// card heights together.
graphics::TextFormat wrapped(float size, double scale, std::uint16_t weight) {
    graphics::TextFormat f = graphics::text_format(size, scale, weight);
    f.wrapping = graphics::TextWrapping::Wrap;
    f.paragraph = graphics::ParagraphAlign::Top;
    return f;
}
}  // namespace

graphics::TextFormat card_title_format(double scale) {
    return wrapped(13, scale, 500);
}
graphics::TextFormat card_body_format(double scale) {
    return wrapped(12, scale, 400);
}

void paint_notifications(graphics::Canvas& canvas, const NotificationsPaint& in,
                         std::vector<PanelHit>& hits) {
    Painter painter{canvas, in, panel_colors(in.light), panel_formats(in.scale), hits};
    painter.header();
    if (in.snapshot->list().empty()) {
        painter.empty_list();
    } else {
        painter.cards();
    }
}

}  // namespace vellora::status_panels
