#include "dock/status_snapshot_win.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>

#include "base/com_win.hpp"
#include "input_method/input_method_win.hpp"

namespace vellora::dock {
namespace {

// The reads must come back with one of their defined values on any machine, with or without
// speakers, networks or an input method, and on a thread that never initialised COM.
TEST(StatusReads, GiveDefinedValuesWithOrWithoutComAndDevices) {
    const std::array<std::string_view, 5> letters = {"", "英", "中", "日", "한"};
    for (const bool with_com : {false, true}) {
        std::optional<RoInitScope> apartment;
        if (with_com) {
            apartment.emplace(false);
        }
        EXPECT_NE(std::find(letters.begin(), letters.end(), read_input_letter()), letters.end());
        (void)read_default_endpoint_muted();
        EXPECT_LE(read_network_state(), 2);
    }
}

TEST(StatusReads, SnapshotFormatsTheGivenTime) {
    RoInitScope apartment(false);
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 5;
    st.wDay = 1;
    st.wDayOfWeek = 3;
    st.wHour = 9;
    st.wMinute = 5;
    st.wSecond = 7;
    const shell::StatusSnapshot s = read_status_snapshot(st);
    EXPECT_EQ(s.time_text, "09:05:07");
    EXPECT_EQ(s.date_text, "5月1日 周三");
    EXPECT_LE(s.network, 2);
}

TEST(StatusReads, TheLetterFollowsTheTypingWindowsInputLanguage) {
    const input_method::FocusTarget target = input_method::read_focus_target();
    if (!target.present) {
        EXPECT_EQ(read_input_letter(), "") << "no typing window, no letter";
        return;
    }
    EXPECT_EQ(read_input_letter(), input_method::input_mode_letter(target).value_or(""));
}

}  // namespace
}  // namespace vellora::dock
