#pragma once
// The quick-controls panel's painter: one whole frame through a Canvas, recording every
// clickable region in drawing order so the input handlers hit-test exactly what was drawn.
// Coordinates are panel DIPs; the painter scales them and, hosted, shifts them up by the
// hidden 38 DIP title strip. Recorded regions keep panel coordinates.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "graphics/canvas.hpp"
#include "graphics/color.hpp"
#include "graphics/glyph_geometry.hpp"
#include "graphics/text_format.hpp"
#include "quick_controls/panel_layout.hpp"
#include "quick_controls/panel_model.hpp"
#include "windowing/popup_painter.hpp"

namespace vellora::quick_controls {

struct PanelTextFormats {
    graphics::TextFormat title;   // page titles
    graphics::TextFormat tile;    // tile titles
    graphics::TextFormat small;   // status lines, subtitles, footer
    graphics::TextFormat body;    // Dock labels, empty-list texts, password text
    graphics::TextFormat button;  // centred
    graphics::TextFormat value;   // trailing
    graphics::TextFormat row;     // list row titles
};
PanelTextFormats panel_text_formats(double scale);

using PanelIcons = std::map<PanelIcon, graphics::GlyphGeometry>;
// Every icon of the set that builds; one that does not is simply missing.
PanelIcons build_panel_icons();

// The lighting page's facts the Overview shows, handed over by the lighting page's owner.
struct OverviewLampRow {
    bool has_controller = false;  // without one the row is drawn like the 灯光 tile
    std::string title;
    std::string status;
    std::uint8_t state = kStateUnknown;
    std::optional<std::uint64_t> power_key;  // the controller's key once it is ready
};
struct LightingOverview {
    std::string summary_text;
    std::uint8_t summary_power = kStateUnknown;
    bool power_switchable = false;  // a client, a current lamp with a writable boolean "on"
    std::size_t lamp_count = 0;
    std::vector<OverviewLampRow> lamp_rows;  // the two lamps' rows when exactly two are saved
    bool detail_open = false;  // a lamp opened from the list: no title, no back button
    bool list_view = false;    // hosted background: the lamp list's colour
};

class PanelPaint;
// Draws the Lighting page's content (its own painter); an error ends the frame.
using LightingPagePainter = std::function<Result<void>(PanelPaint&)>;

struct PanelPaintInput {
    bool light = false;
    PanelTextFormats formats = panel_text_formats(1);
    const PanelIcons* icons = nullptr;
    LightingOverview lighting;
    LightingPagePainter lighting_page;  // none: the page's content area stays empty
};

// The drawing context shared by the panel's painters and the lighting page painter.
class PanelPaint {
  public:
    PanelPaint(graphics::Canvas& canvas, QuickControlsPanel& panel, const PanelPaintInput& input);

    graphics::Canvas& canvas() noexcept { return canvas_; }
    QuickControlsPanel& panel() noexcept { return panel_; }
    const PanelPaintInput& input() const noexcept { return input_; }
    const PanelTextFormats& formats() const noexcept { return input_.formats; }
    bool light() const noexcept { return input_.light; }
    const windowing::PopupSpace& space() const noexcept { return space_; }

    // Light-theme value / dark-theme value.
    std::uint8_t pick(std::uint8_t light, std::uint8_t dark) const noexcept {
        return input_.light ? light : dark;
    }
    graphics::PackedColor primary() const noexcept;
    graphics::PackedColor secondary() const noexcept;
    graphics::PackedColor ink(std::uint8_t alpha) const noexcept;
    graphics::PackedColor accent(std::uint8_t alpha = 255) const noexcept;
    graphics::PackedColor accent_light(std::uint8_t alpha = 255) const noexcept;

    void fill(const graphics::RectF& dip, double radius, graphics::PackedColor color);
    // A 1 DIP line along the given rectangle (callers pass the half-pixel-inset outline).
    void outline(const graphics::RectF& dip, double radius, graphics::PackedColor color);
    void circle(graphics::PointF centre, double radius, graphics::PackedColor color);
    void text(std::string_view text, const graphics::RectF& dip, const graphics::TextFormat& format,
              graphics::PackedColor color);

    void record(const PanelHitRegion& region) { panel_.regions.push_back(region); }
    bool hovered(const PanelHitRegion& region) const noexcept;
    bool pressed(const PanelHitRegion& region) const noexcept;
    bool action_busy() const noexcept { return panel_.action.busy(); }

  private:
    graphics::Canvas& canvas_;
    QuickControlsPanel& panel_;
    const PanelPaintInput& input_;
    windowing::PopupSpace space_;
};

void draw_hover_highlight(PanelPaint& p, const graphics::RectF& rect, bool hovered, bool pressed);
// A 36 x 20 DIP toggle; state 0 off, 1 on, 2 unavailable; t the knob position 0..1.
void draw_panel_switch(PanelPaint& p, float cx, float cy, std::uint8_t state, float t, bool hovered,
                       bool pressed);
// Fails when the gradient of the filled part cannot be made.
Result<void> draw_panel_slider(PanelPaint& p, float x0, float x1, float cy, float value,
                               float emphasis, bool pressed, bool grey);
// Icons are drawn in the popup only, so no hosted shift applies.
void draw_panel_icon(const PanelIcons* icons, PanelIcon name, PanelPaint& p,
                     graphics::PointF centre, float size, graphics::PackedColor color);

// The lighting page's colour-bar thumb at the value's place along the bar.
void draw_color_bar_thumb(PanelPaint& p, float cy, float value);
// A gradient fill down (vertical) or across the rectangle; fails when the brush cannot be made.
Result<void> fill_gradient_rounded_rect(PanelPaint& p, const graphics::RectF& rect,
                                        const std::vector<graphics::GradientStop>& stops,
                                        bool vertical, float radius);

// Colours as 0xRRGGBB. Any hue is accepted and wrapped into 0..360.
std::uint32_t hue_to_rgb(float hue) noexcept;
struct Hsv {
    float hue = 0;  // degrees, 0..360
    float saturation = 0;
    float value = 0;
};
Hsv rgb_to_hsv(std::uint32_t rgb) noexcept;

std::string_view radio_state_text(std::uint8_t state) noexcept;
std::string wifi_status_text(const DeviceStatus& status);
std::string brightness_status_text(bool has_value, std::uint32_t value);
// The connected network among the rows, which names the Wi-Fi when a list arrives.
std::optional<std::string> first_connected_row_name(const std::vector<PanelRow>& rows);

// The switch keys: the tile bits for the Overview's switches, 1000 + bit for the Editor's.
inline constexpr std::uint32_t kEditorKnobBase = 1000;
// Adds the keys a paint reads that are missing, at their states' resting positions.
void ensure_knob_keys(QuickControlsPanel& panel, const LightingOverview& lighting);

// One whole frame's content, drawn inside the popup's frame (which lays the plate first): the
// header, the page and the footer; hosted, the lighting page over the hosted background. The
// region list is replaced; on an error it holds what was recorded so far.
Result<void> paint_quick_controls(graphics::Canvas& canvas, QuickControlsPanel& panel,
                                  const PanelPaintInput& input);

}  // namespace vellora::quick_controls
