#pragma once
// Making a window of another process invisible and click-through for a while, and putting it
// back exactly as it was. Safe on worker threads: nothing is kept but the returned record.

#include <windows.h>

#include <cstdint>
#include <optional>

namespace vellora::windowing {

// What a cloak changed. A plain value that owns nothing; hand it to uncloak_window once.
struct WindowCloak {
    bool had_layered_attributes = false;  // the next three fields hold the old attributes
    COLORREF color_key = 0;
    BYTE alpha = 0;
    DWORD layered_flags = 0;
    HWND window = nullptr;
    LONG_PTR old_ex_style = 0;
    LONG_PTR added_bits = 0;  // of WS_EX_LAYERED, WS_EX_TRANSPARENT, WS_EX_NOACTIVATE
    DWORD process_id = 0;     // the owner at the time of the cloak
};

// Adds WS_EX_LAYERED | WS_EX_TRANSPARENT (and WS_EX_NOACTIVATE when asked) and sets the
// constant alpha to 0. None when nothing was changed: the owner or the layered attributes could
// not be read, or the style did not stick or the alpha could not be set (then what was changed
// is put back).
std::optional<WindowCloak> cloak_window(HWND window, bool also_no_activate) noexcept;

// Puts back the layered attributes and clears only the bits the cloak added, provided the
// handle still names a window of the recorded process. Ignores every failure.
void uncloak_window(const WindowCloak& cloak) noexcept;

}  // namespace vellora::windowing
