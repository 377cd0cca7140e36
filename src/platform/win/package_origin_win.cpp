#include "platform/win/package_origin_win.hpp"

#include <windows.h>

#include "platform/win/dynamic_library_win.hpp"

namespace vellora {

std::optional<int> staged_package_origin(const std::wstring& package_full_name) {
    using GetStagedPackageOriginFn = LONG WINAPI(PCWSTR, int*);
    static auto* const fn =
        find_loaded_export<GetStagedPackageOriginFn>(L"kernel32.dll", "GetStagedPackageOrigin");
    if (!fn) {
        return std::nullopt;
    }
    int origin = 0;
    if (fn(package_full_name.c_str(), &origin) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return origin;
}

}  // namespace vellora
