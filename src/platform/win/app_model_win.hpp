#pragma once
// App-model functions that mingw-w64 v10 does not declare, resolved at run time from
// kernel32. Under Wine both calls abort the process, so they report "unavailable" there.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace vellora::platform {

// GetApplicationUserModelId on an open process handle (PROCESS_QUERY_LIMITED_INFORMATION),
// read into `capacity` units; none on any failure, under Wine, or for an empty id.
std::optional<std::wstring> application_user_model_id(HANDLE process, std::uint32_t capacity = 512);

// GetStagedPackagePathByFullName: the install folder of a package; none when the function is
// missing or fails, or the process runs under Wine.
std::optional<std::wstring> staged_package_path(const std::wstring& package_full_name);

}  // namespace vellora::platform
