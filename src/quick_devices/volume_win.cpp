/*
 * Controls the default audio output through the Core Audio interfaces: its level, its mute state,
 * and which device it is. The volume functions open the endpoint anew on each call, so they follow
 * a change of default device. Listing and switching identify devices by their endpoint id as UTF-8
 * and compare it with default_output_device_id. A device switch is requested through the policy
 * interface and then polled until the system reports the new default. All of it uses COM, so the
 * calling thread must have COM initialised.
 */
#include <windows.h>

#include "quick_devices/volume_win.hpp"

#include <propkey.h>
#include <propsys.h>

#include "base/utf.hpp"
#include "platform/win/policy_config_win.hpp"

namespace vellora::quick_devices {
namespace {

// The endpoint's friendly name: {A45C254E-DF1C-4EFD-8020-67D146A850E0}, 14.
constexpr PROPERTYKEY kDeviceFriendlyName = {
    {0xA45C254E, 0xDF1C, 0x4EFD, {0x80, 0x20, 0x67, 0xD1, 0x46, 0xA8, 0x50, 0xE0}}, 14};

constexpr unsigned kNameCapacity = 512;
// Eight checks with a 40 ms pause after each failed one: about 320 ms of waiting before a switch
// counts as unconfirmed.
constexpr int kConfirmChecks = 8;
constexpr DWORD kConfirmPauseMs = 40;

Result<ComPtr<IMMDeviceEnumerator>> create_enumerator() {
    ComPtr<IMMDeviceEnumerator> devices;
    const HRESULT hr = CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_INPROC_SERVER,
                                        __uuidof(IMMDeviceEnumerator), devices.put_void());
    if (FAILED(hr) || !devices) {
        return com_error(hr);
    }
    return devices;
}

// The id a device reports, when it reports a well-formed one.
std::optional<std::string> device_id(IMMDevice* device) {
    UniqueCoTaskString id;
    if (FAILED(device->GetId(id.put())) || id.get() == nullptr) {
        return std::nullopt;
    }
    // The id is a key for lookups and comparisons, so it is not converted lossily as the display
    // name is; altered text would no longer find the device.
    return utf16_to_utf8(from_wide(id.get()));
}

// Any failure gives the placeholder name, so a device with an unreadable name still appears in the
// list and can be chosen.
std::string friendly_name(IMMDevice* device) {
    ComPtr<IPropertyStore> store;
    if (FAILED(device->OpenPropertyStore(STGM_READ, store.put())) || !store) {
        return kUnnamedOutput;
    }
    UniquePropVariant value;
    if (FAILED(store->GetValue(kDeviceFriendlyName, value.put()))) {
        return kUnnamedOutput;
    }
    const std::optional<std::wstring> name = propvariant_to_text(value.get(), kNameCapacity);
    if (!name) {
        return kUnnamedOutput;
    }
    return utf16_to_utf8_lossy(from_wide(*name));
}

}  // namespace

Result<ComPtr<IAudioEndpointVolume>> open_endpoint_volume() {
    VELLORA_ASSIGN_OR_RETURN(const ComPtr<IMMDeviceEnumerator> devices, create_enumerator());
    ComPtr<IMMDevice> device;
    // The multimedia role is the one meant by "default" here; default_output_device_id asks for
    // the same role.
    HRESULT hr = devices->GetDefaultAudioEndpoint(eRender, eMultimedia, device.put());
    if (FAILED(hr) || !device) {
        return com_error(hr);
    }
    ComPtr<IAudioEndpointVolume> volume;
    hr = device->Activate(__uuidof(IAudioEndpointVolume), CLSCTX_INPROC_SERVER, nullptr,
                          volume.put_void());
    if (FAILED(hr) || !volume) {
        return com_error(hr);
    }
    return volume;
}

// Clamps on its own, so a caller holding an open endpoint can pass an unchecked level.
Result<void> set_endpoint_volume(IAudioEndpointVolume* volume, float level) {
    if (volume == nullptr) {
        return Error(kEPointer);
    }
    const HRESULT hr = volume->SetMasterVolumeLevelScalar(clamp_volume_level(level), nullptr);
    if (FAILED(hr)) {
        return com_error(hr);
    }
    return {};
}

Result<void> set_master_volume(float level) {
    VELLORA_ASSIGN_OR_RETURN(const ComPtr<IAudioEndpointVolume> volume, open_endpoint_volume());
    return set_endpoint_volume(volume.get(), level);
}

// Level and mute come from the same opened endpoint, so they describe one device even if the
// default changes in between. If either read fails, no partial state is returned.
Result<VolumeState> read_master_volume() {
    VELLORA_ASSIGN_OR_RETURN(const ComPtr<IAudioEndpointVolume> volume, open_endpoint_volume());
    VolumeState state;
    HRESULT hr = volume->GetMasterVolumeLevelScalar(&state.level);
    if (FAILED(hr)) {
        return com_error(hr);
    }
    BOOL muted = FALSE;
    hr = volume->GetMute(&muted);
    if (FAILED(hr)) {
        return com_error(hr);
    }
    state.muted = muted != FALSE;
    return state;
}

// Inverts what the endpoint reports now, not a remembered state, so a mute changed elsewhere is
// taken into account.
Result<void> toggle_master_mute() {
    VELLORA_ASSIGN_OR_RETURN(const ComPtr<IAudioEndpointVolume> volume, open_endpoint_volume());
    BOOL muted = FALSE;
    HRESULT hr = volume->GetMute(&muted);
    if (FAILED(hr)) {
        return com_error(hr);
    }
    hr = volume->SetMute(muted != FALSE ? FALSE : TRUE, nullptr);
    if (FAILED(hr)) {
        return com_error(hr);
    }
    return {};
}

// Empty for a null enumerator, no default output or an unreadable id. The listing then marks no
// entry, and the switch treats it as "not this device".
std::optional<std::string> default_output_device_id(IMMDeviceEnumerator* devices) {
    if (devices == nullptr) {
        return std::nullopt;
    }
    ComPtr<IMMDevice> device;
    if (FAILED(devices->GetDefaultAudioEndpoint(eRender, eMultimedia, device.put())) || !device) {
        return std::nullopt;
    }
    return device_id(device.get());
}

Result<std::vector<OutputDevice>> list_output_devices() {
    VELLORA_ASSIGN_OR_RETURN(const ComPtr<IMMDeviceEnumerator> devices, create_enumerator());
    const std::optional<std::string> default_id = default_output_device_id(devices.get());
    ComPtr<IMMDeviceCollection> collection;
    HRESULT hr = devices->EnumAudioEndpoints(eRender, DEVICE_STATE_ACTIVE, collection.put());
    if (FAILED(hr) || !collection) {
        return com_error(hr);
    }
    UINT count = 0;
    hr = collection->GetCount(&count);
    if (FAILED(hr)) {
        return com_error(hr);
    }
    std::vector<OutputDevice> outputs;
    for (UINT i = 0; i < count; ++i) {
        ComPtr<IMMDevice> device;
        // A single device that fails is skipped, perhaps unplugged since the enumeration, while a
        // failure of the collection itself fails the list.
        if (FAILED(collection->Item(i, device.put())) || !device) {
            continue;
        }
        std::optional<std::string> id = device_id(device.get());
        // Without an id the entry could be neither marked as default nor switched to.
        if (!id) {
            continue;
        }
        // The false is a placeholder: arrange_output_devices sets the mark for every entry.
        outputs.push_back(OutputDevice{std::move(*id), friendly_name(device.get()), false});
    }
    arrange_output_devices(outputs, default_id);
    return outputs;
}

// An error means a step failed; false means the device is not active or the change was not
// confirmed in time.
Result<bool> set_default_output_device(const std::string& id) {
    const std::optional<std::u16string> wide_id = utf8_to_utf16(id);
    if (!wide_id) {
        return Error(kEInvalidArg);
    }
    const std::wstring target = to_wide(*wide_id);
    VELLORA_ASSIGN_OR_RETURN(const ComPtr<IMMDeviceEnumerator> devices, create_enumerator());
    ComPtr<IMMDevice> device;
    HRESULT hr = devices->GetDevice(target.c_str(), device.put());
    if (FAILED(hr) || !device) {
        return com_error(hr);
    }
    DWORD state = 0;
    hr = device->GetState(&state);
    if (FAILED(hr)) {
        return com_error(hr);
    }
    // GetDevice also finds devices that are disabled or unplugged, so being found is not enough to
    // be made the default.
    if ((state & DEVICE_STATE_ACTIVE) == 0) {
        return false;
    }
    // An empty optional equals no string, so an unreadable default goes on to the switch. When the
    // device already is the default, the policy interface is not used at all.
    if (default_output_device_id(devices.get()) == id) {
        return true;
    }
    namespace pc = platform::policy_config;
    ComPtr<pc::IPolicyConfig> policy;
    hr = CoCreateInstance(pc::kPolicyConfigClient, nullptr, CLSCTX_INPROC_SERVER,
                          pc::kIidPolicyConfig, policy.put_void());
    if (FAILED(hr) || !policy) {
        return com_error(hr);
    }
    // The system's own sound settings move the console role along with the multimedia one;
    // leaving it behind would let programs that follow the console default keep the old output.
    for (const ERole role : {eConsole, eMultimedia}) {
        // The roles are set one by one; if the second call fails, the console role has already
        // moved.
        hr = policy->SetDefaultEndpoint(target.c_str(), role);
        if (FAILED(hr)) {
            return com_error(hr);
        }
    }
    // The new default may not show at once after the calls succeed, so it is asked for repeatedly.
    // The first check comes before any pause, and a change that is already visible costs no wait.
    for (int check = 0; check < kConfirmChecks; ++check) {
        if (default_output_device_id(devices.get()) == id) {
            return true;
        }
        Sleep(kConfirmPauseMs);
    }
    return false;
}

}  // namespace vellora::quick_devices
