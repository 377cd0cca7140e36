/*
 * Builds and checks the ready event's name and turns a guard's exit code into the text the dock
 * shows.
 */
#include "taskbar/guard_protocol.hpp"

#include <cstdio>

namespace vellora::taskbar {
namespace {

bool is_hex_digit(char c) noexcept {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

std::string ready_event_name(std::uint64_t high, std::uint64_t low) {
    // Room for 32 digits and the terminating zero. Each half is zero-padded to 16 digits, so high
    // 1 gives fifteen zeros and a 1.
    char digits[33];
    std::snprintf(digits, sizeof digits, "%016llx%016llx", static_cast<unsigned long long>(high),
                  static_cast<unsigned long long>(low));
    return std::string(kReadyEventPrefix) + digits;
}

bool ready_event_name_valid(std::string_view name) noexcept {
    // The exact length, a 32-byte prefix plus 32, leaves just the digits for the loop.
    if (name.size() != kReadyEventNameLength || !name.starts_with(kReadyEventPrefix)) {
        return false;
    }
    for (const char c : name.substr(kReadyEventPrefix.size())) {
        if (!is_hex_digit(c)) {
            return false;
        }
    }
    return true;
}

std::string guard_exit_text(std::uint32_t exit_code) {
    switch (exit_code) {
        case 8:
            return "Windows 任务栏恢复快捷键不可用";
        case 16:
            return "Windows 拒绝修改任务栏窗口（访问被拒绝）";
        default:
            // Shown as signed, so 0xC0000005 from a crash reads -1073741819.
            return "Windows 任务栏恢复进程未就绪（" +
                   std::to_string(static_cast<std::int32_t>(exit_code)) + "）";
    }
}

}  // namespace vellora::taskbar
