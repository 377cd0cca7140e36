#pragma once
// The facts and actions that activation and launching need from the desktop, behind one
// interface: the Windows build carries them out, tests script them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "appearance/settings_records.hpp"
#include "base/clock.hpp"
#include "base/error.hpp"
#include "shell/launch_plan.hpp"
#include "shell/process_identity.hpp"
#include "shell/window_entry.hpp"
#include "shell/window_filters.hpp"

namespace vellora::shell {

inline constexpr int kShowCommandShow = 5;      // SW_SHOW
inline constexpr int kShowCommandMinimize = 6;  // SW_MINIMIZE

// What clicking a tray item's notification-area icon gave.
enum class TrayItemOutcome {
    Clicked,
    NotClicked,  // ambiguous entry, icon not found, or the click failed
    NotFound,    // no entry for the item (also: the item is no tray item)
};

struct WindowStyleFacts {
    bool has_owner = false;
    std::uint32_t style = 0;
    std::uint32_t ex_style = 0;
};

class ShellEnv {
  public:
    virtual ~ShellEnv() = default;

    // Windows.
    virtual std::vector<WindowEntry> list_windows(EnumerationOptions options) = 0;
    // The handle still belongs to the entry's process (it has not been reused).
    virtual bool window_alive(WindowHandle window, std::uint32_t process_id) = 0;
    virtual bool window_visible(WindowHandle window) = 0;
    virtual bool window_minimized(WindowHandle window) = 0;
    virtual WindowStyleFacts window_style(WindowHandle window) = 0;
    virtual std::string window_class(WindowHandle window) = 0;
    virtual WindowHandle foreground_window() = 0;
    virtual bool activate_window(WindowHandle window) = 0;
    virtual bool show_window_async(WindowHandle window, int show_command) = 0;

    // Notification-area icons.
    virtual TrayItemOutcome activate_tray_item(const appearance::App& item) = 0;
    virtual bool activate_tray_icon_by_names(std::span<const std::string> names) = 0;
    virtual bool activate_tray_icon_for_exe(const appearance::App& item) = 0;

    // Starting programs.
    virtual Result<LaunchOutcome> launch_target(const appearance::App& item) = 0;
    virtual Result<void> wallpaper_engine_control(const std::string& exe,
                                                  std::string_view verb) = 0;
    // Starts steam.exe as a child with "steam://open/main" in its folder.
    virtual Result<void> start_steam(const std::string& exe) = 0;

    // Processes and files.
    virtual std::optional<std::vector<ProcessEntry>> process_snapshot() = 0;
    virtual std::optional<std::uint32_t> own_session_id() = 0;
    virtual std::optional<std::uint32_t> process_session_id(std::uint32_t process_id) = 0;
    virtual ProcessIdentity process_identity(std::uint32_t process_id) = 0;
    virtual std::optional<std::string> shortcut_executable(const std::string& path) = 0;
    virtual std::optional<std::string> apps_folder_link_target(const std::string& launch_item) = 0;
    virtual std::string canonical_path(const std::string& path) = 0;
    virtual std::optional<std::string> environment(const char* name) = 0;

    virtual Clock& clock() = 0;
};

}  // namespace vellora::shell
