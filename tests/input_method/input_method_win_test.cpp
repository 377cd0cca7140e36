#include <windows.h>

#include "input_method/input_method_win.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <thread>
#include <vector>

#include "base/com_win.hpp"

namespace vellora::input_method {
namespace {

// A window of this thread in front, so the reads have a known target.
class FrontWindow {
  public:
    FrontWindow() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            return DefWindowProcW(w, m, wp, lp);
        };
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"VelloraInputMethodTestFront";
        RegisterClassW(&wc);
        window_ = CreateWindowExW(0, wc.lpszClassName, L"typing here", WS_POPUP | WS_BORDER, 60, 60,
                                  320, 200, nullptr, nullptr, wc.hInstance, nullptr);
        ShowWindow(window_, SW_SHOW);
        SetForegroundWindow(window_);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&msg);
        }
    }
    ~FrontWindow() { DestroyWindow(window_); }
    HWND hwnd() const { return window_; }
    std::uintptr_t handle() const { return reinterpret_cast<std::uintptr_t>(window_); }

  private:
    HWND window_ = nullptr;
};

TEST(InputMethodReads, TheFocusTargetIsTheWindowInFront) {
    FrontWindow front;
    const FocusTarget target = read_focus_target();
    if (!target.present) {
        GTEST_SKIP() << "this desktop gives no foreground window";
    }
    if (target.foreground_window != front.handle()) {
        GTEST_SKIP() << "another window kept the foreground";
    }
    EXPECT_EQ(target.focus_window, front.handle());
    EXPECT_EQ(target.focus_thread, GetCurrentThreadId());
    // Whatever the layout, the letter is one the indicator knows or none, never something else.
    const std::array<std::string_view, 4> letters = {"英", "中", "日", "한"};
    const std::optional<std::string_view> letter = input_mode_letter(target);
    if (letter) {
        EXPECT_NE(std::find(letters.begin(), letters.end(), *letter), letters.end());
    }
    const std::uint16_t language =
        primary_language(reinterpret_cast<std::uintptr_t>(GetKeyboardLayout(0)));
    if (language != kLanguageChinese) {
        EXPECT_EQ(read_ime_state(target.focus_window, target.focus_thread).open,
                  ImeState::kUndetermined);
        EXPECT_EQ(current_input_mode(target), kModeUndetermined);
        EXPECT_FALSE(set_input_mode(target, true)) << "no Chinese input method to switch";
    }
}

TEST(InputMethodReads, SwitchesRefuseATargetThatIsNoLongerTyping) {
    FocusTarget stale;
    stale.present = true;
    stale.focus_window = stale.foreground_window = 0x7FFF0;  // no such window in front
    stale.focus_thread = 1;
    EXPECT_FALSE(set_input_mode(stale, true));
    EXPECT_FALSE(set_input_mode(stale, false));
    InputProfile profile;
    profile.profile_type = kProfileKeyboardLayout;
    profile.language_id = 0x0409;
    profile.keyboard_layout = 0x04090409;
    const Result<bool> activated = activate_input_profile(stale, profile);
    ASSERT_TRUE(activated.ok()) << "a moved focus is an answer, not an error";
    EXPECT_FALSE(activated.value());
}

TEST(InputMethodReads, AWindowThatIsGoneHasNoInputMethodState) {
    EXPECT_EQ(read_ime_state(0x7FFF0, 0).open, ImeState::kUndetermined);
}

// The text services may be missing or partly stubbed: the list is then an error for the menu
// to leave out, never a crash or a list of unnamed or unlisted profiles.
TEST(InputProfiles, ListedProfilesAreNamedOrTheFailureIsReported) {
    CoInitScope com(COINIT_APARTMENTTHREADED);
    const Result<std::vector<InputProfile>> listed = list_input_profiles();
    if (!listed.ok()) {
        EXPECT_LT(listed.error().hresult(), 0);
        return;
    }
    int active = 0;
    for (const InputProfile& p : listed.value()) {
        EXPECT_FALSE(p.display_name.empty());
        EXPECT_TRUE(listed_input_profile(p)) << p.display_name;
        active += p.active ? 1 : 0;
    }
    EXPECT_LE(active, 1);

    FrontWindow front;
    const FocusTarget target = read_focus_target();
    if (!target.present || listed.value().empty()) {
        return;
    }
    // Activating what is listed either succeeds with an answer or reports the services' error.
    const Result<bool> activated = activate_input_profile(target, listed.value().front());
    if (!activated.ok()) {
        EXPECT_LT(activated.error().hresult(), 0);
    }
}

TEST(InputProfiles, WithoutComTheListIsAnError) {
    // This thread never initialised COM here, so the profiles object cannot be made.
    std::optional<Result<std::vector<InputProfile>>> listed;
    std::thread([&] { listed.emplace(list_input_profiles()); }).join();
    ASSERT_TRUE(listed);
    EXPECT_FALSE(listed->ok());
}

}  // namespace
}  // namespace vellora::input_method
