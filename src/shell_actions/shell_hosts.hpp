#pragma once
// Which processes closing an app must never touch: the shell's own hosts, and the generic host
// programs (rundll32, dllhost, mmc, cmd, ...) whose instances serve many unrelated apps, so that
// matching one of them by path would take its siblings down.

#include <optional>
#include <string>
#include <string_view>

namespace vellora::shell_actions {

// The path's file name (valid UTF-8 only) is one of the shell hosts, ignoring ASCII case.
bool is_shell_host_process(std::string_view path);

// The path's file name is a generic host program, ignoring ASCII case.
bool is_generic_host_process(std::string_view path);

// Whether processes may be looked up and ended by this image path: an absolute ".exe" path
// outside the Windows folder that is neither the WebView2 runtime, a shell host nor a generic
// host. `system_root` is the "SystemRoot" variable (absent: "C:\Windows"). These are the
// exclusions of the item's own process paths, applied to every path a close collects.
bool closable_process_path(std::string_view path, const std::optional<std::string>& system_root);

}  // namespace vellora::shell_actions
