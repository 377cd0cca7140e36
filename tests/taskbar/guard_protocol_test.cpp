/*
 * Pins down the text shared by dock and guard: the ready event name that one side builds and the
 * other checks, and the message shown for a guard's exit code.
 */
#include "taskbar/guard_protocol.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vellora::taskbar {
namespace {

TEST(ReadyEventName, FreshNamesPassTheGuardsCheck) {
    // Both 64-bit halves are padded to 16 hex digits, so 0x1 adds fifteen zeros and the name has a
    // fixed length.
    const std::string name = ready_event_name(0x0123456789abcdefULL, 0x1ULL);
    EXPECT_EQ(name, "Local\\VelloraVesk.Taskbar.Ready.0123456789abcdef0000000000000001");
    EXPECT_TRUE(ready_event_name_valid(name));
}

TEST(ReadyEventName, GuardRefusesEveryMalformedName) {
    const std::string good = ready_event_name(0xfedcba9876543210ULL, 0xaaaaULL);
    std::string upper = good;
    // Starts behind the prefix, because letter case is free in the digits but not in the prefix.
    for (std::size_t i = kReadyEventPrefix.size(); i < upper.size(); ++i) {
        upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
    }
    std::string wrong_case_prefix = good;
    wrong_case_prefix[6] = 'v';  // "Local\velloraVesk..."
    std::string non_hex = good;
    non_hex.back() = 'g';
    // A good name has 64 characters, 32 of prefix and 32 digits, so cutting it to 63 loses one
    // digit.
    const struct {
        std::string name;
        bool valid;
    } cases[] = {
        {good, true},
        {upper, true},
        {good.substr(0, 63), false},
        {good + "0", false},
        {wrong_case_prefix, false},
        {non_hex, false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ready_event_name_valid(c.name), c.valid) << c.name;
    }
}

TEST(GuardExitText, NamesTheCodeTheDockCannotRecoverFrom) {
    EXPECT_EQ(guard_exit_text(16), "Windows 拒绝修改任务栏窗口（访问被拒绝）");
    EXPECT_EQ(guard_exit_text(8), "Windows 任务栏恢复快捷键不可用");
    EXPECT_EQ(guard_exit_text(14), "Windows 任务栏恢复进程未就绪（14）");
    EXPECT_EQ(guard_exit_text(0), "Windows 任务栏恢复进程未就绪（0）");
    EXPECT_EQ(guard_exit_text(0xFFFFFFFFu), "Windows 任务栏恢复进程未就绪（-1）");
}

}  // namespace
}  // namespace vellora::taskbar
