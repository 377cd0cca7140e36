/*
 * Decides which handler gets a message and whether it is dispatched afterwards, using only its
 * arguments and a constant table. Each row combines a set of windows, a message test and a
 * condition; route walks the rows in order and stops at the first that satisfies all three. The
 * matched row's dispatch rule is then applied to the concrete message, so one row can treat
 * painting differently from input. Two separate decoders turn the activation and tray callback
 * parameters into requests.
 */
#include "dock/message_routing.hpp"

#include <array>

namespace vellora::dock {

namespace {

namespace wm = win_message;
using Row = RoutingRow;
using M = RoutingRow::Message;
using C = RoutingRow::Condition;
using D = RoutingRow::Dispatch;
using A = RouteAction;

// Single-bit sets, so a row can name several windows by or-ing them: dock is role 1 and gives 2,
// runtime is role 12 and gives 4096.
constexpr std::uint32_t kDock = window_bit(WindowRole::dock);
constexpr std::uint32_t kRuntime = window_bit(WindowRole::runtime);
constexpr std::uint32_t kPreview = window_bit(WindowRole::window_preview);

constexpr Row row(std::uint32_t windows, std::uint32_t message, A action, D dispatch = D::always) {
    return Row{windows, M::fixed, message, C::none, action, dispatch};
}

// Rows that name only a window take every message of it: the handler picks the messages it
// acts on and the others are dispatched as usual, without falling through to the rows below.
constexpr Row whole_window(WindowRole role, A action, D dispatch = D::always) {
    // The 0 is a filler, since M::any does not look at the fixed message.
    return Row{window_bit(role), M::any, 0, C::none, action, dispatch};
}

// Order decides overlaps, so a row must not be moved without checking those around it. The shell
// hook row precedes the whole-window rows, or the settings window would swallow that message.
// Popup rows precede the general escape and left-release rows, so popups get those messages
// themselves. If both wheel facts hold on the dock, paging the preview beats the volume. The
// escape row needing both tray overflow and menu precedes the plain one, which would otherwise
// match every time and leave it unreachable.
constexpr std::array kRows{
    row(kDock, wm::kClose, A::end_loop, D::never),
    Row{kAnyWindow, M::shell_hook, 0, C::none, A::shell_hook, D::always},
    row(kDock, wm::kTimer, A::frame_tick),
    whole_window(WindowRole::settings, A::settings_window, D::except_settings_own),
    whole_window(WindowRole::hosted_quick_controls, A::hosted_quick_controls, D::except_paint),
    Row{kDock, M::appbar_callback, 0, C::appbar_present, A::appbar_callback, D::always},
    row(kDock, wm::kRightButtonDown, A::right_press),
    row(kDock, wm::kRightButtonUp, A::right_release),
    Row{window_bit(WindowRole::submenu) | window_bit(WindowRole::context_menu), M::any, 0, C::none,
        A::context_menu, D::always},
    whole_window(WindowRole::quick_controls, A::quick_controls),
    whole_window(WindowRole::tray_overflow, A::tray_overflow),
    whole_window(WindowRole::status_panel, A::status_panel),
    whole_window(WindowRole::message_preview, A::message_preview, D::except_paint),
    whole_window(WindowRole::media_card, A::media_card, D::except_paint),
    row(kPreview, wm::kPaint, A::blit_window_preview, D::never),
    row(kPreview, wm::kLeftButtonDown, A::window_preview_press),
    Row{kAnyWindow, M::fixed, wm::kMouseWheel, C::wheel_in_window_preview, A::page_window_preview,
        D::always},
    Row{kDock, M::fixed, wm::kMouseWheel, C::wheel_over_volume_button, A::volume_wheel, D::always},
    row(kDock, wm::kMiddleButtonDown, A::middle_press),
    row(kDock, wm::kLeftButtonDown, A::left_press),
    row(kDock, wm::kMouseMove, A::dock_mouse_move),
    row(kDock, wm::kDropFiles, A::drop_files),
    Row{kAnyWindow, M::fixed, wm::kKeyDown, C::escape_key_with_tray_overflow_and_menu,
        A::escape_menus_only, D::never},
    Row{kAnyWindow, M::fixed, wm::kKeyDown, C::escape_key, A::escape, D::always},
    row(kDock, wm::kCaptureChanged, A::capture_changed),
    row(kAnyWindow, wm::kLeftButtonUp, A::left_release),
    Row{kRuntime, M::activation, 0, C::none, A::activation, D::always},
    Row{kRuntime, M::taskbar_created, 0, C::none, A::taskbar_created, D::always},
    row(kRuntime, wm::kTrayCallback, A::tray_callback),
};

bool message_matches(const Row& r, std::uint32_t message,
                     const RegisteredMessages& registered) noexcept {
    // An id of 0 means registration failed; without the test, WM_NULL, whose value is 0, would
    // match such a row.
    const auto registered_is = [message](std::uint32_t id) { return id != 0 && id == message; };
    switch (r.message) {
        case M::any:
            return true;
        case M::fixed:
            return message == r.fixed;
        case M::shell_hook:
            return registered_is(registered.shell_hook);
        case M::activation:
            return registered_is(registered.activation);
        case M::taskbar_created:
            return registered_is(registered.taskbar_created);
        case M::appbar_callback:
            return registered_is(registered.appbar_callback);
    }
    return false;
}

// The escape tests look only at wparam, which holds a key code just for key messages; the rows
// using them therefore also fix the message to kKeyDown.
bool condition_holds(C condition, const LoopMessage& message, const RouteFacts& facts) noexcept {
    switch (condition) {
        case C::none:
            return true;
        case C::appbar_present:
            return facts.appbar_present;
        case C::wheel_in_window_preview:
            return facts.wheel_in_window_preview;
        case C::wheel_over_volume_button:
            return facts.wheel_over_volume_button;
        case C::escape_key:
            return message.wparam == win_message::kEscapeKey;
        case C::escape_key_with_tray_overflow_and_menu:
            return message.wparam == win_message::kEscapeKey && facts.tray_overflow_open &&
                   facts.context_menu_open;
    }
    return false;
}

// Takes the message as well as the rule: under except_paint a WM_PAINT gives false, while a
// WM_MOUSEMOVE on the same row gives true.
bool dispatched(D rule, std::uint32_t message) noexcept {
    switch (rule) {
        case D::always:
            return true;
        case D::never:
            return false;
        case D::except_paint:
            return message != wm::kPaint;
        case D::except_settings_own:
            return message != wm::kPaint && message != wm::kClose &&
                   message != wm::kSettingsPrivate;
    }
    return true;
}

}  // namespace

// The span refers to a constant with static lifetime, so callers may keep it.
std::span<const RoutingRow> routing_table() noexcept {
    return kRows;
}

// Window, message and condition must all hold. A dock wheel message matches the volume row's
// window and message, but still fails it while wheel_over_volume_button is false.
bool row_matches(const RoutingRow& r, const LoopMessage& message,
                 const RegisteredMessages& registered, const RouteFacts& facts) noexcept {
    return (r.windows & window_bit(message.window)) != 0 &&
           message_matches(r, message.message, registered) &&
           condition_holds(r.condition, message, facts);
}

Route route(const LoopMessage& message, const RegisteredMessages& registered,
            const RouteFacts& facts) noexcept {
    for (const RoutingRow& r : kRows) {
        if (row_matches(r, message, registered, facts)) {
            // WM_PAINT for the message preview yields its action with dispatch false; the search
            // ends here even if the handler ignores the message.
            return Route{r.action, dispatched(r.dispatch, message.message)};
        }
    }
    // A dock wheel with both wheel facts false reaches this point and is dispatched with no
    // action.
    return Route{};
}

ActivationRequest decode_activation(std::uint64_t wparam) noexcept {
    // All 64 bits must be set. A value of 0xFFFFFFFF is neither that nor at most 3, so it yields
    // an empty request, as does 4.
    if (wparam == ~std::uint64_t{0}) {
        return ActivationRequest{.quit = true, .settings_feature = std::nullopt};
    }
    if (wparam <= 3) {
        return ActivationRequest{.quit = false,
                                 .settings_feature = static_cast<std::uint8_t>(wparam)};
    }
    return ActivationRequest{};
}

TrayCallbackAction decode_tray_callback(std::int64_t lparam) noexcept {
    // Masking drops whatever the high bits carry: 0x00010202 is still a left release. Only
    // releases act, so the press before one (0x0201) gives none and a click triggers a single
    // action.
    switch (static_cast<std::uint32_t>(lparam) & 0xFFFFu) {
        case win_message::kLeftButtonUp:
            return TrayCallbackAction::open_home;
        case win_message::kRightButtonUp:
            return TrayCallbackAction::show_menu;
        default:
            return TrayCallbackAction::none;
    }
}

}  // namespace vellora::dock
