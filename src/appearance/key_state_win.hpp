#pragma once
// Keyboard state polled by the painters' input loops.

namespace vellora::appearance {

// True when GetAsyncKeyState reports the virtual key as down.
bool key_is_down(int virtual_key) noexcept;

}  // namespace vellora::appearance
