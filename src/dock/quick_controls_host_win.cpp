/*
 * Keeps one open quick-controls panel at most, plus the panels fading out behind it, in the
 * QuickControlsHost of the run's popup set. The service class opens, closes and reports on the
 * panel, while the free functions after it let the dock hit-test, feed and tick that same panel.
 * Device values go round in a circle: a finished refresh or a ticking panel fills the cache, and
 * the next open hands the cache to the new panel. Closing only moves the panel to the fading list,
 * so ticks must go on until it has faded and can be dropped.
 */
#include "dock/quick_controls_host_win.hpp"

#include <utility>

#include "dock/dock_commands_win.hpp"
#include "dock/dock_window_win.hpp"
#include "dock/quick_panel_results.hpp"

namespace vellora::dock {
namespace {

namespace qc = quick_controls;

QuickControlsHost& host_of(DockRun& run) {
    return run.popups.quick_controls;
}
const QuickControlsHost& host_of(const DockRun& run) {
    return run.popups.quick_controls;
}

// Returns a reference to the host's own pointer; the panel options copy it, so that panel and host
// share the workers.
const std::shared_ptr<qc::PanelWorkers>& workers_of(QuickControlsHost& host) {
    if (!host.workers) {
        host.workers = qc::make_panel_workers();
    }
    return host.workers;
}

// A finished refresh replaces the cached values; one that ended without a reply leaves them.
void take_device_refresh(QuickControlsHost& host) {
    qc::DeviceStatus read;
    // The reply lands in a local first, so a poll that is not Ready cannot disturb the cached
    // values.
    if (host.device_refresh.poll(read) == JobPoll::Ready) {
        host.devices = std::move(read);
    }
}

// Does nothing without an open panel, so a second close is harmless and does not restart the fade.
void retire(QuickControlsHost& host, Instant now) {
    if (!host.panel) {
        return;
    }
    qc::begin_quick_controls_close(*host.panel, now);
    // The move leaves host.panel null, which is how state, hit tests and message handling see the
    // panel as closed at once while its window still fades.
    host.closing.push_back(std::move(host.panel));
}

class QuickControls final : public QuickControlsService {
  public:
    explicit QuickControls(DockRun& run) : run_(run) {}

    Result<bool> open(QuickPage page, PopupAnchor anchor) override {
        DockState& s = run_.state;
        QuickControlsHost& host = host_of(run_);
        const Instant now = system_clock().now();
        // Polled before the options are filled, so that a refresh finished since the last open
        // reaches the new panel through options.status.
        take_device_refresh(host);
        qc::QuickControlsOptions options;
        options.instance = run_.instance;
        options.page = page;
        options.scale = s.scale;
        options.light = s.items.light_theme;
        options.work_area = s.monitor.work;
        options.anchor = PixelPoint{anchor.x, anchor.y};
        options.preferences = s.settings.preferences;
        options.controls = s.settings.appearance.controls();
        options.background = s.settings.appearance.background;
        options.status = host.devices;
        options.workers = workers_of(host);
        auto made = qc::create_quick_controls(options, now);
        // A failed creation returns before the host's panels are touched, so the open panel and
        // the fading ones stay as they were.
        if (!made.ok()) {
            return std::move(made).error();
        }
        // A new panel takes the place of any left, fading or not.
        host.closing.clear();
        // A panel that was still open is destroyed by this assignment, without passing through
        // retire and its fade.
        host.panel = std::move(*made);
        return true;
    }

    std::optional<QuickPanelState> state() const override {
        const QuickControlsHost& host = host_of(run_);
        if (!host.panel) {
            return std::nullopt;
        }
        const qc::QuickControlsPanel& panel = qc::quick_controls_state(*host.panel);
        QuickPanelState state;
        state.page = panel.page;
        state.devices_known = known_device_states(panel.devices);
        state.slider_drag = dragging_dock_slider(panel);
        return state;
    }

    std::optional<json::Value> report_state() const override {
        const QuickControlsHost& host = host_of(run_);
        if (!host.panel) {
            return std::nullopt;
        }
        return qc::quick_controls_report(*host.panel);
    }

    void close() override { retire(host_of(run_), system_clock().now()); }

    void start_device_refresh() override {
        QuickControlsHost& host = host_of(run_);
        // One refresh at a time: a request made while the slot is busy is dropped, not queued.
        if (host.device_refresh.busy()) {
            return;
        }
        const std::shared_ptr<qc::PanelWorkers>& workers = workers_of(host);
        // Nothing waits for the reply here; take_device_refresh collects it at the next open.
        workers->run_device_refresh(host.device_refresh.start());
    }

  private:
    DockRun& run_;
};

}  // namespace

std::unique_ptr<QuickControlsService> make_quick_controls_service(DockRun& run) {
    return std::make_unique<QuickControls>(run);
}

bool is_quick_controls_window(const DockRun& run, HWND window) {
    const QuickControlsHost& host = host_of(run);
    // The null test comes first, so that a null window cannot match a panel whose own handle is
    // null.
    return window != nullptr && host.panel && qc::quick_controls_hwnd(*host.panel) == window;
}

bool over_quick_controls(const DockRun& run, PixelPoint cursor) {
    const QuickControlsHost& host = host_of(run);
    if (!host.panel) {
        return false;
    }
    return pointer_held_by_panel(qc::quick_controls_hit(*host.panel, cursor),
                                 qc::quick_controls_state(*host.panel));
}

bool quick_controls_typing(const DockRun& run) {
    const QuickControlsHost& host = host_of(run);
    return host.panel && qc::quick_controls_text_entry(*host.panel);
}

Result<bool> tick_dock_quick_controls(DockRun& run, Instant now) {
    QuickControlsHost& host = host_of(run);
    // Errors of fading panels do not reach the caller, unlike those of the open panel further
    // down. Closed ones are erased in a second pass, so the vector does not change while it is
    // walked.
    for (auto& closing : host.closing) {
        (void)qc::tick_quick_controls(*closing, now);  // retried on the next tick
    }
    std::erase_if(host.closing,
                  [](const auto& closing) { return qc::quick_controls_closed(*closing); });
    if (!host.panel) {
        return false;
    }
    VELLORA_ASSIGN_OR_RETURN(const std::optional<qc::TickControls> controls,
                             qc::tick_quick_controls(*host.panel, now));
    // Copied back on each successful tick, so the cache already holds the panel's latest values
    // when it closes.
    host.devices = qc::quick_controls_devices(*host.panel);
    const std::optional<LiveControlsStep> step = dock_step_for_tick(controls);
    if (!step) {
        return false;
    }
    return apply_live_controls(run, step->controls, step->commit);
}

Result<void> on_dock_quick_controls_message(DockRun& run, const MSG& msg) {
    QuickControlsHost& host = host_of(run);
    if (!host.panel) {
        return {};
    }
    // The message passes through three stages: the panel turns it into a result, dock_step_for
    // turns that into a dock step, and the step is applied before painting so that the repaint
    // shows it. A message without a step causes no repaint.
    VELLORA_ASSIGN_OR_RETURN(const qc::PanelResult result,
                             qc::on_quick_controls_message(*host.panel, msg));
    VELLORA_ASSIGN_OR_RETURN(const std::optional<QuickResultStep> step,
                             dock_step_for(result, panel_message_commits(msg.message)));
    if (!step) {
        return {};
    }
    VELLORA_TRY(apply_panel_result(run, step->result, step->commit));
    return paint_dock(run);
}

}  // namespace vellora::dock
