#pragma once
// How a taskbar window looks to a user, for the tests of hiding and giving it back.

#include <windows.h>

namespace vellora::testing {

// Layered with a constant alpha of 0: there, but invisible.
inline bool cloaked(HWND window) {
    BYTE alpha = 255;
    DWORD flags = 0;
    return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0 &&
           GetLayeredWindowAttributes(window, nullptr, &alpha, &flags) &&
           (flags & LWA_ALPHA) != 0 && alpha == 0;
}

// What a user sees as a taskbar: shown, opaque and clickable.
inline bool shows(HWND window) {
    return IsWindowVisible(window) && !cloaked(window) &&
           (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TRANSPARENT) == 0;
}

// What a Start reveal leaves when its process dies half-way: layered, click-through, alpha 0.
inline void cloak(HWND window) {
    SetWindowLongPtrW(window, GWL_EXSTYLE,
                      GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_LAYERED | WS_EX_TRANSPARENT);
    SetLayeredWindowAttributes(window, 0, 0, LWA_ALPHA);
}

// The "Shell_TrayWnd" of a fixture process: the newest window of the class, as the guard finds
// it; none when the process has none.
inline HWND taskbar_of(DWORD process_id) {
    HWND found = nullptr;
    while ((found = FindWindowExW(nullptr, found, L"Shell_TrayWnd", nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(found, &owner);
        if (owner == process_id) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace vellora::testing
