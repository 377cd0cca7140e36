/*
 * Loads the named DLL from System32; on failure the handle stays null.
 */
#include "platform/win/dynamic_library_win.hpp"

namespace vellora::platform {

DynamicLibrary::DynamicLibrary(const wchar_t* system_dll_name) noexcept
    : module_(LoadLibraryExW(system_dll_name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {}

}  // namespace vellora::platform
