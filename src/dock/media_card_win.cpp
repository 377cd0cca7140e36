/*
 * Creates, refreshes and hides the media card popup, and turns mouse messages on it into button
 * clicks. New content and hover changes go into card.view first; paint then draws that view
 * together with the look and the glyphs, and presents the frame. Creation tries the parked card
 * before it builds a new window, and both paths place the card, take the content and paint in that
 * order. The mouse capture is given back on release, on hiding and in the destructor, and only
 * while this card's window holds it.
 */
#include "dock/media_card_win.hpp"

#include <cmath>
#include <utility>

#include "base/win_error_win.hpp"
#include "graphics/wic_image_win.hpp"

namespace vellora::dock {
namespace {

bool window_has_capture(const MediaCard& card) {
    // GetCapture returns null when no window of the thread holds the mouse, so without the null
    // test a card with no window would seem to hold it.
    const HWND window = card.popup.content_window();
    return window != nullptr && GetCapture() == window;
}

Result<void> paint(MediaCard& card) {
    const MediaCardLook look{card.popup.scale(), card.popup.light(), card.popup.hosted(), card.icon,
                             card.cover};
    auto frame = windowing::draw_popup_frame(card.popup, [&](graphics::Canvas& canvas) {
        paint_media_card(canvas, card.view, look, card.glyphs);
    });
    if (!frame.ok()) {
        return std::move(frame).error().with_context("painting the media card");
    }
    // A skipped frame ends in success with nothing presented.
    if (*frame == graphics::FrameStatus::Skipped) {
        return {};
    }
    return windowing::present_popup_frame(card.popup, system_clock().now());
}

// The texts, the playing flag and the pictures; true when anything shown changed.
bool take_content(MediaCard& card, const MediaCardInput& input, bool force) {
    // The results are joined with |=, not ||, so the later fields are still copied when the texts
    // have already changed.
    bool changed = set_media_card_texts(card.view, input.title, input.artist);
    changed |= card.view.playing != input.playing;
    card.view.playing = input.playing;
    if (force || input.cover != card.cover) {
        card.cover = input.cover;
        changed = true;
    }
    // The icon is converted again only when the handle differs; a picture redrawn under the same
    // handle is not noticed without force.
    if (force || input.icon != card.icon_handle) {
        card.icon_handle = input.icon;
        card.icon = graphics::visible_icon_image(input.icon);
        changed = true;
    }
    return changed;
}

void place(MediaCard& card, const HoverCardPlacement& placed) {
    card.popup.set_position(placed.position);
}

}  // namespace

MediaCard::~MediaCard() {
    if (window_has_capture(*this)) {
        ReleaseCapture();
    }
}

Result<MediaCard> create_media_card(PixelPoint anchor, const PixelRect& work_area, double scale,
                                    bool light, const MediaCardInput& input,
                                    std::optional<MediaCard>& parked) {
    const HoverCardPlacement placed = place_media_card(anchor, work_area, scale);
    if (parked) {
        // The fitted scale is compared, not the scale passed in. A parked card at 1.5 serves a
        // placement at 1.5004 (difference 0.0004), but not one at 1.25 (difference 0.25).
        if (std::abs(parked->popup.scale() - placed.scale) < 0.001 &&
            parked->popup.light() == light) {
            MediaCard card = std::move(*parked);
            // Moving the card out leaves the optional engaged, so it is emptied here; if the paint
            // below fails, no parked card remains.
            parked.reset();
            place(card, placed);
            take_content(card, input, true);
            VELLORA_TRY(paint(card));
            return card;
        }
        parked.reset();
    }
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    if (instance == nullptr) {
        return last_error().with_context("finding the program's module (GetModuleHandleW)");
    }
    auto glyphs = media_card_glyphs();
    if (!glyphs.ok()) {
        return std::move(glyphs).error().with_context("building the media card's glyphs");
    }
    auto popup = windowing::create_popup(instance, kMediaCardTitle, kMediaCardWidthDip,
                                         kMediaCardHeightDip, placed.scale, light, std::nullopt);
    if (!popup.ok()) {
        return std::move(popup).error().with_context("creating the media card");
    }
    // Glyphs and popup both exist by now, so a failure in either has already returned without a
    // half-built card.
    MediaCard card(std::move(*popup), std::move(*glyphs));
    place(card, placed);
    take_content(card, input, true);
    VELLORA_TRY(paint(card));
    return card;
}

Result<void> update_media_card(MediaCard& card, const MediaCardInput& input) {
    if (!take_content(card, input, false)) {
        return {};
    }
    return paint(card);
}

Result<bool> media_card_mouse_move(MediaCard& card, PixelPoint screen) {
    const auto point = windowing::popup_hit_point(card.popup, screen);
    // A point outside the popup counts as no button, which clears the old hover when the cursor
    // leaves.
    const std::uint8_t button = point ? media_card_button_at(*point) : kCardNoButton;
    if (button != card.view.hovered) {
        card.view.hovered = button;
        VELLORA_TRY(paint(card));
    } else if (!card.popup.hosted()) {
        // Hover is unchanged, so nothing is redrawn, but a card still opening or closing is
        // presented again with the current time.
        const windowing::PopupState state = card.popup.state();
        if (state == windowing::PopupState::Opening || state == windowing::PopupState::Closing) {
            VELLORA_TRY(windowing::present_popup(card.popup, system_clock().now()));
        }
    }
    return point.has_value();
}

Result<std::uint8_t> on_media_card_message(MediaCard& card, UINT message, PixelPoint screen) {
    CardButton button;
    switch (message) {
        case WM_LBUTTONDOWN:
            button = CardButton::down;
            break;
        case WM_LBUTTONUP:
            button = CardButton::up;
            break;
        case WM_CANCELMODE:
        case WM_CAPTURECHANGED:
            button = CardButton::cancel;
            break;
        case WM_MOUSEMOVE:
            VELLORA_TRY(media_card_mouse_move(card, screen));
            return kCardNoButton;
        default:
            return kCardNoButton;
    }
    // Down, up and cancel share this path; the hit is looked up even for cancel.
    const auto point = windowing::popup_hit_point(card.popup, screen);
    const std::uint8_t hit = point ? media_card_button_at(*point) : kCardNoButton;
    const CardButtonOutcome outcome =
        on_media_card_button(card.view, button, hit, point.has_value());
    if (outcome.capture) {
        SetCapture(card.popup.content_window());
    }
    if (outcome.release_capture && window_has_capture(card)) {
        // ReleaseCapture sends WM_CAPTURECHANGED before it returns; the outcome is already
        // computed, so this call's result does not change.
        ReleaseCapture();
    }
    if (outcome.repaint) {
        VELLORA_TRY(paint(card));
    }
    return outcome.clicked;
}

void hide_media_card(MediaCard& card) {
    if (window_has_capture(card)) {
        ReleaseCapture();
    }
    // The cleared state is not painted here; create_media_card repaints when it reuses the card.
    card.view.hovered = kCardNoButton;
    card.view.pressed = kCardNoButton;
    if (!card.popup.hosted()) {
        windowing::hide_popup_now(card.popup);
    }
}

}  // namespace vellora::dock
