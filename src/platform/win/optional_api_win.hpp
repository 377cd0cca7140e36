#pragma once
// Every system function the program calls that Windows 10 1809, Wine or mingw-w64's import
// libraries may lack. None of them is imported statically, so vellora.exe starts on every system;
// each accessor resolves its function once and returns null where it is missing, and the caller
// takes its documented fallback. Functions of libraries every process has loaded (kernel32,
// user32, ntdll, propsys once imported) are looked up without a reference; the other libraries
// are loaded from System32 on first use and kept for the life of the process, because objects
// and callbacks they hand out may outlive any one call.

#include <windows.h>

#include "platform/win/audio_loopback_win.hpp"
#include "platform/win/composition_abi_win.hpp"

namespace vellora::platform {

// user32, Windows 10 1607.
using SetThreadDpiAwarenessContextFn = DPI_AWARENESS_CONTEXT WINAPI(DPI_AWARENESS_CONTEXT);
SetThreadDpiAwarenessContextFn* set_thread_dpi_awareness_context() noexcept;

// kernel32, Windows 8; Wine 8 aborts the process in the first two instead of failing, so
// callers ask running_under_wine first.
using GetApplicationUserModelIdFn = LONG WINAPI(HANDLE, UINT32*, PWSTR);
GetApplicationUserModelIdFn* get_application_user_model_id() noexcept;
using GetStagedPackagePathByFullNameFn = LONG WINAPI(PCWSTR, UINT32*, PWSTR);
GetStagedPackagePathByFullNameFn* get_staged_package_path_by_full_name() noexcept;
// kernel32, Windows 8.1; missing from Wine.
using GetStagedPackageOriginFn = LONG WINAPI(PCWSTR, int*);
GetStagedPackageOriginFn* get_staged_package_origin() noexcept;

// ntdll, exported by Wine only.
using WineGetVersionFn = const char*();
WineGetVersionFn* wine_get_version() noexcept;

// propsys; not declared by mingw-w64 and missing from some propsys builds.
using PropVariantGetElementCountFn = ULONG WINAPI(REFPROPVARIANT);
PropVariantGetElementCountFn* prop_variant_get_element_count() noexcept;

// powrprof; no module links its import library.
using SetSuspendStateFn = BOOLEAN WINAPI(BOOLEAN, BOOLEAN, BOOLEAN);
SetSuspendStateFn* set_suspend_state() noexcept;

// sfc; no module links its import library.
using SfcIsFileProtectedFn = BOOL WINAPI(HANDLE, LPCWSTR);
SfcIsFileProtectedFn* sfc_is_file_protected() noexcept;

// mmdevapi, Windows 8; mingw-w64 has no import library for it. The completion handler runs in
// this library's code, so it stays loaded.
ActivateAudioInterfaceAsyncFn* activate_audio_interface_async() noexcept;

// CoreMessaging, Windows 10 1709; missing from Wine. The controller's code lives there.
composition_abi::CreateDispatcherQueueControllerFn* create_dispatcher_queue_controller() noexcept;

}  // namespace vellora::platform
