#pragma once
// Small geometry mappings the popups and panels apply element by element.

#include <cstdint>
#include <utility>

namespace vellora {

// DIPs times a popup's or panel's scale, unrounded (base/units.hpp rounds to whole pixels).
constexpr float scale_dip(float dip, float scale) noexcept {
    return dip * scale;
}
constexpr double scale_dip(double dip, double scale) noexcept {
    return dip * scale;
}

// A linear index as (row, column) of a grid with `columns` cells per row; columns is not 0.
constexpr std::pair<std::uint16_t, std::uint16_t> index_to_cell(std::uint16_t index,
                                                                std::uint16_t columns) noexcept {
    return {static_cast<std::uint16_t>(index / columns),
            static_cast<std::uint16_t>(index % columns)};
}

// Three floats and a tag; equal only when all three floats compare equal (a NaN never does).
struct FloatTriple {
    float a = 0;
    float b = 0;
    float c = 0;
    std::int32_t tag = 0;

    friend constexpr bool operator==(const FloatTriple&, const FloatTriple&) = default;
};

}  // namespace vellora
