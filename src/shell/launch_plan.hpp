#pragma once
// Records and text rules of starting programs: the resolved start of an executable, the
// outcome of a launch, and the pieces of text a start is built from.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vellora::shell {

inline constexpr std::uint16_t kShowNormal = 1;  // SW_SHOWNORMAL

struct LaunchSpec {
    std::string exe;  // canonical, without a verbatim drive prefix
    std::string arguments;
    std::string working_folder;  // empty: none given
    std::uint16_t show = kShowNormal;
    // The executable must not be started directly; the unresolved target goes to the shell.
    bool use_shell_fallback = false;

    friend bool operator==(const LaunchSpec&, const LaunchSpec&) = default;
};

// Success of a launch: the program path when a launch spec was found, the process id when the
// started process is known.
struct LaunchOutcome {
    std::optional<std::string> program_path;
    std::optional<std::uint32_t> process_id;

    friend bool operator==(const LaunchOutcome&, const LaunchOutcome&) = default;
};

// How a LaunchItem reads: an apps-folder entry (its rest an absolute path, an app user model id
// or something else) or a plain target.
struct LaunchTarget {
    std::string target;  // what the shell gets when nothing else works
    bool from_apps_folder = false;
    std::optional<std::string> app_user_model_id;  // to activate through the activation manager
};
LaunchTarget read_launch_target(std::string_view launch_item);

// "shell:AppsFolder\" + an absolute path -> that path; every other text unchanged.
std::string_view strip_apps_folder_path(std::string_view launch_item);

// The path names an executable by its text: absolute, extension "exe" (ASCII case ignored).
bool exe_launch_candidate(std::string_view path);

// Double-quoted executable, one space, then the arguments (the space also without arguments).
std::string process_command_line(std::string_view exe, std::string_view arguments);

// Arguments for Explorer to open a folder with the item selected. None for a text holding a
// double quote: no Windows path does, and it would end the quoted path early and add
// arguments of its own.
std::optional<std::string> open_location_arguments(std::string_view path);

// Wallpaper Engine's control arguments: none for "open", else "-control " + verb.
std::string wallpaper_engine_arguments(std::string_view verb);

}  // namespace vellora::shell
