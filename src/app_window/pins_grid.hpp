#pragma once
// The Pins section's grid arithmetic: how many pins and catalogue entries fit, which are shown
// for the stored scrolls and where the catalogue's scroll thumb sits. The painter in view.hpp
// draws from these and publishes the same numbers for input handling.

#include <cstddef>
#include <cstdint>

namespace vellora::app_window {

// The pinned card for `visible` pins in a content column ending at `right` (client DIPs).
struct PinnedGrid {
    std::uint64_t columns = 4;
    std::uint64_t rows = 0;  // rows shown, at most two
    float card_height = 94;
    float cell_width = 0;
    std::uint64_t first = 0;  // the first visible pin shown
};
PinnedGrid pinned_grid(float right, std::size_t visible, std::uint64_t scroll) noexcept;

// The catalogue grid in the band from `band_top` to `band_bottom` for `visible` entries.
struct CatalogGrid {
    std::uint64_t rows_fit = 1;
    std::uint64_t total_rows = 0;
    bool scroll_bar = false;
    float right_edge = 0;
    float cell_width = 120;
    std::uint64_t max_row = 0;
    std::uint64_t first_row = 0;  // drawn from entry 3 x first_row
};
CatalogGrid catalog_grid(float band_top, float band_bottom, float right, std::size_t visible,
                         std::uint64_t scroll) noexcept;

// The scroll thumb of a catalogue grid that shows its bar.
struct CatalogThumb {
    float track_top = 0;
    float thumb_top = 0;
    float thumb_height = 0;
    float track_span = 1;
};
CatalogThumb catalog_thumb(float band_top, float band_bottom, const CatalogGrid& grid) noexcept;

}  // namespace vellora::app_window
