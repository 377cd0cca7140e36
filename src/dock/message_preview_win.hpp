#pragma once
// The message preview's popup window: created over a dock item after the hover dwell, its text
// kept current on each dock repaint, and destroyed with the other hover popups.

#include <windows.h>

#include <optional>

#include "base/clock.hpp"
#include "base/error.hpp"
#include "base/geometry.hpp"
#include "dock/message_preview.hpp"
#include "graphics/pixel_image.hpp"
#include "windowing/popup_window_win.hpp"

namespace vellora::dock {

struct MessagePreview {
    windowing::PopupWindow popup;
    MessagePreviewContent content;
    graphics::ImageRef icon;

    MessagePreview(windowing::PopupWindow p, MessagePreviewContent c, graphics::ImageRef i)
        : popup(std::move(p)), content(std::move(c)), icon(std::move(i)) {}
    MessagePreview(MessagePreview&&) noexcept = default;
    MessagePreview& operator=(MessagePreview&&) noexcept = default;
    // Gives the mouse back when the card holds it.
    ~MessagePreview();
};

Result<MessagePreview> create_message_preview(PixelPoint anchor, const PixelRect& work_area,
                                              double scale, bool light, std::string name,
                                              std::string id, HICON icon,
                                              const NoticeState& notice);

Result<void> paint_message_preview(MessagePreview& preview, Instant now);

// Stores the notice's text and repaints when it changed.
Result<void> set_message_preview_text(MessagePreview& preview, const NoticeState& notice,
                                      Instant now);

// The cursor moved (screen pixels): steps the animation, tracks the hovered part; true when
// the point lies in the card.
Result<bool> message_preview_mouse_move(MessagePreview& preview, PixelPoint screen, Instant now);

// A message for the card's window; the chosen part (dismiss, open) or none.
Result<std::uint8_t> on_message_preview_message(MessagePreview& preview, UINT message,
                                                PixelPoint screen, Instant now);

}  // namespace vellora::dock
