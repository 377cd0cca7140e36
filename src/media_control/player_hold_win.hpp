#pragma once
// Holding the music client's window out of sight while it is commanded over its own channel
// (the client may bring its window up when it gets a command), and giving it back as it was.
// What the hold changed is also written onto the window, so a later start of the dock can undo
// it when this process ended in the middle of a hold.

#include <windows.h>

#include <cstddef>
#include <optional>

#include "base/clock.hpp"
#include "windowing/window_cloak_win.hpp"

namespace vellora::media_control {

inline constexpr wchar_t kPlayerHoldProperty[] = L"Vellora.PlayerHold";
inline constexpr wchar_t kPlayerWindowClass[] = L"OrpheusBrowserHost";

struct PlayerWindowHold {
    // None when the window was the visible, not minimised foreground window: then the hold
    // changes nothing.
    std::optional<windowing::WindowCloak> cloak;
    HWND window = nullptr;
    HWND foreground = nullptr;
    HWND previous = nullptr;  // the window above the player in z-order, may be null
    DWORD process_id = 0;
    bool was_visible = false;
    bool was_minimised = false;
    bool hidden_by_us = false;
    bool disabled_by_us = false;
};

bool window_of_process(HWND window, DWORD process_id) noexcept;

// Notes the window's state and cloaks and disables it when it is not in front of the user.
// The client build without the IPC channel is started with a command line, which restores a
// minimised window: such a window is hidden as well. None when a step failed (what was done is
// undone).
std::optional<PlayerWindowHold> hold_player_window(HWND window, DWORD process_id, bool ipc_capable,
                                                   Clock& clock) noexcept;

// Hides the held window and waits up to 200 ms for it to go; false when it stays visible.
bool hide_player_window(PlayerWindowHold& hold, Clock& clock) noexcept;

void keep_player_window_hidden(const PlayerWindowHold& hold) noexcept;

// Puts the window back as the hold found it and removes the cloak; a window that has left the
// player's process only loses the cloak.
void release_player_window(PlayerWindowHold& hold, Clock& clock) noexcept;

// Undoes what a hold recorded on the client's windows and did not give back (the process that
// held them ended first). Returns how many windows were restored.
std::size_t recover_player_windows() noexcept;
bool recover_player_window(HWND window) noexcept;

}  // namespace vellora::media_control
