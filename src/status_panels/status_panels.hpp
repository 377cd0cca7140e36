#pragma once
// The notification and calendar panels that open from the dock's system area: reading the
// system's notifications, the month grid with Chinese lunar dates, and painting both in the
// shared popup.
//
// The module's code lands here as it is built; this header names its namespace.

namespace vellora::status_panels {}  // namespace vellora::status_panels
