#include "shell_actions/shell_hosts.hpp"

#include <array>

#include "base/path_text.hpp"
#include "base/unicode_case.hpp"
#include "base/utf.hpp"

namespace vellora::shell_actions {
namespace {

constexpr std::array<std::string_view, 9> kShellHosts = {
    "dwm.exe",
    "csrss.exe",
    "sihost.exe",
    "svchost.exe",
    "explorer.exe",
    "winlogon.exe",
    "shellexperiencehost.exe",
    "startmenuexperiencehost.exe",
    "applicationframehost.exe",
};

// One instance of each of these serves whatever it was started for; none belongs to an app.
constexpr std::array<std::string_view, 14> kGenericHosts = {
    "rundll32.exe",   "dllhost.exe", "mmc.exe",     "cmd.exe",     "conhost.exe",
    "powershell.exe", "pwsh.exe",    "wscript.exe", "cscript.exe", "mshta.exe",
    "java.exe",       "javaw.exe",   "python.exe",  "pythonw.exe",
};

template <std::size_t N>
bool file_name_in(std::string_view path, const std::array<std::string_view, N>& names) {
    const auto file = path_file_name(path);
    if (!file || !is_valid_utf8(*file)) {
        return false;
    }
    for (std::string_view name : names) {
        if (equals_ignore_ascii_case(*file, name)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool is_shell_host_process(std::string_view path) {
    return file_name_in(path, kShellHosts);
}

bool is_generic_host_process(std::string_view path) {
    return file_name_in(path, kGenericHosts);
}

bool closable_process_path(std::string_view path, const std::optional<std::string>& system_root) {
    std::string root = system_root.value_or("C:\\Windows");
    while (!root.empty() && (root.back() == '\\' || root.back() == '/')) {
        root.pop_back();
    }
    root = unicode_lower(root) + "\\";
    const std::string lower = unicode_lower(path);
    return is_absolute_path(lower) && lower.ends_with(".exe") && !lower.starts_with(root) &&
           !lower.ends_with("\\msedgewebview2.exe") && !is_shell_host_process(path) &&
           !is_generic_host_process(path);
}

}  // namespace vellora::shell_actions
