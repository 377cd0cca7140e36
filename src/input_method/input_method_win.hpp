#pragma once
// The input-method indicator's reads and switches on Windows: the window the user types in, its
// input method through the IME manager's WM_IME_CONTROL messages (each bounded to 32 ms, so a
// hung window costs little and reads as undetermined), and the input profiles through the text
// services, whose objects are made for each call and released before it returns. Call on a
// thread with COM initialised.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "input_method/input_mode.hpp"
#include "input_method/input_profile.hpp"

namespace vellora::input_method {

// Not present without a foreground window.
FocusTarget read_focus_target();

// Undetermined for a layout that is not Chinese, without an IME window or when it does not
// answer in time.
ImeState read_ime_state(std::uintptr_t focus_window, std::uint32_t focus_thread);

// The letter the indicator shows for the target's keyboard layout and input method.
std::optional<std::string_view> input_mode_letter(const FocusTarget& target);

// 0 English, 1 Chinese, 2 undetermined.
std::uint8_t current_input_mode(const FocusTarget& target);

// True when the target's window ends up in the requested mode; false when it is no longer the
// typing window or its input method does not answer.
bool set_input_mode(const FocusTarget& target, bool chinese);

// The enabled keyboard layouts and keyboard input processors, in the system's order, named and
// with the active one marked.
Result<std::vector<InputProfile>> list_input_profiles();

// False (no error) when the target is no longer the typing window.
Result<bool> activate_input_profile(const FocusTarget& target, const InputProfile& profile);

}  // namespace vellora::input_method
