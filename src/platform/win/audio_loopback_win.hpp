#pragma once
// Process-loopback activation of the audio client (Windows 10 2004 and later), which mingw-w64
// v10 does not declare. Layouts and values as documented for audioclientactivationparams.h.
// ActivateAudioInterfaceAsync itself lives in mmdevapi.dll and is resolved at run time.

#include <windows.h>
#include <mmdeviceapi.h>

#include <cstdint>

namespace vellora::platform {

// The virtual device that process-loopback activation opens.
inline constexpr wchar_t kVirtualAudioDeviceProcessLoopback[] = L"VAD\\Process_Loopback";

enum AudioClientActivationType : std::int32_t {
    kAudioClientActivationTypeDefault = 0,
    kAudioClientActivationTypeProcessLoopback = 1,
};

enum ProcessLoopbackMode : std::int32_t {
    kProcessLoopbackModeIncludeTargetProcessTree = 0,
    kProcessLoopbackModeExcludeTargetProcessTree = 1,
};

struct AudioClientProcessLoopbackParams {
    DWORD TargetProcessId;
    ProcessLoopbackMode ProcessLoopbackMode;
};

// AUDIOCLIENT_ACTIVATION_PARAMS: the type, then a union whose only member is the loopback
// parameters.
struct AudioClientActivationParams {
    AudioClientActivationType ActivationType;
    AudioClientProcessLoopbackParams ProcessLoopbackParams;
};
static_assert(sizeof(AudioClientActivationParams) == 12);

using ActivateAudioInterfaceAsyncFn =
    HRESULT WINAPI(LPCWSTR device_interface_path, REFIID riid, PROPVARIANT* activation_params,
                   IActivateAudioInterfaceCompletionHandler* handler,
                   IActivateAudioInterfaceAsyncOperation** operation);

}  // namespace vellora::platform
