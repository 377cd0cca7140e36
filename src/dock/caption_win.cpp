/*
 * Shows, moves and fades the dock's hover caption, a click-through layered window.
 * show_caption_text builds the window when needed, redraws the bubble only for new text or another
 * theme, and presents it at its current pose; step_caption then carries the fades forward on later
 * calls. HoverCaption joins the window with a CaptionRecord of what was last drawn, where it
 * stands and which fade runs. The record must match the window's surface, so the two are always
 * replaced together.
 */
#include "dock/caption_win.hpp"

#include <utility>

#include "base/units.hpp"
#include "base/utf.hpp"
#include "base/win_error_win.hpp"
#include "graphics/dc_render_target_win.hpp"
#include "graphics/text_format.hpp"
#include "graphics/text_format_win.hpp"
#include "windowing/window_class_win.hpp"

namespace vellora::dock {
namespace {

// The surface size and the text format are both fixed for `scale`, which is why another scale
// needs a whole new CaptionWindow.
Result<CaptionWindow> create_caption_window(HINSTANCE instance, double scale) {
    VELLORA_ASSIGN_OR_RETURN(UniqueWindow window,
                             windowing::create_popup_window(instance, kCaptionWindowTitle,
                                                            WS_EX_LAYERED | WS_EX_TRANSPARENT));
    VELLORA_ASSIGN_OR_RETURN(
        graphics::CanvasSurface surface,
        graphics::CanvasSurface::create(dip_size_to_px(kCaptionSurfaceWidthDip, scale),
                                        dip_size_to_px(kCaptionHeightDip, scale), true));
    VELLORA_ASSIGN_OR_RETURN(ComPtr<IDWriteFactory> dwrite, graphics::create_dwrite_factory());
    VELLORA_ASSIGN_OR_RETURN(
        ComPtr<IDWriteTextFormat> format,
        graphics::create_text_format_from(dwrite.get(), graphics::text_format(12, scale, 500)));
    // Whatever fails above takes the pieces made so far with it.
    return CaptionWindow{std::move(window), std::move(surface), std::move(dwrite),
                         std::move(format)};
}

// The text's width in pixels, trailing spaces included.
Result<double> measure_caption_text(const CaptionWindow& caption, std::string_view text,
                                    double scale) {
    // The casts below rely on wchar_t being 16 bits wide on Windows, the same as char16_t.
    const std::u16string wide = utf8_to_utf16_lossy(text);
    ComPtr<IDWriteTextLayout> layout;
    HRESULT hr = caption.dwrite->CreateTextLayout(
        reinterpret_cast<const wchar_t*>(wide.c_str()), static_cast<UINT32>(wide.size()),
        caption.format.get(), static_cast<float>(kCaptionMaxTextWidthDip * scale),
        static_cast<float>(kCaptionHeightDip * scale), layout.put());
    if (FAILED(hr) || !layout) {
        return graphics::d2d_error(hr).with_context("laying out the caption (CreateTextLayout)");
    }
    DWRITE_TEXT_METRICS metrics{};
    hr = layout->GetMetrics(&metrics);
    if (FAILED(hr)) {
        return graphics::d2d_error(hr).with_context("measuring the caption (GetMetrics)");
    }
    return static_cast<double>(metrics.widthIncludingTrailingWhitespace);
}

// When the setting cannot be read, animation counts as on.
bool client_area_animation() {
    BOOL on = TRUE;
    if (!SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &on, 0)) {
        return true;
    }
    return on != FALSE;
}

// Moves the shown content with a constant alpha, the picture unchanged.
Result<void> move_with_alpha(HWND window, PixelPoint at, std::uint8_t alpha) {
    POINT destination{at.x, at.y};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
    // No source DC or size is given, which tells Windows to keep the present picture and change
    // only position and alpha.
    UPDATELAYEREDWINDOWINFO info{};
    info.cbSize = sizeof(info);
    info.pptDst = &destination;
    info.pblend = &blend;
    info.dwFlags = ULW_ALPHA;
    // Cleared first so that an error read after a failure belongs to this call and not to an
    // earlier one.
    SetLastError(ERROR_SUCCESS);
    if (!UpdateLayeredWindowIndirect(window, &info)) {
        return last_error().with_context("fading the caption (UpdateLayeredWindowIndirect)");
    }
    return {};
}

}  // namespace

// Works in order: window, fade state, picture, position, presentation. An error returns at once,
// and since the text is recorded only after a successful drawing, the next call draws again what
// failed.
Result<void> show_caption_text(HoverCaption& caption, HINSTANCE instance, std::string_view text,
                               bool light_theme, const CaptionPlacement& placement, Instant now) {
    if (caption.window && caption.record.scale != placement.scale) {
        // Drawn for another scale: made again at this one.
        caption.window.reset();
        caption.record = CaptionRecord{};
    }
    if (!caption.window) {
        auto made = create_caption_window(instance, placement.scale);
        if (!made.ok()) {
            return std::move(made).error().with_context("creating the hover caption");
        }
        caption.window.emplace(std::move(made.value()));
        caption.record = CaptionRecord{};
        caption.record.scale = placement.scale;
    }
    CaptionWindow& w = *caption.window;
    CaptionRecord& r = caption.record;

    // A caption caught while fading out turns round and fades in from now. Otherwise a fade in
    // starts only for a hidden caption with none running, so repeated calls do not restart it.
    if (r.fade_out_started) {
        r.fade_out_started.reset();
        r.fade_in_started = now;
    } else if (!r.shown && !r.fade_in_started && client_area_animation()) {
        r.fade_in_started = now;
    }

    bool redrawn = false;
    // The scale needs no check here: another scale has already replaced the record, and its
    // missing text forces a drawing.
    if (!r.text || *r.text != text || r.light_theme != light_theme) {
        VELLORA_ASSIGN_OR_RETURN(const double text_width,
                                 measure_caption_text(w, text, placement.scale));
        const std::int32_t width = caption_bubble_width(text_width, placement.scale);
        auto drawn = w.surface.draw(std::nullopt, graphics::kTransparent, [&](graphics::Canvas& c) {
            paint_caption_bubble(c, text, width, placement.scale, light_theme);
        });
        if (!drawn.ok()) {
            return std::move(drawn).error().with_context("drawing the hover caption");
        }
        if (*drawn == graphics::FrameStatus::Skipped) {
            return {};  // nothing new to show; the next present tries again
        }
        r.text = std::string(text);
        r.light_theme = light_theme;
        r.bubble_width = width;
        redrawn = true;
    }

    // Follows the drawing because the place depends on the bubble's width.
    const PixelPoint place =
        caption_position(placement.window, placement.content_origin, placement.scale,
                         placement.frame, r.bubble_width, placement.work_area);
    const bool moved = place != r.position;
    r.position = place;
    // Taken while the fade in is still on record; an elapsed fade is cleared only afterwards.
    const CaptionPose pose = caption_pose_now(r, now);
    if (r.fade_in_started && now - *r.fade_in_started >= kCaptionFadeIn) {
        r.fade_in_started.reset();
    }
    // Nothing to do for a caption already shown, unmoved, fully opaque and with the same picture.
    // During a fade the alpha is below 255, so the call goes on to present the next pose.
    if (!redrawn && r.shown && !moved && pose.alpha == 255) {
        return {};
    }
    const HWND hwnd = w.window.get();
    // The fade's offset goes only into the presented y; the record keeps the resting place, so a
    // running fade does not count as a move. The sum is made in 64 bits and saturated.
    const std::int32_t y = saturate_i32(static_cast<double>(std::int64_t{place.y} + pose.offset));
    // The picture is handed over before the window is shown, so it does not come up with old
    // content.
    VELLORA_TRY_STEP("showing the hover caption",
                     graphics::present_layered_with_alpha(w.surface.target(), hwnd, place.x, y,
                                                          std::nullopt, pose.alpha));
    // The window itself is asked as well, in case it was hidden without the record knowing.
    if (!r.shown || !IsWindowVisible(hwnd)) {
        VELLORA_TRY_STEP("showing the hover caption",
                         windowing::show_window_at(hwnd, place.x, y, w.surface.width(),
                                                   w.surface.height(), HWND_TOPMOST));
    }
    // Set only once presenting and showing have succeeded; after an error a hidden caption still
    // counts as hidden.
    r.shown = true;
    return {};
}

// Ends either fade on the spot. The recorded text and the surface stay, so showing the same text
// again needs no new drawing.
void hide_caption_now(HoverCaption& caption) {
    caption.record.fade_in_started.reset();
    caption.record.fade_out_started.reset();
    caption.record.shown = false;
    if (caption.window) {
        ShowWindow(caption.window->window.get(), SW_HIDE);
    }
}

// Only the start is noted here; the fade becomes visible through later step_caption calls.
void fade_out_caption(HoverCaption& caption, Instant now) {
    if (caption.window) {
        start_caption_fade_out(caption.record, now);
    }
}

// step_caption_fade decides from the record and the time, and the switch carries the answer out.
// True means the window was hidden, moved or presented in this call; false means it was left
// alone.
Result<bool> step_caption(HoverCaption& caption, Instant now) {
    if (!caption.window) {
        return false;
    }
    const HWND hwnd = caption.window->window.get();
    const CaptionFadeStep step = step_caption_fade(caption.record, now);
    switch (step.kind) {
        case CaptionFadeStep::Kind::none:
            return false;
        case CaptionFadeStep::Kind::hide:
            ShowWindow(hwnd, SW_HIDE);
            return true;
        // The cheaper step: the content already on the window is reused.
        case CaptionFadeStep::Kind::move_with_alpha:
            VELLORA_TRY(move_with_alpha(hwnd, step.at, step.alpha));
            return true;
        case CaptionFadeStep::Kind::present:
            // This step hands the whole surface over again, together with the position and alpha.
            VELLORA_TRY_STEP("showing the hover caption",
                             graphics::present_layered_with_alpha(caption.window->surface.target(),
                                                                  hwnd, step.at.x, step.at.y,
                                                                  std::nullopt, step.alpha));
            return true;
    }
    // The four kinds above all return; this gives the function a result for a value outside them.
    return false;
}

// Answers from the record, without asking Windows.
bool caption_visible(const HoverCaption& caption) {
    return caption.window && caption.record.shown;
}

}  // namespace vellora::dock
