#include <windows.h>

#include "appearance/key_state_win.hpp"

namespace vellora::appearance {

bool key_is_down(int virtual_key) noexcept {
    return GetAsyncKeyState(virtual_key) < 0;
}

}  // namespace vellora::appearance
