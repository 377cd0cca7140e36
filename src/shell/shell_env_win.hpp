#pragma once
// The desktop as activation sees it: Win32 windows, processes, the tray services and the
// launch routes.

#include "shell/shell_env.hpp"

namespace vellora::shell {

class WinShellEnv final : public ShellEnv {
  public:
    std::vector<WindowEntry> list_windows(EnumerationOptions options) override;
    bool window_alive(WindowHandle window, std::uint32_t process_id) override;
    bool window_visible(WindowHandle window) override;
    bool window_minimized(WindowHandle window) override;
    WindowStyleFacts window_style(WindowHandle window) override;
    std::string window_class(WindowHandle window) override;
    WindowHandle foreground_window() override;
    bool activate_window(WindowHandle window) override;
    bool show_window_async(WindowHandle window, int show_command) override;
    TrayItemOutcome activate_tray_item(const appearance::App& item) override;
    bool activate_tray_icon_by_names(std::span<const std::string> names) override;
    bool activate_tray_icon_for_exe(const appearance::App& item) override;
    Result<LaunchOutcome> launch_target(const appearance::App& item) override;
    Result<void> wallpaper_engine_control(const std::string& exe, std::string_view verb) override;
    Result<void> start_steam(const std::string& exe) override;
    std::optional<std::vector<ProcessEntry>> process_snapshot() override;
    std::optional<std::uint32_t> own_session_id() override;
    std::optional<std::uint32_t> process_session_id(std::uint32_t process_id) override;
    ProcessIdentity process_identity(std::uint32_t process_id) override;
    std::optional<std::string> shortcut_executable(const std::string& path) override;
    std::optional<std::string> apps_folder_link_target(const std::string& launch_item) override;
    std::string canonical_path(const std::string& path) override;
    std::optional<std::string> environment(const char* name) override;
    Clock& clock() override;
};

}  // namespace vellora::shell
