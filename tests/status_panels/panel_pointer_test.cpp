/*
 * Drives the panel's pointer handling with coordinates alone and checks the state it leaves
 * behind. One pointer state is passed through every call and holds the hovered and pressed
 * controls, the drag and the list's scroll. The returned effect tells the caller whether to
 * repaint and whether to take or release the mouse capture. A drag begins with a button press on
 * the scrollbar strip, follows drag or hover calls while the button is held, and ends on release,
 * on lost capture or when the list no longer scrolls.
 */
#include "status_panels/panel_pointer.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vellora::status_panels {
namespace {

// Lies inside the scrollbar strip, which covers 20 to 4 from the panel's right edge.
constexpr float kStripX = kPanelWidth - 10;

// The regions are the header button and the crosses of two cards, all clear of the strip. The list
// can scroll by 1000 - 204 = 796, and its thumb covers 52 to 92.8 at scroll 0.
struct Fixture {
    PanelPointer pointer;
    std::vector<PanelHit> hits{
        {kPanelWidth - 105, 15, kPanelWidth - 13, 43, {PanelControl::NotificationCenter, 0}},
        {kPanelWidth - 60, 58, kPanelWidth - 36, 82, {PanelControl::Dismiss, 0}},
        {kPanelWidth - 60, 122, kPanelWidth - 36, 146, {PanelControl::Dismiss, 1}},
    };
    Fixture() { pointer.list = {1000, 204, 0}; }
    PointerContext at(float x, float y) { return {PanelKind::Notifications, 266, hits, x, y}; }
};

TEST(PanelPointerHover, RepaintsOnlyOnChangeAndTellsCardsApart) {
    Fixture f;
    EXPECT_TRUE(pointer_hover(f.pointer, f.at(kPanelWidth - 50, 60), false).repaint);
    EXPECT_EQ(f.pointer.hovered, (PanelTarget{PanelControl::Dismiss, 0}));
    EXPECT_FALSE(f.pointer.pressed);
    EXPECT_FALSE(pointer_hover(f.pointer, f.at(kPanelWidth - 48, 70), false).repaint);
    EXPECT_TRUE(pointer_hover(f.pointer, f.at(kPanelWidth - 50, 130), false).repaint)
        << "another card's cross is another control";
    // The pointer has not moved. Only the held button is new, which sets the pressed control and
    // so needs a repaint.
    EXPECT_TRUE(pointer_hover(f.pointer, f.at(kPanelWidth - 50, 130), true).repaint);
    EXPECT_EQ(f.pointer.pressed, (PanelTarget{PanelControl::Dismiss, 1}));
    // Over the scrollbar strip nothing is hovered and the strip is hot.
    EXPECT_TRUE(pointer_hover(f.pointer, f.at(kStripX, 100), false).repaint);
    EXPECT_FALSE(f.pointer.hovered);
    EXPECT_FALSE(f.pointer.pressed);
    EXPECT_TRUE(f.pointer.scrollbar_hot);
    EXPECT_FALSE(pointer_hover(f.pointer, f.at(kStripX, 120), false).repaint);
    EXPECT_TRUE(pointer_hover(f.pointer, f.at(10, 10), false).repaint);
    EXPECT_FALSE(f.pointer.scrollbar_hot);
}

TEST(PanelPointerDrag, PressOnThumbGrabsAndDragsTheList) {
    Fixture f;
    // 62 lies on the thumb, 10 below its top. That offset is kept as the grab, so the thumb does
    // not jump under the pointer.
    const PointerEffect down = pointer_button_down(f.pointer, f.at(kStripX, 62));
    EXPECT_TRUE(down.capture);
    EXPECT_TRUE(f.pointer.dragging);
    EXPECT_FLOAT_EQ(f.pointer.grab, 10);
    EXPECT_FLOAT_EQ(f.pointer.list.scroll, 0) << "a press on the thumb does not jump";
    // Half the free track down: half the list.
    EXPECT_TRUE(pointer_drag(f.pointer, 62 + 79.6F).repaint);
    // The thumb has 159.2 of free track for 796 of scroll, so each DIP of pointer travel moves the
    // list by 5: 79.6 x 5 = 398.
    EXPECT_NEAR(f.pointer.list.scroll, 398, 0.01);
    EXPECT_FALSE(pointer_drag(f.pointer, 62 + 79.6F + 0.01F).repaint)
        << "a move below the threshold repaints nothing";
    // The tick sees the button held: the drag follows; released: it ends and lets go.
    EXPECT_TRUE(pointer_hover(f.pointer, f.at(kPanelWidth - 200, 62 + 159.2F), true).repaint);
    EXPECT_NEAR(f.pointer.list.scroll, 796, 0.01);
    const PointerEffect up = pointer_hover(f.pointer, f.at(kPanelWidth - 200, 100), false);
    EXPECT_TRUE(up.release_capture);
    EXPECT_FALSE(f.pointer.dragging);
    EXPECT_FALSE(f.pointer.scrollbar_hot) << "released away from the strip";
}

TEST(PanelPointerDrag, PressOnTrackJumpsThenReleaseEndsOverTheStrip) {
    Fixture f;
    // 152 is below the thumb's end at 92.8, so the list jumps to centre the thumb there. The grab
    // becomes half the thumb, 40.8 / 2 = 20.4, and a drag that follows starts without a second
    // jump.
    pointer_button_down(f.pointer, f.at(kStripX, 152));
    EXPECT_NEAR(f.pointer.list.scroll, 398, 0.01);
    EXPECT_FLOAT_EQ(f.pointer.grab, 20.4F);
    const ClickOutcome up = pointer_click(f.pointer, f.at(kStripX, 152), true);
    EXPECT_TRUE(up.effect.release_capture);
    EXPECT_FALSE(up.clicked) << "the release of a drag clicks nothing";
    EXPECT_TRUE(f.pointer.scrollbar_hot);
}

TEST(PanelPointerDrag, EndsWhenCaptureIsLostOrTheListStopsScrolling) {
    Fixture f;
    pointer_button_down(f.pointer, f.at(kStripX, 62));
    const PointerEffect lost = pointer_capture_lost(f.pointer);
    EXPECT_TRUE(lost.repaint);
    EXPECT_FALSE(lost.release_capture) << "the capture is already gone";
    EXPECT_FALSE(f.pointer.dragging);
    // Without a drag there is nothing to end, so a repeated notice changes nothing.
    EXPECT_FALSE(pointer_capture_lost(f.pointer).repaint);

    pointer_button_down(f.pointer, f.at(kStripX, 62));
    f.pointer.list = {100, 204, 0};  // a new read left fewer cards
    const PointerEffect moved = pointer_drag(f.pointer, 90);
    // The capture is still held in this case, unlike after a lost one, so ending the drag has to
    // ask for its release.
    EXPECT_TRUE(moved.release_capture);
    EXPECT_FALSE(f.pointer.dragging);
    // No drag: moves do nothing, and a press outside a scrollable strip is a hover.
    EXPECT_FALSE(pointer_drag(f.pointer, 90).repaint);
    EXPECT_FALSE(pointer_button_down(f.pointer, f.at(kStripX, 62)).capture);
}

TEST(PanelPointerClick, ActsOnTheRegionUnderTheReleaseInsideThePanel) {
    Fixture f;
    // The hover with the button held marks the cross as pressed first; the click then has to clear
    // that mark.
    pointer_hover(f.pointer, f.at(kPanelWidth - 50, 60), true);
    ClickOutcome click = pointer_click(f.pointer, f.at(kPanelWidth - 50, 60), true);
    EXPECT_EQ(click.clicked, (PanelTarget{PanelControl::Dismiss, 0}));
    EXPECT_FALSE(f.pointer.pressed);
    EXPECT_TRUE(click.effect.repaint);
    // The point still lies on a cross, but the last argument says the release was outside the
    // panel, and that wins over the region.
    click = pointer_click(f.pointer, f.at(kPanelWidth - 50, 60), false);
    EXPECT_FALSE(click.clicked);
    click = pointer_click(f.pointer, f.at(5, 5), true);
    EXPECT_FALSE(click.clicked);
}

TEST(PanelPointerWheel, NotificationsOnlyAndClamped) {
    Fixture f;
    EXPECT_FALSE(pointer_wheel(f.pointer, PanelKind::Notifications, 1).repaint)
        << "already at the top";
    // A notch down moves the list by 54. A repaint is asked for only when the scroll really
    // changes, so the notch up at the top gave none.
    EXPECT_TRUE(pointer_wheel(f.pointer, PanelKind::Notifications, -1).repaint);
    EXPECT_FLOAT_EQ(f.pointer.list.scroll, 54);
    EXPECT_FALSE(pointer_wheel(f.pointer, PanelKind::Calendar, -1).repaint);
    EXPECT_FALSE(pointer_wheel(f.pointer, PanelKind::Notifications, 0).repaint);
    // 100 notches would be 5400, so the scroll stops at 796.
    EXPECT_TRUE(pointer_wheel(f.pointer, PanelKind::Notifications, -100).repaint);
    EXPECT_FLOAT_EQ(f.pointer.list.scroll, 796);
}

}  // namespace
}  // namespace vellora::status_panels
