#pragma once
// The media card: a small card over the media source's dock item with the app's icon, the
// title and artist, the cover, and previous, play/pause and next buttons. Its texts, the places
// of its buttons, the press and release rules and its drawing live here; the Windows side owns
// the popup window and hands it mouse messages.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/geometry.hpp"
#include "dock/message_preview.hpp"
#include "graphics/canvas.hpp"
#include "graphics/glyph_geometry.hpp"
#include "graphics/pixel_image.hpp"
#include "graphics/text_format.hpp"

namespace vellora::dock {

inline constexpr double kMediaCardWidthDip = 286;
inline constexpr double kMediaCardHeightDip = 112;
inline constexpr wchar_t kMediaCardTitle[] = L"Vellora 音乐播放";
inline constexpr std::string_view kNoTrackText = "暂无曲目信息";
// A card hosted in another window draws this much higher.
inline constexpr double kHostedCardLiftDip = 38;

// The buttons; a command carries the same numbers.
inline constexpr std::uint8_t kCardPrevious = 0;
inline constexpr std::uint8_t kCardPlayPause = 1;
inline constexpr std::uint8_t kCardNext = 2;
inline constexpr std::uint8_t kCardNoButton = 255;

// What the card shows and where the mouse is on it.
struct MediaCardView {
    std::string title;   // trimmed
    std::string artist;  // trimmed
    bool playing = false;
    std::uint8_t hovered = kCardNoButton;
    std::uint8_t pressed = kCardNoButton;
};

// Takes the track's title and artist (trimmed); true when either changed.
bool set_media_card_texts(MediaCardView& view, std::string_view title, std::string_view artist);

// The button under a point given in card DIPs from its top left.
std::uint8_t media_card_button_at(graphics::PointF dip) noexcept;

HoverCardPlacement place_media_card(PixelPoint anchor, const PixelRect& work_area,
                                    double scale) noexcept;

// What a mouse button does to the card.
enum class CardButton : std::uint8_t { down, up, cancel };
struct CardButtonOutcome {
    std::uint8_t clicked = kCardNoButton;  // on a release over the pressed button inside the card
    bool capture = false;                  // take the mouse
    bool release_capture = false;
    bool repaint = false;
};
// `hit` is the button under the point; `inside` whether the point lies on the card at all.
CardButtonOutcome on_media_card_button(MediaCardView& view, CardButton button, std::uint8_t hit,
                                       bool inside) noexcept;

// The card's five glyphs in their 24-unit box.
struct MediaCardGlyphs {
    graphics::GlyphGeometry note;
    graphics::GlyphGeometry previous;
    graphics::GlyphGeometry play;
    graphics::GlyphGeometry pause;
    graphics::GlyphGeometry next;
};
Result<MediaCardGlyphs> media_card_glyphs();

// The title and artist formats, in pixels at the card's scale.
struct MediaCardFormats {
    graphics::TextFormat title;
    graphics::TextFormat artist;
};
MediaCardFormats media_card_formats(double scale);

struct MediaCardLook {
    double scale = 1;
    bool light = false;
    bool hosted = false;
    graphics::ImageRef icon;   // none: the note glyph
    graphics::ImageRef cover;  // none: the note glyph
};

// Draws the card's content over its panel background.
void paint_media_card(graphics::Canvas& canvas, const MediaCardView& view,
                      const MediaCardLook& look, const MediaCardGlyphs& glyphs);

}  // namespace vellora::dock
