#pragma once
// What the dock does with a shell-hook message: new, closed and activated windows may call for a
// window scan and end a window's attention request; a flashing window asks for attention and,
// for the chat app, brings the unread-badge check forward. The message's wParam is the shell
// code and its lParam the window.

#include <chrono>
#include <cstdint>
#include <unordered_set>

#include "base/clock.hpp"
#include "dock/cadence.hpp"
#include "shell/window_entry.hpp"

namespace vellora::dock {

inline constexpr std::uint64_t kShellWindowCreated = 1;
inline constexpr std::uint64_t kShellWindowDestroyed = 2;
inline constexpr std::uint64_t kShellWindowActivated = 4;
inline constexpr std::uint64_t kShellRudeAppActivated = 0x8004;
inline constexpr std::uint64_t kShellFlash = 0x8006;

// A chat app flashes a window for every message; one flash in this long pulls the badge check
// forward, the rest only mark the window.
inline constexpr std::chrono::seconds kChatFlashThrottle{2};
// Time for the chat app to draw its badge before the tracker looks.
inline constexpr std::chrono::milliseconds kFlashBadgeCheckDelay{160};

// What the dock keeps about windows that asked for attention.
struct FlashRecords {
    std::unordered_set<WindowHandle> flashing_windows;
    Cadence chat_flash_throttle{kChatFlashThrottle};
    Instant next_badge_check{};
};

// The parts of the dock the handling asks or tells.
class ShellHookHost {
  public:
    virtual ~ShellHookHost() = default;
    virtual bool launch_pending() = 0;
    virtual bool taskbar_guard_running() = 0;
    // Hands the window to the unread-badge tracker; true when the tracker took it as the chat
    // app's window.
    virtual bool note_window_flash(WindowHandle window) = 0;
    virtual std::uint32_t window_process_id(WindowHandle window) = 0;
    virtual bool is_chat_app_process(std::uint32_t process_id) = 0;
    virtual void note_tracker_flash(Instant now) = 0;
    // Re-reads the foreground window; true when the app in front changed.
    virtual bool note_foreground_app() = 0;
};

struct ShellHookOutcome {
    bool spawn_scan = false;
    bool paint = false;
    bool dispatch = true;
    friend constexpr bool operator==(const ShellHookOutcome&, const ShellHookOutcome&) = default;
};

ShellHookOutcome handle_shell_hook(std::uint64_t code, WindowHandle window, Instant now,
                                   FlashRecords& records, ShellHookHost& host);

}  // namespace vellora::dock
