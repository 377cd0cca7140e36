/*
 * Turns the room available and the stored scrolls into column counts, row counts and first shown
 * entries, in plain arithmetic with no state. Both grid functions clamp a scroll that has run past
 * the end, so a caller can pass an old one after the list has shrunk or the window has grown. The
 * thumb is worked out from a finished catalogue grid, so that one has to be computed first.
 */
#include "app_window/pins_grid.hpp"

#include <algorithm>
#include <cmath>

namespace vellora::app_window {
namespace {

constexpr std::uint64_t kCatalogColumns = 3;
constexpr double kCatalogRowPitch = 56;

// The whole count in a quotient of lengths; one that is not a positive number gives 0.
std::uint64_t whole_count(double length) noexcept {
    // Written as a negation so that NaN, which fails every comparison, also ends up here.
    if (!(length >= 1)) {
        return 0;
    }
    // Capped before the cast, because converting a double beyond the integer's range is undefined.
    return length >= 1e15 ? std::uint64_t{1'000'000'000'000'000}
                          : static_cast<std::uint64_t>(std::floor(length));
}

// Adding 1 after the division cannot overflow as a + b - 1 could; 7 over 3 gives 2 + 1 = 3. The
// divisor must not be zero.
std::uint64_t ceil_div(std::uint64_t a, std::uint64_t b) noexcept {
    return a / b + (a % b != 0 ? 1 : 0);
}

}  // namespace

PinnedGrid pinned_grid(float right, std::size_t visible, std::uint64_t scroll) noexcept {
    PinnedGrid grid;
    const float g = std::max(right - 272, 200.0F);
    // With right at 700, g is 428 and 428 / 70 gives 6 columns; the narrowest g, 200, would give 2
    // and is raised to 4.
    grid.columns = std::clamp<std::uint64_t>(whole_count(g / 70.0), 4, 9);
    grid.rows = std::min<std::uint64_t>(ceil_div(visible, grid.columns), 2);
    const auto rows = static_cast<float>(grid.rows);
    // The 60 is the 46 above the first row and 14 below the last; two rows make 124 + 6 + 60 =
    // 190.
    grid.card_height = visible == 0 ? 94.0F : 62 * rows + 6 * (rows - 1) + 60;
    const auto columns = static_cast<float>(grid.columns);
    grid.cell_width = (g - 6 * (columns - 1)) / columns;
    const std::uint64_t page = 2 * grid.columns;
    // The last page stays full: 20 pins in 6 columns show 12, so the first one shown is at most 8.
    grid.first = std::min<std::uint64_t>(scroll, visible > page ? visible - page : 0);
    return grid;
}

CatalogGrid catalog_grid(float band_top, float band_bottom, float right, std::size_t visible,
                         std::uint64_t scroll) noexcept {
    CatalogGrid grid;
    // The last row needs no gap below it, so one gap of 8 is added: a band of 216 holds 224 / 56 =
    // 4 rows.
    const double band = static_cast<double>(band_bottom) - band_top + 8;
    grid.rows_fit = std::max<std::uint64_t>(whole_count(band / kCatalogRowPitch), 1);
    grid.total_rows = ceil_div(visible, kCatalogColumns);
    grid.scroll_bar = grid.total_rows > grid.rows_fit;
    grid.right_edge = grid.scroll_bar ? right - 22 : right - 14;
    grid.cell_width = std::max((grid.right_edge - 274) / 3, 120.0F);
    if (grid.scroll_bar) {
        grid.max_row = grid.total_rows - grid.rows_fit;
        // The scroll counts entries, not rows, so dividing drops a partial row: 10 becomes row 3.
        grid.first_row = std::min(scroll / kCatalogColumns, grid.max_row);
    }
    return grid;
}

CatalogThumb catalog_thumb(float band_top, float band_bottom, const CatalogGrid& grid) noexcept {
    const double length = std::max(static_cast<double>(band_bottom) - band_top - 4, 24.0);
    const double total = static_cast<double>(std::max<std::uint64_t>(grid.total_rows, 1));
    // The thumb takes the visible share of the track: 4 of 10 rows on a length of 200 give 80,
    // leaving a span of 120. Row 3 of max_row 6 then puts it 60 down.
    const double height = std::max(length * static_cast<double>(grid.rows_fit) / total, 26.0);
    const double span = std::max(length - height, 1.0);
    const double top = band_top + 2 +
                       span * static_cast<double>(grid.first_row) /
                           static_cast<double>(std::max<std::uint64_t>(grid.max_row, 1));
    return CatalogThumb{band_top + 2, static_cast<float>(top), static_cast<float>(height),
                        static_cast<float>(span)};
}

}  // namespace vellora::app_window
