#include <windows.h>

#include <string>

#include "lighting/storage.hpp"

namespace vellora::lighting {

std::optional<std::filesystem::path> local_app_data_folder() {
    std::wstring value(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(),
                                                static_cast<DWORD>(value.size()));
        if (n == 0) {
            return std::nullopt;  // unset (or empty)
        }
        if (n < value.size()) {
            value.resize(n);
            return std::filesystem::path(value);
        }
        value.resize(n);  // n includes the terminator when the buffer was too small
    }
}

}  // namespace vellora::lighting
