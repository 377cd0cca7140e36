#pragma once
// Walks over the desktop's top-level windows: the app-window listing and the smaller walks
// other parts need (the music client's window, a maximised window, windows by process, a
// window's title and icon).

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/unique_handle_win.hpp"
#include "shell/window_entry.hpp"
#include "shell/window_filters.hpp"

namespace vellora::shell {

inline HWND to_hwnd(WindowHandle h) noexcept {
    return reinterpret_cast<HWND>(h);
}
inline WindowHandle to_window_handle(HWND h) noexcept {
    return reinterpret_cast<WindowHandle>(h);
}

// The app windows of the desktop, top of the Z order first, then the owned and tool windows
// that stand for their apps. Needs COM on the calling thread (window app ids).
std::vector<WindowEntry> enumerate_app_windows(bool include_hidden, bool accept_dialogs);

// GetWindowTextW into 512 units; empty on failure.
std::wstring window_title(HWND window);

// A copy of the window's icon (class icon, else WM_GETICON with a 25 ms limit, else the stock
// application icon); the caller owns it.
UniqueIcon window_icon(HWND window);

struct TrackedTitle {
    HWND window = nullptr;
    std::wstring last_title;
    std::uint32_t changes = 0;
};
// True when the title differs from the stored one (a change between two non-empty titles is
// counted); the record takes the new title.
bool window_title_changed(TrackedTitle& record);

// The NetEase Cloud Music client's main window and its process.
std::optional<std::pair<HWND, std::uint32_t>> find_music_client_windows();

// Whether a visible, uncloaked, maximised app window exists (shell windows excluded).
bool any_maximized_app_window();

struct ProcessWindows {
    std::uint32_t process_id = 0;
    std::vector<HWND> windows;  // at most 3, enumeration order
    UniqueIcon icon;            // of the first window
};
std::vector<ProcessWindows> list_app_windows_by_process(std::size_t max_processes);

// The window's class name (GetClassNameW into `capacity` units).
std::string window_class_name(HWND window, int capacity = 64);

// DWMWA_CLOAKED; 0 when the query fails.
std::uint32_t window_cloaked(HWND window);

// Shell windows: the desktop, the taskbars, and the Start and search hosts.
bool is_shell_ui_window(HWND window);

}  // namespace vellora::shell
