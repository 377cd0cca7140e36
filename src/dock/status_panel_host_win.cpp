/*
 * Keeps at most one status panel open for the dock while replaced or closed ones finish their
 * fade. On opening, the current panel moves from `panel` to `closing`, then a new one takes its
 * place. Each tick steps the closing list, frees what has finished, and then either steps the open
 * panel and hands on the notices it read, or runs the bell when none is open. Hover and mouse
 * messages reach the open panel, not the fading ones.
 */
#include "dock/status_panel_host_win.hpp"

#include <windowsx.h>

#include <utility>

#include "appearance/color.hpp"
#include "dock/chat_notices_win.hpp"
#include "dock/dock_window_win.hpp"
#include "dock/placement_win.hpp"
#include "dock/pointer_input_win.hpp"
#include "dock/popup_lifecycle.hpp"
#include "dock/popup_lifecycle_win.hpp"

namespace vellora::dock {
namespace {

namespace sp = status_panels;

StatusPanelHost& host_of(DockRun& run) {
    return run.popups.status_panels;
}
const StatusPanelHost& host_of(const DockRun& run) {
    return run.popups.status_panels;
}

// Starts the fade and hands ownership to `closing`. The move leaves `panel` null, so
// `status_panel_open` is false at once although the window may still be fading. With no open panel
// it does nothing, so a second close has no effect.
void retire(DockRun& run, Instant now) {
    StatusPanelHost& host = host_of(run);
    if (!host.panel) {
        return;
    }
    sp::begin_status_panel_close(*host.panel, now);
    host.closing.push_back(std::move(host.panel));
}

// The old panel is retired before the new one is created. If creation fails, the error is returned
// with no panel open and the old one still fading. Asking for the kind already shown replaces it
// too, as the kinds are not compared.
Result<bool> open_panel(DockRun& run, StatusPanelKind kind, PopupAnchor anchor) {
    DockState& s = run.state;
    const Instant now = system_clock().now();
    retire(run, now);
    sp::StatusPanelOptions options;
    options.instance = run.instance;
    options.anchor = {anchor.x, anchor.y};
    options.work_area = s.monitor.work;
    options.scale = s.scale;
    options.light = s.items.light_theme;
    options.tint = appearance::popup_tint_color(s.settings.appearance.background, options.light);
    options.snapshot = s.notices.shared;
    auto panel = sp::create_status_panel(kind == StatusPanelKind::Notifications
                                             ? sp::PanelKind::Notifications
                                             : sp::PanelKind::Calendar,
                                         options, now);
    if (!panel.ok()) {
        return std::move(panel).error();
    }
    host_of(run).panel = std::move(*panel);
    return true;
}

// The status panel itself; everything else the system area asks goes to `inner`.
class StatusPanelService final : public PanelService {
  public:
    // `run` is held by reference and must outlive the service; `inner` is owned.
    StatusPanelService(DockRun& run, std::unique_ptr<PanelService> inner)
        : run_(run), inner_(std::move(inner)) {}

    Result<bool> open_status_panel(StatusPanelKind kind, PopupAnchor anchor) override {
        return open_panel(run_, kind, anchor);
    }
    bool status_panel_open() const override { return host_of(run_).panel != nullptr; }
    void close_status_panel() override { retire(run_, system_clock().now()); }
    void update_desktop_clock(const appearance::ClockConfig& config, Instant now) override {
        inner_->update_desktop_clock(config, now);
    }
    SeasonalRenderer seasonal_renderer() const override { return inner_->seasonal_renderer(); }

  private:
    DockRun& run_;
    std::unique_ptr<PanelService> inner_;
};

}  // namespace

std::unique_ptr<PanelService> make_status_panel_service(DockRun& run,
                                                        std::unique_ptr<PanelService> inner) {
    return std::make_unique<StatusPanelService>(run, std::move(inner));
}

bool is_status_panel_window(const DockRun& run, HWND window) {
    const StatusPanelHost& host = host_of(run);
    // The null test keeps a missing window from matching a panel whose handle is null.
    return window != nullptr && host.panel && sp::status_panel_window(*host.panel) == window;
}

bool over_status_panel(const DockRun& run, PixelPoint cursor) {
    const StatusPanelHost& host = host_of(run);
    // A drag counts even when the cursor has left the panel, so the thumb is not lost midway.
    return host.panel && (sp::status_panel_contains(*host.panel, cursor) ||
                          sp::status_panel_dragging(*host.panel));
}

Result<bool> tick_dock_status_panel(DockRun& run, Instant now) {
    StatusPanelHost& host = host_of(run);
    for (auto& closing : host.closing) {
        (void)sp::tick_status_panel(*closing, now);  // retried on the next tick
    }
    // Finished panels are freed after the loop, so the vector does not change while it is being
    // walked.
    std::erase_if(host.closing,
                  [](const auto& closing) { return sp::status_panel_closed(*closing); });
    if (!host.panel) {
        return tick_bell(run, now);
    }
    // Unlike a fading panel, the open one passes its error on, and its snapshot is then not taken
    // in this tick.
    VELLORA_TRY(sp::tick_status_panel(*host.panel, now));
    if (auto read = sp::take_status_panel_snapshot(*host.panel)) {
        return take_panel_notices(run, std::move(*read), now);
    }
    return false;
}

Result<void> dock_status_panel_hover(DockRun& run) {
    StatusPanelHost& host = host_of(run);
    if (!host.panel) {
        return {};
    }
    // GetAsyncKeyState reports physical buttons, so with swapped buttons the primary one is the
    // right. The high bit tested below means the button is down now.
    const ButtonKeys buttons =
        button_keys(GetSystemMetrics(SM_SWAPBUTTON) != 0, VK_LBUTTON, VK_RBUTTON);
    const bool left_down = (GetAsyncKeyState(buttons.left) & 0x8000) != 0;
    return sp::status_panel_hover(*host.panel, cursor_position(), left_down);
}

Result<void> on_status_panel_message(DockRun& run, const MSG& msg) {
    StatusPanelHost& host = host_of(run);
    if (!host.panel) {
        return {};
    }
    sp::StatusPanel& panel = *host.panel;
    switch (msg.message) {
        case WM_MOUSEMOVE:
            return sp::status_panel_drag_scrollbar(panel, lparam_to_screen_point(msg));
        case WM_LBUTTONDOWN:
            return sp::status_panel_button_down(panel, lparam_to_screen_point(msg));
        case WM_LBUTTONUP: {
            VELLORA_ASSIGN_OR_RETURN(const bool to_notices,
                                     sp::on_status_panel_click(panel, lparam_to_screen_point(msg)));
            if (to_notices) {
                // Nothing may use `panel` after this call, which can replace the open panel.
                return open_status_panel(run, StatusPanelKind::Notifications);
            }
            return {};
        }
        case WM_MOUSEWHEEL:
            return sp::scroll_status_panel(panel,
                                           sp::wheel_notches(GET_WHEEL_DELTA_WPARAM(msg.wParam)));
        case WM_CAPTURECHANGED:
            return sp::status_panel_capture_changed(panel);
        default:
            return {};
    }
}

}  // namespace vellora::dock
