#pragma once
// The dock's quick-controls panel: the open one, those still fading out, and the device values
// the next panel starts from. The dock's quick-controls service opens and closes the panel; the
// loop routes its window's messages here and the overlay tick steps it, copying its device
// values back and taking the size controls a slider drag outside the window produced.

#include <windows.h>

#include <memory>
#include <vector>

#include "base/channel.hpp"
#include "base/clock.hpp"
#include "base/error.hpp"
#include "base/geometry.hpp"
#include "dock/services.hpp"
#include "quick_controls/panel_model.hpp"
#include "quick_controls/panel_workers.hpp"
#include "quick_controls/quick_controls_win.hpp"

namespace vellora::dock {

struct DockRun;

struct QuickControlsHost {
    std::unique_ptr<quick_controls::QuickControlsWindow> panel;
    std::vector<std::unique_ptr<quick_controls::QuickControlsWindow>> closing;
    // The last values a device refresh or an open panel produced; the next panel starts from
    // them.
    quick_controls::DeviceStatus devices;
    JobSlot<quick_controls::DeviceStatus> device_refresh;
    // Made on first use and shared by every panel of the run.
    std::shared_ptr<quick_controls::PanelWorkers> workers;
};

std::unique_ptr<QuickControlsService> make_quick_controls_service(DockRun& run);

bool is_quick_controls_window(const DockRun& run, HWND window);
// The cursor lies on the open panel, or the panel holds a press or a text entry.
bool over_quick_controls(const DockRun& run, PixelPoint cursor);
// Text entry in the open panel holds the keyboard, Escape included.
bool quick_controls_typing(const DockRun& run);

// Steps the fading panels and the open one; true when the dock should repaint.
Result<bool> tick_dock_quick_controls(DockRun& run, Instant now);
// The panel window's messages; what the panel hands back is applied to the dock.
Result<void> on_dock_quick_controls_message(DockRun& run, const MSG& msg);

}  // namespace vellora::dock
