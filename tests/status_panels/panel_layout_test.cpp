/*
 * Checks the arithmetic behind the panels with plain numbers, without a window or a canvas. Scale
 * and placement come first: sizes in DIP are multiplied by the panel scale into pixels and the
 * result is pushed into the work area. Card heights then feed the list metrics (content, visible,
 * scroll), and the thumb, wheel, jump and drag calculations all start from those metrics. Hit
 * testing and the card's time text close the file. Each call depends on its arguments alone, so
 * the order of the tests does not matter.
 */
#include "status_panels/panel_layout.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace vellora::status_panels {
namespace {

TEST(PanelScale, FitsTheWorkAreaWithAFloor) {
    EXPECT_DOUBLE_EQ(panel_scale(1.5, 1920), 1.5);
    // 328 + 16 DIP do not fit 300 px at scale 1: the panel shrinks, leaving 8 DIP x scale.
    EXPECT_DOUBLE_EQ(panel_scale(1.0, 300), (300.0 - 16.0) / 328.0);
    // A work area too narrow for anything keeps rows and text drawable.
    EXPECT_DOUBLE_EQ(panel_scale(1.0, 10), kMinPanelScale);
    // A negative width would give a negative scale, so the floor has to apply after the division.
    // NaN fails every ordered comparison and gets 1.0 instead of the floor.
    EXPECT_DOUBLE_EQ(panel_scale(2.0, -500), kMinPanelScale);
    EXPECT_DOUBLE_EQ(panel_scale(std::numeric_limits<double>::quiet_NaN(), 1920), 1.0);
}

TEST(PanelPlacement, PixelsAndPositionStayInTheWorkArea) {
    EXPECT_EQ(panel_pixels(328, 1.25), 410);
    // 0.025 px would round to nothing, so one pixel is the least a size can be.
    EXPECT_EQ(panel_pixels(0.1, 0.25), 1);
    // 1e15 does not fit in 32 bits, and converting an out-of-range double to an integer is
    // undefined in C++. The limit has to be applied before the conversion.
    EXPECT_EQ(panel_pixels(1e12, 1e3), std::numeric_limits<std::int32_t>::max());
    const PixelRect work{0, 0, 1920, 1040};
    struct Case {
        PixelPoint anchor;
        PixelPoint want;
    };
    // The panel is 328 by 96 and the anchor is its bottom-right corner: 1500 - 328 = 1172 and 1000
    // - 96 = 904. The largest allowed position is 1920 - 328 = 1592 across and 1040 - 96 = 944
    // down, the smallest is 0.
    const std::vector<Case> cases{
        {{1500, 1000}, {1172, 904}},  // bottom-right corner at the anchor
        {{100, 1000}, {0, 904}},      // too far left: pushed right
        {{1500, 1200}, {1172, 944}},  // too low: pushed up
        {{3000, 50}, {1592, 0}},      // beyond the right and the top
    };
    for (const Case& c : cases) {
        EXPECT_EQ(panel_position(c.anchor, 328, 96, work), c.want) << c.anchor.x;
    }
    // A panel wider than the work area keeps its left edge at the work area's left.
    EXPECT_EQ(panel_position({500, 500}, 2000, 96, work).x, 0);
}

TEST(ListMetricsRules, HeightsRoomAndScrollClamp) {
    // Without a body a card is its title plus 40. A body adds its own height and 3 more: 18 + 40 +
    // 30 + 3 = 91.
    EXPECT_FLOAT_EQ(card_height(18, std::nullopt), 58);
    EXPECT_FLOAT_EQ(card_height(18, 30.0F), 91);
    // At this size a cap of 390 decides, not the room. The last of the three calls would come out
    // negative and gives 0.
    EXPECT_FLOAT_EQ(available_list_height(1000, 0, 1.0), 390);
    EXPECT_FLOAT_EQ(available_list_height(300, 100, 2.0), 38);
    EXPECT_FLOAT_EQ(available_list_height(50, 100, 1.0), 0);

    const std::vector<float> ten(10, 100);
    // Each card brings a gap of 6, the last one included: 10 x 106 = 1060. The scroll can reach
    // 1060 - 200 = 860.
    const ListMetrics list = fit_list(ten, 200, 5000);
    EXPECT_FLOAT_EQ(list.content, 1060);
    EXPECT_FLOAT_EQ(list.visible, 200);
    EXPECT_FLOAT_EQ(list.scroll, 860) << "the old scroll is clamped to the new list";
    EXPECT_TRUE(list.scrollable());
    // 50 + 6 = 56 is less than the room, so the visible part shrinks to the content and the old
    // scroll of 20 drops to 0.
    const ListMetrics short_list = fit_list(std::vector<float>{50}, 390, 20);
    EXPECT_FLOAT_EQ(short_list.visible, 56);
    EXPECT_FLOAT_EQ(short_list.scroll, 0);
    EXPECT_FALSE(short_list.scrollable());
}

TEST(EmptyPanel, TextsButtonAndHeightByAccess) {
    auto entries = [](std::size_t n) {
        return std::make_shared<const std::vector<NotificationEntry>>(n);
    };
    struct Case {
        NotificationSnapshot snapshot;
        std::string_view text;
        bool button;
        std::string_view label;
        float height;
    };
    // With status 1 the last flag separates an empty list from one that could not be read. An
    // unknown status such as 9 shares the line of a missing one. The button adds 26 to the height,
    // 96 + 26 = 122.
    const std::vector<Case> cases{
        {{}, "正在读取通知…", false, "", 96},
        {{0U, nullptr, true, false},
         "允许 Vellora 读取 Windows 通知后，可在这里查看。",
         true,
         "允许访问",
         122},
        {{1U, nullptr, true, true}, "暂无通知", false, "", 96},
        {{1U, nullptr, true, false}, "暂时无法读取 Windows 通知。", false, "", 96},
        {{2U, nullptr, true, false}, "Windows 尚未允许 Vellora 读取通知。", true, "权限设置", 122},
        {{std::nullopt, nullptr, true, false}, "暂时无法读取 Windows 通知。", false, "", 96},
        {{9U, nullptr, true, false}, "暂时无法读取 Windows 通知。", false, "", 96},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(empty_list_text(c.snapshot), c.text);
        EXPECT_EQ(shows_access_button(c.snapshot), c.button) << c.text;
        if (c.button) {
            EXPECT_EQ(access_button_label(c.snapshot), c.label);
        }
        EXPECT_FLOAT_EQ(notifications_panel_height(c.snapshot, {}), c.height) << c.text;
    }
    const NotificationSnapshot full{1U, entries(2), true, true};
    // With cards the height is 62 plus the visible part of the list, not its full content: 62 +
    // 150.
    EXPECT_FLOAT_EQ(notifications_panel_height(full, {200, 150, 0}), 212);
}

TEST(Scrolling, ThumbWheelJumpAndDrag) {
    // The track runs from 52 to 252, which is 4 less than the visible 204. The thumb takes the
    // visible share of it: 200 x 204 / 1000 = 40.8.
    const ListMetrics list{1000, 204, 0};
    Thumb thumb = scroll_thumb(list);
    EXPECT_FLOAT_EQ(thumb.track, 200);
    EXPECT_FLOAT_EQ(thumb.length, 40.8F);
    EXPECT_FLOAT_EQ(thumb.top, 52);
    // A very long list keeps the thumb at 24 DIP.
    EXPECT_FLOAT_EQ(scroll_thumb({100000, 204, 0}).length, 24);
    thumb = scroll_thumb({1000, 204, 796});
    EXPECT_FLOAT_EQ(thumb.top, 52 + thumb.free);

    EXPECT_EQ(wheel_notches(120), 1);
    // Only whole notches of 120 count, cut toward zero: 60 gives none and -250 gives -2.
    EXPECT_EQ(wheel_notches(60), 0);
    EXPECT_EQ(wheel_notches(-250), -2);
    // One notch moves the list by 54, and a negative notch goes down. The result stays within 0
    // and 1000 - 204 = 796.
    EXPECT_FLOAT_EQ(wheel_scroll({1000, 204, 100}, -1), 154);
    EXPECT_FLOAT_EQ(wheel_scroll({1000, 204, 100}, 5), 0);
    EXPECT_FLOAT_EQ(wheel_scroll({1000, 204, 780}, -1), 796);

    // The track's middle puts the thumb's centre there: half way down the list.
    const float middle = 52 + 100;
    // 152 - 52 - 20.4 (half the thumb) = 79.6, which is half of the free 159.2, so the list goes
    // to half of 796.
    EXPECT_NEAR(jump_scroll(list, middle), 398, 0.01);
    EXPECT_FLOAT_EQ(jump_scroll(list, 0), 0);
    EXPECT_FLOAT_EQ(jump_scroll(list, 10000), 796);
    EXPECT_NEAR(drag_scroll(list, 52 + 10 + 79.6F, 10), 398, 0.01);
    // A list whose thumb fills the track cannot be moved by the thumb.
    EXPECT_FLOAT_EQ(drag_scroll({30, 20, 0}, 200, 0), 0);
}

TEST(Scrolling, StripOnlyOverAScrollableList) {
    const ListMetrics list{1000, 204, 0};
    // The strip includes its edges: kPanelWidth - 20 to kPanelWidth - 4 across, 48 to 252 down.
    // The panel height 266 is 62 + 204.
    EXPECT_TRUE(in_scrollbar_strip(list, 266, kPanelWidth - 20, 48));
    EXPECT_TRUE(in_scrollbar_strip(list, 266, kPanelWidth - 4, 252));
    EXPECT_FALSE(in_scrollbar_strip(list, 266, kPanelWidth - 21, 100));
    EXPECT_FALSE(in_scrollbar_strip(list, 266, kPanelWidth - 10, 47));
    EXPECT_FALSE(in_scrollbar_strip(list, 266, kPanelWidth - 10, 253));
    EXPECT_FALSE(in_scrollbar_strip({100, 204, 0}, 266, kPanelWidth - 10, 100));
}

TEST(HitTest, FirstContainingRegionWins) {
    // The small region comes first because it lies inside the large one; in the other order it
    // could never be hit. Left and top edges belong to a region, right and bottom do not, so x =
    // 20 already falls through to the large one.
    const std::vector<PanelHit> hits{
        {10, 10, 20, 20, {PanelControl::Dismiss, 3}},
        {0, 0, 100, 100, {PanelControl::NotificationCenter, 0}},
    };
    EXPECT_EQ(panel_hit_test(hits, 10, 10), (PanelTarget{PanelControl::Dismiss, 3}));
    EXPECT_EQ(panel_hit_test(hits, 20, 15), (PanelTarget{PanelControl::NotificationCenter, 0}));
    EXPECT_EQ(panel_hit_test(hits, 100, 50), std::nullopt);
}

TEST(CardTime, TodayShowsTheClockOtherDaysTheDate) {
    const LocalStamp today{2026, 12, 18, 9, 0};
    EXPECT_EQ(card_time_text(LocalStamp{2026, 12, 18, 7, 5}, today), "07:05");
    EXPECT_EQ(card_time_text(LocalStamp{2026, 3, 4, 23, 59}, today), "3月4日 23:59");
    // The same day and month a year earlier still shows the date: the year is compared although it
    // is not printed.
    EXPECT_EQ(card_time_text(LocalStamp{2025, 12, 18, 0, 0}, today), "12月18日 00:00");
    EXPECT_EQ(card_time_text(std::nullopt, today), "");
}

}  // namespace
}  // namespace vellora::status_panels
