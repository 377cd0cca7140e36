#pragma once
// The taskbar guard process: started by the dock with the dock's process id and a ready event
// name, it hides the shell's taskbar until the dock asks for it back or goes away, and gives it
// back on every way out.

#include <cstdint>
#include <string>

namespace vellora::taskbar {

// Runs on the calling thread (its queue receives the restore hot key) and returns the exit code.
std::uint8_t run_taskbar_guard(std::uint32_t dock_pid, const std::string& ready_name);

}  // namespace vellora::taskbar
