/*
 * Reads, writes and deletes one string value under the current user's Run key. Nothing is cached,
 * so autostart_enabled reflects the registry at the time of the call. Enabling goes from the
 * process's own path through autostart_command, which may refuse it, to write_value; failures on
 * the way come back as false.
 */
#include <windows.h>

#include "app_runtime/autostart_win.hpp"

#include <optional>
#include <string>

#include "app_runtime/autostart_rules.hpp"
#include "base/module_path_win.hpp"
#include "base/unique_handle_win.hpp"
#include "base/utf.hpp"

namespace vellora::app_runtime {

namespace {

// Fit only for views of NUL-terminated literals, since the length is lost here.
const wchar_t* wide(std::u16string_view text) {
    return reinterpret_cast<const wchar_t*>(text.data());
}

// The running executable's full path.
std::optional<std::u16string> executable_path() {
    const auto path = own_executable_path();
    if (!path) {
        return std::nullopt;
    }
    return from_wide(*path);
}

bool write_value(const std::u16string& command) {
    UniqueRegistryKey key;
    // Opens the key, or creates it if the user has none, and asks only for the right to set
    // values.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, wide(kRunKeyPath), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        key.put(), nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // REG_SZ data is sized in bytes with its NUL: 259 characters give 260 * 2 = 520.
    const DWORD bytes = static_cast<DWORD>((command.size() + 1) * sizeof(char16_t));
    return RegSetValueExW(key.get(), wide(kAutostartValueName), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(command.c_str()), bytes) == ERROR_SUCCESS;
}

bool delete_value() {
    UniqueRegistryKey key;
    const LSTATUS opened =
        RegOpenKeyExW(HKEY_CURRENT_USER, wide(kRunKeyPath), 0, KEY_SET_VALUE, key.put());
    // Without the key there is no value either, so the wanted state is already reached.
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
    // Passing no buffer asks for the size alone. A value of another type fails the type filter and
    // counts as disabled, as does an empty string, whose NUL takes 2 bytes.
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, wide(kRunKeyPath), wide(kAutostartValueName), RRF_RT_REG_SZ,
                     nullptr, nullptr, &size);
    return status == ERROR_SUCCESS && autostart_size_present(size);
}

bool set_autostart(bool enable) noexcept {
    // An exception leaving a noexcept function would end the process.
    try {
        if (!enable) {
            return delete_value();
        }
        const auto path = executable_path();
        if (!path) {
            return false;
        }
        const auto command = autostart_command(*path);
        // A refused command skips the write and leaves an existing value as it was.
        return command && write_value(*command);
    } catch (...) {
        return false;  // out of memory building the text
    }
}

}  // namespace vellora::app_runtime
