#pragma once
// Bringing a dock item's app to the front or starting it: the ordered decision of the "app:"
// shell job and the helpers it uses, written against ShellEnv.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "appearance/settings_records.hpp"
#include "base/error.hpp"
#include "shell/dock_item.hpp"
#include "shell/launch_plan.hpp"
#include "shell/shell_env.hpp"
#include "shell/shell_jobs.hpp"

namespace vellora::shell {

inline constexpr const char* kTrayAppUnavailable = "托盘应用当前不可用";
inline constexpr const char* kTrayEntryMissing = "未找到应用的托盘入口";
inline constexpr const char* kForegroundFailed = "窗口未能切换到前台";
inline constexpr const char* kNoWindowYet = "应用尚未显示窗口";

Error foreground_failed_error();

Result<LaunchOutcome> activate_or_launch(ShellEnv& env, const appearance::App& item,
                                         bool try_activation);

// Whether a process of the item runs in the current session.
bool app_process_running(ShellEnv& env, const appearance::App& item);

bool show_and_activate(ShellEnv& env, WindowHandle window, std::uint32_t process_id);

Result<void> wait_for_item_window(ShellEnv& env, const appearance::App& item);

// The next hidden app window of the item at or after `position`; `position` moves past it.
std::optional<WindowEntry> find_hidden_item_window(ShellEnv& env,
                                                   std::span<const WindowEntry> windows,
                                                   std::size_t& position,
                                                   const appearance::App& item);

std::optional<WindowEntry> find_steam_window(ShellEnv& env, std::span<const WindowEntry> windows,
                                             std::string_view exe_path);

// Tray-resident chat apps whose "new window" is their existing window shown from the tray.
std::optional<std::vector<std::string>> tray_chat_icon_names(const appearance::App& item);

// The "app:" job's decision: launch when not running, otherwise activate (a new-window
// request only activates for tray chat apps). Sets the launch-start cell when it launches. A
// failure's reply keeps its error, so the user reads why (the texts above) in the dock notice.
ShellJobReply run_app_launch(ShellEnv& env, const LaunchRequest& request);

// A click on an item that has windows (UI thread).
bool toggle_running_item(ShellEnv& env, const DockItem& item, bool may_minimize);

}  // namespace vellora::shell
