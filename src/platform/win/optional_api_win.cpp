#include "platform/win/optional_api_win.hpp"

#include "platform/win/dynamic_library_win.hpp"

namespace vellora::platform {
SetThreadDpiAwarenessContextFn* set_thread_dpi_awareness_context() noexcept {
    static auto* const fn = find_loaded_export<SetThreadDpiAwarenessContextFn>(
        L"user32.dll", "SetThreadDpiAwarenessContext");
    return fn;
}

GetApplicationUserModelIdFn* get_application_user_model_id() noexcept {
    static auto* const fn = find_loaded_export<GetApplicationUserModelIdFn>(
        L"kernel32.dll", "GetApplicationUserModelId");
    return fn;
}

GetStagedPackagePathByFullNameFn* get_staged_package_path_by_full_name() noexcept {
    static auto* const fn = find_loaded_export<GetStagedPackagePathByFullNameFn>(
        L"kernel32.dll", "GetStagedPackagePathByFullName");
    return fn;
}

GetStagedPackageOriginFn* get_staged_package_origin() noexcept {
    static auto* const fn =
        find_loaded_export<GetStagedPackageOriginFn>(L"kernel32.dll", "GetStagedPackageOrigin");
    return fn;
}

WineGetVersionFn* wine_get_version() noexcept {
    static auto* const fn = find_loaded_export<WineGetVersionFn>(L"ntdll.dll", "wine_get_version");
    return fn;
}

PropVariantGetElementCountFn* prop_variant_get_element_count() noexcept {
    static auto* const fn = find_loaded_export<PropVariantGetElementCountFn>(
        L"propsys.dll", "PropVariantGetElementCount");
    return fn;
}

SetSuspendStateFn* set_suspend_state() noexcept {
    static const DynamicLibrary library(L"powrprof.dll");
    static auto* const fn = library.find<SetSuspendStateFn>("SetSuspendState");
    return fn;
}

SfcIsFileProtectedFn* sfc_is_file_protected() noexcept {
    static const DynamicLibrary library(L"sfc.dll");
    static auto* const fn = library.find<SfcIsFileProtectedFn>("SfcIsFileProtected");
    return fn;
}

ActivateAudioInterfaceAsyncFn* activate_audio_interface_async() noexcept {
    static const DynamicLibrary library(L"mmdevapi.dll");
    static auto* const fn =
        library.find<ActivateAudioInterfaceAsyncFn>("ActivateAudioInterfaceAsync");
    return fn;
}

composition_abi::CreateDispatcherQueueControllerFn* create_dispatcher_queue_controller() noexcept {
    static const DynamicLibrary library(L"CoreMessaging.dll");
    static auto* const fn = library.find<composition_abi::CreateDispatcherQueueControllerFn>(
        "CreateDispatcherQueueController");
    return fn;
}

}  // namespace vellora::platform
