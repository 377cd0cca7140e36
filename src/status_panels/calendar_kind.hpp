#pragma once
// The calendar kind inside the panel: the panel's pointer state and formats handed to the
// calendar body, and the body's regions and actions as the panel's own.

#include <optional>
#include <vector>

#include "graphics/canvas.hpp"
#include "status_panels/calendar_view.hpp"
#include "status_panels/panel_layout.hpp"
#include "status_panels/panel_pointer.hpp"

namespace vellora::status_panels {

PanelControl panel_control_of(CalendarAction action);
std::optional<CalendarAction> calendar_action_of(PanelControl control);

void paint_calendar(graphics::Canvas& canvas, const CalendarView& view, double scale, bool light,
                    const PanelPointer& pointer, std::vector<PanelHit>& hits);

}  // namespace vellora::status_panels
