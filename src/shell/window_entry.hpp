#pragma once
// One accepted top-level app window, as window enumeration describes it.

#include <cstdint>
#include <optional>
#include <string>

namespace vellora::shell {

// A window handle carried as a number so portable code can hold and compare it.
using WindowHandle = std::uintptr_t;

struct WindowEntry {
    std::string title;  // never empty
    std::optional<std::string> app_id;
    std::optional<std::string> process_image_path;
    // The program that stands for the window when a helper process of the same product draws
    // it (the WeGame or Steam client).
    std::optional<std::string> program_path;
    WindowHandle window = 0;
    std::uint32_t process_id = 0;
    // For a frame window that hosts a packaged app, the app's process; else process_id.
    std::uint32_t host_process_id = 0;

    friend bool operator==(const WindowEntry&, const WindowEntry&) = default;
};

}  // namespace vellora::shell
