#pragma once
// The dock's calendar or notifications panel: the open one and those still fading out. The
// dock's panel service opens and closes it; the loop routes its window's messages here and the
// overlay tick steps it, takes the lists it reads for the dock's own notices and passes it the
// cursor.

#include <windows.h>

#include <memory>
#include <optional>
#include <vector>

#include "base/clock.hpp"
#include "base/error.hpp"
#include "base/geometry.hpp"
#include "dock/services.hpp"
#include "status_panels/status_panel_win.hpp"

namespace vellora::dock {

struct DockRun;

struct StatusPanelHost {
    std::unique_ptr<status_panels::StatusPanel> panel;
    std::vector<std::unique_ptr<status_panels::StatusPanel>> closing;
};

// Puts the panel service that shows the panels in front of `inner`, which keeps the rest of the
// system area's services.
std::unique_ptr<PanelService> make_status_panel_service(DockRun& run,
                                                        std::unique_ptr<PanelService> inner);

bool is_status_panel_window(const DockRun& run, HWND window);
// The cursor lies on the open panel, or its thumb is being dragged.
bool over_status_panel(const DockRun& run, PixelPoint cursor);

// Steps the fading panels and the open one; the open one's new list goes to the dock's notices.
// Without an open panel the bell reads. True when the dock should repaint.
Result<bool> tick_dock_status_panel(DockRun& run, Instant now);
// The cursor and the left button, every tick while a popup is open.
Result<void> dock_status_panel_hover(DockRun& run);
// The panel window's mouse messages.
Result<void> on_status_panel_message(DockRun& run, const MSG& msg);

}  // namespace vellora::dock
