/*
 * Checks how local time fields and the system reads become the status texts and numbers the dock
 * shows; the snapshot test passes the same time as the text test, so both must agree on the
 * format.
 */
#include "dock/status_snapshot.hpp"

#include <gtest/gtest.h>

namespace vellora::dock {
namespace {

// The fields run month, day, weekday, hour, minute, second. Weekdays count from Sunday as 0, so 3
// gives 周三 and 6 gives 周六.
TEST(StatusTexts, TimeHasLeadingZerosAndDateHasNone) {
    EXPECT_EQ(status_time_text({5, 1, 3, 9, 5, 7}), "09:05:07");
    EXPECT_EQ(status_time_text({12, 31, 0, 23, 59, 59}), "23:59:59");
    EXPECT_EQ(status_date_text({5, 1, 3, 9, 5, 7}), "5月1日 周三");
    EXPECT_EQ(status_date_text({12, 31, 0, 0, 0, 0}), "12月31日 周日");
    EXPECT_EQ(status_date_text({1, 2, 6, 0, 0, 0}), "1月2日 周六");
}

TEST(NetworkState, NoneWifiOrOther) {
    EXPECT_EQ(network_state(std::nullopt), 0);
    EXPECT_EQ(network_state(NetworkProfileFacts{true}), 1);
    EXPECT_EQ(network_state(NetworkProfileFacts{false}), 2);
    // A connection whose kind cannot be told is still a connection.
    EXPECT_EQ(network_state(NetworkProfileFacts{std::nullopt}), 2);
}

TEST(MakeStatusSnapshot, CarriesTheTextsAndReads) {
    const shell::StatusSnapshot s = make_status_snapshot({5, 1, 3, 9, 5, 7}, "中", true, 1);
    EXPECT_EQ(s, (shell::StatusSnapshot{"09:05:07", "5月1日 周三", "中", true, 1}));
}

}  // namespace
}  // namespace vellora::dock
