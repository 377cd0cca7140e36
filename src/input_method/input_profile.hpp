#pragma once
// The window the user types in and the input profiles the system offers it, as the dock's
// input-method menu captures them when it opens and carries them in its commands. Window and
// layout handles are kept as integers so the records pass through portable code.

#include <cstdint>
#include <string>

#include "base/guid.hpp"

namespace vellora::input_method {

struct FocusTarget {
    bool present = false;  // false without a foreground window; the rest is then meaningless
    std::uintptr_t foreground_window = 0;
    // The foreground thread's focus window when it lies in the foreground window's tree, else
    // the foreground window.
    std::uintptr_t focus_window = 0;
    std::uint32_t focus_thread = 0;
    friend bool operator==(const FocusTarget&, const FocusTarget&) = default;
};

// One enabled input profile, kept as the text services returned it so that it can be
// activated again exactly.
struct InputProfile {
    std::string display_name;
    std::uint32_t profile_type = 0;  // 1 input processor, 2 keyboard layout
    std::uint16_t language_id = 0;
    Guid clsid;
    Guid profile;
    Guid category;
    std::uintptr_t substitute_layout = 0;
    std::uint32_t capabilities = 0;
    std::uintptr_t keyboard_layout = 0;
    std::uint32_t flags = 0;
    bool active = false;
    friend bool operator==(const InputProfile&, const InputProfile&) = default;
};

}  // namespace vellora::input_method
