#include "app_runtime/tray_model.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vellora {
namespace {

TEST(TrayModel, MenuRowsInOrderWithTheDockSwitchChecked) {
    for (bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        const auto rows = tray_menu_rows(enabled);
        EXPECT_FALSE(rows[0].separator);
        EXPECT_EQ(rows[0].id, 1u);
        EXPECT_EQ(rows[0].text, u"打开 Vellora");
        EXPECT_FALSE(rows[0].checked);
        EXPECT_EQ(rows[1].id, 2u);
        EXPECT_EQ(rows[1].text, u"启用 Dock");
        EXPECT_EQ(rows[1].checked, enabled);
        EXPECT_TRUE(rows[2].separator);
        EXPECT_EQ(rows[3].id, 4u);
        EXPECT_EQ(rows[3].text, u"退出 Vellora");
        EXPECT_FALSE(rows[3].checked);
    }
}

TEST(TrayModel, FailedAddIsRetriedEveryTwoSecondsFromEachAttempt) {
    ManualClock clock;
    TrayIconSchedule schedule{.next_retry = clock.now(), .added = false};
    EXPECT_TRUE(tray_retry_due(schedule, clock.now()));

    note_tray_add_attempt(schedule, false, clock.now());
    EXPECT_FALSE(schedule.added);
    clock.advance(std::chrono::milliseconds(1999));
    EXPECT_FALSE(tray_retry_due(schedule, clock.now()));
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(tray_retry_due(schedule, clock.now()));

    // A late retry counts its 2 s from the retry itself, not from the missed slot.
    clock.advance(std::chrono::milliseconds(700));
    note_tray_add_attempt(schedule, false, clock.now());
    clock.advance(std::chrono::milliseconds(1500));
    EXPECT_FALSE(tray_retry_due(schedule, clock.now()));
    clock.advance(std::chrono::milliseconds(500));
    EXPECT_TRUE(tray_retry_due(schedule, clock.now()));

    note_tray_add_attempt(schedule, true, clock.now());
    clock.advance(std::chrono::hours(1));
    EXPECT_FALSE(tray_retry_due(schedule, clock.now()));

    // A later failed re-add (Explorer restarted without a tray) brings the retries back.
    note_tray_add_attempt(schedule, false, clock.now());
    clock.advance(kTrayRetryInterval);
    EXPECT_TRUE(tray_retry_due(schedule, clock.now()));
}

TEST(TrayModel, TipField) {
    const auto tip = tray_tip_field(kTrayTip);
    EXPECT_EQ(std::u16string(tip.data()), u"Vellora · 桌面美化");

    const std::u16string exact(127, u'a');
    EXPECT_EQ(std::u16string(tray_tip_field(exact).data()), exact);
    EXPECT_EQ(std::u16string(tray_tip_field(exact + u"bc").data()), exact);

    // A pair cut in half by the limit is dropped whole.
    std::u16string cut(126, u'a');
    cut += u"\U0001F600";
    EXPECT_EQ(std::u16string(tray_tip_field(cut).data()), std::u16string(126, u'a'));
    EXPECT_EQ(tray_tip_field(cut)[127], u'\0');
}

}  // namespace
}  // namespace vellora
