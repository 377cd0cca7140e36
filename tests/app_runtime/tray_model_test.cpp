#include "app_runtime/tray_model.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vellora::app_runtime {
namespace {

// What the menu code and the dock rely on: the system gets each text's pointer as a
// NUL-terminated string, the chosen id alone says which command was picked, only the dock switch
// follows the setting, and quit stands apart behind a separator.
TEST(TrayModel, MenuRowsTheDockCanActOn) {
    const auto off = tray_menu_rows(false);
    const auto on = tray_menu_rows(true);
    std::set<std::uint32_t> ids;
    for (std::size_t i = 0; i < on.size(); ++i) {
        SCOPED_TRACE(i);
        const TrayMenuRow& row = on[i];
        if (row.separator) {
            EXPECT_EQ(row.id, 0u);
            EXPECT_TRUE(row.text.empty());
            continue;
        }
        EXPECT_NE(row.id, 0u) << "0 is what a dismissed menu returns";
        EXPECT_TRUE(ids.insert(row.id).second) << "ids must tell the rows apart";
        ASSERT_FALSE(row.text.empty());
        EXPECT_EQ(row.text.data()[row.text.size()], u'\0');
        EXPECT_EQ(off[i].id, row.id);
        EXPECT_EQ(off[i].text, row.text);
        EXPECT_EQ(row.checked, row.id == kTrayMenuToggleDock);
        EXPECT_FALSE(off[i].checked);
    }
    EXPECT_EQ(ids, (std::set<std::uint32_t>{kTrayMenuOpen, kTrayMenuToggleDock, kTrayMenuQuit}));
    EXPECT_EQ(on.back().id, kTrayMenuQuit);
    EXPECT_TRUE(on[on.size() - 2].separator);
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
}  // namespace vellora::app_runtime
