#pragma once
// The dock's commands and preference saves over a dock run.

#include <string_view>

#include "base/error.hpp"
#include "dock/dock_command.hpp"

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

}  // namespace vellora::dock
