/*
 * Creates the particles' window and puts pictures into it. Creation leaves the window hidden. Each
 * presentation fits the surface to the rectangle, draws into it, hands it to the window and, until
 * one showing has succeeded, shows the window. A step that fails returns at once with its context,
 * so the later steps do not run.
 */
#include "dock/seasonal_window_win.hpp"

#include <algorithm>
#include <cstring>
#include <span>

#include "base/win_error_win.hpp"
#include "windowing/window_class_win.hpp"

namespace vellora::dock {

Result<SeasonalOverlay> create_seasonal_window(HINSTANCE instance, std::int32_t width,
                                               std::int32_t height) {
    auto window = windowing::create_popup_window(instance, L"Vellora Dock Seasonal Effects",
                                                 WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOPMOST);
    if (!window.ok()) {
        return std::move(window).error().with_context("creating the seasonal window");
    }
    // Raises a zero or negative size to one pixel. If this fails, the local window owner destroys
    // the window on return.
    auto surface = graphics::create_dib_surface(std::max(width, 1), std::max(height, 1));
    if (!surface.ok()) {
        return std::move(surface).error().with_context("creating the seasonal surface");
    }
    SeasonalOverlay overlay;
    overlay.window = std::move(window.value());
    overlay.surface = std::move(surface.value());
    return overlay;
}

Result<void> present_seasonal_window(SeasonalOverlay& overlay, HWND insert_after,
                                     const PixelRect& rect, const SeasonalRenderParams& params,
                                     const SeasonalRenderer& render) {
    const PixelSize size = seasonal_surface_size(rect);
    if (size.width != overlay.surface.width() || size.height != overlay.surface.height()) {
        // The new surface is made before the old one is let go, so a failure leaves the overlay
        // with a usable surface and its last picture.
        auto surface = graphics::create_dib_surface(size.width, size.height);
        if (!surface.ok()) {
            return std::move(surface).error().with_context("resizing the seasonal surface");
        }
        overlay.surface = std::move(surface.value());
    }
    const std::span<std::uint32_t> pixels(
        overlay.surface.pixels(),
        static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
    const double seconds = seasonal_animation_seconds(system_clock().now());
    // Calling an empty std::function would throw. Zeroed premultiplied pixels are fully
    // transparent, and clearing also removes the previous picture from the reused surface.
    if (render) {
        render(pixels, size.width, size.height, params, seconds);
    } else {
        std::memset(pixels.data(), 0, pixels.size_bytes());
    }
    // Wine's display driver can fail without a code of its own; an older code must not pass for
    // this failure's cause.
    SetLastError(ERROR_SUCCESS);
    VELLORA_TRY_STEP(
        "presenting the seasonal window",
        graphics::present_dib_surface(overlay.surface, overlay.window.get(), rect.left, rect.top));
    // Runs after the picture is in place, so the window does not appear without one.
    // `insert_after` is read only here; a different value in later calls has no effect.
    if (!overlay.shown) {
        SetLastError(ERROR_SUCCESS);
        if (!SetWindowPos(overlay.window.get(), insert_after, rect.left, rect.top, size.width,
                          size.height, SWP_SHOWWINDOW | SWP_NOACTIVATE)) {
            return last_error().with_context("showing the seasonal window");
        }
        // Set only on success, so a failed showing is tried again at the next presentation.
        overlay.shown = true;
    }
    return {};
}

}  // namespace vellora::dock
