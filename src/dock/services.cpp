/*
 * Fills each of the dock's service slots with a minimal implementation, so callers can use them
 * without null checks. Most answers are fixed: nothing open, no session, no guard. Three paths do
 * real work: the desktop clock goes to the given keeper, the particles to the seasonal renderer,
 * and the spectrum and capture figures come from a media capture that follows whichever process it
 * is told.
 */
#include "dock/services.hpp"

#include <utility>

#include "dock/media_capture.hpp"
#include "seasonal/particles.hpp"

namespace vellora::dock {
namespace {

// Asking for a visible taskbar succeeds without doing anything, since nothing here ever hides it.
// Only a request to hide fails.
class NoTaskbarGuard final : public TaskbarGuardService {
  public:
    bool running() const override { return false; }
    // Without a guard the taskbar stays as Windows shows it; hiding it is asked again later.
    Result<void> set_taskbar_hidden(bool hidden) override {
        if (hidden) {
            return Error::message_only("the taskbar guard is not available in this build");
        }
        return {};
    }
    void stop() override {}
};

class NoPanels final : public PanelService {
  public:
    explicit NoPanels(DesktopClockKeeper keep_clock) : keep_clock_(std::move(keep_clock)) {}

    // False is an ordinary result and not an error, so callers that pass errors on carry on as
    // usual.
    Result<bool> open_status_panel(StatusPanelKind, PopupAnchor) override { return false; }
    bool status_panel_open() const override { return false; }
    void close_status_panel() override {}
    void update_desktop_clock(const appearance::ClockConfig& config, Instant now) override {
        // The keeper is optional, and calling an empty std::function would throw.
        if (keep_clock_) {
            keep_clock_(config, now);
        }
    }
    SeasonalRenderer seasonal_renderer() const override {
        // The lambda captures nothing, so the returned renderer may outlive this service. It only
        // unpacks the parameters into the particle function's argument list.
        return [](std::span<std::uint32_t> pixels, std::int32_t width, std::int32_t height,
                  const SeasonalRenderParams& params, double seconds) {
            seasonal::render_seasonal_particles(pixels, width, height, params.scale, params.season,
                                                params.opening, seconds);
        };
    }

  private:
    DesktopClockKeeper keep_clock_;
};

// Has no source of its own but runs a real capture. Since `playing` is false, the inherited
// `reported_playing` reports a definite false and not an unknown state.
class NoMedia final : public MediaService {
  public:
    explicit NoMedia(audio::CaptureStarter start) : capture_(std::move(start)) {}

    bool has_session() const override { return false; }
    std::optional<std::string> source_key() const override { return std::nullopt; }
    bool playing() const override { return false; }
    std::optional<std::string> title() const override { return std::nullopt; }
    void forget_session() override {}
    std::optional<CaptureStats> capture_stats() const override { return capture_.stats(); }
    std::uint32_t source_process_id() const override { return 0; }
    // The process comes from the caller, although `source_process_id` here stays 0. Statistics and
    // bands are then read from the same capture object.
    bool set_capture_process(std::uint32_t process_id) override {
        return capture_.follow(process_id);
    }
    SpectrumBands spectrum_bands() const override { return capture_.bands(); }
    std::optional<graphics::Rgb8> cover_colour() const override { return std::nullopt; }

  private:
    MediaCapture capture_;
};

class NoQuickControls final : public QuickControlsService {
  public:
    Result<bool> open(QuickPage, PopupAnchor) override { return false; }
    std::optional<QuickPanelState> state() const override { return std::nullopt; }
    void close() override {}
    void start_device_refresh() override {}
};

class NoSettingsWindow final : public SettingsWindowService {
  public:
    Result<bool> open(std::uint8_t) override { return false; }
    std::optional<SettingsWindowState> state() const override { return std::nullopt; }
    Result<void> tick(Instant) override { return {}; }
    void sync() override {}
};

}  // namespace

// Dereferences both services unchecked, so neither slot may be empty. The settings window does not
// count as a panel.
bool DockServices::any_panel_open() const {
    return quick_controls->state().has_value() || panels->status_panel_open();
}

DockServices minimal_dock_services(audio::CaptureStarter start_capture,
                                   DesktopClockKeeper keep_clock) {
    // Both callables are moved on, each into the one service that uses it, which then owns it.
    DockServices services;
    services.taskbar_guard = std::make_unique<NoTaskbarGuard>();
    services.panels = std::make_unique<NoPanels>(std::move(keep_clock));
    services.media = std::make_unique<NoMedia>(std::move(start_capture));
    services.quick_controls = std::make_unique<NoQuickControls>();
    services.settings_window = std::make_unique<NoSettingsWindow>();
    return services;
}

}  // namespace vellora::dock
