#pragma once
// The dock's settings window: made on the first open and kept until the user closes it, fed
// with the dock's facts on every message, tick and sync, its actions applied by the dock.

#include <windows.h>

#include <memory>
#include <optional>

#include "app_window/main_window_win.hpp"
#include "base/error.hpp"
#include "dock/message_routing.hpp"
#include "dock/services.hpp"

namespace vellora::dock {

struct DockRun;

// What the window reads of the dock run right now.
app_window::MainWindowDock main_window_dock(DockRun& run);

std::unique_ptr<SettingsWindowService> make_settings_window_service(DockRun& run);

// The settings window or its hosted lighting panel, when the message is for one of them.
std::optional<WindowRole> settings_window_role(const DockRun& run, HWND window);
// One of the settings window's messages: the window's handler, then its action applied and
// the window synced. Errors end the run.
Result<void> on_settings_window_message(DockRun& run, const MSG& msg);
// The hosted lighting panel's messages.
void on_hosted_panel_message(DockRun& run, const MSG& msg);

}  // namespace vellora::dock
