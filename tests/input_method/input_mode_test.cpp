#include "input_method/input_mode.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellora::input_method {
namespace {

constexpr std::uint32_t kAlphanumeric = 0x0;
constexpr std::uint32_t kFullShape = 0x8;  // a bit beside the native one that must survive

ImeState ime(std::uint8_t open, std::uint32_t mode = 0) {
    return ImeState{0x500, open, mode};
}

TEST(InputModeLetter, ByLanguageOpenStateAndMode) {
    const struct {
        std::uintptr_t layout;
        ImeState ime;
        std::optional<std::string_view> letter;
    } cases[] = {
        {0x08040804, ime(ImeState::kOpen, kConversionNative | kFullShape), "中"},
        {0x08040804, ime(ImeState::kOpen, kAlphanumeric), "英"},
        {0x08040804, ime(ImeState::kOpen, kFullShape), "英"},
        {0x08040804, ime(ImeState::kClosed), "英"},
        {0x08040804, ime(ImeState::kUndetermined), std::nullopt},  // a window that did not answer
        {0x04040404, ime(ImeState::kOpen, kConversionNative), "中"},  // traditional Chinese
        {0x04090409, ime(ImeState::kUndetermined), "英"},
        {0x08090809, ime(ImeState::kUndetermined), "英"},  // English (UK)
        {0x04110411, ime(ImeState::kUndetermined), "日"},
        {0x04120412, ime(ImeState::kUndetermined), "한"},
        {0x04070407, ime(ImeState::kOpen, kConversionNative), std::nullopt},  // German
        {0xF0C00409, ime(ImeState::kUndetermined), "英"},  // a variant layout of US English
        {0, ime(ImeState::kUndetermined), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(input_mode_letter_for(primary_language(c.layout), c.ime), c.letter)
            << std::hex << c.layout << " open " << int(c.ime.open);
    }
}

// An input method that answers the messages as a real one does, and a focus that can move.
class FakeIme final : public ImeControl {
  public:
    FocusTarget focus{true, 0x100, 0x101, 42};
    ImeState state = ime(ImeState::kOpen, kConversionNative);
    bool answers = true;
    std::vector<std::string> sent;
    // Moves the focus away after this many focus reads (never when negative).
    int focus_moves_after = -1;

    FocusTarget read_focus_target() override {
        if (focus_moves_after == 0) {
            focus.focus_window = 0x202;
        }
        --focus_moves_after;
        return focus;
    }
    ImeState read_ime_state(const FocusTarget&) override {
        return answers ? state : ime(ImeState::kUndetermined);
    }
    void send_open_status(std::uintptr_t, bool open) override {
        sent.push_back(open ? "open" : "close");
        state.open = open ? ImeState::kOpen : ImeState::kClosed;
        state.conversion_mode = open ? kFullShape : 0;  // reopened in its own last mode
    }
    void send_conversion_mode(std::uintptr_t, std::uint32_t mode) override {
        sent.push_back("mode " + std::to_string(mode));
        state.conversion_mode = mode;
    }
};

TEST(SetInputMode, SwitchesWithTheFewestMessages) {
    const struct {
        const char* name;
        ImeState before;
        bool chinese;
        std::vector<std::string> sent;
        std::uint32_t mode_after;
    } cases[] = {
        {"English closes an open input method",
         ime(ImeState::kOpen, kConversionNative),
         false,
         {"close"},
         0},
        {"Chinese from alphanumeric only sets the native bit",
         ime(ImeState::kOpen, kFullShape),
         true,
         {"mode 9"},
         kConversionNative | kFullShape},
        {"Chinese from closed opens, then sets the bit",
         ime(ImeState::kClosed),
         true,
         {"open", "mode 9"},
         kConversionNative | kFullShape},
        {"already Chinese",
         ime(ImeState::kOpen, kConversionNative | kFullShape),
         true,
         {},
         kConversionNative | kFullShape},
        {"already English (closed)", ime(ImeState::kClosed), false, {}, 0},
        {"already English (open, alphanumeric)",
         ime(ImeState::kOpen, kFullShape),
         false,
         {},
         kFullShape},
    };
    for (const auto& c : cases) {
        FakeIme fake;
        fake.state = c.before;
        EXPECT_TRUE(set_input_mode(fake, fake.focus, c.chinese)) << c.name;
        EXPECT_EQ(fake.sent, c.sent) << c.name;
        EXPECT_EQ(fake.state.conversion_mode, c.mode_after) << c.name;
    }
}

TEST(SetInputMode, RefusesWhenTheTargetMovedOrTheInputMethodIsSilent) {
    FakeIme moved;
    const FocusTarget target = moved.focus;
    moved.focus.focus_window = 0x202;
    EXPECT_FALSE(set_input_mode(moved, target, false));
    EXPECT_TRUE(moved.sent.empty());

    FakeIme gone;
    gone.focus.present = false;
    EXPECT_FALSE(set_input_mode(gone, target, false));
    EXPECT_TRUE(gone.sent.empty());

    FakeIme silent;
    silent.answers = false;
    EXPECT_FALSE(set_input_mode(silent, silent.focus, true));
    EXPECT_TRUE(silent.sent.empty());

    // The focus moves between opening the input method and setting its mode: the mode stays.
    FakeIme moving;
    moving.state = ime(ImeState::kClosed);
    moving.focus_moves_after = 1;
    const FocusTarget before_move = moving.focus;
    EXPECT_FALSE(set_input_mode(moving, before_move, true));
    EXPECT_EQ(moving.sent, std::vector<std::string>{"open"});
}

InputProfile layout_profile(std::uint16_t language, std::uintptr_t layout, std::uint32_t flags) {
    InputProfile p;
    p.profile_type = kProfileKeyboardLayout;
    p.language_id = language;
    p.keyboard_layout = layout;
    p.flags = flags;
    return p;
}

InputProfile processor_profile(std::uint16_t language, Guid category, std::uint32_t flags) {
    InputProfile p;
    p.profile_type = kProfileInputProcessor;
    p.language_id = language;
    p.clsid = Guid{0x81D4E9C9, 0x1D3B, 0x41BC, {0x9E, 0x6C, 0x4B, 0x40, 0xBF, 0x79, 0xE3, 0x5E}};
    p.profile = Guid{0xFA550B04, 0x5AD7, 0x411F, {0xA5, 0xAC, 0xCA, 0x03, 0x8E, 0xC5, 0x15, 0xD7}};
    p.category = category;
    p.flags = flags;
    return p;
}

TEST(InputProfiles, WhichAreListed) {
    const Guid speech{0x534C48C1, 0x0607, 0x4098, {0xA5, 0x21, 0x4F, 0xC8, 0x99, 0xC7, 0x3E, 0x90}};
    const struct {
        const char* name;
        InputProfile profile;
        bool listed;
    } cases[] = {
        {"enabled layout", layout_profile(0x0409, 0x04090409, kProfileEnabled), true},
        {"disabled layout", layout_profile(0x0409, 0x04090409, 0), false},
        {"layout replaced by an input processor",
         layout_profile(0x0804, 0x08040804, kProfileEnabled | kProfileSubstitutedByInputProcessor),
         false},
        {"enabled keyboard input processor",
         processor_profile(0x0804, kKeyboardCategory, kProfileEnabled), true},
        {"disabled keyboard input processor", processor_profile(0x0804, kKeyboardCategory, 0),
         false},
        {"input processor of another category", processor_profile(0x0804, speech, kProfileEnabled),
         false},
        {"the substitution flag does not hide an input processor",
         processor_profile(0x0804, kKeyboardCategory,
                           kProfileEnabled | kProfileSubstitutedByInputProcessor),
         true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(listed_input_profile(c.profile), c.listed) << c.name;
    }
    InputProfile unknown_type = layout_profile(0x0409, 0x04090409, kProfileEnabled);
    unknown_type.profile_type = 3;
    EXPECT_FALSE(listed_input_profile(unknown_type));
}

TEST(InputProfiles, NamesWithoutADescription) {
    EXPECT_EQ(fallback_profile_name(layout_profile(0x0407, 0xF0C00407, kProfileEnabled), "德语"),
              "德语 · F0C00407");
    EXPECT_EQ(
        fallback_profile_name(layout_profile(0x0407, 0x00000407, kProfileEnabled), std::nullopt),
        "0407 · 00000407");
    EXPECT_EQ(fallback_profile_name(processor_profile(0x0804, kKeyboardCategory, kProfileEnabled),
                                    "中文(简体，中国)"),
              "中文(简体，中国)");
    EXPECT_EQ(
        fallback_profile_name(processor_profile(0x0C04, kKeyboardCategory, kProfileEnabled), ""),
        "0C04");
    // Only the low 32 bits of a 64-bit layout handle are shown.
    EXPECT_EQ(fallback_profile_name(layout_profile(0x0409, 0xFFFFFFFFF0010409u, kProfileEnabled),
                                    "English"),
              "English · F0010409");
}

TEST(InputProfiles, SameProfile) {
    const InputProfile us = layout_profile(0x0409, 0x04090409, kProfileEnabled);
    InputProfile us_active = us;
    us_active.active = true;
    us_active.display_name = "美式键盘";
    us_active.flags = 0;
    EXPECT_TRUE(same_input_profile(us, us_active)) << "names, flags and marks do not matter";
    EXPECT_FALSE(same_input_profile(us, layout_profile(0x0409, 0xF0010409, kProfileEnabled)));
    EXPECT_FALSE(same_input_profile(us, layout_profile(0x0809, 0x04090409, kProfileEnabled)));

    const InputProfile pinyin = processor_profile(0x0804, kKeyboardCategory, kProfileEnabled);
    InputProfile pinyin_other_hkl = pinyin;
    pinyin_other_hkl.keyboard_layout = 0x08040804;
    EXPECT_TRUE(same_input_profile(pinyin, pinyin_other_hkl))
        << "an input processor's layout handle is not its identity";
    InputProfile wubi = pinyin;
    wubi.profile.data1 = 0x6A498709;
    EXPECT_FALSE(same_input_profile(pinyin, wubi));
    InputProfile other_clsid = pinyin;
    other_clsid.clsid.data4[7] ^= 1;
    EXPECT_FALSE(same_input_profile(pinyin, other_clsid));
}

// Text services that fail activation while the input language is not the profile's, or always.
class FakeManager final : public ProfileManager {
  public:
    std::uint16_t language = 0x0409;
    bool activation_needs_language = true;
    bool activation_fails = false;
    bool language_change_fails = false;
    std::optional<InputProfile> active;
    std::vector<std::string> calls;

    Result<void> activate(const InputProfile& p) override {
        calls.push_back("activate");
        if (activation_fails || (activation_needs_language && language != p.language_id)) {
            return Error(static_cast<HResult>(0x80004005u), "activation");
        }
        active = p;
        return {};
    }
    Result<std::uint16_t> current_language() override {
        calls.push_back("language?");
        return language;
    }
    Result<void> change_language(std::uint16_t l) override {
        calls.push_back("language " + std::to_string(l));
        if (language_change_fails) {
            return Error(static_cast<HResult>(0x80070005u), "change");
        }
        language = l;
        return {};
    }
    Result<InputProfile> active_keyboard_profile() override {
        calls.push_back("active?");
        if (!active) {
            return Error(static_cast<HResult>(0x80004005u), "none");
        }
        return *active;
    }
};

TEST(ActivateProfile, SwitchesTheLanguageFirstWhenNeededAndRestoresItOnFailure) {
    const InputProfile pinyin = processor_profile(0x0804, kKeyboardCategory, kProfileEnabled);

    FakeManager direct;
    direct.activation_needs_language = false;
    ASSERT_TRUE(activate_profile_with(direct, pinyin).ok());
    EXPECT_TRUE(activate_profile_with(direct, pinyin).value());
    EXPECT_EQ(direct.language, 0x0409) << "a direct activation leaves the language alone";

    FakeManager switching;
    auto switched = activate_profile_with(switching, pinyin);
    ASSERT_TRUE(switched.ok());
    EXPECT_TRUE(switched.value());
    EXPECT_EQ(switching.calls, (std::vector<std::string>{"activate", "language?", "language 2052",
                                                         "activate", "active?"}));

    FakeManager failing;
    failing.activation_fails = true;
    auto failed = activate_profile_with(failing, pinyin);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failing.language, 0x0409) << "the previous language comes back";
    EXPECT_EQ(failing.calls, (std::vector<std::string>{"activate", "language?", "language 2052",
                                                       "activate", "language 1033"}));

    FakeManager same_language;
    same_language.language = 0x0804;
    same_language.activation_fails = true;
    EXPECT_FALSE(activate_profile_with(same_language, pinyin).ok());
    EXPECT_EQ(same_language.calls, (std::vector<std::string>{"activate", "language?"}));

    FakeManager stuck;
    stuck.language_change_fails = true;
    const auto refused = activate_profile_with(stuck, pinyin);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().hresult(), static_cast<HResult>(0x80070005u));
}

TEST(ActivateProfile, ReportsWhetherTheProfileBecameActive) {
    const InputProfile pinyin = processor_profile(0x0804, kKeyboardCategory, kProfileEnabled);
    // The services accept the request but another profile stays active.
    class Ignoring final : public ProfileManager {
      public:
        Result<void> activate(const InputProfile&) override { return {}; }
        Result<std::uint16_t> current_language() override { return std::uint16_t{0x0409}; }
        Result<void> change_language(std::uint16_t) override { return {}; }
        Result<InputProfile> active_keyboard_profile() override {
            return layout_profile(0x0409, 0x04090409, kProfileEnabled);
        }
    } ignoring;
    auto answer = activate_profile_with(ignoring, pinyin);
    ASSERT_TRUE(answer.ok());
    EXPECT_FALSE(answer.value());
}

}  // namespace
}  // namespace vellora::input_method
