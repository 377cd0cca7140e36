/*
 * Checks the thin layer between the calendar body and the panel that hosts it. Actions become
 * panel controls and back, the body's hit regions come out as panel hits, and the panel's hovered
 * control returns to the body as a highlight. Painting goes to a recording canvas, so the test can
 * read back what was drawn.
 */
#include "status_panels/calendar_kind.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/recording_canvas.hpp"
#include "status_panels/panel_painter.hpp"

namespace vellora::status_panels {
namespace {

TEST(CalendarKind, ControlsAndActionsMapBothWays) {
    for (const CalendarAction action : {CalendarAction::PreviousMonth, CalendarAction::NextMonth,
                                        CalendarAction::Today, CalendarAction::OpenNotifications}) {
        EXPECT_EQ(calendar_action_of(panel_control_of(action)), action);
    }
    // Controls that belong to the panel itself must give no action, or the calendar would react to
    // them.
    for (const PanelControl control :
         {PanelControl::NotificationCenter, PanelControl::AccessButton, PanelControl::Dismiss}) {
        EXPECT_FALSE(calendar_action_of(control));
    }
}

// The body's regions become the panel's, in the body's order, and the panel's hovered control
// reaches the body as its highlight.
TEST(CalendarKind, BodyRegionsAndHighlightGoThroughThePanel) {
    const CalendarView view = open_calendar(Date{2026, 12, 18, 5});
    PanelPointer pointer;
    graphics::RecordingCanvas plain;
    std::vector<PanelHit> hits;
    paint_calendar(plain, view, 1.0, false, pointer, hits);
    std::vector<PanelControl> controls;
    for (const PanelHit& hit : hits) {
        controls.push_back(hit.target.control);
        EXPECT_EQ(hit.target.index, 0U);
    }
    EXPECT_EQ(controls,
              (std::vector<PanelControl>{PanelControl::PreviousMonth, PanelControl::NextMonth,
                                         PanelControl::Today, PanelControl::OpenNotifications}));
    // The point lies inside the notifications region, {266, 329, 313, 356} at scale 1.
    const std::optional<PanelTarget> notices = panel_hit_test(hits, 290, 340);
    ASSERT_TRUE(notices);
    EXPECT_EQ(notices->control, PanelControl::OpenNotifications);

    pointer.hovered = PanelTarget{PanelControl::Today, 0};
    graphics::RecordingCanvas hovered;
    // Painting appends to the list, so the hits of the first pass have to go first.
    hits.clear();
    paint_calendar(hovered, view, 1.0, false, pointer, hits);
    // Only the colour is compared, so the test does not depend on where the highlight lies.
    bool highlighted = false;
    for (const auto& rect : hovered.ops<graphics::RectOp>()) {
        const graphics::ColorF* color = rect.brush.solid_color();
        highlighted = highlighted || (color != nullptr && *color == panel_colors(false).hovered);
    }
    EXPECT_TRUE(highlighted);
}

}  // namespace
}  // namespace vellora::status_panels
