#pragma once
// The shell's taskbar windows, as both the guard and the dock see them: finding them, telling
// whether the primary one shows, hiding and showing them, and undoing a cloak that a reveal
// left behind when its process died in the middle of it.

#include <windows.h>

#include <cstdint>
#include <vector>

namespace vellora::taskbar {

struct TaskbarWindow {
    HWND window = nullptr;
    DWORD process_id = 0;
};

// Every top-level "Shell_TrayWnd" of the shell's process, then every "Shell_SecondaryTrayWnd"
// of it. The shell's process owns the first "Shell_TrayWnd" found, else the shell window.
std::vector<TaskbarWindow> find_taskbar_windows();

// A "Shell_TrayWnd" exists, is visible and is not at layered alpha 0.
bool taskbar_visible();

// Shows every taskbar window that is not visible; remembers and verifies nothing.
void force_show_taskbar_windows();

// Gives back every taskbar window left layered, click-through and at alpha 0 by a reveal that
// never ended (its process killed in the middle): the recorded cloak is undone when the window
// carries one, else the click-through bit is cleared and the alpha set opaque. Returns how many
// windows were uncloaked.
std::size_t uncloak_taskbar_windows() noexcept;

}  // namespace vellora::taskbar
