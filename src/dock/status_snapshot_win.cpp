/*
 * Reads the input letter, the mute state and the network kind from Windows and joins them with a
 * local time into one status snapshot. The reads are independent and the mute and network reads
 * turn their own failures into fallback values, so one failed service does not spoil the rest. The
 * network read tries the internet profile first and then the first connected one, and
 * `network_state` maps the result to a code. No result is kept here, so each snapshot runs the
 * reads anew.
 */
#include <windows.h>

#include "dock/status_snapshot_win.hpp"

#include <endpointvolume.h>
#include <mmdeviceapi.h>
#include <roapi.h>
#include <winstring.h>

#include <cstdint>

#include "base/com_win.hpp"
#include "input_method/input_method_win.hpp"
#include "platform/win/network_information_abi_win.hpp"
#include "platform/win/winrt_win.hpp"

namespace vellora::dock {
namespace {

namespace net = platform::network_abi;

// A failed query counts as not connected, so the search moves on to the next profile.
bool connected(net::IConnectionProfile* profile) {
    int level = net::kConnectivityNone;
    return SUCCEEDED(profile->GetNetworkConnectivityLevel(&level)) &&
           level != net::kConnectivityNone;
}

ComPtr<net::IConnectionProfile> first_connected_profile(net::INetworkInformationStatics* info) {
    ComPtr<net::IProfileVectorView> profiles;
    if (FAILED(info->GetConnectionProfiles(profiles.put())) || !profiles) {
        return {};
    }
    UINT32 size = 0;
    if (FAILED(profiles->get_Size(&size))) {
        return {};
    }
    for (UINT32 i = 0; i < size; ++i) {
        ComPtr<net::IConnectionProfile> profile;
        // A profile that cannot be fetched is passed over rather than ending the search.
        if (SUCCEEDED(profiles->GetAt(i, profile.put())) && profile && connected(profile.get())) {
            return profile;
        }
    }
    return {};
}

std::optional<NetworkProfileFacts> read_network_profile() {
    auto statics = platform::winrt::activation_factory_as<net::INetworkInformationStatics>(
        L"Windows.Networking.Connectivity.NetworkInformation", net::IID_INetworkInformationStatics);
    if (!statics.ok()) {
        return std::nullopt;
    }
    const ComPtr<net::INetworkInformationStatics> info = std::move(statics).value();
    ComPtr<net::IConnectionProfile> profile;
    // Windows can report success with a null profile when there is no internet connection, so null
    // must lead to the fallback as well.
    if (FAILED(info->GetInternetConnectionProfile(profile.put())) || !profile) {
        profile = first_connected_profile(info.get());
    }
    if (!profile) {
        return std::nullopt;
    }
    NetworkProfileFacts facts;
    auto second = profile.query<net::IConnectionProfile2>(net::IID_IConnectionProfile2);
    boolean wlan = 0;
    // If the second interface or its call fails, `wlan` stays empty, which `network_state` maps to
    // 2 rather than to 0.
    if (second.ok() && SUCCEEDED(second.value()->get_IsWlanConnectionProfile(&wlan))) {
        facts.wlan = wlan != 0;
    }
    return facts;
}

LocalTime local_time_of(const SYSTEMTIME& st) {
    LocalTime t;
    t.month = st.wMonth;
    t.day = st.wDay;
    t.weekday = st.wDayOfWeek;
    t.hour = st.wHour;
    t.minute = st.wMinute;
    t.second = st.wSecond;
    return t;
}

}  // namespace

std::string_view read_input_letter() {
    return input_method::input_mode_letter(input_method::read_focus_target()).value_or("");
}

bool read_default_endpoint_muted() {
    ComPtr<IMMDeviceEnumerator> devices;
    // Each step needs the object from the one before: enumerator, default endpoint, then its
    // volume control. A break at any point, such as a PC with no speakers, reads as not muted.
    if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                                __uuidof(IMMDeviceEnumerator), devices.put_void())) ||
        !devices) {
        return false;
    }
    ComPtr<IMMDevice> speakers;
    if (FAILED(devices->GetDefaultAudioEndpoint(eRender, eMultimedia, speakers.put())) ||
        !speakers) {
        return false;
    }
    ComPtr<IAudioEndpointVolume> volume;
    if (FAILED(speakers->Activate(__uuidof(IAudioEndpointVolume), CLSCTX_ALL, nullptr,
                                  volume.put_void())) ||
        !volume) {
        return false;
    }
    BOOL muted = FALSE;
    return SUCCEEDED(volume->GetMute(&muted)) && muted != FALSE;
}

std::uint8_t read_network_state() {
    return network_state(read_network_profile());
}

shell::StatusSnapshot read_status_snapshot(const SYSTEMTIME& local_time) {
    return make_status_snapshot(local_time_of(local_time), read_input_letter(),
                                read_default_endpoint_muted(), read_network_state());
}

shell::StatusSnapshot read_status_snapshot_now() {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    return read_status_snapshot(st);
}

}  // namespace vellora::dock
