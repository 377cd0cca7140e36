#pragma once
// The hover caption's decisions: whether it shows, its text, where it sits, how it fades in and
// out, and the bubble it draws. The window that shows it is the run's; everything it decides
// is here, over plain facts.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/clock.hpp"
#include "base/geometry.hpp"
#include "dock/dock_metrics.hpp"
#include "graphics/canvas.hpp"
#include "shell/dock_item.hpp"

namespace vellora::dock {

// The caption's surface and the bubble within it, DIP.
inline constexpr double kCaptionSurfaceWidthDip = 236;
inline constexpr double kCaptionHeightDip = 28;
inline constexpr double kCaptionMaxTextWidthDip = 216;
// The text's side room inside the bubble, together.
inline constexpr double kCaptionTextRoomDip = 22;
// How far above the slot's frame the caption's top sits.
inline constexpr double kCaptionRiseDip = 33;
inline constexpr Duration kCaptionFadeIn = std::chrono::milliseconds(140);
inline constexpr Duration kCaptionFadeOut = std::chrono::milliseconds(100);

inline constexpr std::string_view kStartCaption = "开始";

// What the caption does this time.
enum class CaptionChoice : std::uint8_t { hide_now, fade_out, show };

struct CaptionConditions {
    // The Start menu, a menu, a panel or a hover popup is up.
    bool busy = false;
    std::optional<std::size_t> hovered_slot;
    bool right_press = false;
    bool slide_in_running = false;
    bool hover_suppressed = false;
    // The hovered slot is the candidate of the hover intents: its popup explains it.
    bool hover_candidate = false;
};
CaptionChoice choose_caption(const CaptionConditions& conditions) noexcept;

// The item's name and its state: minimised windows, window count, running in the background;
// for the recycle bin, how many items it holds (`recycle_count`, the icon cache's count text).
std::string caption_text(const shell::DockItem& item, bool all_windows_minimized,
                         std::optional<std::string_view> recycle_count);

// The caption of a slot of the visible items: "开始" for the Start button, else the item's
// caption text; none for a slot past the list.
std::optional<std::string> slot_caption(std::span<const shell::DockItem> visible, std::size_t slot,
                                        bool all_windows_minimized,
                                        std::optional<std::string_view> recycle_count);

// The bubble's width in pixels for a text `text_width_px` wide.
std::int32_t caption_bubble_width(double text_width_px, double scale) noexcept;

// The caption's place (pixels) above the hovered slot's live frame, kept inside the work area.
PixelPoint caption_position(PixelPoint window, DipPoint content_origin, double scale,
                            const ItemFrame& frame, std::int32_t bubble_width,
                            const PixelRect& work_area) noexcept;

// Opacity (1..255) and how far below its place the caption sits, in pixels.
struct CaptionPose {
    std::uint8_t alpha = 255;
    std::int32_t offset = 0;
    friend constexpr bool operator==(const CaptionPose&, const CaptionPose&) = default;
};

// The rise into place: 0.14 s, cubic ease-out, 6 DIP.
CaptionPose caption_fade_in_pose(Duration elapsed, double scale) noexcept;

// Where a fade-out starts from: the fade-in's progress at that moment.
struct FadeOutStart {
    double offset_dip = 0;
    double opacity = 1;
    friend constexpr bool operator==(const FadeOutStart&, const FadeOutStart&) = default;
};
FadeOutStart caption_fade_out_start(std::optional<Duration> fade_in_elapsed) noexcept;

// The sink out of view: 0.1 s, quadratic ease-out toward 4 DIP below; none once it has ended.
std::optional<CaptionPose> caption_fade_out_pose(Duration elapsed, const FadeOutStart& from,
                                                 double scale) noexcept;

// The caption's record, beside its window.
struct CaptionRecord {
    std::optional<std::string> text;  // last drawn
    bool light_theme = false;         // the theme it was drawn in
    std::optional<Instant> fade_in_started;
    std::optional<Instant> fade_out_started;
    FadeOutStart fade_out_from;
    PixelPoint position;  // its place, without the fade's offset
    bool shown = false;
    std::int32_t bubble_width = 1;
    double scale = 1;
};

// Starts the fade-out of a shown caption (a running one goes on).
void start_caption_fade_out(CaptionRecord& record, Instant now);

// The fade-in at `now`: its pose, or full opacity in place when none runs.
CaptionPose caption_pose_now(const CaptionRecord& record, Instant now) noexcept;

// One step of the overlay tick.
struct CaptionFadeStep {
    enum class Kind : std::uint8_t {
        none,
        hide,             // the fade-out ended: hide the window
        move_with_alpha,  // fade-out: move the unchanged content with a constant alpha
        present,          // fade-in: present the content with an alpha
    };
    Kind kind = Kind::none;
    PixelPoint at;
    std::uint8_t alpha = 255;
};
CaptionFadeStep step_caption_fade(CaptionRecord& record, Instant now);

// The bubble, at the surface's top left, `width_px` wide.
void paint_caption_bubble(graphics::Canvas& canvas, std::string_view text, std::int32_t width_px,
                          double scale, bool light_theme);

}  // namespace vellora::dock
