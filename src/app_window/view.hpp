#pragma once
// The settings window's view: one routine paints the whole client area through the portable
// Canvas and records every clickable rectangle as a `TargetEntry` while it draws. Coordinates
// are client DIPs; every coordinate and radius is multiplied by the scale when drawn. Input
// reads only what the view leaves: the targets and the `MainWindowLayout`.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app_window/main_window_action.hpp"
#include "app_window/main_window_state.hpp"
#include "app_window/targets.hpp"
#include "appearance/settings_records.hpp"
#include "base/error.hpp"
#include "desktop_clock/clock_face.hpp"
#include "desktop_clock/clock_geometry.hpp"
#include "graphics/canvas.hpp"
#include "graphics/color.hpp"
#include "graphics/glyph_geometry.hpp"
#include "graphics/pixel_image.hpp"
#include "graphics/text_format.hpp"
#include "lighting/records.hpp"

namespace vellora::app_window {

// Colours as packed RGBA (red in the lowest byte, alpha 255).
struct ViewPalette {
    std::uint32_t window_background;
    std::uint32_t sidebar_background;
    std::uint32_t card_fill;
    std::uint32_t inset_fill;
    std::uint32_t hover_fill;
    std::uint32_t chip_selected_fill;
    std::uint32_t card_border;
    std::uint32_t divider;
    std::uint32_t text_primary;
    std::uint32_t text_secondary;
    std::uint32_t text_tertiary;
    std::uint32_t accent;
    std::uint32_t accent_strong;
    std::uint32_t accent_wash;
    std::uint32_t danger;
    std::uint32_t danger_wash;
    std::uint32_t control_fill;
    std::uint32_t control_border;
    std::uint32_t toggle_off_fill;
    std::uint32_t toggle_knob;
    std::uint32_t warm_wash;
    std::uint32_t pill_fill;
};
ViewPalette view_palette(bool light) noexcept;

// A packed RGBA colour from "#RRGGBB" digits, alpha 255.
constexpr std::uint32_t rgb_packed(std::uint32_t rrggbb) noexcept {
    return 0xFF000000U | ((rrggbb & 0xFFU) << 16) | (rrggbb & 0xFF00U) | ((rrggbb >> 16) & 0xFFU);
}
graphics::ColorF packed_color(std::uint32_t rgba) noexcept;
// Each byte moved 45% of the way to 255.
std::uint32_t lighten_color(std::uint32_t rgba) noexcept;

enum class TextStyle : std::uint8_t {
    TextBody = 0,
    TextSmall = 1,
    TextLabel = 2,
    TextHeading = 3,
    TextPageTitle = 4,
    TextDisplay = 5,
};

enum class ViewGlyph : std::uint8_t {
    Grid = 0,
    Monitor = 1,
    Bulb = 2,
    ExitArrow = 3,
    Start = 4,
    Minimise = 5,
    Maximise = 6,
    Close = 7,
    Clock = 8,
};

// The portable half of the window's drawing resources: text formats (sizes already times the
// scale), the glyphs and the logo, built once per pixel size and scale.
struct ViewResources {
    double scale = 1;
    std::array<graphics::TextFormat, 6> formats;
    std::array<std::optional<graphics::GlyphGeometry>, 9> glyphs;
    graphics::ImageRef logo;
};
Result<ViewResources> build_view_resources(double scale, graphics::ImageRef logo);

// What the window has of an app's icon: unknown (never read), read with no icon, or a handle
// for GDI drawing after the frame.
struct CachedIcon {
    graphics::NativeIconHandle icon = 0;  // 0: the reader found none
};
using IconLookup = std::function<std::optional<CachedIcon>(std::string_view key)>;

// An app icon drawn with GDI after the Direct2D frame (square: side = right - left).
struct IconPlacement {
    graphics::NativeIconHandle icon = 0;
    float left = 0;
    float top = 0;
    float right = 0;
};

// What a paint reads besides the window state.
struct ViewInputs {
    MainWindowSync sync;
    appearance::Preferences preferences;
    appearance::Controls controls;  // the dock's live size controls
    appearance::Controls defaults;  // the dock style's icon size, hover scale and bottom gap
    std::span<const appearance::App> pins;
    // The dock style's current corner radius and horizontal padding (the miniature dock).
    double corner_radius = appearance::Appearance{}.cornerRadius;
    double horizontal_padding = appearance::Appearance{}.horizontalPadding;
    // The local calendar month, 1..12: which season "auto" shows.
    std::uint8_t month = 1;
    bool catalog_outstanding = false;
    // The Lighting page.
    std::optional<lighting::LampState> lamp;
    bool panel_exists = false;
    float panel_height = 0;
    // The primary monitor the preview draws and the local time its clock shows.
    desktop_clock::MonitorArea monitor;
    desktop_clock::ClockTime clock_time;
};

struct ViewContext {
    graphics::Canvas& canvas;
    const ViewResources& resources;
    MainWindowState& state;  // the views write only `targets` and `layout`
    const ViewInputs& inputs;
    const IconLookup& icons;
    ViewPalette palette;
    double scale = 1;
    float width = 0;  // client size in DIPs
    float height = 0;
    std::optional<RectDip> clip;  // targets are recorded clipped to it
    std::vector<IconPlacement> icon_placements;
    std::vector<IconRequest> icon_requests;
};

struct MainWindowViewResult {
    std::vector<IconRequest> icon_requests;
    std::vector<IconPlacement> icon_placements;
    std::optional<RectDip> edit;   // the search box (Dock page, Pins section)
    std::optional<RectDip> panel;  // the hosted lighting panel (Lighting page)
};

// The Appearance section's miniature dock is drawn at this fraction of the dock's size, and
// its season particles at this fraction of the view scale.
inline constexpr double kDockPreviewScale = 0.76;

// The whole client area. The caller clears nothing beforehand; the season particles over the
// Appearance section's miniature dock are drawn through `season_strip` when given: the band in
// DIPs and the season it shows (spring to winter, auto already resolved by the month). The
// painter drops its own failures; that frame then shows no particles.
using SeasonStripPainter =
    std::function<void(graphics::Canvas&, const RectDip& band_dip, appearance::SeasonKind season)>;
MainWindowViewResult paint_main_window_view(graphics::Canvas& canvas,
                                            const ViewResources& resources, MainWindowState& state,
                                            const ViewInputs& inputs, const IconLookup& icons,
                                            const SeasonStripPainter& season_strip = {});

// --- Shared drawing routines (all rectangles in DIPs) ---
bool target_is_hot(const MainWindowState& state, const MainWindowTarget& target) noexcept;
void record_target(ViewContext& view, const MainWindowTarget& target, RectDip rect, bool enabled);
void fill_bordered_round_rect(ViewContext& view, RectDip rect, float radius, std::uint32_t fill,
                              std::uint32_t border);
void fill_round_rect(ViewContext& view, RectDip rect, float radius, std::uint32_t fill);
void fill_view_rect(ViewContext& view, RectDip rect, std::uint32_t fill);
void draw_view_text(ViewContext& view, std::string_view text, RectDip rect, TextStyle style,
                    std::uint32_t color);
void draw_centered_text(ViewContext& view, std::string_view text, RectDip rect, TextStyle style,
                        std::uint32_t color);
void draw_big_centered_text(ViewContext& view, std::string_view text, RectDip rect,
                            std::uint32_t color);
void draw_focus_ring(ViewContext& view, const MainWindowTarget& target, RectDip rect);
void draw_view_button(ViewContext& view, std::string_view label, RectDip rect,
                      const MainWindowTarget& target, bool enabled, bool accent);
void draw_view_chip(ViewContext& view, std::string_view label, RectDip rect,
                    const MainWindowTarget& target, bool selected);
void draw_view_toggle(ViewContext& view, float x, float y, bool on, const MainWindowTarget& target,
                      bool enabled);
// A glyph stroked into a square of side `side` DIPs centred on (cx, cy), `stroke_px` device
// pixels wide whatever the scale.
void draw_view_glyph(ViewContext& view, ViewGlyph glyph, float cx, float cy, float side,
                     float stroke_px, std::uint32_t color);

// --- Pages, each drawn inside the content clip (217, 49, W - 1, H - 1) ---
void paint_home_page(ViewContext& view);
// The Dock page's three sections; the search box's rectangle on the Pins section.
std::optional<RectDip> paint_dock_sections(ViewContext& view,
                                           const SeasonStripPainter& season_strip);
// The Pins section below the content top `top`; returns the search box's rectangle.
RectDip paint_pins_section(ViewContext& view, float top);
// One app's icon, or its letter tile while the icon has not been read (then asked for).
void draw_app_icon(ViewContext& view, const appearance::App& app, RectDip rect);
// The Lighting page; the hosted panel's rectangle.
std::optional<RectDip> paint_lighting_page_view(ViewContext& view);
void paint_widgets_page(ViewContext& view);

}  // namespace vellora::app_window
