#pragma once
// The arithmetic of moving the Start and Win+X menus next to the dock: where the menu's frame
// goes, how its slide and fade run, when a measured frame has settled, and the window property
// through which the dock publishes its Start icon's overhang.

#include <cstdint>
#include <optional>

#include "base/clock.hpp"
#include "base/geometry.hpp"

namespace vellora::start_placement {

inline constexpr wchar_t kStartIconOverhangProperty[] = L"Vellora.StartIconOverhang";
inline constexpr std::int32_t kMaxStartIconOverhang = 256;

// The property holds the overhang + 1 so that 0 means "not set".
constexpr std::uintptr_t overhang_property_value(std::int32_t overhang) noexcept {
    return static_cast<std::uintptr_t>(overhang < 0 ? 0 : overhang) + 1;
}
std::int32_t overhang_from_property(std::uintptr_t value) noexcept;

// The gap to the dock and the work area's edges: (8 x DPI + 48) / 96 in integers.
std::int32_t placement_margin(std::uint32_t dpi) noexcept;
// How far the Start menu slides up while it fades in: round(12 x DPI / 96).
std::int32_t slide_distance(std::uint32_t dpi) noexcept;

// The top-left position for a menu frame: its left edge at the dock's left end, its bottom
// edge margin + overhang above the dock, kept inside the work area by the margin.
PixelPoint start_anchor(const PixelRect& dock, std::uint32_t dock_dpi, std::int32_t overhang,
                        const PixelRect& work_area, const PixelRect& frame);

inline constexpr std::chrono::milliseconds kPlacementDeadline{850};
inline constexpr std::chrono::milliseconds kFadeDuration{185};

// One step of the fade-in: t = min(elapsed / 185 ms, 1).
double fade_progress(Duration elapsed) noexcept;
// The window's top while it slides up from y0 (which includes the slide distance d).
std::int32_t fade_slide_y(std::int32_t y0, std::int32_t d, double t) noexcept;
// The window's constant alpha, 1..255.
std::uint8_t fade_alpha(double t) noexcept;

// Whether a Start frame counts: a real rectangle whose bottom is at most 1 pixel below the
// host window's bottom, measured while a Start window is in front.
bool start_frame_counts(const PixelRect& frame, const PixelRect& host_window,
                        bool start_in_front) noexcept;
// Whether a Win+X frame counts: inside the popup window (right and bottom at most 1 pixel out).
bool quick_link_frame_counts(const PixelRect& frame, const PixelRect& popup) noexcept;

// Waits for a frame to stop moving: a frame offered again unchanged, first offered at least
// `hold` ago, is final; any other frame becomes the new candidate.
class FrameSettler {
  public:
    explicit FrameSettler(Duration hold) : hold_(hold) {}
    // True when the frame is final.
    bool offer(const PixelRect& frame, Instant now);

  private:
    Duration hold_;
    std::optional<PixelRect> candidate_;
    Instant since_{};
};

// Where the Win+X content bridge goes in its owner's client area, and where the popup window
// goes on screen, so that the frame lands on the target.
struct QuickLinkMoves {
    PixelPoint bridge_client;
    PixelPoint popup_window;
    friend bool operator==(const QuickLinkMoves&, const QuickLinkMoves&) = default;
};
QuickLinkMoves quick_link_moves(PixelPoint target, const PixelRect& frame, PixelPoint bridge_client,
                                const PixelRect& popup_window);

}  // namespace vellora::start_placement
