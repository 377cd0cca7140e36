#pragma once
// The dock window's application desktop toolbar registration (the strip of the screen the dock
// reserves at the bottom of its monitor).

#include <windows.h>

#include <cstdint>
#include <optional>

#include "app_runtime/appbar_rules.hpp"
#include "base/unique_handle_win.hpp"

namespace vellora::app_runtime {

// A window's registration as an application desktop toolbar, ended when its owner goes.
struct AppBarRegistrationTraits {
    using Handle = HWND;
    static Handle invalid() noexcept { return nullptr; }
    static void close(Handle window) noexcept;
};
using UniqueAppBarRegistration = UniqueHandle<AppBarRegistrationTraits>;

// Dropping a state that is still registered ends the registration.
struct AppBarState {
    AppBarRecord record;  // last request, last set rectangle, callback message, registered
    HWND window = nullptr;
    UniqueAppBarRegistration registration;  // set while the shell knows the bar
};

// Registers "Vellora.Vesk.AppBar" for the dock window; nothing is sent to the shell yet.
AppBarState new_appbar_state(HWND dock_window);

// Reserves height pixels at the bottom of the monitor rectangle; returns the rectangle the shell
// last accepted, or nothing while the bar cannot be registered.
std::optional<PixelRect> update_appbar(AppBarState& state, const PixelRect& monitor,
                                       std::int32_t height);

// ABM_REMOVE when registered.
void remove_appbar(AppBarState& state);

}  // namespace vellora::app_runtime
