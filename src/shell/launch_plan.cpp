/*
 * Holds the text side of starting programs: it sorts a launch item into path, app user model id or
 * plain target, and builds the command lines. It works on strings alone and never checks whether a
 * file exists.
 */
#include "shell/launch_plan.hpp"

#include "base/path_text.hpp"
#include "shell/dock_item.hpp"

namespace vellora::shell {

LaunchTarget read_launch_target(std::string_view launch_item) {
    LaunchTarget t;
    t.target = std::string(launch_item);
    if (launch_item.size() >= 17 && launch_item.starts_with(kAppsFolderPrefix)) {
        t.from_apps_folder = true;
        const std::string_view rest = launch_item.substr(kAppsFolderPrefix.size());
        if (is_absolute_path(rest)) {
            // Only an absolute path replaces the target. An id with "!" leaves the full
            // apps-folder text there, so the shell can still open it if activation fails.
            t.target = std::string(rest);
        } else if (rest.find('!') != std::string_view::npos) {
            t.app_user_model_id = std::string(rest);
        }
    }
    return t;
}

std::string_view strip_apps_folder_path(std::string_view launch_item) {
    if (launch_item.size() > 16 && launch_item.starts_with(kAppsFolderPrefix) &&
        is_absolute_path(launch_item.substr(kAppsFolderPrefix.size()))) {
        return launch_item.substr(kAppsFolderPrefix.size());
    }
    return launch_item;
}

bool exe_launch_candidate(std::string_view path) {
    return is_executable_path(path);
}

std::string process_command_line(std::string_view exe, std::string_view arguments) {
    std::string line;
    // The 3 extra characters are the two quotes and the space: a 10-character path with 4 of
    // arguments needs 17.
    line.reserve(exe.size() + arguments.size() + 3);
    line += '"';
    line += exe;
    line += "\" ";
    line += arguments;
    return line;
}

std::optional<std::string> open_location_arguments(std::string_view path) {
    if (path.find('"') != std::string_view::npos) {
        return std::nullopt;
    }
    return "/select,\"" + std::string(path) + "\"";
}

std::string wallpaper_engine_arguments(std::string_view verb) {
    if (verb == "open") {
        return {};
    }
    return "-control " + std::string(verb);
}

}  // namespace vellora::shell
