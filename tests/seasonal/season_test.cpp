/*
 * Pins down how resolve_season maps a SeasonKind and a month number to a season: Auto takes it
 * from the month, while a chosen season or Off comes back unchanged.
 */
#include "seasonal/season.hpp"

#include <gtest/gtest.h>

namespace vellora::seasonal {
namespace {

TEST(ResolveSeason, AutoFollowsTheMonth) {
    // Indexed by month - 1, so December at index 11 is winter together with January and February
    // at 0 and 1.
    const SeasonKind by_month[] = {
        SeasonKind::Winter, SeasonKind::Winter, SeasonKind::Spring, SeasonKind::Spring,
        SeasonKind::Spring, SeasonKind::Summer, SeasonKind::Summer, SeasonKind::Summer,
        SeasonKind::Autumn, SeasonKind::Autumn, SeasonKind::Autumn, SeasonKind::Winter,
    };
    for (int month = 1; month <= 12; ++month) {
        EXPECT_EQ(resolve_season(SeasonKind::Auto, month), by_month[month - 1]) << month;
        // A byte outside the enumeration is read as auto.
        EXPECT_EQ(resolve_season(static_cast<SeasonKind>(9), month), by_month[month - 1]) << month;
    }
}

TEST(ResolveSeason, AChosenSeasonOrOffIgnoresTheMonth) {
    for (const SeasonKind chosen : {SeasonKind::Spring, SeasonKind::Summer, SeasonKind::Autumn,
                                    SeasonKind::Winter, SeasonKind::Off}) {
        for (const int month : {1, 4, 7, 10, 12}) {
            EXPECT_EQ(resolve_season(chosen, month), chosen)
                << static_cast<int>(chosen) << " in " << month;
        }
    }
}

// The value depends on the day the test runs, so only its range can be asserted.
TEST(ResolveSeason, TheLocalMonthIsACalendarMonth) {
    const int month = local_month();
    EXPECT_GE(month, 1);
    EXPECT_LE(month, 12);
}

}  // namespace
}  // namespace vellora::seasonal
