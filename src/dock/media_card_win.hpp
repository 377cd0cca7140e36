#pragma once
// The media card's popup window: created over the media source's dock item after the hover
// dwell, kept current on each dock repaint, parked hidden when the hover popups close and reused
// while its scale and theme still fit.

#include <windows.h>

#include <optional>
#include <string>

#include "base/clock.hpp"
#include "base/error.hpp"
#include "base/geometry.hpp"
#include "dock/media_card.hpp"
#include "graphics/pixel_image.hpp"
#include "windowing/popup_window_win.hpp"

namespace vellora::dock {

// What the dock shows on the card.
struct MediaCardInput {
    HICON icon = nullptr;  // the media source item's icon; none: the note glyph
    std::string title;
    std::string artist;
    graphics::ImageRef cover;  // the track's decoded cover; none: the note glyph
    bool playing = false;
};

struct MediaCard {
    windowing::PopupWindow popup;
    MediaCardGlyphs glyphs;
    MediaCardView view;
    HICON icon_handle = nullptr;
    graphics::ImageRef icon;
    graphics::ImageRef cover;

    MediaCard(windowing::PopupWindow p, MediaCardGlyphs g)
        : popup(std::move(p)), glyphs(std::move(g)) {}
    MediaCard(MediaCard&&) noexcept = default;
    MediaCard& operator=(MediaCard&&) noexcept = default;
    // Gives the mouse back when the card holds it.
    ~MediaCard();
};

// A card placed over the anchor; a parked card of the same fitted scale and theme is reused,
// one that does not fit is destroyed.
Result<MediaCard> create_media_card(PixelPoint anchor, const PixelRect& work_area, double scale,
                                    bool light, const MediaCardInput& input,
                                    std::optional<MediaCard>& parked);

// New content; repaints when anything shown changed.
Result<void> update_media_card(MediaCard& card, const MediaCardInput& input);

// The cursor moved (screen pixels); true when the point lies in the card.
Result<bool> media_card_mouse_move(MediaCard& card, PixelPoint screen);

// A message for the card's window; the button clicked, or kCardNoButton.
Result<std::uint8_t> on_media_card_message(MediaCard& card, UINT message, PixelPoint screen);

// Hides the card at once and forgets hover and press.
void hide_media_card(MediaCard& card);

}  // namespace vellora::dock
