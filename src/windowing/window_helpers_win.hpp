#pragma once
// Small window helpers shared across the program; none keeps state of its own.

#include <windows.h>

#include <cstdint>

namespace vellora::windowing {

// DWM attribute numbers the program sets (newer than some SDK headers).
inline constexpr DWORD kDwmWindowCornerPreference = 33;  // DWMWA_WINDOW_CORNER_PREFERENCE
inline constexpr DWORD kDwmBorderColor = 34;             // DWMWA_BORDER_COLOR
inline constexpr std::uint32_t kDwmCornerDoNotRound = 1;
inline constexpr std::uint32_t kDwmColorNone = 0xFFFFFFFE;

// Brings a visible window to the foreground, restoring it first when minimised; a disabled
// window hands over to its visible last active popup. True when the target is now in front.
bool activate_window(HWND window) noexcept;

// Asks for a WM_PAINT unless one is pending already: InvalidateRect of the whole client area
// without erasing, only while the flag is clear; the flag then records whether that worked.
void request_repaint(HWND window, bool& repaint_pending) noexcept;

// DwmSetWindowAttribute with a 4-byte value; a failure is ignored (older systems and Wine
// lack some attributes, and none of them is essential).
void set_dwm_attribute(HWND window, DWORD attribute, std::uint32_t value) noexcept;

}  // namespace vellora::windowing
