#pragma once
// GetStagedPackageOrigin (Windows 8 and later), which mingw-w64 v10 does not declare, resolved
// at run time from kernel32; Wine does not export it.

#include <optional>
#include <string>

namespace vellora::platform {

inline constexpr int kPackageOriginInbox = 2;  // PackageOrigin_Inbox

// The package's origin (a PackageOrigin value); none when the function is missing or fails.
std::optional<int> staged_package_origin(const std::wstring& package_full_name);

}  // namespace vellora::platform
