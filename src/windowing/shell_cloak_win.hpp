#pragma once
// Cloaking a shell window with the record of the cloak kept on the window itself, so the
// restore path can undo it even after the process that cloaked it has gone.

#include <windows.h>

#include <cstddef>
#include <optional>

#include "windowing/window_cloak_win.hpp"

namespace vellora::windowing {

// cloak_window, and the record written onto the window. When the record cannot be written the
// cloak is undone at once and none is returned: no cloak may exist that nothing can find.
std::optional<WindowCloak> cloak_shell_window(HWND window, bool also_no_activate = false) noexcept;

// uncloak_window and the record removed.
void uncloak_shell_window(const WindowCloak& cloak) noexcept;

// Undoes every cloak still recorded on a top-level window (or on the given window), for
// windows that still belong to the recorded process; removes the records. Returns how many
// windows were restored.
std::size_t recover_shell_cloaks() noexcept;
bool recover_shell_cloak(HWND window) noexcept;

}  // namespace vellora::windowing
