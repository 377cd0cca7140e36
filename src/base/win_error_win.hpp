#pragma once
// Errors built from the calling thread's Windows error state, with the system's own text.

#include <cstdint>

#include "base/error.hpp"

namespace vellora {

// GetLastError as an HRESULT (0x8007xxxx) with the system message for the code. Call it right
// after the failing API, before anything else can overwrite the thread's last error.
Error last_error();

// The HRESULT with a description: the thread's COM error object (GetErrorInfo) when one is set,
// otherwise the system message table. GetErrorInfo hands the error object over and clears it,
// so call this once per failure, right after the failing COM call.
Error error_from_hresult(HResult hr);

// For APIs that return their Win32 code instead of setting the last error (the registry, for
// one): the code as an HRESULT with the system message. Never looks at the COM error object.
Error error_from_win32(std::uint32_t code);

}  // namespace vellora
