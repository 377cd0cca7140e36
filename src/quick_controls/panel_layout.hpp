#pragma once
// The panel's size per page and how that size reaches its window: a popup is resized and placed
// again from its anchor, a hosted panel gets a new child window fitted to the settings window's
// area. Panel coordinates are DIPs from the panel's top-left corner; a hosted panel hides its
// top 38 DIPs (the title strip), so its child window starts at panel y = 38.

#include <cstddef>

#include "base/error.hpp"
#include "base/geometry.hpp"
#include "quick_controls/panel_model.hpp"

namespace vellora::quick_controls {

inline constexpr double kPanelWidth = 336;
// Lamp cards go into two columns from this width on.
inline constexpr double kWideLightingWidth = 510;
inline constexpr double kHostedTitleStrip = 38;

// What the lighting page tells the layout about itself.
struct LightingLayoutFacts {
    bool qr_login = false;     // a QR login is in progress
    std::size_t lamps = 0;     // saved lamps, one controller each
    bool detail_open = false;  // the single-lamp view is shown over the lamp grid
    bool current_lamp = false;
};

struct PanelSize {
    double width = kPanelWidth;
    double height = 0;
    double fit = 1;
    // Hosted lamp grid: the child window takes the host's whole area.
    bool wide = false;
    friend bool operator==(const PanelSize&, const PanelSize&) = default;
};

// The size the panel wants for its current page and content.
PanelSize quick_panel_size(const QuickControlsPanel& panel, const LightingLayoutFacts& lighting);

// Where a popup of `frame`'s size goes: up and to the left of the anchor, inside the work area
// (its left and top edges win when the area is too small).
PixelPoint quick_popup_position(const PanelFrame& frame, PixelPoint anchor,
                                const PixelRect& work_area) noexcept;

// The child window of a hosted panel: its rectangle in the host's client pixels (at least one
// pixel each way) and the scale it draws with.
struct HostedWindowPlan {
    PixelRect rect;
    double scale = 1;
    double fit = 1;
    friend bool operator==(const HostedWindowPlan&, const HostedWindowPlan&) = default;
};

// `area` in host DIPs; `max_fit` caps how much the panel may grow into a wide area. An area
// with no usable width leaves the panel at the maximum fit rather than shrinking it to nothing.
HostedWindowPlan hosted_window_plan(const panel_host::Hosted& area, double width, double height,
                                    double max_fit) noexcept;

// The area a hosted panel of that size is given: the whole host area for the lamp grid,
// otherwise the host's upper left, shrinking when less than 326 DIP would stay free to its right.
panel_host::Hosted hosted_panel_area(const panel_host::Hosted& host, bool wide) noexcept;

// What carries a new size out to the window.
class PanelWindowOps {
  public:
    virtual ~PanelWindowOps() = default;
    virtual Result<void> resize_popup(DipSize size, PixelPoint position) = 0;
    virtual Result<void> replace_hosted_window(const HostedWindowPlan& plan, DipSize size) = 0;
    // The window's scale changed, so brushes and text formats are made again.
    virtual Result<void> recreate_painter_resources() = 0;
    // After any new size: images decoded for the old target are decoded again, focus taken again
    // while text entry holds it, and the icons rebuilt.
    virtual void after_resize(bool retake_focus) = 0;
};

// Sizes the panel for its page. Changes below 0.01 DIP leave the window alone; otherwise the
// window is changed first and the panel's frame follows only when that succeeded.
Result<void> relayout_quick_controls(QuickControlsPanel& panel, const LightingLayoutFacts& lighting,
                                     PanelWindowOps& window);

// Whether a screen point falls on the panel. `window_origin` is the popup's screen position, or
// the screen position of the hosted child window's client origin. The right and bottom edges
// are outside, and so is a hosted panel's hidden title strip.
bool quick_controls_contains(const QuickControlsPanel& panel, PixelPoint window_origin,
                             PixelPoint screen) noexcept;

// Where `value` sits in a slider's range, 0..1: an empty or inverted range, or a value that is
// not a number, gives 0, so a thumb is never placed at an infinite or undefined coordinate.
float slider_fraction(double value, double lo, double hi) noexcept;

}  // namespace vellora::quick_controls
