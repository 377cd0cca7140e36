#pragma once
// Keyboard state polled by the painters' input loops.

namespace vellora {

// True when GetAsyncKeyState reports the virtual key as down.
bool key_is_down(int virtual_key) noexcept;

}  // namespace vellora
