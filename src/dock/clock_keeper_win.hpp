#pragma once
// The dock run's desktop clock: the clock window kept on the primary monitor's desktop.

#include <windows.h>

#include "dock/services.hpp"

namespace vellora::dock {

// Keeps the run's clock window with windows of the class registered for `instance`, read when
// the clock is next updated (the class is registered after the services are made). The window
// lives as long as the returned keeper and its copies; a failure is not shown and is retried
// by the clock itself.
DesktopClockKeeper desktop_clock_keeper(const HINSTANCE& instance);

}  // namespace vellora::dock
