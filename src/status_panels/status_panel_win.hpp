#pragma once
// The calendar or notifications panel above the dock: one popup window, its pointer handling,
// and for the notifications kind the card list, its re-read every 3 s while open, the access
// request and the dismissal of a card. The dock owns the panel, routes its window's mouse
// messages here and ticks it every frame. UI thread only.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "base/clock.hpp"
#include "base/error.hpp"
#include "base/geometry.hpp"
#include "graphics/color.hpp"
#include "status_panels/notifications.hpp"
#include "status_panels/panel_layout.hpp"

namespace vellora::status_panels {

struct StatusPanelOptions {
    HINSTANCE instance = nullptr;
    PixelPoint anchor;  // the panel's bottom-right corner
    PixelRect work_area;
    double scale = 1;
    bool light = false;
    std::optional<graphics::PackedColor> tint;
    NotificationSnapshot snapshot;  // the dock's last read, shared
};

class StatusPanel;

Result<std::unique_ptr<StatusPanel>> create_status_panel(PanelKind kind,
                                                         const StatusPanelOptions& options,
                                                         Instant now);

HWND status_panel_window(const StatusPanel& panel) noexcept;
PanelKind status_panel_kind(const StatusPanel& panel) noexcept;
bool status_panel_dragging(const StatusPanel& panel) noexcept;
// The close animation has ended; the dock drops the panel.
bool status_panel_closed(const StatusPanel& panel) noexcept;
// The snapshot a read changed since the last call, for the dock's own notices.
std::optional<NotificationSnapshot> take_status_panel_snapshot(StatusPanel& panel);

Result<void> tick_status_panel(StatusPanel& panel, Instant now);
Result<void> status_panel_hover(StatusPanel& panel, PixelPoint screen, bool left_down);
Result<void> status_panel_button_down(StatusPanel& panel, PixelPoint screen);
Result<void> status_panel_drag_scrollbar(StatusPanel& panel, PixelPoint screen);
// True when the calendar asks for the notifications panel in its place.
Result<bool> on_status_panel_click(StatusPanel& panel, PixelPoint screen);
Result<void> scroll_status_panel(StatusPanel& panel, std::int32_t notches);
Result<void> status_panel_capture_changed(StatusPanel& panel);
bool status_panel_contains(const StatusPanel& panel, PixelPoint screen) noexcept;
Result<void> paint_status_panel(StatusPanel& panel);
// Fade-out, click-through; a drag ends.
void begin_status_panel_close(StatusPanel& panel, Instant now);

}  // namespace vellora::status_panels

template <>
struct std::default_delete<vellora::status_panels::StatusPanel> {
    void operator()(vellora::status_panels::StatusPanel* panel) const noexcept;
};
