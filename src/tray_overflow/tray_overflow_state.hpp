#pragma once
// The popup's items and what the pointer is doing over them: hover values that ease towards the
// hovered or pressed cell, the armed press and the drag it may become, the page, the badge
// marks. Every function decides; the window side reads the cursor and the system's drag
// distance, and carries out the outcome (capture, ghost, repaint).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/clock.hpp"
#include "base/geometry.hpp"
#include "shell/dock_item.hpp"
#include "shell/tray_discovery.hpp"
#include "tray_overflow/tray_overflow_click.hpp"
#include "tray_overflow/tray_overflow_layout.hpp"

namespace vellora::tray_overflow {

inline constexpr std::string_view kTrayNotReadText = "暂未读到托盘图标";
inline constexpr std::string_view kNoOtherTrayAppsText = "暂无其他托盘应用";

// A tray-resident dock item as the opener hands it over.
struct TrayResidentItem {
    shell::DockItem item;
    bool badge = false;  // the item has a notice or asks for attention
};

struct TrayOverflowState {
    std::vector<shell::TrayIcon> items;
    TrayLayout layout;
    std::vector<float> hover_values;  // one per cell, 0..1
    std::size_t page = 0;
    std::optional<std::size_t> hover;    // page-relative cell
    std::optional<std::size_t> pressed;  // page-relative cell
    bool press_armed = false;
    PixelPoint press_point;
    bool dragging = false;
    PixelPoint drag_point;
    Instant last_tick{};
    std::string empty_text;
};

// The dock's tray-resident items first, in dock order, then the discovered icons; `discovered`
// is absent when the tray could not be read, which the empty message tells apart.
TrayOverflowState make_tray_overflow_state(std::vector<TrayResidentItem> resident,
                                           std::optional<std::vector<shell::TrayIcon>> discovered,
                                           Instant now);

// An item the dock itself keeps in the tray, as opposed to an icon found in the tray.
bool is_tray_resident(const shell::TrayIcon& item) noexcept;

std::size_t items_on_current_page(const TrayOverflowState& state) noexcept;
std::optional<std::size_t> cell_under(const TrayOverflowState& state, const TrayPlace& place,
                                      PixelPoint screen) noexcept;
// The item index of a page-relative cell, when there is an item there.
std::optional<std::size_t> item_of_cell(const TrayOverflowState& state, std::size_t cell) noexcept;

// --- Frame tick ---------------------------------------------------------------------------------

// The hover goes when the cursor has left the content, unless a press is armed.
bool drop_hover_outside(TrayOverflowState& state, const TrayPlace& place,
                        PixelPoint cursor) noexcept;

// Moves every hover value towards its target (1 for the hovered and the pressed cell); true
// when a value changed.
bool ease_hover_values(TrayOverflowState& state, Instant now) noexcept;

// --- Buttons and moves --------------------------------------------------------------------------

struct TrayButtonDown {
    bool capture = false;  // a left press on a cell is armed: the popup takes the mouse
};
// Any ghost and capture go first (the window side does that); then the press lands.
TrayButtonDown tray_button_down(TrayOverflowState& state, const TrayPlace& place, PixelPoint screen,
                                bool left) noexcept;

struct TrayMouseMove {
    bool changed = false;  // the caller's answer: the drag point moved or the drag began
    bool repaint = false;
    bool drag_began = false;  // make the ghost for the pressed cell's item (when there is one)
    bool move_ghost = false;  // the drag moved on to a new point
};
TrayMouseMove tray_mouse_move(TrayOverflowState& state, const TrayPlace& place, PixelPoint screen,
                              PixelSize drag_distance) noexcept;

struct TrayButtonUp {
    TrayOverflowClick click;
    bool repaint = false;
};
// The press, the drag and the pressed cell end here; the window side drops the ghost and the
// capture.
TrayButtonUp tray_button_up(TrayOverflowState& state, const TrayPlace& place, PixelPoint screen,
                            bool right, PixelSize drag_distance);

// The click a release on this page-relative cell gives.
TrayOverflowClick tray_cell_click(const TrayOverflowState& state, std::size_t cell, bool right);

// A positive delta goes back a page, a negative one forward; true when the page changed.
bool tray_page_by_wheel(TrayOverflowState& state, std::int32_t wheel_delta) noexcept;

// A mark on exactly the tray-resident items whose id is in the set; true when a mark changed.
bool tray_update_badges(TrayOverflowState& state,
                        const std::unordered_set<std::string>& ids_with_notices);

// Ends a press and a drag (on close).
void tray_clear_press(TrayOverflowState& state) noexcept;

// Where the tray item menu opens: the popup's left edge at the top of the cell under the point
// (the top-left corner off every cell), and the popup's rectangle in pixels.
std::pair<PixelPoint, PixelRect> tray_menu_anchor(const TrayOverflowState& state,
                                                  const TrayPlace& place,
                                                  PixelPoint screen) noexcept;

// The ghost's side in pixels: 36 DIP, at least one pixel.
std::int32_t tray_ghost_size(double scale) noexcept;

}  // namespace vellora::tray_overflow
