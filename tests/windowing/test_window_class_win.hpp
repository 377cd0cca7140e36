#pragma once
// The dock window class registered once for the whole test program, and a message pump.

#include <windows.h>
#include <gtest/gtest.h>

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

inline RECT window_rect(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
}

// The dock's floating windows (drag ghost, seasonal overlay) never take a click or activation.
inline void expect_click_through_popup(HWND w) {
    constexpr LONG_PTR kClickThroughBits =
        WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT | WS_EX_TOPMOST;
    EXPECT_EQ(ex_style(w) & kClickThroughBits, kClickThroughBits);
    EXPECT_NE(GetWindowLongPtrW(w, GWL_STYLE) & WS_POPUP, 0);
    wchar_t cls[64] = {};
    GetClassNameW(w, cls, 64);
    EXPECT_STREQ(cls, L"VelloraHarborlinePrototype");
}

}  // namespace vellora::windowing::testing
