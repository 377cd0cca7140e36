#pragma once
// The music strip above the system area: the capture's 16 band levels eased, quantised and
// given falling peaks once per wave step, and drawn in one of eight styles through the portable
// Canvas. Only the strip's own rectangle is redrawn when nothing else on the dock changed, so
// the geometry of that dirty rectangle is decided here as well.
//
// Band 0 is the lowest frequency; the drawing mirrors the bands so that the bass sits in the
// middle of the strip and the treble at both ends, tapered to nothing at the edges.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/error.hpp"
#include "base/geometry.hpp"
#include "dock/dock_metrics.hpp"
#include "graphics/canvas.hpp"
#include "graphics/icon_analysis.hpp"
#include "graphics/path_data.hpp"

namespace vellora::dock {

inline constexpr std::size_t kWaveBandCount = 16;
inline constexpr std::size_t kWaveColumnCount = 32;
inline constexpr double kWaveStripHeightDip = 24;

using WaveBands = std::array<float, kWaveBandCount>;
using WaveCurve = std::array<float, kWaveColumnCount>;

// The strip's part of the dock state; every field starts at 0 and only step_wave writes them
// (a switch of the captured process puts them back at rest).
struct WaveState {
    WaveBands smoothed_bands{};  // eased toward the capture's levels
    WaveBands wave_levels{};     // what is drawn: multiples of 1/96
    WaveBands wave_peaks{};      // falling peak markers of the levels
    float wave_phase = 0;        // radians in [0, 2 pi)
};

enum class WaveStyle : std::uint8_t {
    bars = 0,           // "频谱柱"
    double_wave = 1,    // "双层波浪"
    aurora = 2,         // "极光光晕"
    dot_matrix = 3,     // "点阵星光"
    light_threads = 4,  // "声波光丝"
    capsules = 5,       // "悬浮音符"
    fireflies = 6,      // "光轨流萤"
    ring_pulse = 7,     // "星环脉冲"
};

// The WaveStyle preference; 7 and any larger value are the ring pulse.
WaveStyle wave_style(std::uint8_t preference) noexcept;

// Styles whose shapes move with the phase, so they redraw on every step while anything shows.
bool wave_style_animated(WaveStyle style) noexcept;

// One step of the strip from the capture's levels (all 0 without a capture). True when the
// strip must be redrawn.
bool step_wave(WaveState& state, const WaveBands& input, WaveStyle style) noexcept;

// Whether anything would be drawn: some level or peak above 0.
bool wave_visible(const WaveState& state) noexcept;

// The strip back at rest (the phase stays), as when the captured process changes: the old
// music's smoothing would otherwise fade in again on the next step. True when that hid
// something.
bool clear_wave(WaveState& state) noexcept;

// The strip colour: a bright version of the cover's accent colour when one is given, else
// near-white for the theme.
graphics::Rgb8 wave_colour(std::optional<graphics::Rgb8> cover, bool light_theme) noexcept;

// The level curve (from levels) or the peak curve (from peaks) over the 32 columns.
WaveCurve wave_curve(const WaveBands& bands) noexcept;

// The smooth outline through 32 column values: the filled area under it (closed along the
// strip's bottom edge b) and the open line along its top.
struct WaveGeometry {
    graphics::PathData fill;
    graphics::PathData line;
};
WaveGeometry build_wave_geometry(const WaveCurve& values, float x, float b, float w,
                                 float amplitude);

// What one drawing of the strip needs; the rectangle is in pixels of the canvas.
struct WaveLayerInput {
    graphics::RectF rect;
    WaveBands levels{};
    WaveBands peaks{};
    float phase = 0;
    std::uint8_t style = 0;  // the WaveStyle preference
    bool light_theme = false;
    std::optional<graphics::Rgb8> cover;  // given only when the strip takes the cover's colour
};

// Draws the strip clipped to its rectangle; nothing when every level and peak is 0. The first
// failure the canvas reports ends the drawing and is returned (the clip is popped first).
Result<void> paint_wave_layer(graphics::Canvas& canvas, const WaveLayerInput& input);

// The strip's place on the dock: left of the system area's right end, 24 DIP high, its bottom
// edge on the bar's top. DIPs in the dock window.
struct WaveStripDip {
    double left = 0;
    double width = 0;
    double bottom = 0;  // the bar's top
};
WaveStripDip wave_strip_dip(const DockMetrics& metrics, double content_x, double horizontal_padding,
                            double corner_radius) noexcept;

// The strip redrawn alone: the dirty rectangle of the dock's surface (the strip in pixels, at
// least one pixel each way, cut to the surface) and where the strip lies relative to that
// rectangle's top-left corner, which becomes the render target's origin. None when the strip
// lies wholly outside the surface.
struct WaveDirtyRect {
    PixelRect dirty;
    graphics::RectF strip;
};
std::optional<WaveDirtyRect> wave_dirty_rect(const WaveStripDip& strip, double scale,
                                             PixelSize surface) noexcept;

}  // namespace vellora::dock
