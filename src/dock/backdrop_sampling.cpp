/*
 * Turns the dock's geometry into ten screen points and the colours read there into one
 * light-or-dark flag. A round starts with backdrop_sample_points; its reads go to
 * apply_backdrop_reads, which merges them per column, interpolates the luma at the middle of the
 * system area and applies the hysteresis. BackdropState carries the samples and the flag from
 * round to round, and both feed the next result.
 */
#include "dock/backdrop_sampling.hpp"

#include <algorithm>
#include <cmath>

#include "base/units.hpp"
#include "dock/dock_metrics.hpp"

namespace vellora::dock {

double color_luma(Rgb8 c) noexcept {
    return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
}

double backdrop_luma_at(const BackdropSamples& samples, double f) noexcept {
    const auto& p = kBackdropSamplePositions;
    // The negated comparison also catches NaN, for which the search below would return the first
    // position and make the index wrap.
    if (!(f > p.front())) {
        return color_luma(samples.front());
    }
    if (f >= p.back()) {
        return color_luma(samples.back());
    }
    // The first position at or beyond f closes the interval (p[i], p[i + 1]] holding f.
    const auto upper = std::lower_bound(p.begin(), p.end(), f);
    // f lies beyond the first position, so the subtraction cannot go below 0. For f = 0.4 the
    // search stops at 0.5, i is 1 and a is 0.11 / 0.21, about 0.52.
    const auto i = static_cast<std::size_t>(upper - p.begin()) - 1;
    const double a = (f - p[i]) / (p[i + 1] - p[i]);
    return (1 - a) * color_luma(samples[i]) + a * color_luma(samples[i + 1]);
}

// A luma of 130 therefore keeps whichever answer was there before, so small changes do not make
// the marks flicker.
bool next_light_backdrop(bool was_light, double luma) noexcept {
    return was_light ? luma >= 126 : luma >= 142;
}

// The mean of the area's start, as a fraction, and 1. With items 600, padding 10 and content 800
// it is (596 / 800 + 1) / 2 = 0.8725.
double system_area_fraction(double items_width, double horizontal_padding,
                            double content_width) noexcept {
    return ((items_width - std::min(horizontal_padding, 4.0)) / content_width + 1) / 2;
}

std::optional<BackdropSamplePoints> backdrop_sample_points(
    const BackdropSampleGeometry& g) noexcept {
    if (g.slide_in_running || !g.window_visible || g.slide_in_offset >= 2 * g.scale) {
        return std::nullopt;
    }
    const double s = g.scale;
    // Summed in 64 bits, so extreme window positions cannot overflow before the results are
    // clamped.
    const std::int64_t left = std::int64_t{g.window.x} + round_saturate_i32(g.content_x_dip * s);
    const std::int32_t width = std::max(round_saturate_i32(g.content_width * s), 1);
    const std::int64_t bottom = std::int64_t{g.window.y} + g.hide_offset +
                                round_saturate_i32(g.slide_in_offset) +
                                round_saturate_i32(kDockBarLineDip * s);
    BackdropSamplePoints points;
    // At scale 1.5 the rows lie 5 and 4 pixels above the bottom line.
    points.row_upper = saturate_i32(static_cast<double>(bottom - round_saturate_i32(3.5 * s)));
    points.row_lower = saturate_i32(static_cast<double>(bottom - round_saturate_i32(2.75 * s)));
    const std::int64_t lowest = g.monitor_left;
    // Never below `lowest`, because std::clamp requires ordered bounds even for an empty monitor
    // range.
    const std::int64_t highest = std::max<std::int64_t>(std::int64_t{g.monitor_right} - 1, lowest);
    for (std::size_t k = 0; k < points.columns.size(); ++k) {
        const std::int64_t x = left + saturate_i32(kBackdropSamplePositions[k] * width);
        points.columns[k] = static_cast<std::int32_t>(std::clamp(x, lowest, highest));
    }
    return points;
}

Rgb8 merge_column(const ColumnReads& reads, Rgb8 previous) noexcept {
    if (reads.upper && reads.lower) {
        // The sums are made in int, so they cannot overflow a byte; the mean rounds down, 200 and
        // 101 giving 150.
        const Rgb8 a = *reads.upper;
        const Rgb8 b = *reads.lower;
        return Rgb8{static_cast<std::uint8_t>((a.r + b.r) / 2),
                    static_cast<std::uint8_t>((a.g + b.g) / 2),
                    static_cast<std::uint8_t>((a.b + b.b) / 2)};
    }
    if (reads.upper) {
        return *reads.upper;
    }
    if (reads.lower) {
        return *reads.lower;
    }
    return previous;
}

bool apply_backdrop_reads(BackdropState& state,
                          std::optional<std::span<const ColumnReads, 5>> reads,
                          double items_width, double horizontal_padding,
                          double content_width) noexcept {
    BackdropState next = state;
    if (reads) {
        for (std::size_t k = 0; k < next.samples.size(); ++k) {
            next.samples[k] = merge_column((*reads)[k], state.samples[k]);
        }
    }
    const double luma = backdrop_luma_at(
        next.samples, system_area_fraction(items_width, horizontal_padding, content_width));
    // The old flag picks the threshold, so the flag can change even when no new reads came in, for
    // example after the content width changed.
    next.light_backdrop = next_light_backdrop(state.light_backdrop, luma);
    const bool changed = next != state;
    state = next;
    return changed;
}

}  // namespace vellora::dock
