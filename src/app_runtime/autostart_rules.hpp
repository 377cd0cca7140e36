#pragma once
// The autostart value's text and the checks around it; autostart_win reads and writes it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vellora::app_runtime {

inline constexpr std::u16string_view kRunKeyPath =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::u16string_view kAutostartValueName = u"VelloraDock";
inline constexpr std::u16string_view kAutostartExecutableName = u"vellora.exe";
// Longest command the value may hold, counting its terminating NUL.
inline constexpr std::size_t kAutostartMaxUnits = 260;

// The value's text for the running executable: the quoted path followed by " --background"
// (without the NUL). Nothing when the executable is not vellora.exe, its path is not valid
// Unicode or could not be quoted, or the text with its NUL would exceed 260 units.
std::optional<std::u16string> autostart_command(std::u16string_view executable_path);

// Whether a size read back for the value (in bytes, NUL included) holds at least one character.
constexpr bool autostart_size_present(std::uint32_t size_bytes) noexcept {
    return size_bytes > 2;
}

}  // namespace vellora::app_runtime
