#pragma once
// One run of the dock on the UI thread: start-up, the message loop, the run report and the
// teardown. Application runs are the real dock; appearance-preview runs show the same dock
// without the runtime window and tray icon, under the comparison titles.

#include <string>

#include "base/error.hpp"
#include "dock/dock_window_win.hpp"

namespace vellora::dock {

// The run report (compact JSON) when the run ends normally, else the error that ended it.
Result<std::string> run_dock(const DockRunOptions& options);

}  // namespace vellora::dock
