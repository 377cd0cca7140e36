#pragma once
// Run-time resolution of functions that Windows 10 1809, mingw-w64 or Wine may lack, so the
// program starts everywhere and each caller gets a clear "not available" value.

#include <windows.h>

#include "base/unique_handle_win.hpp"

namespace vellora::platform {

// A system DLL loaded from System32 only (never from the program folder or the search path).
class DynamicLibrary {
  public:
    DynamicLibrary() = default;
    explicit DynamicLibrary(const wchar_t* system_dll_name) noexcept;

    bool loaded() const noexcept { return module_.valid(); }
    HMODULE handle() const noexcept { return module_.get(); }

    // The named export as a function pointer of type F, or null.
    template <typename F>
    F* find(const char* name) const noexcept {
        if (!module_) {
            return nullptr;
        }
        return reinterpret_cast<F*>(reinterpret_cast<void*>(GetProcAddress(module_.get(), name)));
    }

  private:
    UniqueModule module_;
};

// An export of a DLL that every process has loaded already (kernel32, ntdll, user32, ...):
// looked up without taking a reference. Null when the module or the export is missing.
template <typename F>
F* find_loaded_export(const wchar_t* module_name, const char* name) noexcept {
    HMODULE module = GetModuleHandleW(module_name);
    if (!module) {
        return nullptr;
    }
    return reinterpret_cast<F*>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace vellora::platform
