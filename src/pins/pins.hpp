#pragma once
// The dock's pinned apps: adding, removing and reordering pins, storing a dropped file as a
// shortcut, resolving the pinned entries against the installed-app catalogue on a worker, and
// saving the list. The dock owns the pin list; this module holds the rules that edit it.
//
// The module's code lands here as it is built; this header names its namespace.

namespace vellora::pins {}  // namespace vellora::pins
