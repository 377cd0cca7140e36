#pragma once
// What the input-method indicator decides: the letter for the typing window's keyboard layout
// and input method, switching a Chinese input method between Chinese and English input, and the
// rules for the input profiles the menu lists and activates. The system is reached through the
// small interfaces below, so every rule here runs without it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "input_method/input_profile.hpp"

namespace vellora::input_method {

// Primary language ids: the low 10 bits of a keyboard layout's low word.
inline constexpr std::uint16_t kLanguageChinese = 0x04;
inline constexpr std::uint16_t kLanguageEnglish = 0x09;
inline constexpr std::uint16_t kLanguageJapanese = 0x11;
inline constexpr std::uint16_t kLanguageKorean = 0x12;

// The conversion mode's bit for native (here: Chinese) characters.
inline constexpr std::uint32_t kConversionNative = 0x1;

inline constexpr std::uint32_t kProfileInputProcessor = 1;
inline constexpr std::uint32_t kProfileKeyboardLayout = 2;
inline constexpr std::uint32_t kProfileEnabled = 0x2;
inline constexpr std::uint32_t kProfileSubstitutedByInputProcessor = 0x4;
// The text services' keyboard category, {34745C63-B2F0-4784-8B67-5E12C8701A31}.
inline constexpr Guid kKeyboardCategory{
    0x34745C63, 0xB2F0, 0x4784, {0x8B, 0x67, 0x5E, 0x12, 0xC8, 0x70, 0x1A, 0x31}};

struct ImeState {
    enum Open : std::uint8_t { kClosed = 0, kOpen = 1, kUndetermined = 2 };
    std::uintptr_t ime_window = 0;
    std::uint8_t open = kUndetermined;
    std::uint32_t conversion_mode = 0;  // 0 while closed
    friend bool operator==(const ImeState&, const ImeState&) = default;
};

enum InputMode : std::uint8_t { kModeEnglish = 0, kModeChinese = 1, kModeUndetermined = 2 };

std::uint16_t primary_language(std::uintptr_t keyboard_layout);

// English when closed or open without the native bit, Chinese when open with it.
std::uint8_t current_input_mode(const ImeState& ime);

// The indicator's letter for a layout's primary language; the input method decides for
// Chinese. None for an undetermined Chinese input method and for other languages.
std::optional<std::string_view> input_mode_letter_for(std::uint16_t language, const ImeState& ime);

// What switching asks of the system: the typing window as it is now, its input method's state,
// and the two messages that change it.
class ImeControl {
  public:
    virtual ~ImeControl() = default;
    virtual FocusTarget read_focus_target() = 0;
    virtual ImeState read_ime_state(const FocusTarget& target) = 0;
    virtual void send_open_status(std::uintptr_t ime_window, bool open) = 0;
    virtual void send_conversion_mode(std::uintptr_t ime_window, std::uint32_t mode) = 0;
};

// Switches the target's input method to Chinese or English input (English by closing it);
// true when the window ends up in that mode. False, with nothing sent, when the typing window is
// no longer the target.
bool set_input_mode(ImeControl& control, const FocusTarget& target, bool chinese);

// Same type, language, CLSID and profile GUID; keyboard layouts also the same layout handle.
bool same_input_profile(const InputProfile& a, const InputProfile& b);

// The menu lists enabled keyboard layouts not replaced by an input processor, and enabled
// keyboard input processors.
bool listed_input_profile(const InputProfile& profile);

// A profile's name when the system gives none: the language's name, or its id as four
// upper-case hex digits; keyboard layouts add " · " and the layout handle's low 32 bits as
// eight upper-case hex digits.
std::string fallback_profile_name(const InputProfile& profile,
                                  std::optional<std::string> language_name);

// What activation asks of the text services.
class ProfileManager {
  public:
    virtual ~ProfileManager() = default;
    virtual Result<void> activate(const InputProfile& profile) = 0;
    virtual Result<std::uint16_t> current_language() = 0;
    virtual Result<void> change_language(std::uint16_t language) = 0;
    virtual Result<InputProfile> active_keyboard_profile() = 0;
};

// Activates the profile for the session, switching the input language to the profile's first
// when a direct activation fails, and back again when that does not help either. True when the
// profile is active afterwards.
Result<bool> activate_profile_with(ProfileManager& manager, const InputProfile& profile);

}  // namespace vellora::input_method
