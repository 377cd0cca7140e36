/*
 * Holds the media card's layout, mouse rules and drawing. Mouse points in card DIPs are turned
 * into a button number, which on_media_card_button uses to update the view and tell the window
 * what to do about capture, repainting and clicks. Painting reads the same view and the same
 * button boxes, so what is drawn and what can be hit stay together. All positions are unscaled
 * DIPs until Place converts them.
 */
#include "dock/media_card.hpp"

#include <algorithm>

#include "base/unicode_case.hpp"

namespace vellora::dock {
namespace {

using graphics::ColorF;
using graphics::PointF;
using graphics::RectF;
using graphics::rgba;

// Left, top, right, bottom in card DIPs. The paint code places the button glyphs by their own
// centre points, such as 43, 80 for this box, so moving a box means moving its glyph too.
constexpr RectF kPreviousBox{27, 64, 59, 96};
constexpr RectF kPlayPauseBox{73, 61, 111, 99};
constexpr RectF kNextBox{125, 64, 157, 96};
constexpr RectF kIconBox{14, 16, 33, 35};
constexpr RectF kCoverBox{188, 14, 272, 98};

constexpr std::string_view kNotePath =
    "M 9,18 V 6 L 20,3 V 15 M 9,18 C 9,22 3,22 3,19 C 3,16 9,15 9,18 M 20,15 C 20,19 14,19 14,16 "
    "C 14,13 20,12 20,15";
constexpr std::string_view kPreviousPath = "M 4,5 H 6 V 19 H 4 Z M 19,5 L 8,12 L 19,19 Z";
constexpr std::string_view kPlayPath = "M 8,4 L 20,12 L 8,20 Z";
constexpr std::string_view kPausePath = "M 7,4 H 10 V 20 H 7 Z M 14,4 H 17 V 20 H 14 Z";
constexpr std::string_view kNextPath = "M 20,5 H 18 V 19 H 20 Z M 5,5 L 16,12 L 5,19 Z";

bool hit(const RectF& r, PointF p) noexcept {
    // The right and bottom edges are outside: x 27 hits the previous button and x 59 does not.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The card's colours for one theme; K is the ink the buttons are drawn with.
struct Palette {
    bool light = false;
    ColorF title;
    ColorF secondary;
    // The theme picks both the colour and which alpha applies: black with the first on a light
    // card, white with the second on a dark one.
    ColorF ink(std::uint8_t light_alpha, std::uint8_t dark_alpha) const {
        return light ? rgba(0, 0, 0, light_alpha) : rgba(255, 255, 255, dark_alpha);
    }
};

Palette palette(bool light) {
    Palette p;
    p.light = light;
    p.title = light ? rgba(32, 36, 44) : rgba(244, 245, 247);
    p.secondary = light ? rgba(85, 93, 108) : rgba(168, 172, 181);
    return p;
}

// Maps card DIPs to pixels, lifting everything when the card is hosted.
struct Place {
    float s = 1;
    float lift = 0;
    RectF rect(const RectF& r) const {
        // The lift is in DIPs and so comes off before scaling. At scale 1.5 with a lift of 38, a
        // top of 64 lands on pixel 39.
        return RectF{r.left * s, (r.top - lift) * s, r.right * s, (r.bottom - lift) * s};
    }
    PointF point(float x, float y) const { return PointF{x * s, (y - lift) * s}; }
};

}  // namespace

bool set_media_card_texts(MediaCardView& view, std::string_view title, std::string_view artist) {
    // Trimming comes before the comparison, so a change in outer white space alone is no change. A
    // title of nothing but white space becomes empty and is painted as kNoTrackText.
    const std::string_view t = trim_unicode_white_space(title);
    const std::string_view a = trim_unicode_white_space(artist);
    if (t == view.title && a == view.artist) {
        return false;
    }
    view.title = std::string(t);
    view.artist = std::string(a);
    return true;
}

// The three boxes do not overlap, so the test order does not matter. The gaps between them, such
// as x 60 to 72, belong to no button. The hosted lift is not applied here, so the point must be
// relative to the unlifted card.
std::uint8_t media_card_button_at(PointF dip) noexcept {
    if (hit(kPreviousBox, dip)) {
        return kCardPrevious;
    }
    if (hit(kPlayPauseBox, dip)) {
        return kCardPlayPause;
    }
    if (hit(kNextBox, dip)) {
        return kCardNext;
    }
    return kCardNoButton;
}

HoverCardPlacement place_media_card(PixelPoint anchor, const PixelRect& work_area,
                                    double scale) noexcept {
    return place_hover_card(anchor, work_area, scale, kMediaCardWidthDip, kMediaCardHeightDip);
}

CardButtonOutcome on_media_card_button(MediaCardView& view, CardButton button, std::uint8_t hit,
                                       bool inside) noexcept {
    CardButtonOutcome out;
    // Kept because a release clears view.pressed before the click is decided.
    const std::uint8_t was = view.pressed;
    switch (button) {
        case CardButton::down:
            view.hovered = hit;
            view.pressed = hit;
            // A press between the buttons repaints but does not take the mouse.
            out.capture = hit != kCardNoButton;
            out.repaint = true;
            break;
        case CardButton::up:
            view.pressed = kCardNoButton;
            view.hovered = hit;
            out.release_capture = true;
            out.repaint = true;
            // Press and release must meet on the same button: down on 1 and up on 1 clicks 1,
            // while up on 2 clicks nothing. The kCardNoButton test is needed because a press and
            // release both between buttons would otherwise match as 255 and 255.
            if (inside && was != kCardNoButton && hit == was) {
                out.clicked = was;
            }
            break;
        case CardButton::cancel:
            // After a normal release nothing is pressed any more, so a cancel that arrives then
            // has no effect. The hovered button is left as it was.
            if (was != kCardNoButton) {
                view.pressed = kCardNoButton;
                out.release_capture = true;
                out.repaint = true;
            }
            break;
    }
    return out;
}

Result<MediaCardGlyphs> media_card_glyphs() {
    MediaCardGlyphs g;
    // The first path that fails to parse ends the function with its error, so a caller never gets
    // a partly filled set.
    VELLORA_ASSIGN_OR_RETURN(g.note, graphics::parse_glyph_path(kNotePath));
    VELLORA_ASSIGN_OR_RETURN(g.previous, graphics::parse_glyph_path(kPreviousPath));
    VELLORA_ASSIGN_OR_RETURN(g.play, graphics::parse_glyph_path(kPlayPath));
    VELLORA_ASSIGN_OR_RETURN(g.pause, graphics::parse_glyph_path(kPausePath));
    VELLORA_ASSIGN_OR_RETURN(g.next, graphics::parse_glyph_path(kNextPath));
    return g;
}

MediaCardFormats media_card_formats(double scale) {
    MediaCardFormats f;
    f.title = graphics::text_format(14, scale, 600);
    f.artist = graphics::text_format(11.5f, scale, 400);
    return f;
}

void paint_media_card(graphics::Canvas& canvas, const MediaCardView& view,
                      const MediaCardLook& look, const MediaCardGlyphs& glyphs) {
    const auto fs = static_cast<float>(look.scale);
    const Place at{fs, look.hosted ? static_cast<float>(kHostedCardLiftDip) : 0.0f};
    const Palette p = palette(look.light);
    const MediaCardFormats formats = media_card_formats(look.scale);

    if (look.icon) {
        canvas.draw_image(look.icon, graphics::fit_image_into(*look.icon, at.rect(kIconBox)),
                          4 * fs);
    } else {
        graphics::draw_glyph(canvas, glyphs.note, at.point(23.5f, 25.5f), 13 * fs, p.secondary,
                             1.15f * fs);
    }

    const bool has_artist = !view.artist.empty();
    // Both boxes are centred on y 25.5, the middle of the icon, so the title does not jump when an
    // artist appears; only the height differs.
    const RectF title_box = has_artist ? RectF{41, 15, 174, 36} : RectF{41, 16, 174, 35};
    canvas.draw_text(view.title.empty() ? kNoTrackText : std::string_view(view.title),
                     at.rect(title_box), formats.title, p.title);
    if (has_artist) {
        canvas.draw_text(view.artist, at.rect(RectF{41, 37, 174, 54}), formats.artist, p.secondary);
    }

    // Drawn first so that it lies behind the cover or the note glyph.
    canvas.fill_rounded_rect(at.rect(kCoverBox), 9 * fs, p.ink(12, 19));
    if (look.cover) {
        canvas.draw_image(look.cover, graphics::fit_image_into(*look.cover, at.rect(kCoverBox)),
                          9 * fs);
    } else {
        graphics::draw_glyph(canvas, glyphs.note, at.point(230, 56), 25 * fs, p.secondary,
                             1.6f * fs);
    }

    const ColorF ink = p.ink(255, 255);
    const auto highlight = [&](std::uint8_t button) {
        // A pressed button shows its stronger shade only while it is also hovered, because the
        // callers below test view.hovered first.
        const bool pressed = view.pressed == button;
        return pressed ? p.ink(36, 44) : p.ink(23, 30);
    };
    if (view.hovered == kCardPrevious) {
        canvas.fill_rounded_rect(at.rect(kPreviousBox), 16 * fs, highlight(kCardPrevious));
    }
    graphics::draw_glyph(canvas, glyphs.previous, at.point(43, 80), 14 * fs, ink, 0);

    // Unlike its neighbours this button has a plate even when not hovered. The radius of 19 is
    // half the box's 38 DIP side, which makes it a circle, as 16 does for the 32 DIP boxes.
    canvas.fill_rounded_rect(
        at.rect(kPlayPauseBox), 19 * fs,
        view.hovered == kCardPlayPause ? highlight(kCardPlayPause) : p.ink(13, 19));
    // The glyph shows what a click would do, so a playing track gets the pause sign.
    graphics::draw_glyph(canvas, view.playing ? glyphs.pause : glyphs.play, at.point(92, 80),
                         16 * fs, ink, 0);

    if (view.hovered == kCardNext) {
        canvas.fill_rounded_rect(at.rect(kNextBox), 16 * fs, highlight(kCardNext));
    }
    graphics::draw_glyph(canvas, glyphs.next, at.point(141, 80), 14 * fs, ink, 0);
}

}  // namespace vellora::dock
