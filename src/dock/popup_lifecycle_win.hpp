#pragma once
// Which of the dock's popups may be open together, opening and closing each of them, and the
// per-tick upkeep of everything that floats over the dock.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.hpp"
#include "base/error.hpp"
#include "dock/message_routing.hpp"
#include "dock/popup_dispatch.hpp"
#include "dock/popup_lifecycle.hpp"
#include "menus/menu_entry.hpp"

namespace vellora::dock {

struct DockRun;

// What a context menu opens for (MenuTargetKind): the dock's background, or an item frame
// (frame 0 is the Start button, frame i the visible item i - 1). A frame beyond the dock's
// frames opens nothing. The click x is in screen pixels; an item's menu ignores it.
Result<void> open_context_menu(DockRun& run, MenuTargetKind kind, std::size_t frame,
                               std::int32_t click_x);
Result<void> open_quick_controls(DockRun& run, QuickPage page);
Result<void> open_status_panel(DockRun& run, StatusPanelKind kind);
Result<void> open_tray_overflow(DockRun& run);
// The system area's tray button: closes the other popups, then opens or closes the tray overflow.
Result<void> toggle_tray_overflow(DockRun& run);
Result<void> open_main_window(DockRun& run, std::uint8_t page);

void close_context_menus(DockRun& run);
void close_tray_overflow(DockRun& run);
void close_quick_controls(DockRun& run);
void close_status_panel(DockRun& run);
// The five closing operations (hover popups included).
// Every popup goes at once, without its fade-out (the dock is switched off or stands aside for
// a full-screen app).
void destroy_all_popups_now(DockRun& run);
void close_all_popups(DockRun& run);

bool context_menu_open(const DockRun& run);
// The context menu, the quick controls, the status panel or the tray overflow is open.
bool menu_or_panel_open(const DockRun& run);
// The frame whose item menu is open: the bar stays magnified around it. None for the dock's
// own menu or with no menu open.
std::optional<std::size_t> menu_item_frame(const DockRun& run);
// The labels of the open menu's rows, for the run report.
std::optional<std::vector<std::string>> open_menu_labels(const DockRun& run);

// Opens a submenu, does nothing, or closes the menus and runs the command.
Result<void> dispatch_menu_result(DockRun& run, menus::MenuSelection selection);

// The role of a window that belongs to one of the open popups.
std::optional<WindowRole> popup_window_role(const DockRun& run, HWND window);

// A message for the context menu or its submenu window.
Result<void> on_context_menu_message(DockRun& run, const MSG& msg);

// The per-tick upkeep; true when the dock needs a repaint.
Result<bool> tick_overlays(DockRun& run, Instant now, bool timed_run);

// The start option's popups ("--popup"), opened through the operations above.
class DockPopupOpener final : public PopupOpener {
  public:
    explicit DockPopupOpener(DockRun& run) : run_(run) {}
    Result<void> open_context_menu(PopupTarget kind, std::size_t frame,
                                   PopupAnchor anchor) override;
    Result<void> open_quick_controls(QuickPage page, PopupAnchor anchor) override;
    Result<void> open_status_panel(StatusPanelKind kind, PopupAnchor anchor) override;

  private:
    DockRun& run_;
};

}  // namespace vellora::dock
