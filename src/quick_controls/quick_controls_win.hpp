#pragma once
// The quick-controls panel on Windows: the popup the dock opens above its system area, and the
// form hosted in a child window of the settings window, always on the Lighting page. The holder
// routes the window's messages here, ticks it from its own tick and applies the `PanelResult`s.
// UI thread only.

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "appearance/settings_records.hpp"
#include "base/clock.hpp"
#include "base/error.hpp"
#include "base/geometry.hpp"
#include "base/json.hpp"
#include "quick_controls/panel_input.hpp"
#include "quick_controls/panel_model.hpp"
#include "quick_controls/panel_tick.hpp"
#include "quick_controls/panel_workers.hpp"

namespace vellora::quick_controls {

inline constexpr wchar_t kQuickControlsTitle[] = L"Vellora Vesk Quick Controls";
inline constexpr wchar_t kHostedLightingTitle[] = L"Vellora Lighting Controls";

struct QuickControlsOptions {
    HINSTANCE instance = nullptr;
    QuickPage page = QuickPage::Overview;
    double scale = 1;
    bool light = false;
    PixelRect work_area;
    PixelPoint anchor;                    // screen pixels; the popup opens up and to the left of it
    appearance::Preferences preferences;  // QuickControls, LightingEnabled
    appearance::Controls controls;        // the dock's effective size controls
    std::string background;               // the dock style's background colour text
    DeviceStatus status;                  // the dock's cached copy
    // The blocking work; none takes the product's (`make_panel_workers`).
    std::shared_ptr<PanelWorkers> workers;
};

// The settings window's area for the hosted panel, in its client DIPs.
struct HostedArea {
    float x0 = 0;
    float y0 = 0;
    float x1 = 0;
    float y1 = 0;
};

struct HostedPanelOptions {
    HINSTANCE instance = nullptr;
    HWND parent = nullptr;
    HostedArea area;
    double host_scale = 1;
    bool light = false;
    appearance::Preferences preferences;
    appearance::Controls controls;
    std::shared_ptr<PanelWorkers> workers;
};

class QuickControlsWindow;

// The popup, painted once and opening; the page's first jobs started.
Result<std::unique_ptr<QuickControlsWindow>> create_quick_controls(
    const QuickControlsOptions& options, Instant now);
// The hosted form on the Lighting page.
Result<std::unique_ptr<QuickControlsWindow>> create_hosted_quick_controls(
    const HostedPanelOptions& options, Instant now);

// The product's workers (devices, catalogue, the shared lighting client).
std::shared_ptr<PanelWorkers> make_panel_workers();

const QuickControlsPanel& quick_controls_state(const QuickControlsWindow& window) noexcept;
// The window that receives the panel's messages (popup content or hosted child).
HWND quick_controls_hwnd(const QuickControlsWindow& window) noexcept;
bool quick_controls_hit(const QuickControlsWindow& window, PixelPoint screen) noexcept;
// Text entry holds the keyboard (Escape belongs to the field then).
bool quick_controls_text_entry(const QuickControlsWindow& window) noexcept;
// A slider or volume drag is under way.
bool quick_controls_dragging(const QuickControlsWindow& window) noexcept;
// The popup's close animation has ended; the holder drops it.
bool quick_controls_closed(const QuickControlsWindow& window) noexcept;
DeviceStatus quick_controls_devices(const QuickControlsWindow& window);

// The popup's messages (mouse, wheel, characters, capture, paint), as the dock's loop got them.
Result<PanelResult> on_quick_controls_message(QuickControlsWindow& window, const MSG& msg);
// The hosted panel's messages; `invalidate_host` repaints the settings window once. Results of
// the hosted panel are dropped.
void dispatch_hosted_quick_controls(QuickControlsWindow& window, const MSG& msg,
                                    const std::function<void()>& invalidate_host);
// One tick: animation, drags outside the window, job replies, periodic refresh. Dock controls
// come back live while a Dock slider is dragged outside the window and final when it ends.
Result<std::optional<TickControls>> tick_quick_controls(QuickControlsWindow& window, Instant now);
void begin_quick_controls_close(QuickControlsWindow& window, Instant now);
// The "quick_state" object of the run report.
json::Value quick_controls_report(const QuickControlsWindow& window);

}  // namespace vellora::quick_controls

template <>
struct std::default_delete<vellora::quick_controls::QuickControlsWindow> {
    void operator()(vellora::quick_controls::QuickControlsWindow* window) const noexcept;
};
