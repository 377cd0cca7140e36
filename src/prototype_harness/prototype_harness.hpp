#pragma once
// The prototype dock harness's decisions: its fixed layout on the screen, which tile lies under
// the cursor, the hover and preview timing, the three smoothed spectrum levels and the run
// summary. The windows and the loop that act on these live in prototype_harness_win.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "app_runtime/process_usage.hpp"
#include "audio/capture_state.hpp"
#include "base/clock.hpp"
#include "base/geometry.hpp"

namespace vellora::prototype_harness {

inline constexpr std::int32_t kHarnessBarHeight = 72;
inline constexpr std::int32_t kHarnessTileStride = 60;
inline constexpr std::int32_t kHarnessTileOrigin = 14;
inline constexpr std::size_t kHarnessMaxTiles = 16;
inline constexpr std::chrono::milliseconds kHarnessTimerPeriod{33};
inline constexpr std::chrono::milliseconds kHarnessHoverDelay{330};
inline constexpr std::chrono::milliseconds kHarnessPreviewLeaveDelay{220};
inline constexpr std::chrono::milliseconds kHarnessTitleInterval{250};
inline constexpr std::chrono::seconds kHarnessForcedPreviewTime{3};
inline constexpr char kHarnessPlayerName[] = "网易云音乐";

// The bar's width and place in screen pixels.
struct HarnessLayout {
    std::int32_t width = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t screen_width = 0;
};

// W = screen width - 40 (640 on screens narrower than 681), at most 1740; centred; 207 pixels
// above the bottom edge.
HarnessLayout harness_layout(std::int32_t screen_width, std::int32_t screen_height) noexcept;

// How many processes get a tile: min((W - 435) / 60, 16).
std::size_t harness_tile_limit(std::int32_t width) noexcept;

// The tile under a screen point, when any.
std::optional<std::size_t> harness_tile_at(const HarnessLayout& layout, std::int32_t cursor_x,
                                           std::int32_t cursor_y, std::size_t tile_count) noexcept;

// The close glyph takes the rightmost 46 pixels of the bar (client coordinates).
bool harness_close_hit(const HarnessLayout& layout, std::int32_t client_x) noexcept;

// Where the preview of tile n is anchored: above the tile's centre.
std::int32_t harness_preview_anchor_x(const HarnessLayout& layout, std::size_t tile) noexcept;

// Hover and preview timing across timer ticks.
struct HarnessHover {
    std::optional<std::size_t> hovered;
    Instant hovered_since{};
    std::optional<std::size_t> preview_tile;  // the tile whose windows the preview shows
    std::optional<Instant> leave_since;       // when the cursor left tiles and preview
    std::optional<Instant> forced_deadline;   // end of the preview asked for on the command line
};

struct HarnessHoverInput {
    Instant now{};
    bool timed = false;                // a run with a fixed duration: no hover at all
    std::optional<PixelPoint> cursor;  // none when the cursor position could not be read
    bool preview_shown = false;
    bool cursor_in_preview = false;
};

struct HarnessHoverDecision {
    bool redraw = false;                   // the hovered tile changed
    std::optional<std::size_t> open_tile;  // open the preview on this tile's windows
    bool hide_preview = false;
};

// One timer tick's hover step. A tile hovered for 330 ms opens its preview; leaving tiles and
// preview for more than 220 ms hides it. A forced preview holds everything for its 3 s; in a
// timed run it is hidden once they are over.
HarnessHoverDecision step_harness_hover(HarnessHover& hover, const HarnessLayout& layout,
                                        std::size_t tile_count, const HarnessHoverInput& input);

using HarnessLevels = std::array<float, 3>;

// Root mean square of bands 0-3, 4-9 and 10-15.
HarnessLevels spectrum_levels(const audio::BandLevels& bands) noexcept;
HarnessLevels spectrum_levels(const audio::CaptureState& capture);

// Rises quickly (34% of the gap per tick) and falls slowly (16%).
float smooth_level(float smoothed, float target) noexcept;

// round(L^1.42 x 48) clamped to a byte for each level, packed as bytes 0, 1, 2.
std::uint32_t quantize_levels(const HarnessLevels& levels) noexcept;
constexpr std::uint8_t quantized_level(std::uint32_t packed, std::size_t index) noexcept {
    return static_cast<std::uint8_t>((packed >> (8 * index)) & 0xFFu);
}

enum class HarnessExit : std::uint8_t { Closed, Timer, CloseButton };
const char* harness_exit_text(HarnessExit exit) noexcept;

struct HarnessSummary {
    std::uint64_t duration_ms = 0;
    bool glass = false;
    std::uint64_t tiles = 0;
    std::uint64_t previews = 0;
    std::uint64_t frames = 0;
    std::uint64_t spectrum_updates = 0;
    std::uint64_t spectrum_frames = 0;
    std::uint64_t track_changes = 0;
    std::optional<audio::CaptureStats> capture;  // none without a capture
    HarnessExit exit = HarnessExit::Closed;
    app_runtime::ProcessUsage usage;
};

// The summary object, keys in their fixed order, pretty-printed with two-space indentation.
std::string harness_summary_text(const HarnessSummary& summary);

}  // namespace vellora::prototype_harness
