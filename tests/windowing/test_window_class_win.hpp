#pragma once
// The dock window class registered once for the whole test program, and a message pump.

#include <windows.h>

#include "windowing/window_class_win.hpp"

namespace vellora::windowing::testing {

inline HINSTANCE dock_class_instance() {
    static const HINSTANCE instance = [] {
        auto r = register_dock_window_class();
        return r.ok() ? *r : nullptr;
    }();
    return instance;
}

// Dispatches whatever is queued for this thread.
inline void pump_messages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

inline LONG_PTR ex_style(HWND w) {
    return GetWindowLongPtrW(w, GWL_EXSTYLE);
}

inline std::wstring window_title(HWND w) {
    wchar_t buffer[256] = {};
    GetWindowTextW(w, buffer, 256);
    return buffer;
}

}  // namespace vellora::windowing::testing
