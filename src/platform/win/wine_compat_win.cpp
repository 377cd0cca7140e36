#include "platform/win/wine_compat_win.hpp"

#include "platform/win/dynamic_library_win.hpp"

namespace vellora {

bool running_under_wine() noexcept {
    static const bool under_wine =
        find_loaded_export<const char*()>(L"ntdll.dll", "wine_get_version") != nullptr;
    return under_wine;
}

}  // namespace vellora
