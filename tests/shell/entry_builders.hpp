#pragma once
// Builders for the pinned apps and window entries that identity and item tests feed in.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "appearance/settings_records.hpp"
#include "shell/window_entry.hpp"

namespace vellora::shell {

inline appearance::App app(std::string id, std::string launch = {},
                           std::optional<std::string> image = std::nullopt,
                           bool background = false) {
    appearance::App a;
    a.Id = std::move(id);
    a.Name = a.Id;
    a.LaunchItem = std::move(launch);
    a.ImagePath = std::move(image);
    a.Background = background;
    return a;
}

// A window of one fixed process, for tests that look only at what names its program.
inline WindowEntry window(std::optional<std::string> image, std::optional<std::string> program = {},
                          std::optional<std::string> app_id = {}, std::string title = "Title") {
    WindowEntry w;
    w.title = std::move(title);
    w.process_image_path = std::move(image);
    w.program_path = std::move(program);
    w.app_id = std::move(app_id);
    w.window = 0x100;
    w.process_id = 42;
    w.host_process_id = 42;
    return w;
}

// A window of its own handle and process, for tests that group windows into items.
inline WindowEntry running_window(WindowHandle handle, std::uint32_t pid,
                                  std::optional<std::string> image, std::string title = "Window",
                                  std::optional<std::string> app_id = {}) {
    WindowEntry w;
    w.title = std::move(title);
    w.window = handle;
    w.process_id = pid;
    w.host_process_id = pid;
    w.process_image_path = std::move(image);
    w.app_id = std::move(app_id);
    return w;
}

}  // namespace vellora::shell
