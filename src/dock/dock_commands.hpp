#pragma once
// The dock's commands and preference saves: the state they keep between calls, and every
// decision they make, over a host that carries out the side effects. The Windows run implements
// the host over the dock run (dock_commands_win.cpp); the tests implement it with a recorder.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app_window/main_window_action.hpp"
#include "appearance/settings_store.hpp"
#include "base/channel.hpp"
#include "base/error.hpp"
#include "base/json.hpp"
#include "dock/dock_command.hpp"
#include "shell/dock_item.hpp"
#include "shell/window_entry.hpp"

namespace vellora::dock {

// --- Texts the user sees ----------------------------------------------------------------------

inline constexpr std::string_view kCommandFailedNotice = "操作未完成";
inline constexpr std::string_view kPathCopiedNotice = "已复制文件地址";
inline constexpr std::string_view kBackgroundPinFailedNotice = "无法保存常驻应用设置";
inline constexpr std::string_view kSavingNotice = "正在保存…";
inline constexpr std::string_view kSavedNotice = "已保存";
inline constexpr std::string_view kAppearanceRestoredNotice =
    "无法保存外观设置，已恢复上次保存的值。";
inline constexpr std::string_view kDockSettingsNotice = "无法保存 Dock 设置。";

using app_window::kNoticeFailure;
using app_window::kNoticeNeutral;
using app_window::kNoticeSuccess;

// The settings notice, the pending size controls and their pre-drag snapshot. The live size
// override itself is the settings store's `live_controls`, so the layout and the store's
// reloads see it without a copy.
struct CommandState {
    // Read by the settings window. With kind 2 the text is the operation's failure text and
    // carries no meaning.
    std::string settings_notice;
    std::uint8_t settings_notice_kind = kNoticeNeutral;
    // Size controls changed live and not yet written to "dock-settings.json".
    std::optional<appearance::Controls> pending_controls;
    // The live values when a slider drag of the quick-controls panel began.
    std::optional<appearance::Controls> pre_drag_controls;
};

using app_window::MainWindowAction;
using app_window::MainWindowSync;
namespace main_window_action = app_window::main_window_action;

// What the quick-controls panel hands back from its input handlers.
namespace panel_result {
struct None {};
struct QuickControlsBits {
    std::uint32_t bits = 0;
};
struct LiveControls {
    appearance::Controls controls;
};
struct PinApp {
    appearance::App app;
    bool pinned = false;
};
}  // namespace panel_result

using PanelResult = std::variant<panel_result::None, panel_result::QuickControlsBits,
                                 panel_result::LiveControls, panel_result::PinApp>;

// What the system says about a window the close-windows command is about to close.
struct CloseTargetFacts {
    std::uint32_t owner_process_id = 0;  // 0 when the window is gone
    // The desktop, the taskbars or Start: closing them would take the shell down with them.
    bool shell_host = false;
};

enum class CloseStep : std::uint8_t { post, skip_gone, skip_shell_host };

// A window is closed only while it still belongs to the recorded process and is no shell host.
CloseStep close_step(const shell::WindowEntry& window, const CloseTargetFacts& facts);

// The side effects and the facts the commands work with. Methods returning bool report
// success; Result methods return the errors that end the dock run (relayout, turning the dock
// on or off, taskbar hiding) or a failure the caller turns into a notice.
class CommandHost {
  public:
    virtual ~CommandHost() = default;

    // --- State --------------------------------------------------------------------------------
    virtual appearance::SettingsStore& settings() = 0;
    virtual CommandState& commands() = 0;
    virtual std::optional<std::string>& settings_error() = 0;
    virtual std::optional<std::vector<shell::WindowEntry>>& close_mode_windows() = 0;
    virtual std::span<const shell::DockItem> all_items() const = 0;
    virtual std::span<const shell::DockItem> visible_items() const = 0;
    virtual bool interactive() const = 0;
    virtual bool application_run() const = 0;
    virtual bool data_dir_given() const = 0;
    virtual bool dock_enabled() const = 0;
    virtual bool light_theme() const = 0;
    virtual void set_light_theme(bool light) = 0;
    virtual bool launch_at_login() const = 0;
    virtual void set_launch_at_login(bool on) = 0;
    virtual bool taskbar_guard_running() const = 0;

    // --- Notices and settings -----------------------------------------------------------------
    virtual void show_dock_notice(std::string_view text) = 0;
    // One key of "preferences.json"; the store may reload itself afterwards.
    virtual Result<void> write_preference(std::string_view key, json::Value value) = 0;
    virtual Result<void> save_dock_controls(const appearance::Controls& controls) = 0;
    virtual Result<void> save_pins(std::span<const appearance::App> pins) = 0;
    virtual void reload_settings() = 0;

    // --- Layout and hiding --------------------------------------------------------------------
    virtual Result<void> relayout() = 0;
    virtual void place_dock_windows() = 0;  // errors are ignored
    virtual void sample_backdrop_colors() = 0;
    virtual std::optional<std::uint32_t> apps_use_light_theme() = 0;
    // Hide offset 0 and the dock marked shown.
    virtual void reveal_dock() = 0;
    virtual Result<void> set_dock_enabled(bool enabled) = 0;
    // False when the guard could not be switched.
    virtual Result<bool> set_taskbar_hidden(bool hide) = 0;
    // The Windows taskbar exists, is visible and is not fully transparent.
    virtual bool taskbar_shown() = 0;
    virtual void post_quit() = 0;

    // --- Popups -------------------------------------------------------------------------------
    virtual Result<void> open_main_window(std::uint8_t page) = 0;
    virtual Result<void> open_background_apps() = 0;
    virtual void open_window_chooser(std::size_t frame) = 0;
    virtual void close_quick_controls() = 0;
    // The quick-controls panel is open and drags its dock-size slider.
    virtual bool quick_slider_drag() = 0;

    // --- Keys, jobs and shell actions ---------------------------------------------------------
    // Ctrl, Shift, Alt or a Windows key is held.
    virtual bool modifier_keys_held() = 0;
    virtual bool send_keys(std::span<const std::uint16_t> keys) = 0;
    virtual bool start_shell_execute(const std::string& file, const std::string& arguments,
                                     const std::string& verb) = 0;
    virtual bool start_open_location(const std::string& path) = 0;
    virtual bool start_jump_item(const shell::JumpListEntry& entry) = 0;
    virtual bool start_tray_click(const std::string& icon_name) = 0;
    virtual bool start_tray_flyout() = 0;
    // True when the item's windows were shown or minimised.
    virtual bool toggle_running_item(const shell::DockItem& item) = 0;
    virtual bool launch_item(const shell::DockItem& item) = 0;
    virtual bool set_item_in_tray(std::string_view id, bool in_tray) = 0;
    virtual void spawn_window_scan() = 0;
    virtual bool set_item_pinned(const std::optional<appearance::App>& item, std::string_view id,
                                 bool pinned) = 0;
    virtual CloseTargetFacts close_target_facts(shell::WindowHandle window) = 0;
    virtual bool post_close(shell::WindowHandle window) = 0;
    // Asks the item's app to exit and keeps the reply for the tick; false when the request
    // could not be started.
    virtual bool request_app_exit(const shell::DockItem& item) = 0;
    virtual bool copy_text_to_clipboard(std::string_view text) = 0;
    virtual bool open_properties(std::string_view path) = 0;
    virtual bool empty_recycle_bin() = 0;
    virtual bool wallpaper_engine_control(const std::string& executable, std::string_view verb) = 0;
    // Switches the input mode and updates the indicator; false when the switch failed.
    virtual bool set_input_mode(const input_method::FocusTarget& focus, std::uint8_t mode) = 0;
    virtual bool activate_input_profile(const input_method::FocusTarget& focus,
                                        const input_method::InputProfile& profile) = 0;
    virtual bool sleep() = 0;

    // --- Settings window ----------------------------------------------------------------------
    virtual bool settings_window_exists() = 0;
    virtual void apply_main_window_sync(const MainWindowSync& sync) = 0;
    // Repaints the settings window unless it has a repaint queued (or does not exist).
    virtual void invalidate_settings_window() = 0;
    virtual void destroy_settings_window() = 0;
    virtual bool set_autostart(bool on) = 0;
    virtual void cancel_all_recipe_runs() = 0;
    // The seasonal animation starts again now.
    virtual void restart_season_animation() = 0;
};

// The command's work; "操作未完成" for what could not be done. Errors end the run.
Result<void> run_dock_command(CommandHost& host, const DockCommand& command);

// The live-controls steps: preview new size values at once, write them on commit. True when
// the values changed.
Result<bool> apply_live_controls(CommandHost& host, const appearance::Controls& values,
                                 bool commit);

// Writes the pending size controls; a failed write brings the stored sizes back on screen.
Result<void> save_appearance_if_dirty(CommandHost& host);

// A settings-window action; true asks for a dock repaint.
Result<bool> apply_main_window_action(CommandHost& host, const MainWindowAction& action);

// A quick-controls result; `commit` is set for a button release or a wheel turn.
Result<void> apply_panel_result(CommandHost& host, const PanelResult& result, bool commit);

// The dock's flags and the settings notice, for the settings window.
MainWindowSync main_window_sync(CommandHost& host);
// Pushes it when the settings window exists.
void sync_main_window(CommandHost& host);

// The saves of turning the dock on or off: "DockEnabled" and, when turning it off,
// "HideWindowsTaskbar" false; the settings notice tells whether they were kept.
void save_dock_enabled(CommandHost& host, bool enabled);

// An app-exit request's reply channel, looked at right after the request: none when its
// worker could not be started (the channel closed without a reply), so that is told at once
// instead of later as an app that would not exit; a reply that came already is kept.
std::optional<Receiver<bool>> started_exit_request(Receiver<bool> receiver);

// A copy of the item's windows; the index must lie inside the list.
std::vector<shell::WindowEntry> clone_item_windows(std::span<const shell::DockItem> items,
                                                   std::size_t index);

}  // namespace vellora::dock
