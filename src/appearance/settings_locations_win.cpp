// clang-format off
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

#include "appearance/settings_locations_win.hpp"

#include <string>

#include "base/module_path_win.hpp"

namespace vellora::appearance {

std::optional<std::filesystem::path> local_app_data_from_environment() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", buffer.data(),
                                                static_cast<DWORD>(buffer.size()));
        if (n == 0) {
            return std::nullopt;  // unset (ERROR_ENVVAR_NOT_FOUND) or empty
        }
        if (n < buffer.size()) {
            buffer.resize(n);
            return std::filesystem::path(buffer);
        }
        buffer.resize(n);  // n counts the terminating NUL when the buffer was too small
    }
}

std::optional<std::filesystem::path> local_app_data_known_folder() {
    PWSTR raw = nullptr;
    const HRESULT hr = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &raw);
    std::optional<std::filesystem::path> result;
    if (SUCCEEDED(hr) && raw != nullptr && raw[0] != L'\0') {
        result = std::filesystem::path(raw);
    }
    CoTaskMemFree(raw);  // required even when the call failed
    return result;
}

std::optional<std::filesystem::path> current_executable_path() {
    const auto path = own_executable_path();
    if (!path) {
        return std::nullopt;
    }
    return std::filesystem::path(*path);
}

SettingsLocations settings_locations(const std::optional<std::filesystem::path>& data_dir,
                                     const std::optional<std::filesystem::path>& style_file) {
    SettingsLocations out;
    out.data_folder =
        choose_data_folder(data_dir, data_dir ? std::nullopt : local_app_data_from_environment(),
                           local_app_data_known_folder);
    out.style_path =
        choose_style_path(style_file, style_file ? std::nullopt : current_executable_path());
    return out;
}

}  // namespace vellora::appearance
