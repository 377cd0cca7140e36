/*
 * Performs the effects of dock commands on a live DockRun, leaving the choices to functions that
 * see just the CommandHost interface. The forwarding entry points build a short-lived
 * RunCommandHost on the stack and hand it to the CommandHost overload; what must last between
 * calls sits in the run's state. Control can come back: a decision asks the host to switch the
 * dock or the taskbar, which lands in the two set functions at the end, and these switch, save,
 * lay out and sync the settings window in that order.
 */
#include "dock/dock_commands_win.hpp"

#include <utility>
#include <vector>

#include "app_runtime/autostart_win.hpp"
#include "dock/dock_start.hpp"
#include "dock/dock_window_win.hpp"
#include "dock/hiding_win.hpp"
#include "dock/hover_win.hpp"
#include "dock/launch_tracking_win.hpp"
#include "dock/menu_models_win.hpp"
#include "dock/pin_actions_win.hpp"
#include "dock/placement_win.hpp"
#include "dock/pointer_input.hpp"
#include "dock/pointer_input_win.hpp"
#include "dock/popup_lifecycle_win.hpp"
#include "input_method/input_method_win.hpp"
#include "lighting/recipes/recipe_runs.hpp"
#include "shell/activation.hpp"
#include "shell/executable_identity.hpp"
#include "shell/launch_win.hpp"
#include "shell/process_info_win.hpp"
#include "shell/shell_env_win.hpp"
#include "shell/shell_job_starters_win.hpp"
#include "shell/shell_jobs.hpp"
#include "shell/window_enum_win.hpp"
#include "shell_actions/close_app_win.hpp"
#include "shell_actions/key_sequences.hpp"
#include "shell_actions/shell_actions_win.hpp"

namespace vellora::dock {
namespace {

// Identifies the dock window's frame timer. SetTimer with an id already running on the same window
// replaces that timer, which is how set_dock_enabled changes the period without a second timer
// ticking beside the first.
constexpr UINT_PTR kFrameTimerId = 1;

HWND dock_hwnd(const DockRun& run) {
    return run.state.dock_window ? run.state.dock_window->get() : nullptr;
}

bool modifier_keys_down() {
    for (const std::uint16_t vk : shell_actions::kTaskManagerBlockingKeys) {
        // The high bit of GetAsyncKeyState tells that the key is down at this moment; the low bit,
        // which can be left over from an earlier press, is masked out.
        if ((GetAsyncKeyState(vk) & 0x8000) != 0) {
            return true;
        }
    }
    return false;
}

// The commands' side effects over the run.
class RunCommandHost final : public CommandHost {
  public:
    // Keeps references only, so a host must not outlive its run. Two hosts over one run share all
    // their state, which lets set_dock_enabled create a second one while the command's own host is
    // still in use.
    explicit RunCommandHost(DockRun& run) : run_(run), s_(run.state) {}

    appearance::SettingsStore& settings() override { return s_.settings; }
    CommandState& commands() override { return s_.commands; }
    std::optional<std::string>& settings_error() override { return s_.settings_error; }
    std::optional<std::vector<shell::WindowEntry>>& close_mode_windows() override {
        return s_.hover.close_mode_windows;
    }
    std::span<const shell::DockItem> all_items() const override { return s_.items.items.all; }
    std::span<const shell::DockItem> visible_items() const override {
        return s_.items.items.visible;
    }
    bool interactive() const override { return s_.run.interactive(); }
    bool application_run() const override { return s_.run.application_run; }
    bool data_dir_given() const override { return s_.run.data_dir_given; }
    bool dock_enabled() const override { return s_.dock_enabled; }
    bool light_theme() const override { return s_.items.light_theme; }
    void set_light_theme(bool light) override { s_.items.light_theme = light; }
    bool launch_at_login() const override { return s_.launch_at_login; }
    void set_launch_at_login(bool on) override { s_.launch_at_login = on; }
    bool taskbar_guard_running() const override { return s_.services.taskbar_guard->running(); }

    // The dock:: prefix is needed here and in the methods below that share a free function's name:
    // inside the class the bare name finds the member, not the function that takes the run.
    void show_dock_notice(std::string_view text) override { dock::show_dock_notice(run_, text); }
    Result<void> write_preference(std::string_view key, json::Value value) override {
        return appearance::patch_preferences(s_.settings, key, std::move(value));
    }
    Result<void> save_dock_controls(const appearance::Controls& controls) override {
        return appearance::save_dock_controls(s_.settings, controls);
    }
    Result<void> save_pins(std::span<const appearance::App> pins) override {
        return appearance::save_pins(s_.settings, pins);
    }
    void reload_settings() override { (void)appearance::reload_settings(s_.settings); }

    Result<void> relayout() override { return relayout_on_cursor_monitor(run_); }
    void place_dock_windows() override { (void)dock::place_dock_windows(run_, true); }
    void sample_backdrop_colors() override { (void)sample_backdrop_now(run_); }
    std::optional<std::uint32_t> apps_use_light_theme() override {
        return read_apps_use_light_theme();
    }
    void reveal_dock() override {
        s_.hide_offset = 0;
        s_.revealed = true;
    }
    Result<void> set_dock_enabled(bool enabled) override {
        return dock::set_dock_enabled(run_, enabled);
    }
    Result<bool> set_taskbar_hidden(bool hide) override {
        return dock::set_taskbar_hidden(run_, hide);
    }
    bool taskbar_shown() override { return !windows_taskbar_hidden(); }
    void post_quit() override { PostQuitMessage(0); }

    Result<void> open_main_window(std::uint8_t page) override {
        return dock::open_main_window(run_, page);
    }
    Result<void> open_background_apps() override {
        return open_quick_controls(run_, QuickPage::Background);
    }
    void open_window_chooser(std::size_t frame) override { dock::open_window_chooser(run_, frame); }
    void close_quick_controls() override { dock::close_quick_controls(run_); }
    // Needs the panel open, on its Dock page, and a slider held. With the panel closed state() is
    // empty and the answer is false before the page is read.
    bool quick_slider_drag() override {
        const auto quick = s_.services.quick_controls->state();
        return quick && quick->page == QuickPage::Dock && quick->slider_drag;
    }

    bool modifier_keys_held() override { return modifier_keys_down(); }
    bool send_keys(std::span<const std::uint16_t> keys) override {
        return shell_actions::send_keys(keys);
    }
    bool start_shell_execute(const std::string& file, const std::string& arguments,
                             const std::string& verb) override {
        return shell::start_shell_execute_job(s_.shell_jobs,
                                              shell::shell_execute_job_key(verb, file, arguments),
                                              file, arguments, verb);
    }
    bool start_open_location(const std::string& path) override {
        return shell::start_open_location_job(s_.shell_jobs, shell::open_location_job_key(path),
                                              path);
    }
    bool start_jump_item(const shell::JumpListEntry& e) override {
        return shell::start_jump_item_job(
            s_.shell_jobs, shell::jump_item_job_key(e.target, e.arguments, e.working_folder),
            shell::JumpTarget{e.target, e.arguments, e.working_folder});
    }
    bool start_tray_click(const std::string& icon_name) override {
        return shell::start_tray_click_job(s_.shell_jobs, shell::tray_click_job_key(icon_name),
                                           icon_name);
    }
    bool start_tray_flyout() override {
        return shell::start_tray_flyout_job(s_.shell_jobs, shell::tray_native_job_key());
    }
    bool toggle_running_item(const shell::DockItem& item) override {
        shell::WinShellEnv env;
        return shell::toggle_running_item(env, item, false);
    }
    bool launch_item(const shell::DockItem& item) override {
        return dock::launch_item(run_, item, false);
    }
    bool set_item_in_tray(std::string_view id, bool in_tray) override {
        return dock::set_item_in_tray(run_, id, in_tray);
    }
    void spawn_window_scan() override { dock::spawn_window_scan(run_); }
    bool set_item_pinned(const std::optional<appearance::App>& item, std::string_view id,
                         bool pinned) override {
        return dock::set_item_pinned(run_, item, id, pinned);
    }
    CloseTargetFacts close_target_facts(shell::WindowHandle window) override {
        HWND hwnd = shell::to_hwnd(window);
        DWORD pid = 0;
        // A return of 0 means the handle names no window; pid is put back to 0 because
        // CloseTargetFacts uses that value for a window that is gone.
        if (GetWindowThreadProcessId(hwnd, &pid) == 0) {
            pid = 0;
        }
        return CloseTargetFacts{pid, is_shell_host_window(hwnd)};
    }
    // Queues WM_CLOSE and returns without waiting. True means the message was posted, not that the
    // window closed: the app may still ask about unsaved work or stay open.
    bool post_close(shell::WindowHandle window) override {
        return PostMessageW(shell::to_hwnd(window), WM_CLOSE, 0, 0) != FALSE;
    }
    bool request_app_exit(const shell::DockItem& item) override {
        shell::WinShellEnv env;
        std::vector<std::string> paths =
            shell::item_process_paths(item, env.environment("SystemRoot"));
        // The channel is looked at once, right after the request: closed without a reply gives
        // false here, while an open one, or one already holding a reply, is kept for the tick.
        auto started =
            started_exit_request(shell_actions::request_app_exit(item.windows, std::move(paths)));
        if (!started) {
            return false;
        }
        // Keyed by item id, so a second request for the same item replaces the first one's
        // receiver and the earlier reply is no longer awaited.
        s_.close_app_requests.insert_or_assign(item.Id, std::move(*started));
        return true;
    }
    bool copy_text_to_clipboard(std::string_view text) override {
        return shell_actions::copy_text_to_clipboard(dock_hwnd(run_), text).ok();
    }
    bool open_properties(std::string_view path) override {
        return shell_actions::open_properties(dock_hwnd(run_), path).ok();
    }
    bool empty_recycle_bin() override {
        return shell_actions::empty_recycle_bin(dock_hwnd(run_)).ok();
    }
    bool wallpaper_engine_control(const std::string& executable, std::string_view verb) override {
        return shell::wallpaper_engine_control(executable, verb).ok();
    }
    bool set_input_mode(const input_method::FocusTarget& focus, std::uint8_t mode) override {
        const bool switched = input_method::set_input_mode(focus, mode == 1);
        // The indicator shows the typing window as it is now, whatever the switch did.
        const input_method::FocusTarget now = input_method::read_focus_target();
        // When no letter is known for the window, the text becomes empty instead of keeping the
        // previous letter.
        s_.items.status.input_letter =
            std::string(input_method::input_mode_letter(now).value_or(""));
        return switched;
    }
    bool activate_input_profile(const input_method::FocusTarget& focus,
                                const input_method::InputProfile& profile) override {
        const Result<bool> activated = input_method::activate_input_profile(focus, profile);
        return activated.ok() && activated.value();
    }
    bool sleep() override { return shell_actions::sleep_computer(); }

    bool settings_window_exists() override {
        return s_.services.settings_window->state().has_value();
    }
    // The settings window's service reads the same flags from the run itself.
    void apply_main_window_sync(const MainWindowSync&) override {
        s_.services.settings_window->sync();
    }
    void invalidate_settings_window() override { s_.services.settings_window->invalidate(); }
    void destroy_settings_window() override { s_.services.settings_window->close(); }
    bool set_autostart(bool on) override { return app_runtime::set_autostart(on); }
    void cancel_all_recipe_runs() override { lighting::cancel_all_recipe_runs(); }
    // The seasonal animation reads the season on every frame; there is no start instant kept.
    void restart_season_animation() override {}

  private:
    DockRun& run_;
    DockState& s_;
};

}  // namespace

// Runs from cheap to costly: handle comparisons first, then the owning process's image path and
// the class name. Null gives false.
bool is_shell_host_window(HWND window) {
    if (window == nullptr) {
        return false;
    }
    if (window == GetShellWindow() || window == GetDesktopWindow() ||
        shell::is_shell_ui_window(window)) {
        return true;
    }
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    // With no process id or no readable path, the class name alone is left for the two-argument
    // overload to decide by.
    const auto path = pid != 0 ? shell::process_image_path(pid) : std::nullopt;
    return dock::is_shell_host_window(shell::window_class_name(window), path);
}

Result<void> run_dock_command(DockRun& run, const DockCommand& command) {
    RunCommandHost host(run);
    return run_dock_command(static_cast<CommandHost&>(host), command);
}

void show_dock_notice(DockRun& run, std::string_view text) {
    dock::show_dock_notice(run.state.notice, text, system_clock().now());
}

Result<void> save_appearance_if_dirty(DockRun& run) {
    RunCommandHost host(run);
    return save_appearance_if_dirty(static_cast<CommandHost&>(host));
}

MainWindowSync main_window_sync(DockRun& run) {
    RunCommandHost host(run);
    return main_window_sync(static_cast<CommandHost&>(host));
}

void sync_main_window(DockRun& run) {
    RunCommandHost host(run);
    sync_main_window(static_cast<CommandHost&>(host));
}

Result<bool> apply_main_window_action(DockRun& run, const MainWindowAction& action) {
    RunCommandHost host(run);
    return apply_main_window_action(static_cast<CommandHost&>(host), action);
}

Result<void> apply_panel_result(DockRun& run, const PanelResult& result, bool commit) {
    RunCommandHost host(run);
    return apply_panel_result(static_cast<CommandHost&>(host), result, commit);
}

Result<bool> apply_live_controls(DockRun& run, const appearance::Controls& values, bool commit) {
    RunCommandHost host(run);
    return apply_live_controls(static_cast<CommandHost&>(host), values, commit);
}

// Switches the run first and saves second. Asking for the state the dock is already in returns at
// once, with no save, no relayout and no sync. A failed save does not undo the switch; the
// settings notice tells of it.
Result<void> set_dock_enabled(DockRun& run, bool enabled) {
    DockState& s = run.state;
    if (s.dock_enabled == enabled) {
        return {};
    }
    // Set before the steps below so that whatever they call, the relayout and the sync included,
    // already sees the new state.
    s.dock_enabled = enabled;
    if (enabled) {
        const Instant now = system_clock().now();
        note_foreground_now(run, now);
        if (s.run.application_run) {
            start_show_animation(run, now);
        }
    } else {
        end_slide_in(run);
        clear_left_press(run);
        // ReleaseCapture would also drop a capture held by another window of this thread, so the
        // dock must be the holder. The null test matters because GetCapture returns null when
        // nothing is captured, which would equal a dock window that does not exist.
        if (GetCapture() == dock_hwnd(run) && dock_hwnd(run) != nullptr) {
            ReleaseCapture();
        }
        if (s.services.taskbar_guard->running()) {
            s.services.taskbar_guard->stop();
            // Once the guard lets go of the taskbar the primary work area can differ, so it is
            // read after stop(), not before. If it cannot be read, the old placement stays.
            if (auto primary = monitor_metrics(PixelPoint{0, 0}, MonitorPick::Primary);
                primary.ok()) {
                s.placement = primary.value().work;
            }
        }
        destroy_all_popups_now(run);
        if (s.window_preview) {
            shell::hide_window_preview(*s.window_preview);
        }
        close_previews(run);
        hide_caption(run);
        s.services.media->forget_session();
        if (s.dock_window) {
            ShowWindow(s.dock_window->get(), SW_HIDE);
        }
        if (s.glass_window) {
            ShowWindow(s.glass_window->get(), SW_HIDE);
        }
    }
    RunCommandHost host(run);
    save_dock_enabled(host, enabled);
    if (s.dock_window) {
        SetTimer(s.dock_window->get(), kFrameTimerId, frame_timer_period_ms(enabled), nullptr);
    }
    // An error here returns before the settings window is told. The sync comes last so that it
    // carries both the new flag and the notice left by the save.
    VELLORA_TRY(relayout_on_cursor_monitor(run));
    sync_main_window(run);
    return {};
}

// The guard is switched first, and only a success is saved. A guard failure is returned as the
// value false, not as an error, so the run goes on; in that case no preference is written and no
// relayout happens.
Result<bool> set_taskbar_hidden(DockRun& run, bool hide) {
    DockState& s = run.state;
    CommandState& c = s.commands;
    if (auto switched = s.services.taskbar_guard->set_taskbar_hidden(hide); !switched.ok()) {
        s.taskbar_error = switched.error().text();
        c.settings_notice = "未能切换 Windows 任务栏。";
        c.settings_notice_kind = kNoticeFailure;
        sync_main_window(run);
        return false;
    }
    // Runs that are not interactive leave the preference and the settings notice alone. If the
    // save fails, the taskbar stays as switched and the function can still return true; the notice
    // tells of the failure.
    if (s.run.interactive()) {
        if (appearance::patch_preferences(s.settings, "HideWindowsTaskbar",
                                          json::Value::boolean(hide))
                .ok()) {
            // Clears a failure text left by an earlier attempt, which would otherwise stay in the
            // settings window after this success.
            c.settings_notice.clear();
            c.settings_notice_kind = kNoticeNeutral;
        } else {
            c.settings_notice = "无法保存任务栏设置。";
            c.settings_notice_kind = kNoticeFailure;
        }
    }
    // Hiding or showing the taskbar can change the work area, so the placement is refreshed before
    // the relayout. A failed read keeps the previous area.
    if (auto primary = monitor_metrics(PixelPoint{0, 0}, MonitorPick::Primary); primary.ok()) {
        s.placement = primary.value().work;
    }
    VELLORA_TRY(relayout_on_cursor_monitor(run));
    sync_main_window(run);
    return true;
}

}  // namespace vellora::dock
