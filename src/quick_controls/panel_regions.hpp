#pragma once
// The clickable regions the panel painter records while it draws and the input handlers hit-test
// afterwards. Kinds below 35 are the lighting page's targets, the rest the panel's own controls.

#include <cstdint>
#include <optional>
#include <span>

namespace vellora::quick_controls {

// The panel's own controls (there is no 47).
enum class PanelKind : std::uint32_t {
    OpenPage = 35,      // small: QuickPage
    ToggleModule = 36,  // small: QuickControls bit
    TileSwitch = 37,    // small: 1 Wi-Fi, 2 Bluetooth
    NightLightSwitch = 38,
    VolumeSlider = 39,
    MuteButton = 40,
    RefreshButton = 41,
    SelectRow = 42,  // large: row index
    RowAction = 43,
    RowUnpin = 44,
    PasswordField = 45,
    PasswordReveal = 46,
    DockControlSlider = 48,  // large: 0 icon size, 1 hover scale, 2 bottom gap
    RestoreDockDefaults = 49,
};

// The lighting page's targets (there is no 17). 0..5 carry the lamp key in `large`.
enum class LightingTag : std::uint32_t {
    RowPower = 0,
    RowBrightness = 1,
    RowTemperature = 2,
    RowColor = 3,  // small: RGB
    RowSeatSensing = 4,
    RowOpen = 5,
    Power = 6,
    SeatSensing = 7,         // small: wanted state
    Tab = 8,                 // small: tab
    Slider = 9,              // small: pending-value kind
    Swatch = 10,             // small: RGB
    TemperaturePreset = 11,  // small: kelvin
    BrightnessPreset = 12,   // small: percent
    ScenePick = 13,          // small: mode value
    HexField = 14,
    Reconnect = 15,
    BackToList = 16,
    QrLogin = 18,
    CancelLogin = 19,
    NewRecipe = 20,
    EditRecipe = 21,    // large: recipe index
    ApplyRecipe = 22,   // large: recipe index
    RemoveRecipe = 23,  // large: recipe index
    UndoRecipes = 24,
    StopEffect = 25,
    EditorField = 26,        // large: field 0..5
    EditorEffect = 27,       // small: effect 0..5
    EditorWhite = 28,        // small: 0 colour, 1 white
    EditorColor = 29,        // small: RGB
    EditorTemperature = 30,  // small: kelvin
    EditorFromLamp = 31,
    EditorSave = 32,
    EditorTry = 33,
    EditorBack = 34,
};

inline constexpr std::uint32_t kFirstPanelKind = 35;

struct PanelHitRegion {
    std::uint32_t kind = 0;
    std::uint32_t small = 0;  // a page byte, a bit, an RGB, kelvin, percent...
    std::uint64_t large = 0;  // a row index, slider index, lamp key or recipe index
    float x0 = 0;
    float y0 = 0;
    float x1 = 0;
    float y1 = 0;

    bool contains(float x, float y) const noexcept {
        return x0 <= x && x < x1 && y0 <= y && y < y1;
    }
    bool is_lighting() const noexcept { return kind < kFirstPanelKind; }
};

inline PanelHitRegion panel_region(PanelKind kind, float x0, float y0, float x1, float y1,
                                   std::uint32_t small = 0, std::uint64_t large = 0) noexcept {
    return PanelHitRegion{static_cast<std::uint32_t>(kind), small, large, x0, y0, x1, y1};
}
inline PanelHitRegion lighting_region(LightingTag tag, float x0, float y0, float x1, float y1,
                                      std::uint32_t small = 0, std::uint64_t large = 0) noexcept {
    return PanelHitRegion{static_cast<std::uint32_t>(tag), small, large, x0, y0, x1, y1};
}

// Same target: equal kinds and, where the kind carries one, equal payloads (a row colour compares
// its lamp key and its RGB).
bool lighting_target_eq(const PanelHitRegion& a, const PanelHitRegion& b) noexcept;
bool panel_target_eq(const PanelHitRegion& a, const PanelHitRegion& b) noexcept;

// The last recorded region containing the point: controls recorded after a larger region that
// holds them take the click.
std::optional<PanelHitRegion> hit_test_regions(std::span<const PanelHitRegion> regions, float x,
                                               float y) noexcept;

}  // namespace vellora::quick_controls
