#pragma once
// The tray-overflow popup: the dock's tray-resident apps and the notification-area icons the
// dock does not show, as clickable icons in a list or a paged grid. It stands in for the hidden
// taskbar's notification area. The dock owns the popup, routes the popup window's mouse
// messages here, ticks it every frame and turns a release into a tray click, an activation, a
// menu or a drop.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "appearance/settings_records.hpp"
#include "base/clock.hpp"
#include "base/error.hpp"
#include "base/geometry.hpp"
#include "graphics/color.hpp"
#include "shell/dock_item.hpp"
#include "shell/tray_decisions.hpp"
#include "shell/tray_discovery.hpp"
#include "tray_overflow/tray_overflow_click.hpp"
#include "tray_overflow/tray_overflow_state.hpp"

namespace vellora::tray_overflow {

struct TrayOverflowOptions {
    HINSTANCE instance = nullptr;
    HWND owner = nullptr;  // the dock window; owns the drag ghost
    PixelPoint anchor;     // the popup's bottom-left corner when there is room
    PixelRect work_area;
    double scale = 1;
    bool light = false;
    std::optional<graphics::PackedColor> accent;
    std::vector<shell::TrayNameHint> hints;
    shell::DockIdentitySets sets;
    std::vector<TrayResidentItem> resident;  // in dock order
};

class TrayOverflowPopup;

// Reads the tray (blocking for its bounded waits), lays out, makes the window and paints once.
Result<std::unique_ptr<TrayOverflowPopup>> create_tray_overflow_popup(
    const TrayOverflowOptions& options, Instant now);

HWND tray_overflow_window(const TrayOverflowPopup& popup) noexcept;
// A press is armed or a drag runs: the dock keeps outside clicks and hover away meanwhile.
bool tray_overflow_pressing(const TrayOverflowPopup& popup) noexcept;
// The close animation has ended; the dock drops the popup.
bool tray_overflow_closed(const TrayOverflowPopup& popup) noexcept;

// True while the popup still animates (opening, closing, easing).
Result<bool> tick_tray_overflow(TrayOverflowPopup& popup, Instant now);
Result<void> tray_overflow_button_down(TrayOverflowPopup& popup, PixelPoint screen, bool may_drag);
// True when the popup changed.
Result<bool> tray_overflow_mouse_move(TrayOverflowPopup& popup, PixelPoint screen);
TrayOverflowClick tray_overflow_button_up(TrayOverflowPopup& popup, PixelPoint screen, bool right);
Result<void> page_tray_overflow(TrayOverflowPopup& popup, std::int32_t wheel_delta);
bool tray_overflow_contains(const TrayOverflowPopup& popup, PixelPoint screen) noexcept;
// Where the tray item menu opens: the popup's left edge at the top of the cell under the point,
// and the popup's rectangle, in pixels.
std::pair<PixelPoint, PixelRect> tray_overflow_menu_anchor(const TrayOverflowPopup& popup,
                                                           PixelPoint screen) noexcept;
Result<void> update_tray_overflow_badges(TrayOverflowPopup& popup,
                                         const std::unordered_set<std::string>& ids_with_notices);
Result<void> paint_tray_overflow(TrayOverflowPopup& popup);
void begin_tray_overflow_close(TrayOverflowPopup& popup, Instant now);

}  // namespace vellora::tray_overflow

// The popup's type stays private to its module; whoever drops the unique_ptr deletes through
// this, defined beside the type.
template <>
struct std::default_delete<vellora::tray_overflow::TrayOverflowPopup> {
    void operator()(vellora::tray_overflow::TrayOverflowPopup* popup) const noexcept;
};
