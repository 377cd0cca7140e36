#pragma once
// The system facts behind the settings locations.

#include <filesystem>
#include <optional>

#include "appearance/settings_locations.hpp"

namespace vellora::appearance {

// LOCALAPPDATA from the environment; absent when unset or empty.
std::optional<std::filesystem::path> local_app_data_from_environment();
// The shell's known local application-data folder (FOLDERID_LocalAppData).
std::optional<std::filesystem::path> local_app_data_known_folder();
// Full path of the running executable.
std::optional<std::filesystem::path> current_executable_path();

// The data folder and style file for a run, from the command line's two options and the system.
SettingsLocations settings_locations(const std::optional<std::filesystem::path>& data_dir,
                                     const std::optional<std::filesystem::path>& style_file);

}  // namespace vellora::appearance
