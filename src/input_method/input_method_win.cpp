#include <windows.h>

#include "input_method/input_method_win.hpp"

#include <imm.h>
#include <msctf.h>

#include <string>
#include <utility>

#include "base/com_win.hpp"
#include "base/utf.hpp"
#include "platform/win/text_services_win.hpp"
#include "shell/jump_list_win.hpp"

namespace vellora::input_method {

namespace {

namespace tsf = platform::text_services;

constexpr UINT kImeAnswerTimeoutMs = 32;
constexpr WPARAM kImcGetConversionMode = 0x1;
constexpr WPARAM kImcSetConversionMode = 0x2;
constexpr WPARAM kImcGetOpenStatus = 0x5;
constexpr WPARAM kImcSetOpenStatus = 0x6;

HWND hwnd_of(std::uintptr_t w) {
    return reinterpret_cast<HWND>(w);
}

std::uintptr_t handle_value(const void* h) {
    return reinterpret_cast<std::uintptr_t>(h);
}

// The answer of the IME window, none when the send failed or timed out.
std::optional<LRESULT> ime_control(HWND ime_window, WPARAM command, LPARAM value = 0) {
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutW(ime_window, WM_IME_CONTROL, command, value,
                            SMTO_BLOCK | SMTO_ABORTIFHUNG | SMTO_ERRORONEXIT, kImeAnswerTimeoutMs,
                            &answer) == 0) {
        return std::nullopt;
    }
    return static_cast<LRESULT>(answer);
}

class WindowsImeControl final : public ImeControl {
  public:
    FocusTarget read_focus_target() override { return input_method::read_focus_target(); }
    ImeState read_ime_state(const FocusTarget& target) override {
        return input_method::read_ime_state(target.focus_window, target.focus_thread);
    }
    void send_open_status(std::uintptr_t ime_window, bool open) override {
        (void)ime_control(hwnd_of(ime_window), kImcSetOpenStatus, open ? 1 : 0);
    }
    void send_conversion_mode(std::uintptr_t ime_window, std::uint32_t mode) override {
        (void)ime_control(hwnd_of(ime_window), kImcSetConversionMode, static_cast<LPARAM>(mode));
    }
};

Guid guid_of(const GUID& g) {
    Guid out{g.Data1, g.Data2, g.Data3, {}};
    for (std::size_t i = 0; i < out.data4.size(); ++i) {
        out.data4[i] = g.Data4[i];
    }
    return out;
}

GUID win_guid(const Guid& g) {
    GUID out{g.data1, g.data2, g.data3, {}};
    for (std::size_t i = 0; i < g.data4.size(); ++i) {
        out.Data4[i] = g.data4[i];
    }
    return out;
}

InputProfile profile_of(const TF_INPUTPROCESSORPROFILE& p) {
    InputProfile out;
    out.profile_type = p.dwProfileType;
    out.language_id = p.langid;
    out.clsid = guid_of(p.clsid);
    out.profile = guid_of(p.guidProfile);
    out.category = guid_of(p.catid);
    out.substitute_layout = handle_value(p.hklSubstitute);
    out.capabilities = p.dwCaps;
    out.keyboard_layout = handle_value(p.hkl);
    out.flags = p.dwFlags;
    return out;
}

std::string utf8_of(const wchar_t* text, std::size_t length) {
    return utf16_to_utf8_lossy(
        std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}

Error hresult_error(HRESULT hr, const char* what) {
    return Error(static_cast<HResult>(hr), what);
}

struct TextServices {
    ComPtr<ITfInputProcessorProfiles> profiles;
    ComPtr<ITfInputProcessorProfileMgr> manager;
};

Result<TextServices> open_text_services() {
    TextServices ts;
    const HRESULT hr =
        CoCreateInstance(CLSID_TF_InputProcessorProfiles, nullptr, CLSCTX_INPROC_SERVER,
                         IID_ITfInputProcessorProfiles, ts.profiles.put_void());
    if (FAILED(hr)) {
        return hresult_error(hr, "creating the input profiles object");
    }
    if (!ts.profiles) {
        return Error(kEPointer, "creating the input profiles object");
    }
    auto manager = ts.profiles.query<ITfInputProcessorProfileMgr>(IID_ITfInputProcessorProfileMgr);
    if (!manager.ok()) {
        return std::move(manager).error().with_context("asking for the input profile manager");
    }
    ts.manager = std::move(manager).value();
    return ts;
}

std::optional<InputProfile> active_keyboard(ITfInputProcessorProfileMgr* manager, HRESULT& hr) {
    TF_INPUTPROCESSORPROFILE active{};
    hr = manager->GetActiveProfile(GUID_TFCAT_TIP_KEYBOARD, &active);
    if (FAILED(hr)) {
        return std::nullopt;
    }
    return profile_of(active);
}

std::optional<std::string> language_name(std::uint16_t language) {
    wchar_t name[128] = {};
    const int units = GetLocaleInfoW(MAKELCID(language, SORT_DEFAULT), LOCALE_SLANGUAGE, name, 128);
    if (units < 2) {
        return std::nullopt;
    }
    return utf8_of(name, static_cast<std::size_t>(units - 1));
}

std::string profile_name(ITfInputProcessorProfiles* profiles, const InputProfile& p) {
    std::optional<std::string> described;
    if (p.profile_type == kProfileKeyboardLayout) {
        wchar_t text[128] = {};
        const UINT units = ImmGetDescriptionW(reinterpret_cast<HKL>(p.keyboard_layout), text, 128);
        if (units > 0) {
            described = utf8_of(text, std::min<std::size_t>(units, 127));
        }
    } else {
        UniqueBstr text;
        const GUID clsid = win_guid(p.clsid);
        const GUID profile = win_guid(p.profile);
        if (SUCCEEDED(profiles->GetLanguageProfileDescription(clsid, p.language_id, profile,
                                                              text.put())) &&
            text.get() != nullptr) {
            described =
                shell::resolve_indirect_string(utf8_of(text.get(), SysStringLen(text.get())));
        }
    }
    if (described && !described->empty()) {
        return std::move(*described);
    }
    return fallback_profile_name(p, language_name(p.language_id));
}

class WindowsProfileManager final : public ProfileManager {
  public:
    explicit WindowsProfileManager(TextServices& ts) : ts_(ts) {}
    Result<void> activate(const InputProfile& p) override {
        const GUID clsid = win_guid(p.clsid);
        const GUID profile = win_guid(p.profile);
        const HKL layout = p.profile_type == kProfileKeyboardLayout
                               ? reinterpret_cast<HKL>(p.keyboard_layout)
                               : nullptr;
        const HRESULT hr = ts_.manager->ActivateProfile(p.profile_type, p.language_id, clsid,
                                                        profile, layout, tsf::kActivateForSession);
        if (FAILED(hr)) {
            return hresult_error(hr, "activating the input profile");
        }
        return {};
    }
    Result<std::uint16_t> current_language() override {
        LANGID language = 0;
        const HRESULT hr = ts_.profiles->GetCurrentLanguage(&language);
        if (FAILED(hr)) {
            return hresult_error(hr, "reading the input language");
        }
        return static_cast<std::uint16_t>(language);
    }
    Result<void> change_language(std::uint16_t language) override {
        const HRESULT hr = ts_.profiles->ChangeCurrentLanguage(language);
        if (FAILED(hr)) {
            return hresult_error(hr, "changing the input language");
        }
        return {};
    }
    Result<InputProfile> active_keyboard_profile() override {
        HRESULT hr = S_OK;
        std::optional<InputProfile> active = active_keyboard(ts_.manager.get(), hr);
        if (!active) {
            return hresult_error(hr, "reading the active input profile");
        }
        return std::move(*active);
    }

  private:
    TextServices& ts_;
};

}  // namespace

FocusTarget read_focus_target() {
    FocusTarget target;
    const HWND foreground = GetForegroundWindow();
    if (foreground == nullptr) {
        return target;
    }
    HWND focus = foreground;
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    const DWORD foreground_thread = GetWindowThreadProcessId(foreground, nullptr);
    if (foreground_thread != 0 && GetGUIThreadInfo(foreground_thread, &info) &&
        info.hwndFocus != nullptr && GetAncestor(info.hwndFocus, GA_ROOT) == foreground) {
        focus = info.hwndFocus;
    }
    target.present = true;
    target.foreground_window = handle_value(foreground);
    target.focus_window = handle_value(focus);
    target.focus_thread = GetWindowThreadProcessId(focus, nullptr);
    return target;
}

ImeState read_ime_state(std::uintptr_t focus_window, std::uint32_t focus_thread) {
    ImeState state;
    if (primary_language(handle_value(GetKeyboardLayout(focus_thread))) != kLanguageChinese) {
        return state;
    }
    const HWND ime_window = ImmGetDefaultIMEWnd(hwnd_of(focus_window));
    if (ime_window == nullptr) {
        return state;
    }
    state.ime_window = handle_value(ime_window);
    const std::optional<LRESULT> open = ime_control(ime_window, kImcGetOpenStatus);
    if (!open) {
        return state;
    }
    if (*open == 0) {
        state.open = ImeState::kClosed;
        return state;
    }
    const std::optional<LRESULT> mode = ime_control(ime_window, kImcGetConversionMode);
    if (!mode) {
        return state;
    }
    state.open = ImeState::kOpen;
    state.conversion_mode = static_cast<std::uint32_t>(*mode);
    return state;
}

std::optional<std::string_view> input_mode_letter(const FocusTarget& target) {
    if (!target.present) {
        return std::nullopt;
    }
    const std::uint16_t language =
        primary_language(handle_value(GetKeyboardLayout(target.focus_thread)));
    const ImeState ime = language == kLanguageChinese
                             ? read_ime_state(target.focus_window, target.focus_thread)
                             : ImeState{};
    return input_mode_letter_for(language, ime);
}

std::uint8_t current_input_mode(const FocusTarget& target) {
    return input_method::current_input_mode(
        read_ime_state(target.focus_window, target.focus_thread));
}

bool set_input_mode(const FocusTarget& target, bool chinese) {
    WindowsImeControl control;
    return input_method::set_input_mode(control, target, chinese);
}

Result<std::vector<InputProfile>> list_input_profiles() {
    VELLORA_ASSIGN_OR_RETURN(TextServices ts, open_text_services());
    HRESULT active_hr = S_OK;
    const std::optional<InputProfile> active = active_keyboard(ts.manager.get(), active_hr);
    ComPtr<IEnumTfInputProcessorProfiles> enumerator;
    HRESULT hr = ts.manager->EnumProfiles(0, enumerator.put());
    if (FAILED(hr)) {
        return hresult_error(hr, "listing the input profiles");
    }
    if (!enumerator) {
        return Error(kEPointer, "listing the input profiles");
    }
    std::vector<InputProfile> listed;
    for (;;) {
        TF_INPUTPROCESSORPROFILE raw{};
        ULONG fetched = 0;
        hr = enumerator->Next(1, &raw, &fetched);
        if (FAILED(hr)) {
            return hresult_error(hr, "listing the input profiles");
        }
        if (hr != S_OK || fetched == 0) {
            break;
        }
        InputProfile profile = profile_of(raw);
        if (!listed_input_profile(profile)) {
            continue;
        }
        profile.display_name = profile_name(ts.profiles.get(), profile);
        profile.active = active && same_input_profile(profile, *active);
        listed.push_back(std::move(profile));
    }
    return listed;
}

Result<bool> activate_input_profile(const FocusTarget& target, const InputProfile& profile) {
    const FocusTarget now = read_focus_target();
    if (!now.present || now.focus_thread != target.focus_thread ||
        now.foreground_window != target.foreground_window ||
        now.focus_window != target.focus_window) {
        return false;
    }
    VELLORA_ASSIGN_OR_RETURN(TextServices ts, open_text_services());
    WindowsProfileManager manager(ts);
    return activate_profile_with(manager, profile);
}

}  // namespace vellora::input_method
