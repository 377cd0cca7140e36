/*
 * Runs tables of tray element names against wanted names for exact and prefix matching, and checks
 * the key built from a name.
 */
#include "shell/tray_names.hpp"

#include <gtest/gtest.h>

namespace vellora::shell {
namespace {

// Both rules ignore case and outer spaces, and an exact match also passes as a prefix. "QQMusic"
// fails because "M" is no separator.
TEST(TrayNames, ExactAndPrefixRules) {
    struct Case {
        const char* element;
        const char* wanted;
        bool exact;
        bool prefix;
    } cases[] = {
        {"  qq  ", "QQ", true, true},
        {"QQ: 3 new messages", "QQ", false, true},
        {"QQ (2)", "QQ", false, true},
        {"QQ\u3000x", "QQ", false, true},
        {"微信：新消息", "微信", false, true},
        {"微信（1）", "微信", false, true},
        {"QQMusic", "QQ", false, false},
        {"Q", "QQ", false, false},
        {"微信", "微", false, false},  // must continue with a separator
        {"", "", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tray_name_matches_exact(c.element, c.wanted), c.exact) << c.element;
        EXPECT_EQ(tray_name_matches_prefix(c.element, c.wanted), c.prefix) << c.element;
    }
}

TEST(TrayNames, Keys) {
    // Lower-casing reaches past ASCII, and the inner space stays.
    EXPECT_EQ(tray_key_for_name("Ünity Hub"), "vellora:tray:ünity hub");
}

}  // namespace
}  // namespace vellora::shell
