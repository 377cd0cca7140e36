/*
 * Connects the settings window to the running dock. The service owns at most one window, built on
 * the first open and reused until it is closed. Facts flow from the dock to the window as a
 * snapshot rebuilt for each tick, sync and message. Changes flow back as an action that a window
 * message may yield, which is applied to the run and may end in a repaint of the dock. The free
 * functions reach the window through the service stored in the run's state.
 */
#include "dock/settings_window_host_win.hpp"

#include <utility>

#include "dock/dock_commands_win.hpp"
#include "dock/dock_window_win.hpp"
#include "dock/render_resources.hpp"
#include "dock/seasonal_overlay.hpp"

namespace vellora::dock {
namespace {

// Checks the range before the cast, so an unknown number cannot become an invalid enum value: 3 is
// kept, 4 becomes Home.
app_window::SettingsFeature feature_of(std::uint8_t page) {
    return page <= 3 ? static_cast<app_window::SettingsFeature>(page)
                     : app_window::SettingsFeature::Home;
}

// Holds a reference to the run whose state in turn stores this service, so the run must stay at
// the same address for as long as the service lives.
class SettingsWindowHost final : public SettingsWindowService {
  public:
    explicit SettingsWindowHost(DockRun& run) : run_(run) {}

    Result<bool> open(std::uint8_t feature) override {
        const app_window::SettingsFeature page = feature_of(feature);
        // An open window is switched to the asked page before it is shown, and the options below
        // are not applied to it. They are taken from the dock's state only when a window is
        // created.
        if (window_) {
            app_window::switch_main_window_page(*window_, page);
            app_window::show_main_window(*window_);
            return true;
        }
        const DockState& s = run_.state;
        app_window::MainWindowOptions options;
        options.instance = run_.instance;
        options.page = page;
        options.work_area = s.monitor.work;
        options.scale = s.scale;
        options.light = s.items.light_theme;
        options.logo_png = dock_logo_png();
        // Passes the function itself, so the window times its season by the same process-wide
        // origin as the dock's overlay and the two stay in step.
        options.season_seconds = seasonal_animation_seconds;
        VELLORA_ASSIGN_OR_RETURN(window_, app_window::create_settings_window(options));
        return true;
    }

    // Builds a fresh copy at each call. An empty result is how callers learn that no window
    // exists.
    std::optional<SettingsWindowState> state() const override {
        if (!window_) {
            return std::nullopt;
        }
        const app_window::MainWindowState& w = window_->state;
        SettingsWindowState state;
        state.feature = static_cast<std::uint8_t>(w.page);
        state.section = static_cast<std::uint8_t>(w.section);
        state.catalog_count = w.catalog.apps.size();
        state.slider_drag = w.slider_drag.has_value();
        return state;
    }

    std::uintptr_t window_handle() const override {
        return window_ ? reinterpret_cast<std::uintptr_t>(window_->window.get()) : 0;
    }

    Result<void> tick(Instant now) override {
        if (!window_) {
            return {};
        }
        // The dock's facts are gathered anew for each tick, so the window works from current
        // settings. Without a window this work is skipped.
        return app_window::tick_main_window(*window_, now, main_window_dock(run_));
    }

    void sync() override {
        if (window_) {
            app_window::apply_main_window_sync(*window_, main_window_dock(run_));
        }
    }

    void invalidate() override {
        if (window_) {
            app_window::repaint_main_window(*window_);
        }
    }

    // Destroys the window object, so pointers obtained from `window()` dangle afterwards. A later
    // open builds a new one.
    void close() override { window_.reset(); }

    app_window::MainWindow* window() noexcept { return window_.get(); }
    const app_window::MainWindow* window() const noexcept { return window_.get(); }

  private:
    DockRun& run_;
    std::unique_ptr<app_window::MainWindow> window_;
};

// Gives null when the slot is empty or holds another implementation, such as the minimal service,
// so callers must test the result.
SettingsWindowHost* host_of(const DockRun& run) {
    return dynamic_cast<SettingsWindowHost*>(run.state.services.settings_window.get());
}

}  // namespace

// `controls` come from the appearance in force and `defaults` from the base appearance, so the
// window has both to compare. The season is the effective one, derived from the preferences as a
// whole.
app_window::MainWindowDock main_window_dock(DockRun& run) {
    const DockState& s = run.state;
    const appearance::Preferences& prefs = s.settings.preferences;
    app_window::MainWindowDock dock;
    dock.facts.sync = main_window_sync(run);
    dock.facts.clock = prefs.DesktopClock;
    dock.facts.controls = s.settings.appearance.controls();
    dock.facts.defaults = s.settings.base_appearance.controls();
    dock.facts.pins = s.settings.pins;
    dock.facts.lighting_enabled = prefs.LightingEnabled;
    dock.facts.season = appearance::effective_season(prefs);
    dock.preferences = prefs;
    dock.corner_radius = s.settings.appearance.cornerRadius;
    dock.horizontal_padding = s.settings.appearance.horizontalPadding;
    return dock;
}

std::unique_ptr<SettingsWindowService> make_settings_window_service(DockRun& run) {
    return std::make_unique<SettingsWindowHost>(run);
}

std::optional<WindowRole> settings_window_role(const DockRun& run, HWND window) {
    const SettingsWindowHost* host = host_of(run);
    const app_window::MainWindow* w = host != nullptr ? host->window() : nullptr;
    // A null handle is turned away first, so it cannot match a window handle that happens to be
    // null in the comparisons below.
    if (w == nullptr || window == nullptr) {
        return std::nullopt;
    }
    if (window == w->window.get()) {
        return WindowRole::settings;
    }
    if (window == app_window::hosted_panel_window(*w)) {
        return WindowRole::hosted_quick_controls;
    }
    return std::nullopt;
}

// Does nothing without a window, so a message arriving after the close is harmless here. Errors
// from handling the message or applying its action go back to the caller before any repaint.
Result<void> on_settings_window_message(DockRun& run, const MSG& msg) {
    SettingsWindowHost* host = host_of(run);
    app_window::MainWindow* w = host != nullptr ? host->window() : nullptr;
    if (w == nullptr) {
        return {};
    }
    VELLORA_ASSIGN_OR_RETURN(const auto action,
                             app_window::on_main_window_message(*w, msg, main_window_dock(run)));
    // No action means the message asked nothing of the dock.
    if (!action) {
        return {};
    }
    // The close action drops the window; nothing of it is touched after this.
    VELLORA_ASSIGN_OR_RETURN(const bool repaint, apply_main_window_action(run, *action));
    // Only an action that reports a visible change costs a repaint of the dock.
    if (repaint) {
        return paint_dock(run);
    }
    return {};
}

// Looks the window up again for each message and drops the message when it is gone. Nothing is
// returned, so the dock is neither changed nor repainted from here.
void on_hosted_panel_message(DockRun& run, const MSG& msg) {
    SettingsWindowHost* host = host_of(run);
    if (app_window::MainWindow* w = host != nullptr ? host->window() : nullptr) {
        app_window::dispatch_hosted_panel_message(*w, msg);
    }
}

}  // namespace vellora::dock
