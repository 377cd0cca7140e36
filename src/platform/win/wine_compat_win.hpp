#pragma once
// Wine 8 aborts the whole process inside GetApplicationUserModelId and
// GetStagedPackagePathByFullName instead of failing. This test guards exactly those two calls.

namespace vellora::platform {

// True when ntdll exports wine_get_version (the process runs under Wine). Cached.
bool running_under_wine() noexcept;

}  // namespace vellora::platform
