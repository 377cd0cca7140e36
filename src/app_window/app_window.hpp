#pragma once
// The settings window: its own window class and message handling, the targets its pages expose,
// the actions it asks the dock to apply, the state the dock sends back, and (under view/) the
// page views: home, the dock's general, appearance and pinned-app sections, lighting and the
// desktop widgets.
//
// The module's code lands here as it is built; this header names its namespace.

namespace vellora::app_window {}  // namespace vellora::app_window
