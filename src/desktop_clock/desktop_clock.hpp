#pragma once
// The desktop clock: a window on the desktop layer showing the time and date, sized and placed
// from the user's clock settings on a 0..1000 scale of the work area.
//
// The module's code lands here as it is built; this header names its namespace.

namespace vellora::desktop_clock {}  // namespace vellora::desktop_clock
