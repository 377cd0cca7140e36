/*
 * Decides whether two recorded regions stand for the same control and which region lies under a
 * point. Sameness ignores the rectangles: kinds must match, then only the payload fields listed
 * for that kind, so a control moved by a new layout still matches. Hit testing relies on the order
 * in which regions were recorded.
 */
#include "quick_controls/panel_regions.hpp"

namespace vellora::quick_controls {
namespace {

enum class Payload { none, small, large, both };

// A tag not listed here falls to none, and its regions then compare equal whatever they carry, so
// a new tag with a payload needs a case.
Payload lighting_payload(std::uint32_t tag) noexcept {
    using T = LightingTag;
    switch (static_cast<T>(tag)) {
        case T::RowPower:
        case T::RowBrightness:
        case T::RowTemperature:
        case T::RowSeatSensing:
        case T::RowOpen:
        case T::EditRecipe:
        case T::ApplyRecipe:
        case T::RemoveRecipe:
        case T::EditorField:
            return Payload::large;
        case T::RowColor:
            return Payload::both;
        case T::SeatSensing:
        case T::Tab:
        case T::Slider:
        case T::Swatch:
        case T::TemperaturePreset:
        case T::BrightnessPreset:
        case T::ScenePick:
        case T::EditorEffect:
        case T::EditorWhite:
        case T::EditorColor:
        case T::EditorTemperature:
            return Payload::small;
        default:
            return Payload::none;
    }
}

Payload panel_payload(std::uint32_t kind) noexcept {
    using K = PanelKind;
    switch (static_cast<K>(kind)) {
        case K::OpenPage:
        case K::ToggleModule:
        case K::TileSwitch:
            return Payload::small;
        case K::SelectRow:
        case K::DockControlSlider:
            return Payload::large;
        default:
            return Payload::none;
    }
}

bool payloads_equal(Payload p, const PanelHitRegion& a, const PanelHitRegion& b) noexcept {
    switch (p) {
        case Payload::small:
            return a.small == b.small;
        case Payload::large:
            return a.large == b.large;
        case Payload::both:
            return a.small == b.small && a.large == b.large;
        case Payload::none:
            break;
    }
    return true;
}

}  // namespace

// Expects lighting kinds: two TileSwitch regions (kind 37) would find no case in the tag table,
// and small 1 would equal small 2.
bool lighting_target_eq(const PanelHitRegion& a, const PanelHitRegion& b) noexcept {
    return a.kind == b.kind && payloads_equal(lighting_payload(a.kind), a, b);
}

bool panel_target_eq(const PanelHitRegion& a, const PanelHitRegion& b) noexcept {
    if (a.kind != b.kind) {
        return false;
    }
    // Kinds are equal by now, so testing one side settles which table applies to both.
    if (a.is_lighting()) {
        return lighting_target_eq(a, b);
    }
    return payloads_equal(panel_payload(a.kind), a, b);
}

std::optional<PanelHitRegion> hit_test_regions(std::span<const PanelHitRegion> regions, float x,
                                               float y) noexcept {
    for (auto it = regions.rbegin(); it != regions.rend(); ++it) {
        if (it->contains(x, y)) {
            // Returned by value, so the result outlives the region list when the next paint
            // replaces it.
            return *it;
        }
    }
    return std::nullopt;
}

}  // namespace vellora::quick_controls
