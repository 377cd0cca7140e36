#pragma once
// The dock's taskbar guard slot: empty, or one running guard process that keeps the Windows
// taskbar hidden while the dock stands in for it.

#include <memory>

#include "dock/services.hpp"

namespace vellora::dock {

// `application_run`: only the application's own dock gives the taskbar back through a guard it
// holds no record of (one an earlier run left) when hiding is switched off.
std::unique_ptr<TaskbarGuardService> make_taskbar_guard_service(bool application_run);

}  // namespace vellora::dock
