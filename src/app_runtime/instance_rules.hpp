#pragma once
// The single-instance rule as plain decisions: what a start does when it is the first instance
// of the session or finds one already running, and how the activation message's wParam is
// encoded and read. The Windows side (instance_guard_win) only carries these plans out.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vellora::app_runtime {

// Names shared with other processes of the session.
inline constexpr std::u16string_view kAppMutexName = u"Local\\VelloraVesk.App";
inline constexpr std::u16string_view kQuitEventName = u"Local\\VelloraVesk.Quit";
inline constexpr std::u16string_view kOlderAppMutexName = u"Local\\Vellora.App";
inline constexpr std::u16string_view kOlderDockMutexName = u"Local\\Vellora.Dock";
inline constexpr std::u16string_view kRuntimeWindowTitle = u"Vellora Vesk Runtime";
inline constexpr std::u16string_view kActivateMessageName = u"Vellora.Vesk.Activate";

inline constexpr std::string_view kOlderBuildRunningMessage =
    "请先退出正在运行的旧版 Vellora，再打开这个版本。";
inline constexpr std::string_view kStillStartingMessage = "Vellora 正在启动，请稍后再打开。";

// A plain second start looks for the running instance's window this often, pausing after
// each miss (about 2 s in all).
inline constexpr int kRuntimeWindowLookups = 40;
inline constexpr std::chrono::milliseconds kRuntimeWindowLookupPause{50};

// Settings pages a second start can ask for (the codes of the settings window's pages).
inline constexpr std::uint8_t kSettingsPageHome = 0;
inline constexpr std::uint8_t kSettingsPageDock = 1;
inline constexpr std::uint8_t kSettingsPageLighting = 2;
inline constexpr std::uint8_t kSettingsPageWidgets = 3;

// The activation message's wParam asking the running instance to quit: all bits set.
inline constexpr std::uintptr_t kActivationQuit = ~std::uintptr_t{0};

struct InstanceRequest {
    std::uint8_t settings_page = kSettingsPageHome;
    bool quit = false;
    bool background = false;
    bool data_dir_given = false;
};

// This process created the application mutex.
struct FirstInstancePlan {
    // A quit request with nothing running: let the mutex go and end as handed off.
    bool end_handed_off = false;
    // Claim the older build's names too (not for runs on a data folder of their own).
    bool claim_older_build_names = false;
};

// Another process holds the application mutex.
struct SecondInstancePlan {
    bool set_quit_event = false;
    // How often to look for the runtime window; 0 ends quietly without looking.
    int window_lookups = 0;
    // Whether a miss after the last lookup is an error (a plain start) or a quiet end.
    bool fail_when_window_missing = false;
    // What to post with the activation message when the window is found.
    std::uintptr_t activation_wparam = 0;
};

FirstInstancePlan plan_first_instance(const InstanceRequest& request) noexcept;
SecondInstancePlan plan_second_instance(const InstanceRequest& request) noexcept;

// What the running instance makes of an activation message. Anything but a settings page code
// or kActivationQuit is refused: the message filter lets lower-integrity processes post it.
struct ActivationRequest {
    bool quit = false;
    std::uint8_t settings_page = kSettingsPageHome;  // meaningful when quit is false

    friend bool operator==(const ActivationRequest&, const ActivationRequest&) = default;
};

std::optional<ActivationRequest> decode_activation(std::uintptr_t wparam) noexcept;

// The compact report of a start that handed its request over (or had nothing to ask).
std::string instance_handoff_report(bool quit);

}  // namespace vellora::app_runtime
