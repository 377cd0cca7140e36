/*
 * Registers the class that dock_window_proc serves and creates child and popup windows of it, each
 * handed back under a UniqueWindow. register_dock_window_class has to succeed before either
 * creation call, because CreateWindowExW looks the class up by name and instance. New windows
 * start hidden, since neither style includes WS_VISIBLE; show_window_at places and shows them,
 * while move_resize_window leaves a hidden window hidden.
 */
#include "windowing/window_class_win.hpp"

#include <string>

#include "base/win_error_win.hpp"

namespace vellora::windowing {
namespace {

bool usable(HANDLE h) {
    return h != nullptr && h != INVALID_HANDLE_VALUE;
}

Result<UniqueWindow> create_window(DWORD ex_style, std::wstring_view title, DWORD style,
                                   HWND parent, HINSTANCE instance) noexcept {
    // A string_view need not end in a NUL, which CreateWindowExW relies on, so the title is copied
    // first.
    const std::wstring text(title);
    // Cleared so that a code left by an earlier call cannot pass for the reason of this failure.
    SetLastError(ERROR_SUCCESS);
    HWND window = CreateWindowExW(ex_style, kDockWindowClass, text.c_str(), style, 0, 0, 1, 1,
                                  parent, nullptr, instance, nullptr);
    if (!window) {
        return last_error().with_context("CreateWindowExW");
    }
    return UniqueWindow(window);
}

}  // namespace

Result<HINSTANCE> register_dock_window_class() noexcept {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!usable(instance)) {
        return last_error();
    }
    // With a null instance this is a shared system cursor, so nothing here destroys it.
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    if (!usable(arrow)) {
        return last_error();
    }
    WNDCLASSW wc{};
    wc.style = 0;
    wc.lpfnWndProc = dock_window_proc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = instance;
    wc.hIcon = nullptr;
    wc.hCursor = arrow;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = kDockWindowClass;
    SetLastError(ERROR_SUCCESS);
    if (RegisterClassW(&wc) == 0) {
        return last_error().with_context("RegisterClassW");
    }
    return instance;
}

LRESULT CALLBACK dock_window_proc(HWND window, UINT message, WPARAM wparam,
                                  LPARAM lparam) noexcept {
    switch (message) {
        case WM_NCHITTEST:
            // The style is read at each hit test, so setting or clearing the bit on a live window
            // takes effect at once. HTTRANSPARENT passes the hit to windows below that belong to
            // the same thread.
            if (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TRANSPARENT) {
                return HTTRANSPARENT;
            }
            break;
        case WM_MOUSEACTIVATE:
            // The click itself is still delivered; MA_NOACTIVATEANDEAT would swallow it.
            return MA_NOACTIVATE;
        default:
            break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

Result<UniqueWindow> create_child_window(HINSTANCE instance, HWND parent, std::wstring_view title,
                                         DWORD ex_style) noexcept {
    return create_window(ex_style, title, WS_CHILD, parent, instance);
}

Result<UniqueWindow> create_popup_window(HINSTANCE instance, std::wstring_view title,
                                         DWORD extra_ex_style) noexcept {
    return create_window(extra_ex_style | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, title, WS_POPUP,
                         nullptr, instance);
}

Result<void> show_window_at(HWND window, std::int32_t x, std::int32_t y, std::int32_t width,
                            std::int32_t height, HWND insert_after) noexcept {
    SetLastError(ERROR_SUCCESS);
    if (!SetWindowPos(window, insert_after, x, y, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE)) {
        return last_error().with_context("SetWindowPos");
    }
    return ok_result();
}

Result<void> move_resize_window(HWND window, std::int32_t x, std::int32_t y, std::int32_t width,
                                std::int32_t height) noexcept {
    SetLastError(ERROR_SUCCESS);
    // SWP_NOZORDER makes the null insert-after handle ignored; without it null would mean HWND_TOP
    // and raise the window.
    if (!SetWindowPos(window, nullptr, x, y, width, height, SWP_NOACTIVATE | SWP_NOZORDER)) {
        return last_error().with_context("SetWindowPos");
    }
    return ok_result();
}

}  // namespace vellora::windowing
