#pragma once
// Opening the Start and Win+X menus next to the dock: the shell's windows are cloaked, the
// menu opened, its frame measured through UI Automation until it settles, the windows moved
// and faded in, and the moves recorded so the taskbar guard can put them back. Every cloak is
// also recorded on its window (shell_cloak_win.hpp) and always undone before a placement
// returns.

#include <windows.h>

#include <cstdint>
#include <optional>

#include "base/error.hpp"
#include "start_placement/placement_rules.hpp"

namespace vellora::start_placement {

enum class MovedState : std::uint8_t { Absent, Found, Moved };

struct MovedWindow {
    PixelRect saved;  // before the move
    HWND window = nullptr;
    DWORD process_id = 0;
    MovedState state = MovedState::Absent;
    PixelPoint moved_to;
};

struct MovedChildWindow {
    HWND child = nullptr;
    HWND parent = nullptr;
    PixelPoint saved;     // client pixels of the parent, before the move
    PixelPoint moved_to;  // client pixels of the parent
};

struct StartPlacement {
    bool placed = false;
    MovedWindow start_host;
    MovedWindow search_host;  // Absent when there is none
};

struct QuickLinkPlacement {
    bool placed = false;
    HWND popup = nullptr;
    HWND owner = nullptr;  // the popup's owner when it was placed
    MovedChildWindow bridge;
};

Result<void> set_start_icon_overhang(HWND dock, std::int32_t overhang);

// The Windows key, else SC_TASKLIST to the shell window; true when either worked.
bool open_start_by_key();
bool post_start_command();

// The window's process is StartMenuExperienceHost.exe or SearchHost.exe.
bool is_start_menu_window(HWND window);
bool start_menu_foreground();

// None when the dock's rectangle or its monitor cannot be read.
std::optional<PixelPoint> start_anchor(HWND dock, const PixelRect& frame);

StartPlacement place_start_menu(bool place, HWND dock);
QuickLinkPlacement place_quick_link_menu(HWND owner, HWND dock);

HWND find_quick_link_popup(HWND owner);

bool offset_window(MovedWindow& moved, std::int32_t dx, std::int32_t dy);
bool set_window_position(HWND window, std::int32_t x, std::int32_t y);
std::optional<PixelRect> window_rect(HWND window);

void fade_in_shell_window(MovedWindow& moved, std::int32_t slide);
void fade_in_quick_link(HWND window);

// Also undoes a cloak still recorded on the window (recover_shell_cloak).
void restore_moved_window(const MovedWindow& moved);
void restore_moved_windows(const StartPlacement& placement);
void restore_moved_child_window(const MovedChildWindow& moved);

}  // namespace vellora::start_placement
