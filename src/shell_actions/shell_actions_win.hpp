#pragma once
// The synchronous system actions of the dock's menus and buttons: closing one window, the
// shell's Properties dialog, the clipboard, the recycle bin, sleep and key sequences.

#include <windows.h>

#include <cstdint>
#include <span>
#include <string_view>

#include "base/error.hpp"
#include "shell/window_entry.hpp"

namespace vellora::shell_actions {

// WM_CLOSE to the window when it still belongs to the entry's process.
bool close_window(const shell::WindowEntry& entry);

// The shell's Properties dialog of a file; it stays open after the call returns.
Result<void> open_properties(HWND owner, std::string_view path);

// The text as CF_UNICODETEXT (with its terminating NUL) on the clipboard.
Result<void> copy_text_to_clipboard(HWND owner, std::string_view text);

// Empties the recycle bin of every drive; the shell asks the user to confirm.
Result<void> empty_recycle_bin(HWND owner);

// Puts the computer to sleep (not hibernation), wake events enabled.
bool sleep_computer();

// True when every key event was inserted.
bool send_keys(std::span<const std::uint16_t> sequence);

// Ctrl+Shift+Esc, only while none of Control, Shift, Alt and the Windows keys is held.
bool open_task_manager_keys();

bool press_win_key();
bool press_win_combo(std::uint16_t virtual_key);

}  // namespace vellora::shell_actions
