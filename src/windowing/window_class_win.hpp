#pragma once
// The one window class of every window but the settings window, and the helpers that create
// and position its windows. The dock's run loop handles these windows' messages before they are
// dispatched, so the class procedure only keeps them from taking activation on a click and lets
// clicks fall through the ones marked WS_EX_TRANSPARENT.

#include <windows.h>

#include <cstdint>
#include <string_view>

#include "base/error.hpp"
#include "base/unique_handle_win.hpp"

namespace vellora::windowing {

inline constexpr wchar_t kDockWindowClass[] = L"VelloraHarborlinePrototype";

// Registers the class; the result is the module instance every later creation uses. Fails when
// the module handle or the arrow cursor cannot be had, or when RegisterClassW fails (also when
// the class is registered already).
Result<HINSTANCE> register_dock_window_class() noexcept;

LRESULT CALLBACK dock_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

// A WS_CHILD window of the class at (0, 0), 1 x 1 pixel.
Result<UniqueWindow> create_child_window(HINSTANCE instance, HWND parent, std::wstring_view title,
                                         DWORD ex_style = 0) noexcept;

// A WS_POPUP window of the class at (0, 0), 1 x 1 pixel, never activated by itself and
// without a taskbar button (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW are always added).
Result<UniqueWindow> create_popup_window(HINSTANCE instance, std::wstring_view title,
                                         DWORD extra_ex_style) noexcept;

// SetWindowPos with SWP_SHOWWINDOW | SWP_NOACTIVATE (callers pass HWND_TOPMOST).
Result<void> show_window_at(HWND window, std::int32_t x, std::int32_t y, std::int32_t width,
                            std::int32_t height, HWND insert_after) noexcept;

// SetWindowPos keeping the z-order, without activation.
Result<void> move_resize_window(HWND window, std::int32_t x, std::int32_t y, std::int32_t width,
                                std::int32_t height) noexcept;

}  // namespace vellora::windowing
