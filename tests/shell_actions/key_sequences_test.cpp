#include "shell_actions/key_sequences.hpp"

#include <gtest/gtest.h>

namespace vellora::shell_actions {
namespace {

TEST(KeySequences, PressInOrderReleaseInReverse) {
    EXPECT_EQ(key_events(kQuickLinkKeys), (std::vector<KeyEvent>{{kVkLeftWin, false, true},
                                                                 {kVkKeyX, false, false},
                                                                 {kVkKeyX, true, false},
                                                                 {kVkLeftWin, true, true}}));
    EXPECT_EQ(key_events(kTaskManagerKeys), (std::vector<KeyEvent>{{0xA2, false, false},
                                                                   {0xA0, false, false},
                                                                   {0x1B, false, false},
                                                                   {0x1B, true, false},
                                                                   {0xA0, true, false},
                                                                   {0xA2, true, false}}));
    const std::uint16_t right_win[] = {kVkRightWin};
    EXPECT_EQ(key_events(right_win),
              (std::vector<KeyEvent>{{kVkRightWin, false, true}, {kVkRightWin, true, true}}));
    EXPECT_TRUE(key_events({}).empty());
}

}  // namespace
}  // namespace vellora::shell_actions
