#pragma once
// Clicking notification-area icons on the dock's behalf through UI Automation, with a hidden
// taskbar revealed invisibly for the duration of one action, and the taskbar-button test of
// whether an app asks for attention. Every action blocks its (worker) thread and reports only
// a flag or an outcome; nothing is kept between actions but the shared reveal below.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "appearance/settings_records.hpp"
#include "shell/shell_env.hpp"

namespace vellora::shell {

// One action's share of the primary taskbar shown invisibly. Reveals are counted across the
// process: the first cloaks and shows the window, the last to end hides and uncloaks it, so
// actions on different threads never hide the taskbar under one another. The cloak is recorded
// on the window itself, so a process that dies mid-reveal leaves a cloak others can undo.
struct TaskbarReveal {
    HWND taskbar = nullptr;
};

// None when the taskbar does not exist, was visible already (and not by a reveal of ours), or
// could not be cloaked and shown. `no_activate` applies to the reveal that cloaks the window.
std::optional<TaskbarReveal> reveal_taskbar(bool no_activate);
// Nothing for none; otherwise this action's share ends.
void end_taskbar_reveal(const std::optional<TaskbarReveal>& reveal);

// True when an icon named like one of the names (the name, or the name and a separator and
// more text) was found and invoked.
bool activate_tray_icon_by_names(std::span<const std::string> names);
// True when the icon of exactly that name (ASCII case aside) was found and invoked.
bool activate_tray_icon(const std::string& name);
// True when the icon was focused and its menu key sent.
bool open_tray_icon_menu(const std::string& name);
TrayItemOutcome activate_tray_item(const appearance::App& item);
// True when the one tray icon of the item's executable was found and invoked.
bool activate_tray_icon_for_exe(const appearance::App& item);
// True when the flyout was invoked or Win+B sent; with a revealed taskbar, returns once the
// flyout has closed (or never opened).
bool open_hidden_icons_flyout();

enum class TaskbarAttention : std::uint8_t {
    None = 0,          // the app's button was found and asks for nothing
    Requested = 1,     // the app's button asks for attention
    Undetermined = 2,  // no button found, or no automation
};
// Reads the app's button on the hidden taskbar as it is (nothing is revealed).
TaskbarAttention taskbar_attention(const std::string& app_user_model_id);

}  // namespace vellora::shell
