/*
 * Carries out one sampling round on the real screen: it asks for the points, reads two pixels per
 * column and hands the colours to apply_backdrop_reads, which alone changes the state.
 */
#include "dock/backdrop_sampling_win.hpp"

#include <array>
#include <optional>

namespace vellora::dock {

namespace {

std::optional<Rgb8> read_row(HDC screen, const BackdropSampling& sampling, std::int32_t x,
                             std::int32_t y) noexcept {
    // The window at the point is checked before the pixel is read, so a covered row counts as not
    // read.
    if (sampling.interactive && WindowFromPoint(POINT{x, y}) != sampling.dock_window) {
        return std::nullopt;
    }
    const COLORREF c = GetPixel(screen, x, y);
    if (c == CLR_INVALID) {
        return std::nullopt;
    }
    return Rgb8{GetRValue(c), GetGValue(c), GetBValue(c)};
}

}  // namespace

bool sample_backdrop_colors(BackdropState& state, const BackdropSampling& sampling) noexcept {
    const auto points = backdrop_sample_points(sampling.geometry);
    if (!points) {
        return false;
    }
    const double content_width = sampling.geometry.content_width;
    HDC screen = GetDC(nullptr);
    // Without a screen DC the flag is still derived again, since the widths may have changed.
    if (screen == nullptr) {
        return apply_backdrop_reads(state, std::nullopt, sampling.items_width,
                                    sampling.horizontal_padding, content_width);
    }
    std::array<ColumnReads, 5> reads{};
    for (std::size_t k = 0; k < reads.size(); ++k) {
        const std::int32_t x = points->columns[k];
        reads[k].upper = read_row(screen, sampling, x, points->row_upper);
        reads[k].lower = read_row(screen, sampling, x, points->row_lower);
    }
    // No path returns between GetDC and here, so the DC is given back each round.
    ReleaseDC(nullptr, screen);
    return apply_backdrop_reads(state, std::span<const ColumnReads, 5>(reads),
                                sampling.items_width, sampling.horizontal_padding,
                                content_width);
}

}  // namespace vellora::dock
