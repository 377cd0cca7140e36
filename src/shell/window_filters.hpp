#pragma once
// Which top-level windows count as app windows. The rules work on facts the Windows side reads
// (class, styles, owner, size, process, cloaking, title, host image), so they are decided and
// tested without a desktop.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.hpp"
#include "shell/window_entry.hpp"

namespace vellora::shell {

// Window style bits (WinUser.h values).
inline constexpr std::uint32_t kWsCaption = 0x00C00000;
inline constexpr std::uint32_t kWsSysMenu = 0x00080000;
inline constexpr std::uint32_t kWsThickFrame = 0x00040000;
inline constexpr std::uint32_t kWsMinimizeBox = 0x00020000;
inline constexpr std::uint32_t kWsMaximizeBox = 0x00010000;
inline constexpr std::uint32_t kWsOverlappedWindow =
    kWsCaption | kWsSysMenu | kWsThickFrame | kWsMinimizeBox | kWsMaximizeBox;
inline constexpr std::uint32_t kWsExDlgModalFrame = 0x00000001;
inline constexpr std::uint32_t kWsExTransparent = 0x00000020;
inline constexpr std::uint32_t kWsExToolWindow = 0x00000080;
inline constexpr std::uint32_t kWsExAppWindow = 0x00040000;
inline constexpr std::uint32_t kWsExLayered = 0x00080000;
inline constexpr std::uint32_t kWsExNoActivate = 0x08000000;

struct EnumerationOptions {
    bool include_hidden = false;
    bool accept_dialogs = false;
};

// What the first filter stage reads about a window.
struct WindowBasics {
    bool minimized = false;
    bool visible = false;
    std::string class_name;
    std::uint32_t style = 0;
    std::uint32_t ex_style = 0;
    bool has_owner = false;
    std::optional<PixelRect> rect;  // absent when GetWindowRect failed
    std::uint32_t process_id = 0;
    std::uint32_t cloaked = 0;  // DWMWA_CLOAKED; a failed query reads as 0
};

enum class WindowRole { Skip, Main, Candidate };

// Visibility, shell classes, activation styles, owner and dialog rules, size, process and
// cloaking: a main window, an owned or tool window that may stand in for its app, or skipped.
WindowRole classify_window(const WindowBasics& w, EnumerationOptions options,
                           std::uint32_t own_process_id);

bool window_title_accepted(std::string_view title);

// What tells whether a window is in front of the user at all.
struct SightFacts {
    WindowBasics basics;
    std::string title;
    std::optional<std::uint8_t> layered_alpha;  // the constant alpha a layered window has set
    std::vector<PixelRect> monitors;            // empty when they could not be read
};

// A window the app-window list would show (hidden windows left out, dialogs accepted) that the
// user can actually see: unless minimised it has some size, lies at least partly on a monitor
// and is not fully transparent. Helper windows of tray apps fail this; a save prompt passes.
bool window_seen_by_user(const SightFacts& facts, std::uint32_t own_process_id);

// Helper windows of a few apps that pass every other rule but are no app windows.
struct AuxiliaryFacts {
    std::string_view class_name;
    std::string_view title;
    std::optional<std::string_view> host_image_path;
    bool minimized = false;
    std::uint32_t style = 0;
    std::uint32_t ex_style = 0;
    std::optional<PixelRect> rect;
    std::uint32_t dpi = 96;
};
bool is_auxiliary_window(const AuxiliaryFacts& facts);

// What the identity rules ask of the file system.
struct PathProbe {
    std::function<bool(const std::string&)> is_regular_file;
    std::function<bool(const std::string&)> exists;
};

// The WeGame client for its embedded browser process.
std::optional<std::string> wegame_browser_identity(std::string_view image_path,
                                                   const PathProbe& probe);
// The Steam client for its web-view helper; `wegame` wins when present.
std::optional<std::string> steam_helper_identity(const std::optional<std::string>& wegame,
                                                 std::string_view image_path,
                                                 const PathProbe& probe);
std::optional<std::string> choose_window_app_id(const std::optional<std::string>& own,
                                                const std::optional<std::string>& host);

// An owned or tool window waiting to be weighed against the main windows.
struct WindowCandidate {
    WindowEntry entry;
    bool has_owner = false;
    WindowHandle root_owner = 0;
};

// Owned windows give way to an enabled owner and replace a disabled (modal-blocked) owner of
// their own process; tool windows give way to any main window of their process. Returns the
// main windows (less those replaced) followed by the kept candidates.
std::vector<WindowEntry> resolve_window_candidates(
    std::vector<WindowEntry> accepted, std::vector<WindowCandidate> candidates,
    const std::function<bool(WindowHandle)>& is_enabled);

}  // namespace vellora::shell
