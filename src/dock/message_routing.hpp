#pragma once
// The dock run pumps every message of its thread itself and, before translating and
// dispatching one, hands it to the owner of the window it is for. Which owner that is depends on
// the window, the message and a few facts of the moment; the rules are kept here as a table that
// is read top to bottom, the first matching row winning, so that the order that settles overlaps
// (a shell-hook message sent to the settings window, a button release inside a popup) is data a
// test can read. The Windows loop classifies the window and carries out the action.

#include <cstdint>
#include <optional>
#include <span>

namespace vellora::dock {

// Window messages the table names. Their values are the system's fixed ones.
namespace win_message {
inline constexpr std::uint32_t kPaint = 0x000F;
inline constexpr std::uint32_t kClose = 0x0010;
inline constexpr std::uint32_t kKeyDown = 0x0100;
inline constexpr std::uint32_t kTimer = 0x0113;
inline constexpr std::uint32_t kMouseMove = 0x0200;
inline constexpr std::uint32_t kLeftButtonDown = 0x0201;
inline constexpr std::uint32_t kLeftButtonUp = 0x0202;
inline constexpr std::uint32_t kRightButtonDown = 0x0204;
inline constexpr std::uint32_t kRightButtonUp = 0x0205;
inline constexpr std::uint32_t kMiddleButtonDown = 0x0207;
inline constexpr std::uint32_t kMouseWheel = 0x020A;
inline constexpr std::uint32_t kCaptureChanged = 0x0215;
inline constexpr std::uint32_t kDropFiles = 0x0233;
inline constexpr std::uint32_t kApp = 0x8000;
// The settings window's own message, which its handler consumes.
inline constexpr std::uint32_t kSettingsPrivate = kApp + 0xD5;
// The notification-area icon's callback.
inline constexpr std::uint32_t kTrayCallback = kApp + 0xC9;
inline constexpr std::uint64_t kEscapeKey = 0x1B;
}  // namespace win_message

// Ids the run registers at start-up. Registration can fail; an id of 0 then matches nothing.
struct RegisteredMessages {
    std::uint32_t shell_hook = 0;       // "SHELLHOOK"
    std::uint32_t activation = 0;       // the activation message of a second start
    std::uint32_t taskbar_created = 0;  // "TaskbarCreated"
    std::uint32_t appbar_callback = 0;  // the desktop toolbar's callback
};

// Which of the run's windows a message is for. The loop gives a popup's role only while that
// popup is open, so "when open" is part of the role.
enum class WindowRole : std::uint8_t {
    other,
    dock,
    settings,
    hosted_quick_controls,  // the quick-controls panel shown inside the settings window
    submenu,
    context_menu,
    quick_controls,
    tray_overflow,
    status_panel,
    message_preview,
    media_card,
    window_preview,
    runtime,
};

struct LoopMessage {
    WindowRole window = WindowRole::other;
    std::uint32_t message = 0;
    std::uint64_t wparam = 0;
    std::int64_t lparam = 0;
};

// What the table needs to know beyond the message. The two wheel facts are read only for
// WM_MOUSEWHEEL, so the loop may leave them false for every other message.
struct RouteFacts {
    bool appbar_present = false;
    bool wheel_in_window_preview = false;   // the cursor lies in the shown window preview
    bool wheel_over_volume_button = false;  // a dock wheel over the quick-controls button
    bool tray_overflow_open = false;
    bool context_menu_open = false;
};

// The handler a message goes to.
enum class RouteAction : std::uint8_t {
    end_loop,
    shell_hook,
    frame_tick,
    settings_window,
    hosted_quick_controls,
    appbar_callback,
    right_press,
    right_release,
    context_menu,
    quick_controls,
    tray_overflow,
    status_panel,
    message_preview,
    media_card,
    blit_window_preview,
    window_preview_press,
    page_window_preview,
    volume_wheel,
    middle_press,
    left_press,
    dock_mouse_move,
    drop_files,
    escape_menus_only,
    escape,
    capture_changed,
    left_release,
    activation,
    taskbar_created,
    tray_callback,
    none,
};

struct Route {
    RouteAction action = RouteAction::none;
    // False when the handler consumes the message. The shell-hook handling may still decide
    // against dispatching (see shell_hook.hpp).
    bool dispatch = true;
    friend constexpr bool operator==(const Route&, const Route&) = default;
};

// One row of the table, as data.
struct RoutingRow {
    enum class Message : std::uint8_t {
        any,
        fixed,       // `fixed` below
        shell_hook,  // the registered ids, never matching while 0
        activation,
        taskbar_created,
        appbar_callback,
    };
    enum class Condition : std::uint8_t {
        none,
        appbar_present,
        wheel_in_window_preview,
        wheel_over_volume_button,
        escape_key,
        escape_key_with_tray_overflow_and_menu,
    };
    enum class Dispatch : std::uint8_t {
        always,
        never,
        except_paint,
        except_settings_own,  // WM_PAINT, WM_CLOSE and the settings window's private message
    };

    std::uint32_t windows = 0;  // a set of WindowRole bits
    Message message = Message::any;
    std::uint32_t fixed = 0;
    Condition condition = Condition::none;
    RouteAction action = RouteAction::none;
    Dispatch dispatch = Dispatch::always;
};

constexpr std::uint32_t window_bit(WindowRole role) noexcept {
    return std::uint32_t{1} << static_cast<unsigned>(role);
}
inline constexpr std::uint32_t kAnyWindow = 0xFFFFFFFFu;

// The rows in the order they are tried.
std::span<const RoutingRow> routing_table() noexcept;

bool row_matches(const RoutingRow& row, const LoopMessage& message,
                 const RegisteredMessages& registered, const RouteFacts& facts) noexcept;

// The first matching row's action; `none` (dispatched) when no row matches.
Route route(const LoopMessage& message, const RegisteredMessages& registered,
            const RouteFacts& facts) noexcept;

// The activation message: all bits of wParam set asks the running dock to quit; 0..3 opens
// the settings window on that feature; anything else is ignored.
struct ActivationRequest {
    bool quit = false;
    std::optional<std::uint8_t> settings_feature;
    friend constexpr bool operator==(const ActivationRequest&, const ActivationRequest&) = default;
};
ActivationRequest decode_activation(std::uint64_t wparam) noexcept;

// The notification-area icon's callback carries the mouse message in the low word of lParam.
enum class TrayCallbackAction : std::uint8_t { none, open_home, show_menu };
TrayCallbackAction decode_tray_callback(std::int64_t lparam) noexcept;

}  // namespace vellora::dock
