#pragma once
// One frame of the dock through the portable Canvas: the glass-like plate with its sheen, rim
// and edge glints, the Start button, every item (icon or tile, divider, drag slot, unread badge,
// running mark), the notice pill, the drop marker and, once the vector frame has ended, the
// icons that exist only as icon handles. The music strip and the system area are drawn by their
// own painters at their place in the order, through the hooks. The caller hands everything in
// as plain records read from the dock's state at the time of the call; nothing is kept.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.hpp"
#include "base/error.hpp"
#include "dock/backdrop_sampling.hpp"
#include "dock/dock_metrics.hpp"
#include "graphics/canvas.hpp"
#include "graphics/pixel_image.hpp"

namespace vellora::dock {

// The foreground mode in which the dock draws nothing: a full-screen app is in front.
inline constexpr std::uint8_t kForegroundFullScreen = 2;

// The launch animation of an item whose launch is pending: a hop while the launch runs, then a
// short settle once it has.
struct LaunchHopInput {
    bool animate = false;
    bool tracker_finished = false;
    Instant tracker_started{};
    std::optional<Instant> settle_end;
    Duration settle_duration{};
};

// The item's vertical offset in DIP (negative is upward) at `now`.
double launch_hop(const LaunchHopInput& launch, Instant now) noexcept;

// An item's icon as the icon cache holds it.
struct PaintIcon {
    graphics::ImageRef bitmap;            // none: the tile, then the icon handle after the frame
    std::uint8_t tile_style = 0;          // 0 none, 1 white tile, 2 dark tile
    graphics::NativeIconHandle icon = 0;  // drawn when there is no bitmap
};

// One visible item, in dock order (frame i + 1).
struct PaintItem {
    std::string id;
    std::string name;
    std::uint8_t state = 0;  // the running-mark state word, 0..4
    bool notice = false;     // the unread badge; for the overflow item, any hidden item's notice
    bool dragged = false;    // the item being dragged: only its faint slot shows
    double hop = 0;          // launch_hop of its pending launch, DIP
    std::optional<PaintIcon> icon;  // none: the first letter of its name
};

struct DockFrameInput {
    double scale = 1;
    DockMetrics metrics;
    double content_x = 0;          // x0: the content's left edge in the window, DIP
    double corner_radius = 0;      // R, DIP
    double horizontal_padding = 0;  // P, DIP
    std::string background;        // the style's background colour text
    bool light_theme = false;
    bool glass = false;            // the glass backdrop window exists
    bool light_backdrop = false;   // the system area's flag, with hysteresis
    BackdropSamples samples{};
    std::vector<ItemFrame> frames;  // live frames, one per slot, Start first
    std::vector<PaintItem> items;
    bool start_highlight = false;   // Start menu open or expected, or its context menu showing
    std::optional<std::string> notice;  // the notice pill, when no popup is open
    std::optional<double> drop_marker;  // DIP from x0
    bool show_wave = false;  // the system area shows media and nothing maximised covers the dock
    graphics::ImageRef logo;
};

// The music strip and the system area, drawn in their place between the items and the pill;
// either may be empty. The strip gets its rectangle in pixels.
struct DockPaintHooks {
    std::function<void(graphics::Canvas&, const graphics::RectF&)> wave_layer;
    std::function<void(graphics::Canvas&)> system_area;
};

// Whether a frame is drawn at all.
constexpr bool dock_paints(bool dock_enabled, std::uint8_t foreground_mode) noexcept {
    return dock_enabled && foreground_mode != kForegroundFullScreen;
}

// Where the music strip lies, in pixels.
graphics::RectF wave_strip_rect(const DockFrameInput& frame) noexcept;

// Draws the frame onto a canvas cleared to transparent. The first failure the canvas reports
// ends the frame and is returned.
Result<void> paint_dock_frame(graphics::Canvas& canvas, const DockFrameInput& frame,
                              const DockPaintHooks& hooks = {});

}  // namespace vellora::dock
