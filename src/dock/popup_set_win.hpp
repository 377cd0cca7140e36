#pragma once
// The dock's own popups that hold Windows resources: the context menu and its submenu, the
// menu's anchor and the popups still playing their close animation.

#include <cstddef>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "base/clock.hpp"
#include "dock/popup_lifecycle.hpp"
#include "dock/quick_controls_host_win.hpp"
#include "dock/status_panel_host_win.hpp"
#include "menus/context_menu_win.hpp"
#include "tray_overflow/tray_overflow_win.hpp"

namespace vellora::dock {

// What the open (or last) context menu belongs to. An item menu keeps the instant it opened,
// which holds the bar magnified around the item while the menu shows.
struct MenuAnchorState {
    MenuTargetKind kind = MenuTargetKind::background;
    std::size_t frame = 0;
    std::optional<Instant> opened;
};

// A popup that has begun to close, kept until its fade-out ends. The panels that close through
// the dock's services play their close animation inside their service.
struct ClosingPopup {
    std::variant<std::unique_ptr<tray_overflow::TrayOverflowPopup>, menus::ContextMenu> popup;
};

struct PopupSet {
    std::optional<menus::ContextMenu> menu;
    std::optional<menus::ContextMenu> submenu;  // opened from a row of the main menu
    MenuAnchorState anchor;
    // Set when the pointer left the submenu's row; the submenu closes once it passes.
    std::optional<Instant> submenu_close_deadline;
    // The tray-overflow popup while it is open (not while it fades out).
    std::unique_ptr<tray_overflow::TrayOverflowPopup> tray_overflow;
    // The kind of the status panel the services show, for its toggle.
    std::optional<StatusPanelKind> status_panel_kind;
    // The calendar or notifications panel, and those still fading out.
    StatusPanelHost status_panels;
    // The quick-controls panel, those fading out and the device values the next one starts from.
    QuickControlsHost quick_controls;
    // In the order they began closing.
    std::vector<ClosingPopup> closing;
    // The watched keys and buttons at the previous overlay tick.
    WatchedInput input_history;
};

}  // namespace vellora::dock
