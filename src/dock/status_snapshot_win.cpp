#include <windows.h>

#include "dock/status_snapshot_win.hpp"

#include <endpointvolume.h>
#include <imm.h>
#include <mmdeviceapi.h>
#include <roapi.h>
#include <winstring.h>

#include <cstdint>

#include "base/com_win.hpp"
#include "platform/win/network_information_abi_win.hpp"
#include "platform/win/winrt_win.hpp"

namespace vellora::dock {
namespace {

constexpr std::uint16_t kLanguageChinese = 0x04;
constexpr UINT kImeAnswerTimeoutMs = 32;
constexpr WPARAM kImcGetConversionMode = 0x1;
constexpr WPARAM kImcGetOpenStatus = 0x5;

namespace net = platform::network_abi;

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
    if (FAILED(info->GetInternetConnectionProfile(profile.put())) || !profile) {
        profile = first_connected_profile(info.get());
    }
    if (!profile) {
        return std::nullopt;
    }
    NetworkProfileFacts facts;
    auto second = profile.query<net::IConnectionProfile2>(net::IID_IConnectionProfile2);
    boolean wlan = 0;
    if (second.ok() && SUCCEEDED(second.value()->get_IsWlanConnectionProfile(&wlan))) {
        facts.wlan = wlan != 0;
    }
    return facts;
}

std::optional<LRESULT> ask_ime(HWND ime_window, WPARAM command) {
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutW(ime_window, WM_IME_CONTROL, command, 0,
                            SMTO_BLOCK | SMTO_ABORTIFHUNG | SMTO_ERRORONEXIT, kImeAnswerTimeoutMs,
                            &answer) == 0) {
        return std::nullopt;
    }
    return static_cast<LRESULT>(answer);
}

std::uint16_t primary_language(HKL layout) {
    return static_cast<std::uint16_t>(
        PRIMARYLANGID(LOWORD(static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(layout)))));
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

std::optional<FocusTarget> read_focus_target() {
    const HWND foreground = GetForegroundWindow();
    if (foreground == nullptr) {
        return std::nullopt;
    }
    FocusTarget target{foreground, foreground, 0};
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    const DWORD foreground_thread = GetWindowThreadProcessId(foreground, nullptr);
    if (foreground_thread != 0 && GetGUIThreadInfo(foreground_thread, &info) &&
        info.hwndFocus != nullptr && GetAncestor(info.hwndFocus, GA_ROOT) == foreground) {
        target.focus = info.hwndFocus;
    }
    target.thread = GetWindowThreadProcessId(target.focus, nullptr);
    return target;
}

std::optional<ImeState> read_ime_state(const FocusTarget& target) {
    if (primary_language(GetKeyboardLayout(target.thread)) != kLanguageChinese) {
        return std::nullopt;
    }
    const HWND ime_window = ImmGetDefaultIMEWnd(target.focus);
    if (ime_window == nullptr) {
        return std::nullopt;
    }
    const std::optional<LRESULT> open = ask_ime(ime_window, kImcGetOpenStatus);
    if (!open) {
        return std::nullopt;
    }
    if (*open == 0) {
        return ImeState{false, 0};
    }
    const std::optional<LRESULT> mode = ask_ime(ime_window, kImcGetConversionMode);
    if (!mode) {
        return std::nullopt;
    }
    return ImeState{true, static_cast<std::uint32_t>(*mode)};
}

std::string_view read_input_letter() {
    const std::optional<FocusTarget> target = read_focus_target();
    if (!target) {
        return {};
    }
    const std::uint16_t language = primary_language(GetKeyboardLayout(target->thread));
    const std::optional<ImeState> ime =
        language == kLanguageChinese ? read_ime_state(*target) : std::nullopt;
    return input_letter(language, ime);
}

bool read_default_endpoint_muted() {
    ComPtr<IMMDeviceEnumerator> devices;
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
