/*
 * Computes the harness's geometry, hover timing, spectrum levels and summary text without touching
 * a window: the caller passes in the time, cursor and preview state and acts on what comes back.
 * The layout comes first, since the hit tests and the preview anchor take it as input. Between
 * ticks, step_harness_hover keeps its memory in the caller's HarnessHover, which must be the same
 * object each time.
 */
#include "prototype_harness/prototype_harness.hpp"

#include <algorithm>
#include <cmath>

#include "appearance/color.hpp"
#include "base/json.hpp"

namespace vellora::prototype_harness {
namespace {

// Covers bands from first up to but not including end; end must be greater than first or the mean
// divides by zero. Bands of 0, 0, 0 and 1 give sqrt(1/4) = 0.5.
float root_mean_square(const audio::BandLevels& bands, std::size_t first,
                       std::size_t end) noexcept {
    float sum = 0;
    for (std::size_t i = first; i < end; ++i) {
        sum += bands[i] * bands[i];
    }
    return std::sqrt(sum / static_cast<float>(end - first));
}

}  // namespace

HarnessLayout harness_layout(std::int32_t screen_width, std::int32_t screen_height) noexcept {
    HarnessLayout layout;
    layout.screen_width = screen_width;
    // A 1920 by 1080 screen gives 1880, cut to 1740, so x is 90 and y is 873.
    layout.width = std::min(screen_width >= 681 ? screen_width - 40 : 640, 1740);
    layout.x = (screen_width - layout.width) / 2;
    layout.y = screen_height < 208 ? 0 : screen_height - 207;
    return layout;
}

std::size_t harness_tile_limit(std::int32_t width) noexcept {
    const std::int32_t fit = (width - 435) / kHarnessTileStride;
    // The sign is tested before the cast, which would turn a negative count into a huge one. Width
    // 640 gives 205 / 60 = 3 tiles; width 1740 gives 21, cut to 16.
    return fit <= 0 ? 0 : std::min(static_cast<std::size_t>(fit), kHarnessMaxTiles);
}

std::optional<std::size_t> harness_tile_at(const HarnessLayout& layout, std::int32_t cursor_x,
                                           std::int32_t cursor_y, std::size_t tile_count) noexcept {
    const std::int64_t dx = static_cast<std::int64_t>(cursor_x) - layout.x - kHarnessTileOrigin;
    const std::int64_t dy = static_cast<std::int64_t>(cursor_y) - layout.y;
    // Division truncates toward zero, so without the dx test a point 30 pixels left of the first
    // tile would count as tile 0.
    if (dx < 0 || dy > kHarnessBarHeight - 1) {
        return std::nullopt;
    }
    const auto n = static_cast<std::size_t>(dx / kHarnessTileStride);
    if (n >= tile_count) {
        return std::nullopt;
    }
    return n;
}

bool harness_close_hit(const HarnessLayout& layout, std::int32_t client_x) noexcept {
    return client_x >= layout.width - 46;
}

std::int32_t harness_preview_anchor_x(const HarnessLayout& layout, std::size_t tile) noexcept {
    return layout.x + static_cast<std::int32_t>(tile) * kHarnessTileStride + 44;
}

HarnessHoverDecision step_harness_hover(HarnessHover& hover, const HarnessLayout& layout,
                                        std::size_t tile_count, const HarnessHoverInput& input) {
    HarnessHoverDecision decision;
    if (hover.forced_deadline) {
        if (input.now < *hover.forced_deadline) {
            return decision;
        }
        hover.forced_deadline.reset();
        // Only a timed run hides the preview here; otherwise the same tick goes on to the ordinary
        // hover rules.
        if (input.timed) {
            decision.hide_preview = true;
            hover.preview_tile.reset();
            hover.leave_since.reset();
            return decision;
        }
    }
    if (input.timed || !input.cursor) {
        return decision;
    }
    const std::optional<std::size_t> tile =
        harness_tile_at(layout, input.cursor->x, input.cursor->y, tile_count);
    if (tile) {
        if (hover.hovered != tile) {
            hover.hovered = tile;
            hover.hovered_since = input.now;
            decision.redraw = true;
        }
        hover.leave_since.reset();
        // Recording the opened tile makes this a single request: later ticks on the same tile ask
        // for nothing until the preview is hidden or another tile opens.
        if (input.now - hover.hovered_since >= kHarnessHoverDelay && hover.preview_tile != tile) {
            decision.open_tile = tile;
            hover.preview_tile = tile;
        }
        return decision;
    }
    if (hover.hovered) {
        // The highlight has to go too, not only the preview.
        hover.hovered.reset();
        decision.redraw = true;
    }
    if (input.preview_shown && input.cursor_in_preview) {
        hover.leave_since.reset();
        return decision;
    }
    // The first tick outside only starts the clock. With ticks 33 ms apart, the seventh after it
    // (231 ms) is the first to exceed 220 and hide the preview.
    if (!hover.leave_since) {
        hover.leave_since = input.now;
    } else if (input.now - *hover.leave_since > kHarnessPreviewLeaveDelay &&
               (input.preview_shown || hover.preview_tile)) {
        decision.hide_preview = true;
        hover.preview_tile.reset();
        hover.leave_since.reset();
    }
    return decision;
}

HarnessLevels spectrum_levels(const audio::BandLevels& bands) noexcept {
    return {root_mean_square(bands, 0, 4), root_mean_square(bands, 4, 10),
            root_mean_square(bands, 10, 16)};
}

HarnessLevels spectrum_levels(const audio::CaptureState& capture) {
    return spectrum_levels(audio::read_spectrum_bands(capture));
}

float smooth_level(float smoothed, float target) noexcept {
    // From 0 towards 1 the first steps give 0.34 and 0.5644; from 1 towards 0 the first gives
    // 0.84.
    return smoothed + (target - smoothed) * (target > smoothed ? 0.34f : 0.16f);
}

std::uint32_t quantize_levels(const HarnessLevels& levels) noexcept {
    std::uint32_t packed = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // Level bytes 1, 2 and 3 pack to 0x030201, which quantized_level takes apart again.
        packed |= static_cast<std::uint32_t>(appearance::level_to_byte(levels[i])) << (8 * i);
    }
    return packed;
}

const char* harness_exit_text(HarnessExit exit) noexcept {
    switch (exit) {
        case HarnessExit::Timer:
            return "timer";
        case HarnessExit::CloseButton:
            return "close_button";
        case HarnessExit::Closed:
            break;
    }
    return "closed";
}

std::string harness_summary_text(const HarnessSummary& s) {
    using json::Value;
    // Without a capture the audio counts come from this default-constructed record, so their keys
    // are still written.
    const audio::CaptureStats none;
    const audio::CaptureStats& capture = s.capture ? *s.capture : none;
    Value audio_error;
    // A status is reported only once the capture has finished; until then audio_error keeps its
    // default value.
    if (capture.finished && capture.status) {
        audio_error = Value::number_i64(*capture.status);
    }
    const Value summary = Value::object({
        {"duration_ms", Value::number_u64(s.duration_ms)},
        {"glass", Value::boolean(s.glass)},
        {"tiles", Value::number_u64(s.tiles)},
        {"previews", Value::number_u64(s.previews)},
        {"frames", Value::number_u64(s.frames)},
        {"spectrum_updates", Value::number_u64(s.spectrum_updates)},
        {"spectrum_frames", Value::number_u64(s.spectrum_frames)},
        {"track_changes", Value::number_u64(s.track_changes)},
        {"audio_packets", Value::number_u64(capture.packets)},
        {"voiced_frames", Value::number_u64(capture.voiced_frames)},
        {"audio_error", audio_error},
        {"exit", Value::string(harness_exit_text(s.exit))},
        {"private_working_set", Value::number_u64(s.usage.private_working_set)},
        {"private_commit", Value::number_u64(s.usage.private_commit)},
        {"cpu_100ns", Value::number_u64(s.usage.cpu_100ns)},
    });
    return json::to_pretty(summary, json::KeyOrder::AsStored, 2);
}

}  // namespace vellora::prototype_harness
