#pragma once
// The guard process from its arguments to its exit code: the order of its checks, the hiding
// and its verification, the wait loop's answer to each wake, and the way back out. Every
// system action goes through the port, so the order and the codes are the same for the real
// shell and for a test's.

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/clock.hpp"
#include "taskbar/guard_protocol.hpp"

namespace vellora::taskbar {

// Why the wait returned: one of its four events, queue input, the timeout, or a failure.
enum class GuardWake : std::uint8_t {
    Restore,
    DockEnded,
    StartRequest,
    QuickLinkRequest,
    Input,
    Timeout,
    Failed,
};

struct QueuedMessage {
    std::uint32_t message = 0;
    std::uintptr_t wparam = 0;
};

inline constexpr std::uint32_t kQuitMessage = 0x0012;    // WM_QUIT
inline constexpr std::uint32_t kHotKeyMessage = 0x0312;  // WM_HOTKEY
inline constexpr std::uintptr_t kRestoreHotKeyId = 1;

// WM_QUIT and the restore hot key end the guard; everything else is dropped unseen.
bool message_ends_guard(const QueuedMessage& message) noexcept;

inline constexpr Duration kIdleWait = std::chrono::milliseconds(1400);
inline constexpr Duration kRevealWait = std::chrono::milliseconds(80);

class GuardPort {
  public:
    virtual ~GuardPort() = default;

    // Checks that change nothing on screen; false refuses the start.
    virtual bool dock_is_same_executable() = 0;
    virtual bool dock_in_same_session() = 0;
    virtual bool open_dock() = 0;
    virtual bool open_ready_event() = 0;
    virtual bool open_restore_event() = 0;
    virtual bool open_request_events() = 0;
    // Makes the thread's queue and registers the hot key; false when the key is taken.
    virtual bool register_hot_key() = 0;
    virtual void unregister_hot_key() = 0;
    virtual void watch_taskbar_shows() = 0;

    virtual bool restore_requested() = 0;
    virtual bool dock_ended() = 0;

    // Gives back taskbar windows a dead reveal left cloaked.
    virtual void uncloak_taskbars() = 0;
    // One hide pass into the guard's set of hidden windows.
    virtual std::optional<GuardExit> hide_taskbars() = 0;
    // Shows the set's windows again; true when all that still exist show.
    virtual bool show_taskbars() = 0;
    virtual bool taskbar_visible() = 0;
    virtual void signal_ready() = 0;

    virtual GuardWake wait(Duration timeout) = 0;
    virtual std::optional<QueuedMessage> next_message() = 0;
    // Set by a show event of a taskbar window since the last call.
    virtual bool take_taskbar_reappeared() = 0;

    virtual void serve_start_request() = 0;
    virtual void serve_quick_link_request() = 0;
    virtual bool revealing() = 0;
    virtual bool reveal_closed() = 0;
    virtual void end_reveal() = 0;
};

// The whole guard; the ready name is checked before the port is asked anything.
std::uint8_t run_guard(std::string_view ready_name, GuardPort& port, Clock& clock);

}  // namespace vellora::taskbar
