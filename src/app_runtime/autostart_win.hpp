#pragma once
// The autostart value "VelloraDock" under the current user's Run key.

namespace vellora::app_runtime {

// True when the value exists and holds at least one character.
bool autostart_enabled() noexcept;

// Enabling writes the quoted path of the running vellora.exe with " --background" (refused for
// any other executable); disabling deletes the value. True on success, also when there was
// nothing to delete.
bool set_autostart(bool enable) noexcept;

}  // namespace vellora::app_runtime
