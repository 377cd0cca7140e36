#include <windows.h>

#include "app_runtime/autostart_win.hpp"

#include <optional>
#include <string>

#include "app_runtime/autostart_rules.hpp"
#include "base/unique_handle_win.hpp"

namespace vellora::app_runtime {

namespace {

const wchar_t* wide(std::u16string_view text) {
    return reinterpret_cast<const wchar_t*>(text.data());
}

// The running executable's full path; long paths included.
std::optional<std::u16string> executable_path() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return std::nullopt;
        }
        if (length < buffer.size()) {
            return std::u16string(buffer.begin(), buffer.begin() + length);
        }
        if (buffer.size() >= 32768) {
            return std::nullopt;
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool write_value(const std::u16string& command) {
    UniqueRegistryKey key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, wide(kRunKeyPath), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        key.put(), nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const DWORD bytes = static_cast<DWORD>((command.size() + 1) * sizeof(char16_t));
    return RegSetValueExW(key.get(), wide(kAutostartValueName), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(command.c_str()), bytes) == ERROR_SUCCESS;
}

bool delete_value() {
    UniqueRegistryKey key;
    const LSTATUS opened =
        RegOpenKeyExW(HKEY_CURRENT_USER, wide(kRunKeyPath), 0, KEY_SET_VALUE, key.put());
    if (opened == ERROR_FILE_NOT_FOUND) {
        return true;
    }
    if (opened != ERROR_SUCCESS) {
        return false;
    }
    const LSTATUS deleted = RegDeleteValueW(key.get(), wide(kAutostartValueName));
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}

}  // namespace

bool autostart_enabled() noexcept {
    DWORD size = 0;
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, wide(kRunKeyPath), wide(kAutostartValueName), RRF_RT_REG_SZ,
                     nullptr, nullptr, &size);
    return status == ERROR_SUCCESS && autostart_size_present(size);
}

bool set_autostart(bool enable) noexcept {
    try {
        if (!enable) {
            return delete_value();
        }
        const auto path = executable_path();
        if (!path) {
            return false;
        }
        const auto command = autostart_command(*path);
        return command && write_value(*command);
    } catch (...) {
        return false;  // out of memory building the text
    }
}

}  // namespace vellora::app_runtime
