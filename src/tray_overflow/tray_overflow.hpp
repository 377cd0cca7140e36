#pragma once
// The tray-overflow popup on the dock: the notification-area icons read from the system tray,
// laid out in a grid, drawn in the shared popup, and their clicks and context menus passed on to
// the icons' owners. Icons of apps already on the dock are left out.
//
// The module's code lands here as it is built; this header names its namespace.

namespace vellora::tray_overflow {}  // namespace vellora::tray_overflow
