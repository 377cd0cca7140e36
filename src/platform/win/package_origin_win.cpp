#include <windows.h>

#include "platform/win/package_origin_win.hpp"

#include "platform/win/optional_api_win.hpp"

namespace vellora::platform {

std::optional<int> staged_package_origin(const std::wstring& package_full_name) {
    auto* const fn = platform::get_staged_package_origin();
    if (!fn) {
        return std::nullopt;
    }
    int origin = 0;
    if (fn(package_full_name.c_str(), &origin) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return origin;
}

}  // namespace vellora::platform
