#pragma once
// How light the screen is behind the dock bar. Every 1.2 s the dock reads the screen colours at
// five columns just above the bar's bottom line; painters then pick dark marks over a light
// backdrop and light marks over a dark one. Everything here is arithmetic over the colours
// read; the reading itself is backdrop_sampling_win.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "base/geometry.hpp"
#include "graphics/icon_analysis.hpp"

namespace vellora::dock {

using graphics::Rgb8;

// The five sample columns, as fractions of the content width.
inline constexpr std::array<double, 5> kBackdropSamplePositions = {0.08, 0.29, 0.5, 0.71, 0.92};

using BackdropSamples = std::array<Rgb8, 5>;

// A local backdrop luma of this or more is light: the dark variants of marks, badges and
// dividers are drawn over it.
inline constexpr double kLightLocalBackdropLuma = 134;

// 0.299 R + 0.587 G + 0.114 B.
double color_luma(Rgb8 c) noexcept;

// The backdrop luma at fraction f of the content width, interpolated between the two samples
// around it; the end samples hold beyond the outer columns (NaN counts as the left end).
double backdrop_luma_at(const BackdropSamples& samples, double f) noexcept;

// The system area's light-backdrop flag with hysteresis: once light it stays light down to
// 126, once dark it needs 142 to turn light.
bool next_light_backdrop(bool was_light, double luma) noexcept;

// The fraction of the content width halfway between the start of the system area and the
// right end of the content.
double system_area_fraction(double items_width, double horizontal_padding,
                            double content_width) noexcept;

// Where the dock stands when a round of sampling would start.
struct BackdropSampleGeometry {
    PixelPoint window;            // the dock window's screen position
    double content_x_dip = 0;     // x0
    double content_width = 0;     // W, DIP
    double scale = 1;
    std::int32_t hide_offset = 0;  // auto-hide offset, whole pixels
    double slide_in_offset = 0;    // fractional pixels
    bool slide_in_running = false;
    bool window_visible = true;
    std::int32_t monitor_left = 0;
    std::int32_t monitor_right = 0;  // one past the monitor's last column
};

// The screen points of one round: five columns, each read on two rows.
struct BackdropSamplePoints {
    std::array<std::int32_t, 5> columns{};
    std::int32_t row_upper = 0;  // 3.5 DIP above the bar's bottom line
    std::int32_t row_lower = 0;  // 2.75 DIP above it
};

// None while the dock slides in, is pushed down by 2 x scale pixels or more, or is hidden: a
// moving or hidden dock would read its own picture or the wrong place.
std::optional<BackdropSamplePoints> backdrop_sample_points(const BackdropSampleGeometry& g) noexcept;

// What was read in one column: up to two colours (a row covered by another window or a failed
// read gives none).
struct ColumnReads {
    std::optional<Rgb8> upper;
    std::optional<Rgb8> lower;
};

// Per channel the integer mean of the rows read; a column without a read keeps `previous`.
Rgb8 merge_column(const ColumnReads& reads, Rgb8 previous) noexcept;

struct BackdropState {
    BackdropSamples samples{};
    bool light_backdrop = false;
    friend constexpr bool operator==(const BackdropState&, const BackdropState&) = default;
};

// Takes one round of reads (none when the screen could not be read at all: the samples stay and
// the flag is derived again from them) into the state; true when a sample byte or the flag
// changed, which asks for a repaint.
bool apply_backdrop_reads(BackdropState& state, std::optional<std::span<const ColumnReads, 5>> reads,
                          double items_width, double horizontal_padding,
                          double content_width) noexcept;

}  // namespace vellora::dock
