#pragma once
// What the settings window and the dock tell each other. The window writes no settings itself:
// it hands an action to the dock, which applies it and answers with a sync that carries the
// outcome as a notice.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "appearance/settings_records.hpp"

namespace vellora::app_window {

// The settings notice's kinds.
inline constexpr std::uint8_t kNoticeNeutral = 0;
inline constexpr std::uint8_t kNoticeFailure = 1;
inline constexpr std::uint8_t kNoticeSuccess = 2;

// What the settings window is told after each change.
struct MainWindowSync {
    std::string_view notice;
    std::uint8_t notice_kind = kNoticeNeutral;
    bool dock_enabled = true;
    bool taskbar_guard_running = false;
    bool launch_at_login = false;
    bool light_theme = false;
};

// What the settings window asks the dock to do; the alternatives are in code order.
namespace main_window_action {
struct DesktopClock {
    appearance::ClockConfig clock;
};
struct Quit {};
struct CloseWindow {};
struct ToggleDock {};
struct ToggleLighting {};
struct ToggleTaskbarHiding {};
struct ToggleNotificationBell {};
struct ToggleLaunchAtLogin {};
struct Theme {
    std::uint8_t theme = 0;
};
struct Season {
    appearance::SeasonKind season = appearance::SeasonKind::Auto;
};
struct WaveStyle {
    std::uint8_t style = 0;
};
struct ToggleWaveColorFromCover {};
struct LiveControls {
    appearance::Controls controls;
    bool commit = false;
};
struct Pins {
    std::vector<appearance::App> pins;
};
}  // namespace main_window_action

struct MainWindowAction {
    using Value =
        std::variant<main_window_action::DesktopClock, main_window_action::Quit,
                     main_window_action::CloseWindow, main_window_action::ToggleDock,
                     main_window_action::ToggleLighting, main_window_action::ToggleTaskbarHiding,
                     main_window_action::ToggleNotificationBell,
                     main_window_action::ToggleLaunchAtLogin, main_window_action::Theme,
                     main_window_action::Season, main_window_action::WaveStyle,
                     main_window_action::ToggleWaveColorFromCover, main_window_action::LiveControls,
                     main_window_action::Pins>;
    Value value;
    std::size_t code() const noexcept { return value.index(); }
};

}  // namespace vellora::app_window
