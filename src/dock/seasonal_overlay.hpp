#pragma once
// The seasonal particles' window above the dock: what the particle renderer is handed, the one
// animation clock every picture of the process is timed by, and the size of the surface a
// screen rectangle needs. The window itself is seasonal_window_win.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "appearance/settings_records.hpp"
#include "base/clock.hpp"
#include "base/geometry.hpp"
#include "seasonal/particles.hpp"

namespace vellora::dock {

// Where particles give way (over the spectrum strip while music plays).
using SeasonalOpening = seasonal::SeasonalOpening;

struct SeasonalRenderParams {
    float scale = 1;
    appearance::SeasonKind season = appearance::SeasonKind::Off;
    std::optional<SeasonalOpening> opening;
};

// Draws one picture into width x height premultiplied BGRA pixels (rows top down) for the
// time in seconds since the animation origin. The picture follows from its arguments alone.
using SeasonalRenderer =
    std::function<void(std::span<std::uint32_t> pixels, std::int32_t width, std::int32_t height,
                       const SeasonalRenderParams& params, double seconds)>;

// The animation origin: the instant of the first call in the process, whatever later calls
// pass, so the dock's overlay and any preview of the season run in step.
Instant seasonal_animation_origin(Instant now) noexcept;
// Seconds from the origin to `now` (0 for an instant before it).
double seasonal_animation_seconds(Instant now) noexcept;

// The surface a screen rectangle needs: its size, at least one pixel each way.
PixelSize seasonal_surface_size(const PixelRect& rect) noexcept;

// Height of the particles' strip above the bar, DIP.
inline constexpr double kSeasonalStripHeightDip = 38;
// A picture at most this often; after a failure the next attempt waits a second.
inline constexpr Duration kSeasonalFrameInterval = std::chrono::milliseconds(30);
inline constexpr Duration kSeasonalRetryDelay = std::chrono::seconds(1);

// What the dock's seasonal step looks at.
struct SeasonalStepFacts {
    appearance::SeasonKind season = appearance::SeasonKind::Off;
    bool renderer = false;  // a particle renderer is at hand
    double scale = 1;
    PixelPoint window;           // the dock window's screen position
    double content_x_dip = 0;    // x0
    double bar_top_dip = 0;      // y0
    double content_width = 0;    // W, DIP
    double hide_offset = 0;      // auto-hide offset, pixels
    double slide_in_offset = 0;  // pixels
};

// The overlay is kept only while there is a season to show and the dock stands still in its
// place: not auto-hidden and not (or hardly any more) sliding in.
bool seasonal_overlay_wanted(const SeasonalStepFacts& facts) noexcept;

// The strip just above the bar's top edge, as wide as the content, where the particles drift.
PixelRect seasonal_overlay_rect(const SeasonalStepFacts& facts) noexcept;

// While music plays the particles give way to the music strip: its span (DIP in the dock
// window, `strip_left` to `strip_left + strip_width`) in the overlay's pixels, a pixel wider each
// side, from a pixel above the strip's top down to the overlay's bottom, which lies on the
// bar's top edge as the strip's does.
SeasonalOpening seasonal_opening(const SeasonalStepFacts& facts, double strip_left,
                                 double strip_width, std::int32_t overlay_height) noexcept;

}  // namespace vellora::dock
