/*
 * Wraps single window requests whose outcome the system may refuse, reporting it as a bool, in the
 * caller's flag or not at all.
 */
#include "windowing/window_helpers_win.hpp"

#include <dwmapi.h>

#include "base/win_error_win.hpp"

namespace vellora::windowing {

bool activate_window(HWND window) noexcept {
    if (!IsWindowVisible(window)) {
        return false;
    }
    // The asynchronous call does not wait for a window whose thread hangs.
    if (IsIconic(window) && !ShowWindowAsync(window, SW_RESTORE)) {
        return false;
    }
    HWND target = window;
    // Returns the window itself when it has no popup.
    HWND popup = GetLastActivePopup(window);
    if (!IsWindowEnabled(window) && popup && IsWindowVisible(popup)) {
        target = popup;
    }
    if (SetForegroundWindow(target)) {
        return true;
    }
    // A refused request still counts when the target was in front already.
    return GetForegroundWindow() == target;
}

void request_repaint(HWND window, bool& repaint_pending) noexcept {
    // The caller must clear the flag after painting, or no further request goes out.
    if (!repaint_pending) {
        repaint_pending = InvalidateRect(window, nullptr, FALSE) != FALSE;
    }
}

void set_dwm_attribute(HWND window, DWORD attribute, std::uint32_t value) noexcept {
    const HRESULT hr = DwmSetWindowAttribute(window, attribute, &value, sizeof(value));
    if (FAILED(hr)) {
        // Fetch (and so release) the thread's error information; the failure itself is ignored.
        static_cast<void>(error_from_hresult(static_cast<HResult>(hr)));
    }
}

}  // namespace vellora::windowing
