#pragma once
// The click-through layered window above the dock that the seasonal particles are drawn into.
// It is shown without activation directly behind the window it is presented after, and its
// surface is kept from picture to picture unless the rectangle changes size.

#include <windows.h>

#include <cstdint>

#include "base/error.hpp"
#include "base/geometry.hpp"
#include "base/unique_handle_win.hpp"
#include "dock/seasonal_overlay.hpp"
#include "graphics/dib_surface_win.hpp"

namespace vellora::dock {

struct SeasonalOverlay {
    // The surface is released before the window; the window keeps its last picture anyway.
    UniqueWindow window;
    graphics::DibSurface surface;  // the current picture
    bool shown = false;            // false until the first successful presentation
};

// A hidden window "Vellora Dock Seasonal Effects" with a surface of width x height pixels (at
// least one each way). Nothing is left behind on failure.
Result<SeasonalOverlay> create_seasonal_window(HINSTANCE instance, std::int32_t width,
                                               std::int32_t height);

// One picture at `rect` (screen pixels): a surface of another size replaces the current one
// (kept when the new one cannot be made), the renderer draws the picture for the time since
// the animation origin, and the window takes it at the rectangle's place. The first success
// shows the window without activation, directly behind `insert_after` in z-order.
Result<void> present_seasonal_window(SeasonalOverlay& overlay, HWND insert_after,
                                     const PixelRect& rect, const SeasonalRenderParams& params,
                                     const SeasonalRenderer& render);

}  // namespace vellora::dock
