#pragma once
// What the dock and its taskbar guard process say to each other: four named events of the
// session, the guard's exit codes, and the texts the dock shows when a guard does not start.
// Both sides are this same executable, so these names are the whole protocol.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vellora::taskbar {

inline constexpr std::string_view kRestoreEventName = "Local\\VelloraVesk.Taskbar.Restore";
// The event an older build's guard waits on; "--restore-taskbar" still sets it.
inline constexpr std::string_view kLegacyRestoreEventName = "Local\\Vellora.Taskbar.Restore";
inline constexpr std::string_view kStartMenuEventName = "Local\\VelloraVesk.Taskbar.StartMenu";
inline constexpr std::string_view kQuickLinkEventName = "Local\\VelloraVesk.Taskbar.QuickLink";
inline constexpr std::string_view kReadyEventPrefix = "Local\\VelloraVesk.Taskbar.Ready.";
inline constexpr std::size_t kReadyEventNameLength = 64;

// The guard's exit codes, listed in the order in which their conditions are tested.
enum class GuardExit : std::uint8_t {
    Restored = 0,
    BadArguments = 2,
    NotSameExecutable = 3,
    OtherSession = 4,
    DockNotOpenable = 5,
    ReadyEventMissing = 6,
    RestoreEventMissing = 7,
    RequestEventMissing = 17,
    RestoreAlreadySet = 12,
    DockAlreadyEnded = 13,
    NoTaskbarWindow = 14,
    HideFailed = 15,
    HideAccessDenied = 16,
    StillVisible = 10,
    WaitOrRestoreFailed = 11,
};

// A fresh ready name for one start: the prefix and the 128-bit value as 32 lower-case hex digits.
std::string ready_event_name(std::uint64_t high, std::uint64_t low);

// The guard's first check: exactly 64 bytes, the prefix byte for byte, then 32 hex digits of
// either case.
bool ready_event_name_valid(std::string_view name) noexcept;

// The text of a start that failed because the guard ended with `exit_code` before it was ready.
std::string guard_exit_text(std::uint32_t exit_code);
// The guard neither ended nor reported readiness in time.
inline constexpr std::string_view kGuardNotReadyText = "Windows 任务栏恢复进程未就绪（超时）";
// An earlier guard still held the Restore event after every retry.
inline constexpr std::string_view kOldGuardExitingText = "旧的任务栏守护进程仍在退出，请稍后再试";

}  // namespace vellora::taskbar
