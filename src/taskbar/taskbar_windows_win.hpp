#pragma once
// The shell's taskbar windows, as both the guard and the dock see them: finding them, telling
// whether the primary one shows, hiding and showing them, and undoing a cloak that a reveal
// left behind when its process died in the middle of it.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "taskbar/guard_protocol.hpp"
#include "taskbar/taskbar_passes.hpp"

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

// Shows or hides one taskbar window in place (no move, size, z-order or activation).
bool show_taskbar_window(HWND window);
bool hide_taskbar_window(HWND window);

// Shows every taskbar window that is not visible; remembers and verifies nothing.
void force_show_taskbar_windows();

// The taskbar windows the guard hid. Letting go of the set shows again what it still holds, so
// no way out of the guard leaves them hidden.
class HiddenTaskbarSet {
  public:
    HiddenTaskbarSet() = default;
    ~HiddenTaskbarSet();
    HiddenTaskbarSet(const HiddenTaskbarSet&) = delete;
    HiddenTaskbarSet& operator=(const HiddenTaskbarSet&) = delete;

    std::vector<TaskbarEntry> entries;
};

// One hide pass over the shell's taskbar windows into the set; a code on failure (no window,
// a failed hide, access denied).
std::optional<GuardExit> hide_taskbar_windows(HiddenTaskbarSet& set);

// Shows the set's windows again, with up to four checked passes; true (and the set emptied)
// when every one that still exists is visible.
bool show_taskbar_windows(HiddenTaskbarSet& set);

// Gives back every taskbar window left layered, click-through and at alpha 0 by a reveal that
// never ended (its process killed in the middle): the recorded cloak is undone when the window
// carries one, else the click-through bit is cleared and the alpha set opaque. Returns how many
// windows were uncloaked.
std::size_t uncloak_taskbar_windows() noexcept;

}  // namespace vellora::taskbar
