#include <windows.h>

#include "main/app_modes_win.hpp"

#include <roapi.h>

#include <optional>

#include "app_runtime/instance_guard_win.hpp"
#include "appearance/settings_locations_win.hpp"
#include "base/win_error_win.hpp"
#include "dock/dock_start.hpp"
#include "dock/run_dock_win.hpp"
#include "main/app_start.hpp"
#include "main/lighting_modes.hpp"
#include "media_control/player_hold_win.hpp"
#include "media_control/product_media_win.hpp"
#include "platform/win/optional_api_win.hpp"
#include "prototype_harness/prototype_harness_win.hpp"
#include "quick_devices/wifi_win.hpp"
#include "taskbar/guard_client_win.hpp"
#include "taskbar/taskbar_guard_win.hpp"
#include "taskbar/taskbar_windows_win.hpp"
#include "windowing/shell_cloak_win.hpp"

namespace vellora::main {
namespace {

void set_thread_dpi_awareness_v2() {
    if (auto* set_awareness = platform::set_thread_dpi_awareness_context()) {
        set_awareness(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    }
}

Result<std::string> run_dock(const RunOptions& options,
                             const std::optional<app_runtime::InstanceGuard>& guard) {
    dock::DockRunOptions dock;
    dock.application_run = options.app && !options.appearance_preview;
    dock.data_dir = options.data_dir;
    dock.style_file = options.style_file;
    dock.popup = options.popup;
    if (options.settings_page) {
        dock.settings_page = static_cast<std::uint8_t>(*options.settings_page);
    }
    dock.seconds = options.seconds;
    dock.start_media_workers =
        [folder = dock::dock_data_folder(options.data_dir,
                                         appearance::local_app_data_from_environment())] {
            return media_control::start_product_media_workers(folder);
        };
    if (guard) {
        dock.quit_event = guard->quit_event.get();
    }
    return with_context(dock::run_dock(dock), "running the dock");
}
Result<std::string> run_prototype_harness(const RunOptions& options) {
    prototype_harness::HarnessOptions harness;
    harness.seconds = options.seconds;
    harness.preview_window = options.preview_window;
    return with_context(prototype_harness::run_prototype_harness(harness),
                        "running the prototype dock");
}

}  // namespace

Result<std::string> run_app(const RunOptions& options) {
    const HRESULT hr = RoInitialize(RO_INIT_SINGLETHREADED);
    if (FAILED(hr)) {
        return error_from_hresult(hr).with_context("entering the Windows Runtime apartment");
    }
    set_thread_dpi_awareness_v2();
    Result<std::string> result = [&] {
        // Held until the run has ended: the session's names belong to this instance meanwhile.
        std::optional<app_runtime::InstanceGuard> guard;
        AppStartSteps steps;
        steps.claim_instance = [&]() -> Result<bool> {
            const std::uint8_t page =
                static_cast<std::uint8_t>(options.settings_page.value_or(SettingsFeature::Home));
            auto checked = app_runtime::check_single_instance(
                page, options.quit, options.background, options.data_dir.has_value());
            if (!checked.ok()) {
                return std::move(checked).error();
            }
            guard = std::move(*checked);
            return guard.has_value();
        };
        // A previous run that ended while the Start or Win+X menu was cloaked beside the dock
        // left its record on the shell window; the menus are given back before the dock starts.
        // The music client's window, held out of sight for a command, is given back the same way.
        steps.recover_shell_cloaks = [] {
            (void)media_control::recover_player_windows();
            (void)windowing::recover_shell_cloaks();
        };
        steps.uncloak_taskbar = [] { (void)taskbar::uncloak_taskbar_windows(); };
        steps.run = [&] {
            return options.app || options.appearance_preview ? run_dock(options, guard)
                                                             : run_prototype_harness(options);
        };
        return start_application(options, steps);
    }();
    RoUninitialize();
    return result;
}

ModeRunners product_modes() {
    ModeRunners modes;
    modes.run_app = run_app;
    modes.lighting_self_test = run_lighting_check_mode;
    modes.start_login_job = start_lighting_login_check;
    modes.request_taskbar_restore = taskbar::request_taskbar_restore;
    modes.verify_saved_wifi = []() -> Result<json::Value> {
        return quick_devices::verify_saved_wifi();
    };
    modes.run_taskbar_guard = [](std::uint32_t pid, const std::string& ready_event) {
        return taskbar::run_taskbar_guard(pid, ready_event);
    };
    return modes;
}

}  // namespace vellora::main
