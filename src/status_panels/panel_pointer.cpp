/*
 * Turns pointer events into changes of PanelPointer and returns the window work as flags, so no
 * window call is made here. A press in the scrollbar strip starts a drag, and moves then set the
 * scroll. The drag ends on a release, a lost capture or a list that no longer scrolls. Outside a
 * drag, the hovered and pressed controls follow the hit regions.
 */
#include "status_panels/panel_pointer.hpp"

#include <cmath>

namespace vellora::status_panels {
namespace {

bool in_strip(const PanelPointer& p, const PointerContext& at) {
    return at.kind == PanelKind::Notifications && in_scrollbar_strip(p.list, at.height, at.x, at.y);
}

PointerEffect end_drag(PanelPointer& p, const PointerContext& at) {
    p.dragging = false;
    // Recomputed at the release point, so the thumb stays wide if the pointer still rests on the
    // strip.
    p.scrollbar_hot = in_strip(p, at);
    return {.repaint = true, .release_capture = true};
}

// A dropped move leaves the old scroll in place, so small moves add up: from 10, 10.04 is ignored
// but 10.08 is taken.
bool set_scroll(PanelPointer& p, float scroll) {
    if (std::abs(scroll - p.list.scroll) <= kScrollEpsilon) {
        return false;
    }
    p.list.scroll = scroll;
    return true;
}

}  // namespace

PointerEffect pointer_drag(PanelPointer& p, float y) {
    if (!p.dragging) {
        return {};
    }
    if (!p.list.scrollable()) {
        p.dragging = false;
        return {.repaint = true, .release_capture = true};
    }
    return {.repaint = set_scroll(p, drag_scroll(p.list, y, p.grab))};
}

PointerEffect pointer_hover(PanelPointer& p, const PointerContext& at, bool left_down) {
    // A drag seen with the button up means the release did not arrive here, so the drag ends now.
    if (p.dragging) {
        return left_down ? pointer_drag(p, at.y) : end_drag(p, at);
    }
    const auto before_hovered = p.hovered;
    const auto before_pressed = p.pressed;
    const bool before_hot = p.scrollbar_hot;
    if (in_strip(p, at)) {
        p.hovered.reset();
        p.pressed.reset();
        p.scrollbar_hot = true;
    } else {
        p.hovered = panel_hit_test(at.hits, at.x, at.y);
        // The press follows the pointer: sliding onto another control with the button down presses
        // that one.
        p.pressed = left_down ? p.hovered : std::nullopt;
        p.scrollbar_hot = false;
    }
    return {.repaint = before_hovered != p.hovered || before_pressed != p.pressed ||
                       before_hot != p.scrollbar_hot};
}

PointerEffect pointer_button_down(PanelPointer& p, const PointerContext& at) {
    if (!in_strip(p, at)) {
        return pointer_hover(p, at, true);
    }
    const Thumb thumb = scroll_thumb(p.list);
    if (thumb.top <= at.y && at.y <= thumb.top + thumb.length) {
        // Keeps the thumb still under the pointer: with its top at 60, a press at 70 stores 10.
        p.grab = at.y - thumb.top;
    } else {
        // Half the length matches jump_scroll, which centres the thumb, so the first drag move
        // causes no second jump.
        p.grab = thumb.length / 2;
        set_scroll(p, jump_scroll(p.list, at.y));
    }
    p.dragging = true;
    p.scrollbar_hot = true;
    p.hovered.reset();
    p.pressed.reset();
    return {.repaint = true, .capture = true};
}

ClickOutcome pointer_click(PanelPointer& p, const PointerContext& at, bool inside) {
    // A release that ends a drag clicks nothing, even over a control.
    if (p.dragging) {
        return {end_drag(p, at), std::nullopt};
    }
    p.pressed.reset();
    ClickOutcome outcome;
    outcome.effect.repaint = true;
    if (inside) {
        outcome.clicked = panel_hit_test(at.hits, at.x, at.y);
    }
    return outcome;
}

PointerEffect pointer_capture_lost(PanelPointer& p) {
    if (!p.dragging) {
        return {};
    }
    p.dragging = false;
    return {.repaint = true};
}

PointerEffect pointer_wheel(PanelPointer& p, PanelKind kind, std::int32_t notches) {
    if (kind != PanelKind::Notifications) {
        return {};
    }
    const float scroll = wheel_scroll(p.list, notches);
    // At either end the clamped scroll equals the old one, so no repaint is asked for.
    if (scroll == p.list.scroll) {
        return {};
    }
    p.list.scroll = scroll;
    return {.repaint = true};
}

}  // namespace vellora::status_panels
