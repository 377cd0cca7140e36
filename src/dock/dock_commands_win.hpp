#pragma once
// The dock's commands and preference saves over a dock run.

#include <windows.h>

#include <string_view>

#include "base/error.hpp"
#include "dock/dock_command.hpp"
#include "dock/dock_commands.hpp"

namespace vellora::dock {

struct DockRun;

// Carries out a command; a command that cannot be carried out shows "操作未完成". Errors are
// the few that end the run (relayout, turning the dock off, taskbar hiding).
Result<void> run_dock_command(DockRun& run, const DockCommand& command);
// Replaces the dock notice; it shows for 1.8 s.
void show_dock_notice(DockRun& run, std::string_view text);
// Writes the pending size controls, if any.
Result<void> save_appearance_if_dirty(DockRun& run);
// Pushes the dock's flags to the settings window, when it exists.
void sync_main_window(DockRun& run);
// The dock's flags and the settings notice as the settings window reads them.
MainWindowSync main_window_sync(DockRun& run);

// What the settings window asks; true asks for a dock repaint.
Result<bool> apply_main_window_action(DockRun& run, const MainWindowAction& action);
// What the quick-controls panel hands back; `commit` for a button release or a wheel turn.
Result<void> apply_panel_result(DockRun& run, const PanelResult& result, bool commit);
// New size values shown at once and written on commit; true when they changed.
Result<bool> apply_live_controls(DockRun& run, const appearance::Controls& values, bool commit);

// Turns the dock on or off (the tray menu, the settings window, the close-dock command): a dock
// turned off lets go of everything it shows and of the taskbar, and the frame timer slows down.
Result<void> set_dock_enabled(DockRun& run, bool enabled);
// Hides or shows the Windows taskbar through the guard and lays the dock out for the new work
// area; false when the guard could not be switched.
Result<bool> set_taskbar_hidden(DockRun& run, bool hide);

// The desktop, a taskbar or Start: windows no command may close.
bool is_shell_host_window(HWND window);

}  // namespace vellora::dock
