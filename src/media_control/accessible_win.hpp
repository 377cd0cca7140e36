#pragma once
// Pressing the player's own transport button through the accessibility interface of its
// browser view. The calling thread must have COM initialised.

#include <windows.h>
#include <oleacc.h>

#include <string>
#include <vector>

#include "media_control/media_messages.hpp"

namespace vellora::media_control {

// The object's own name in UTF-8; empty on failure.
std::string read_accessible_name(IAccessible* object) noexcept;

// EnumChildWindows callback: appends the child windows of the browser view's class to the
// std::vector<HWND> that `param` points to.
BOOL CALLBACK collect_render_widgets(HWND child, LPARAM param) noexcept;

// Finds the button for the command in each render widget in turn and presses it.
bool click_player_button(HWND player_window, MediaCommand command) noexcept;

}  // namespace vellora::media_control
