/*
 * Connects the calendar body to the panel that hosts it by translating between panel controls and
 * calendar actions. paint_calendar turns the hovered and pressed panel targets into actions, has
 * paint_calendar_body draw with them, then converts the regions it gets back into PanelHit entries
 * carrying the matching control. A control with no calendar action translates to nothing, so
 * pointing at it highlights nothing in the body.
 */
#include "status_panels/calendar_kind.hpp"

#include "status_panels/panel_painter.hpp"

namespace vellora::status_panels {
namespace {

std::optional<CalendarAction> action_of(const std::optional<PanelTarget>& target) {
    return target ? calendar_action_of(target->control) : std::nullopt;
}

}  // namespace

PanelControl panel_control_of(CalendarAction action) {
    switch (action) {
        case CalendarAction::PreviousMonth:
            return PanelControl::PreviousMonth;
        case CalendarAction::NextMonth:
            return PanelControl::NextMonth;
        case CalendarAction::Today:
            return PanelControl::Today;
        // Leaves the switch for the final return, which also gives a value outside the four
        // enumerators a defined result.
        case CalendarAction::OpenNotifications:
            break;
    }
    return PanelControl::OpenNotifications;
}

std::optional<CalendarAction> calendar_action_of(PanelControl control) {
    switch (control) {
        case PanelControl::PreviousMonth:
            return CalendarAction::PreviousMonth;
        case PanelControl::NextMonth:
            return CalendarAction::NextMonth;
        case PanelControl::Today:
            return CalendarAction::Today;
        case PanelControl::OpenNotifications:
            return CalendarAction::OpenNotifications;
        default:
            return std::nullopt;
    }
}

void paint_calendar(graphics::Canvas& canvas, const CalendarView& view, double scale, bool light,
                    const PanelPointer& pointer, std::vector<PanelHit>& hits) {
    const PanelColors colors = panel_colors(light);
    CalendarPaintStyle style;
    style.scale = static_cast<float>(scale);
    style.light_theme = light;
    style.formats = panel_formats(scale);
    style.primary = colors.primary;
    style.secondary = colors.secondary;
    style.hovered_highlight = colors.hovered;
    style.pressed_highlight = colors.pressed;
    style.hovered = action_of(pointer.hovered);
    style.pressed = action_of(pointer.pressed);
    // Collected apart because these regions carry a CalendarAction rather than a panel target.
    // Appending them in order after whatever hits already holds preserves the body's own
    // first-match order.
    std::vector<CalendarHit> body_hits;
    paint_calendar_body(canvas, view, style, body_hits);
    for (const CalendarHit& hit : body_hits) {
        hits.push_back({hit.rect.left,
                        hit.rect.top,
                        hit.rect.right,
                        hit.rect.bottom,
                        {panel_control_of(hit.action), 0}});
    }
}

}  // namespace vellora::status_panels
