#pragma once
// The panel's answer to the pointer: the hovered and pressed controls, the scrollbar's hot
// state and the thumb drag with its mouse capture. Each step says what the window must do
// (repaint, take or release the capture) and, for a release, which control was clicked.

#include <optional>
#include <span>

#include "status_panels/panel_layout.hpp"

namespace vellora::status_panels {

struct PanelPointer {
    std::optional<PanelTarget> hovered;
    std::optional<PanelTarget> pressed;
    bool scrollbar_hot = false;
    bool dragging = false;
    float grab = 0;  // the pointer's offset below the thumb's top during a drag
    ListMetrics list;
};

struct PointerEffect {
    bool repaint = false;
    bool capture = false;
    bool release_capture = false;
};

// What the window knows of the panel when the pointer acts: its kind, its height, the hit
// regions of the last paint, and the pointer in panel DIPs.
struct PointerContext {
    PanelKind kind = PanelKind::Notifications;
    float height = 0;
    std::span<const PanelHit> hits;
    float x = 0;
    float y = 0;
};

// Every tick with the cursor and the left button.
PointerEffect pointer_hover(PanelPointer& p, const PointerContext& at, bool left_down);

// WM_LBUTTONDOWN: a press in the scrollbar strip starts a thumb drag (jumping first when the
// press missed the thumb); any other press is a hover with the button down.
PointerEffect pointer_button_down(PanelPointer& p, const PointerContext& at);

// WM_MOUSEMOVE; acts only during a thumb drag.
PointerEffect pointer_drag(PanelPointer& p, float y);

struct ClickOutcome {
    PointerEffect effect;
    std::optional<PanelTarget> clicked;  // the control to act on
};

// WM_LBUTTONUP. `inside` tells that the point lies in the panel.
ClickOutcome pointer_click(PanelPointer& p, const PointerContext& at, bool inside);

// WM_CAPTURECHANGED: a drag ends where it is (the capture is already gone).
PointerEffect pointer_capture_lost(PanelPointer& p);

// The wheel; the notifications kind only.
PointerEffect pointer_wheel(PanelPointer& p, PanelKind kind, std::int32_t notches);

}  // namespace vellora::status_panels
