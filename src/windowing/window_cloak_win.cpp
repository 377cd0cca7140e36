/*
 * Hides a window by making it layered with alpha 0, after noting its old styles and attributes in
 * a WindowCloak. The failure path of cloak_window and uncloak_window share the same two restore
 * helpers, both behind a check of the owning process, because Windows reuses window handles.
 */
#include "windowing/window_cloak_win.hpp"

namespace vellora::windowing {
namespace {

std::optional<DWORD> owning_process(HWND window) {
    DWORD pid = 0;
    if (GetWindowThreadProcessId(window, &pid) == 0 || pid == 0) {
        return std::nullopt;
    }
    return pid;
}

// Clears what the cloak added, keeping every bit the window had before and any the window
// gained since that the cloak did not set.
void restore_style(const WindowCloak& c) {
    const LONG_PTR current = GetWindowLongPtrW(c.window, GWL_EXSTYLE);
    // With old style 0x80 the cloak adds 0x80020, and clearing that from 0x800A0 gives 0x80 again.
    // Had the window been layered before, only 0x20 would be in added_bits.
    SetWindowLongPtrW(c.window, GWL_EXSTYLE, (current & ~c.added_bits) | c.old_ex_style);
}

void restore_layered_attributes(const WindowCloak& c) {
    if (c.had_layered_attributes) {
        SetLayeredWindowAttributes(c.window, c.color_key, c.alpha, c.layered_flags);
    }
}

}  // namespace

std::optional<WindowCloak> cloak_window(HWND window, bool also_no_activate) noexcept {
    const auto pid = owning_process(window);
    if (!pid) {
        return std::nullopt;
    }
    WindowCloak c;
    c.window = window;
    c.process_id = *pid;
    c.old_ex_style = GetWindowLongPtrW(window, GWL_EXSTYLE);
    if (c.old_ex_style & WS_EX_LAYERED) {
        // Fails for windows drawn through UpdateLayeredWindow; their look could not be put back,
        // so nothing is changed.
        if (!GetLayeredWindowAttributes(window, &c.color_key, &c.alpha, &c.layered_flags)) {
            return std::nullopt;
        }
        c.had_layered_attributes = true;
    }
    LONG_PTR wanted = WS_EX_LAYERED | WS_EX_TRANSPARENT;
    if (also_no_activate) {
        wanted |= WS_EX_NOACTIVATE;
    }
    c.added_bits = wanted & ~c.old_ex_style;
    SetWindowLongPtrW(window, GWL_EXSTYLE, c.old_ex_style | wanted);
    // Reading the style back shows whether the change was accepted.
    const LONG_PTR now = GetWindowLongPtrW(window, GWL_EXSTYLE);
    if ((now & wanted) == wanted && SetLayeredWindowAttributes(window, 0, 0, LWA_ALPHA)) {
        return c;
    }
    if (owning_process(window) == c.process_id) {
        restore_layered_attributes(c);
        restore_style(c);
    }
    return std::nullopt;
}

void uncloak_window(const WindowCloak& cloak) noexcept {
    // A vanished window yields nullopt, which never equals a recorded id.
    if (owning_process(cloak.window) != cloak.process_id) {
        return;
    }
    restore_layered_attributes(cloak);
    restore_style(cloak);
}

}  // namespace vellora::windowing
