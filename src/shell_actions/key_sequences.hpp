#pragma once
// Key sequences sent to the system: keys pressed in order and released in reverse order.

#include <cstdint>
#include <span>
#include <vector>

namespace vellora::shell_actions {

inline constexpr std::uint16_t kVkEscape = 0x1B;
inline constexpr std::uint16_t kVkLeftWin = 0x5B;
inline constexpr std::uint16_t kVkRightWin = 0x5C;
inline constexpr std::uint16_t kVkLeftShift = 0xA0;
inline constexpr std::uint16_t kVkLeftControl = 0xA2;
inline constexpr std::uint16_t kVkKeyB = 0x42;
inline constexpr std::uint16_t kVkKeyD = 0x44;
inline constexpr std::uint16_t kVkKeyN = 0x4E;
inline constexpr std::uint16_t kVkKeyR = 0x52;
inline constexpr std::uint16_t kVkKeyS = 0x53;
inline constexpr std::uint16_t kVkKeyX = 0x58;

inline constexpr std::uint16_t kTaskManagerKeys[] = {kVkLeftControl, kVkLeftShift, kVkEscape};
inline constexpr std::uint16_t kWinKeys[] = {kVkLeftWin};
inline constexpr std::uint16_t kShowDesktopKeys[] = {kVkLeftWin, kVkKeyD};
inline constexpr std::uint16_t kNotificationCentreKeys[] = {kVkLeftWin, kVkKeyN};
inline constexpr std::uint16_t kNotificationAreaKeys[] = {kVkLeftWin, kVkKeyB};
inline constexpr std::uint16_t kQuickLinkKeys[] = {kVkLeftWin, kVkKeyX};

struct KeyEvent {
    std::uint16_t virtual_key = 0;
    bool key_up = false;
    bool extended = false;  // the Windows keys
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// One key-down per key in order, then one key-up per key in reverse order.
std::vector<KeyEvent> key_events(std::span<const std::uint16_t> sequence);

// Keys that must not be held while Ctrl+Shift+Esc is sent: Control, Shift, Alt and both
// Windows keys (generic codes, as GetAsyncKeyState takes them).
inline constexpr std::uint16_t kTaskManagerBlockingKeys[] = {0x11, 0x10, 0x12, kVkLeftWin,
                                                             kVkRightWin};

}  // namespace vellora::shell_actions
