/*
 * Ties the card's content and rules to a real popup window. Creation places the card, builds its
 * content and paints it once; later text changes and mouse messages update the content and repaint
 * only when something visible changed. Mouse positions arrive in screen pixels, are turned into
 * card DIPs by the popup, and then into a part. Mouse capture is taken on a press and returned on
 * release, cancel or destruction.
 */
#include "dock/message_preview_win.hpp"

#include <utility>

#include "base/win_error_win.hpp"
#include "graphics/wic_image_win.hpp"

namespace vellora::dock {
namespace {

bool window_has_capture(const MessagePreview& preview) {
    // The null test matters because GetCapture returns null when no window of this thread has the
    // mouse, which would equal a missing window.
    const HWND window = preview.popup.content_window();
    return window != nullptr && GetCapture() == window;
}

}  // namespace

// Runs before the members are destroyed, so the popup's window can still be compared with the
// capture holder.
MessagePreview::~MessagePreview() {
    if (window_has_capture(*this)) {
        ReleaseCapture();
    }
}

Result<MessagePreview> create_message_preview(PixelPoint anchor, const PixelRect& work_area,
                                              double scale, bool light, std::string name,
                                              std::string id, HICON icon,
                                              const NoticeState& notice) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    if (instance == nullptr) {
        return last_error().with_context("finding the program's module (GetModuleHandleW)");
    }
    const MessagePreviewPlacement placed = place_message_preview(anchor, work_area, scale);
    // Uses the placed scale, not the requested one, since placement may have shrunk the card to
    // fit; size, position and drawing must agree on it.
    auto popup =
        windowing::create_popup(instance, kMessagePreviewTitle, kMessagePreviewWidthDip,
                                kMessagePreviewHeightDip, placed.scale, light, std::nullopt);
    if (!popup.ok()) {
        return std::move(popup).error().with_context("creating the message preview");
    }
    popup->set_position(placed.position);
    MessagePreview preview(std::move(*popup),
                           message_preview_content(std::move(name), std::move(id), notice),
                           graphics::visible_icon_image(icon));
    // The first frame is part of creation, so a failed paint is returned as a failed creation and
    // the popup is dropped with the local preview.
    VELLORA_TRY(paint_message_preview(preview, system_clock().now()));
    return preview;
}

Result<void> paint_message_preview(MessagePreview& preview, Instant now) {
    // Scale and theme are read from the popup on each paint, so the drawing follows the window's
    // own values.
    const MessagePreviewLook look{preview.popup.scale(), preview.popup.light(), preview.icon};
    auto frame = windowing::draw_popup_frame(preview.popup, [&](graphics::Canvas& canvas) {
        paint_message_preview(canvas, preview.content, look);
    });
    if (!frame.ok()) {
        return std::move(frame).error().with_context("painting the message preview");
    }
    // A skipped frame counts as success, but there is nothing new to present.
    if (*frame == graphics::FrameStatus::Skipped) {
        return {};
    }
    return windowing::present_popup_frame(preview.popup, now);
}

Result<void> set_message_preview_text(MessagePreview& preview, const NoticeState& notice,
                                      Instant now) {
    if (!set_message_preview_text(preview.content, notice)) {
        return {};
    }
    return paint_message_preview(preview, now);
}

Result<bool> message_preview_mouse_move(MessagePreview& preview, PixelPoint screen, Instant now) {
    const windowing::PopupState state = preview.popup.state();
    // Mouse moves also drive the opening and closing animation; in other states no extra frame is
    // presented.
    if (state == windowing::PopupState::Opening || state == windowing::PopupState::Closing) {
        VELLORA_TRY(windowing::present_popup(preview.popup, now));
    }
    const auto point = windowing::popup_hit_point(preview.popup, screen);
    // Outside the card there is no point, so the hovered part falls back to none and the highlight
    // is removed.
    const std::uint8_t part = point ? message_preview_part(*point) : kPreviewNone;
    if (part != preview.content.hovered) {
        preview.content.hovered = part;
        VELLORA_TRY(paint_message_preview(preview, now));
    }
    // True for the whole card, including the gaps where the part is kPreviewNone.
    return point.has_value();
}

Result<std::uint8_t> on_message_preview_message(MessagePreview& preview, UINT message,
                                                PixelPoint screen, Instant now) {
    PreviewButton button;
    switch (message) {
        case WM_LBUTTONDOWN:
            button = PreviewButton::down;
            break;
        case WM_LBUTTONUP:
            button = PreviewButton::up;
            break;
        case WM_CANCELMODE:
        // Losing the capture ends a press without choosing anything, as the matching release may
        // go to another window.
        case WM_CAPTURECHANGED:
            button = PreviewButton::cancel;
            break;
        case WM_MOUSEMOVE:
            VELLORA_TRY(message_preview_mouse_move(preview, screen, now));
            return kPreviewNone;
        default:
            return kPreviewNone;
    }
    const auto point = windowing::popup_hit_point(preview.popup, screen);
    const std::uint8_t part = point ? message_preview_part(*point) : kPreviewNone;
    const PreviewButtonOutcome outcome = on_message_preview_button(preview.content, button, part);
    if (outcome.capture) {
        // Capture keeps the release coming to this window even if the pointer has left the card by
        // then.
        SetCapture(preview.popup.content_window());
    }
    // A release asks for this even when nothing was pressed, so the check avoids taking the mouse
    // from another window. After WM_CAPTURECHANGED the capture is normally gone already and
    // nothing is released.
    if (outcome.release_capture && window_has_capture(preview)) {
        ReleaseCapture();
    }
    if (outcome.repaint) {
        VELLORA_TRY(paint_message_preview(preview, now));
    }
    return outcome.chosen;
}

}  // namespace vellora::dock
