#pragma once
// Starting programs for the user: packaged apps through the activation manager, resolved
// executables under the desktop shell's process, everything else through the desktop's own
// shell view so that Explorer opens it.

#include <windows.h>
#include <shobjidl.h>

#include <cstdint>
#include <optional>
#include <string>

#include "appearance/settings_records.hpp"
#include "base/error.hpp"
#include "shell/launch_plan.hpp"

namespace vellora::shell {

// The item's LaunchItem (and ImagePath as a fallback for apps-folder entries) started by the
// first route that works; an error only when the last route, the shell view, fails.
Result<LaunchOutcome> launch_target(const appearance::App& item);

std::optional<LaunchSpec> plan_exe_launch(const std::string& path);
std::optional<LaunchSpec> plan_exe_launch_wide(const wchar_t* buffer, std::size_t capacity);
std::optional<LaunchSpec> plan_shortcut_launch(const std::string& path);

// IShellLinkDataList::GetFlags; the interface is released either way.
Result<std::uint32_t> shell_link_flags(IShellLinkDataList* data_list);

// CreateProcessW with the desktop shell's process as parent; none on any failure.
std::optional<std::uint32_t> launch_from_shell_parent(const LaunchSpec& spec);

Result<void> shell_execute_as_explorer(const std::string& file, const std::string& arguments,
                                       const std::string& folder, const std::string& verb,
                                       int show);

Result<void> wallpaper_engine_control(const std::string& exe, std::string_view verb);

// The file system's full path with links resolved, a verbatim drive prefix removed; the text as
// given when that fails.
std::string canonical_path_text(const std::string& path);

}  // namespace vellora::shell
