#pragma once
// The running program's own executable path, long paths included.

#include <optional>
#include <string>

namespace vellora {

// None when the system cannot say (or the path is longer than any Windows path can be).
std::optional<std::wstring> own_executable_path();

}  // namespace vellora
