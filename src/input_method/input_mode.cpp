#include "input_method/input_mode.hpp"

#include <cstdio>
#include <utility>

namespace vellora::input_method {

namespace {

bool chinese_now(const ImeState& ime) {
    return ime.open == ImeState::kOpen && (ime.conversion_mode & kConversionNative) != 0;
}

std::string hex(std::uint64_t value, int digits) {
    char text[20];
    std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

std::uint16_t primary_language(std::uintptr_t keyboard_layout) {
    return static_cast<std::uint16_t>(keyboard_layout & 0x3FF);
}

std::uint8_t current_input_mode(const ImeState& ime) {
    if (ime.open == ImeState::kUndetermined) {
        return kModeUndetermined;
    }
    return chinese_now(ime) ? kModeChinese : kModeEnglish;
}

std::optional<std::string_view> input_mode_letter_for(std::uint16_t language, const ImeState& ime) {
    switch (language) {
        case kLanguageChinese:
            switch (current_input_mode(ime)) {
                case kModeChinese:
                    return "中";
                case kModeEnglish:
                    return "英";
                default:
                    return std::nullopt;
            }
        case kLanguageEnglish:
            return "英";
        case kLanguageJapanese:
            return "日";
        case kLanguageKorean:
            return "한";
        default:
            return std::nullopt;
    }
}

bool set_input_mode(ImeControl& control, const FocusTarget& target, bool chinese) {
    const auto still_target = [&] {
        const FocusTarget now = control.read_focus_target();
        return now.present && now.focus_thread == target.focus_thread &&
               now.foreground_window == target.foreground_window &&
               now.focus_window == target.focus_window;
    };
    if (!still_target()) {
        return false;
    }
    ImeState ime = control.read_ime_state(target);
    if (ime.open == ImeState::kUndetermined) {
        return false;
    }
    if (chinese_now(ime) == chinese) {
        return true;
    }
    if (ime.ime_window != 0 && (ime.open == ImeState::kOpen) != chinese) {
        control.send_open_status(ime.ime_window, chinese);
    }
    ime = control.read_ime_state(target);
    if (ime.open == ImeState::kUndetermined) {
        return false;
    }
    if (ime.open == ImeState::kOpen &&
        ((ime.conversion_mode & kConversionNative) != 0) != chinese && still_target()) {
        const std::uint32_t mode =
            (ime.conversion_mode & ~kConversionNative) | (chinese ? kConversionNative : 0);
        control.send_conversion_mode(ime.ime_window, mode);
    }
    return current_input_mode(control.read_ime_state(target)) ==
           (chinese ? kModeChinese : kModeEnglish);
}

bool same_input_profile(const InputProfile& a, const InputProfile& b) {
    return a.profile_type == b.profile_type && a.language_id == b.language_id &&
           a.clsid == b.clsid && a.profile == b.profile &&
           (a.profile_type != kProfileKeyboardLayout || a.keyboard_layout == b.keyboard_layout);
}

bool listed_input_profile(const InputProfile& profile) {
    if ((profile.flags & kProfileEnabled) == 0) {
        return false;
    }
    switch (profile.profile_type) {
        case kProfileKeyboardLayout:
            return (profile.flags & kProfileSubstitutedByInputProcessor) == 0;
        case kProfileInputProcessor:
            return profile.category == kKeyboardCategory;
        default:
            return false;
    }
}

std::string fallback_profile_name(const InputProfile& profile,
                                  std::optional<std::string> language_name) {
    std::string name = language_name && !language_name->empty() ? std::move(*language_name)
                                                                : hex(profile.language_id, 4);
    if (profile.profile_type == kProfileKeyboardLayout) {
        name += " · ";
        name += hex(profile.keyboard_layout & 0xFFFFFFFFu, 8);
    }
    return name;
}

Result<bool> activate_profile_with(ProfileManager& manager, const InputProfile& profile) {
    Result<void> activated = manager.activate(profile);
    if (!activated.ok()) {
        VELLORA_ASSIGN_OR_RETURN(const std::uint16_t previous, manager.current_language());
        if (previous == profile.language_id) {
            return std::move(activated).error();
        }
        VELLORA_TRY(manager.change_language(profile.language_id));
        Result<void> retried = manager.activate(profile);
        if (!retried.ok()) {
            (void)manager.change_language(previous);
            return std::move(retried).error();
        }
    }
    VELLORA_ASSIGN_OR_RETURN(const InputProfile active, manager.active_keyboard_profile());
    return same_input_profile(profile, active);
}

}  // namespace vellora::input_method
