#include "appearance/settings_locations.hpp"

namespace vellora::appearance {

std::filesystem::path choose_data_folder(
    const std::optional<std::filesystem::path>& data_dir,
    const std::optional<std::filesystem::path>& local_app_data_env,
    const std::function<std::optional<std::filesystem::path>()>& local_app_data_known_folder) {
    if (data_dir) {
        return *data_dir;
    }
    if (local_app_data_env && !local_app_data_env->empty()) {
        return *local_app_data_env / "Vellora";
    }
    // A process started with a stripped environment still belongs to a user with a profile:
    // settings written relative to whatever the current folder happens to be would be lost.
    if (local_app_data_known_folder) {
        if (auto known = local_app_data_known_folder(); known && !known->empty()) {
            return *known / "Vellora";
        }
    }
    return std::filesystem::path("Vellora");
}

std::filesystem::path choose_style_path(
    const std::optional<std::filesystem::path>& style_file,
    const std::optional<std::filesystem::path>& executable_path) {
    if (style_file) {
        return *style_file;
    }
    if (executable_path && executable_path->has_parent_path()) {
        return executable_path->parent_path() / "dock-style.json";
    }
    return std::filesystem::path("dock-style.json");
}

}  // namespace vellora::appearance
