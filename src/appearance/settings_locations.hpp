#pragma once
// Where the settings live: the data folder ("--data-dir", else "Vellora" in the user's local
// application-data folder) and the style file ("--style-file", else "dock-style.json" beside the
// executable).

#include <filesystem>
#include <functional>
#include <optional>

namespace vellora::appearance {

struct SettingsLocations {
    std::filesystem::path data_folder;
    std::filesystem::path style_path;
};

// `local_app_data_env` is the LOCALAPPDATA variable (absent or empty when unset). Without it the
// shell's known local application-data folder is asked; only when that fails too does the
// folder fall back to "Vellora" relative to the current folder.
std::filesystem::path choose_data_folder(
    const std::optional<std::filesystem::path>& data_dir,
    const std::optional<std::filesystem::path>& local_app_data_env,
    const std::function<std::optional<std::filesystem::path>()>& local_app_data_known_folder);

// `executable_path` is the running program's full path, absent when it cannot be found.
std::filesystem::path choose_style_path(
    const std::optional<std::filesystem::path>& style_file,
    const std::optional<std::filesystem::path>& executable_path);

}  // namespace vellora::appearance
