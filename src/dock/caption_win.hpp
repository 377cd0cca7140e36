#pragma once
// The hover caption: a small layered bubble above the hovered slot with the item's name.

#include <windows.h>
#include <dwrite.h>

#include <optional>
#include <string_view>

#include "base/clock.hpp"
#include "base/com_win.hpp"
#include "base/error.hpp"
#include "base/geometry.hpp"
#include "base/unique_handle_win.hpp"
#include "dock/dock_metrics.hpp"
#include "dock/hover_caption.hpp"
#include "graphics/canvas_d2d_win.hpp"

namespace vellora::dock {

inline constexpr wchar_t kCaptionWindowTitle[] = L"Vellora Dock Caption";

// The caption's window and what it draws and measures with, made together on first use.
struct CaptionWindow {
    UniqueWindow window;
    graphics::CanvasSurface surface;  // 236 x 28 DIP in pixels
    ComPtr<IDWriteFactory> dwrite;
    ComPtr<IDWriteTextFormat> format;
};

struct HoverCaption {
    std::optional<CaptionWindow> window;  // none until first needed
    CaptionRecord record;
};

// Where the caption goes: above the hovered slot's live frame of the dock window at `window`.
struct CaptionPlacement {
    PixelPoint window;
    DipPoint content_origin;
    double scale = 1;
    ItemFrame frame;
    PixelRect work_area;
};

// Shows `text` above the frame: the window is made on first use (and made again when the
// scale changed), the bubble is redrawn only when the text or the theme changed, and a fade
// that runs goes on; a fade-out in progress turns back into a fade-in.
Result<void> show_caption_text(HoverCaption& caption, HINSTANCE instance, std::string_view text,
                               bool light_theme, const CaptionPlacement& placement, Instant now);

// Hides at once; the fades end.
void hide_caption_now(HoverCaption& caption);

// Starts the fade-out of a shown caption.
void fade_out_caption(HoverCaption& caption, Instant now);

// One fade step of the overlay tick; true when the caption moved, faded or hid.
Result<bool> step_caption(HoverCaption& caption, Instant now);

bool caption_visible(const HoverCaption& caption);

}  // namespace vellora::dock
