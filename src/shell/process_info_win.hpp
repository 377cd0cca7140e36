#pragma once
// Reading identities from the system: a process's image path and app user model id, and a
// window's own app user model id.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "shell/process_identity.hpp"

namespace vellora::shell {

ProcessIdentity process_image_and_app_id(std::uint32_t process_id);

// The window's AppUserModelID property; needs COM on the calling thread.
std::optional<std::string> window_app_id(HWND window);

// One window enumeration asks each process once.
class ProcessIdentityCache {
  public:
    const ProcessIdentity& get(std::uint32_t process_id);

  private:
    std::unordered_map<std::uint32_t, ProcessIdentity> entries_;
};

// QueryFullProcessImageNameW of a process (Win32 path form), into `capacity` units.
std::optional<std::string> process_image_path(std::uint32_t process_id, DWORD capacity = 2048);

}  // namespace vellora::shell
