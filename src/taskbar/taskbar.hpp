#pragma once
// Standing in for the Windows taskbar: the guard process (started as "--taskbar-guard") that
// hides the taskbar while the dock runs and always gives it back, the named events through which
// the dock talks to it, the restore hot key, and the dock's record of the running guard.
//
// The module's code lands here as it is built; this header names its namespace.

namespace vellora::taskbar {}  // namespace vellora::taskbar
