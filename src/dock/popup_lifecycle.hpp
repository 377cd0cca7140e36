#pragma once
// The rules of the dock's popups, apart from any window: which opening closes which popup, when
// an opening only toggles a popup off, which menu a right click opens and where, and what the
// overlay tick does with keys and clicks that arrive while a popup is open. The Windows side
// gathers the facts and carries the decisions out (popup_lifecycle_win.cpp).
//
// At most one of the context menu, the quick controls, the status panel and the tray overflow is
// open at a time; the one exception is a menu opened by a right click inside the tray overflow.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "appearance/settings_records.hpp"
#include "base/clock.hpp"
#include "base/error.hpp"
#include "base/geometry.hpp"
#include "dock/dock_metrics.hpp"
#include "dock/popup_dispatch.hpp"
#include "shell/dock_item.hpp"

namespace vellora::dock {

// Opening a popup pauses hover intents this long, so the bar does not react to the pointer that
// just opened it.
inline constexpr std::chrono::milliseconds kPopupHoverPause{180};
// A submenu the pointer has left closes this long after.
inline constexpr std::chrono::milliseconds kSubmenuCloseDelay{260};
// Menus open this far above the bar.
inline constexpr double kMenuGapDip = 8;

// --- Which opening closes which ---------------------------------------------------------------

enum class PopupOpening : std::uint8_t {
    quick_controls,
    status_panel,
    context_menu,
    main_window,
    tray_button,  // the system area's tray button
};

enum class PopupClosing : std::uint8_t {
    quick_controls,
    status_panel,
    tray_overflow,
    context_menus,
    previews,
};

// The popups an opening closes first, in the order they close. The popup of the opening's own
// kind is not among them: it follows the toggle rules below.
std::span<const PopupClosing> closes_first(PopupOpening opening) noexcept;

// --- Toggles ----------------------------------------------------------------------------------

// The settings window's pages.
inline constexpr std::uint8_t kSettingsHome = 0;
inline constexpr std::uint8_t kSettingsLighting = 2;

// The Lighting page shows nothing while lighting is off: the window opens on Home instead.
std::uint8_t main_window_page(std::uint8_t page, bool lighting_enabled) noexcept;

struct QuickControlsPlan {
    bool open_settings_home = false;  // instead of the panel; nothing else happens
    bool close_open_panel = false;
    bool open_panel = false;
};
// The quick controls on a page: the Lighting page with lighting off opens the settings window
// on Home; the button of the page already shown toggles the panel off; another page replaces it.
QuickControlsPlan plan_quick_controls(QuickPage requested, bool lighting_enabled,
                                      std::optional<QuickPage> open_page) noexcept;

struct StatusPanelPlan {
    bool close_open_panel = false;
    bool open_panel = false;
};
StatusPanelPlan plan_status_panel(StatusPanelKind requested,
                                  std::optional<StatusPanelKind> open_kind) noexcept;

// --- The context menu's target ----------------------------------------------------------------

enum class MenuTargetKind : std::uint8_t { background = 0, item_frame = 1 };

enum class MenuModelKind : std::uint8_t { dock, start, overflow, recycle_bin, app };

struct MenuModelChoice {
    MenuModelKind kind = MenuModelKind::dock;
    bool plain = false;          // the Start button's menu has no icon column
    std::size_t item_index = 0;  // app: the visible item
    bool pinned = false;         // app: a pin has the item's Id (ASCII case ignored)
    bool quitting = false;       // app: a close of the app is pending
    friend bool operator==(const MenuModelChoice&, const MenuModelChoice&) = default;
};

// The menu for a target. Frame i > 0 is visible item i - 1; a frame beyond the frame list
// (`frame_count` frames: the Start button and the visible items) opens nothing.
std::optional<MenuModelChoice> choose_menu_model(MenuTargetKind kind, std::size_t frame,
                                                 std::size_t frame_count,
                                                 std::span<const shell::DockItem> visible,
                                                 std::span<const appearance::App> pins,
                                                 const std::vector<std::string>& closing_app_ids);

// --- Where a menu opens ------------------------------------------------------------------------

// The dock's content area on the screen: the dock window's pixel origin, the content's left edge
// and the bar's top edge inside the window (DIPs), and the scale.
struct DockPlacementFacts {
    PixelPoint window_origin;
    double content_x_dip = 0;
    double bar_top_dip = 0;
    double content_width_dip = 0;
    double scale = 1;
};

// A point given in DIPs from the content's left edge and the bar's top edge, in screen pixels;
// each coordinate rounds half away from zero and saturates.
PixelPoint dock_point_to_screen(const DockPlacementFacts& dock, double x_dip,
                                double y_dip) noexcept;

// The frame of `frame` as it is while the pointer rests on the item's centre: the bar magnified
// around it as a settled hover would leave it. `frame` must lie inside the metrics' frames
// (`frame_count` of them).
ItemFrame magnified_item_frame(const DockMetrics& metrics, std::size_t frame,
                               std::size_t frame_count);

struct MenuPlacementRequest {
    PixelPoint anchor;  // the menu's bottom-left corner
    PixelRect bounds;   // the rectangle it is kept inside
};

// The background menu: at the click's x, 8 DIP above the bar, kept inside the dock content's
// horizontal span (and the work area's vertical one).
MenuPlacementRequest background_menu_placement(const DockPlacementFacts& dock, std::int32_t click_x,
                                               const PixelRect& work_area) noexcept;
// An item's menu: at the left edge of its magnified frame, above the magnified icon (or the
// bar, whichever is higher) by 8 DIP.
MenuPlacementRequest item_menu_placement(const DockPlacementFacts& dock, const ItemFrame& magnified,
                                         const PixelRect& work_area) noexcept;

// Whether a screen point lies over the bar ([0, content width) x [0, bar height) in DIPs from
// the content's left edge and the bar's top edge) or over an item's frame widened by its pad,
// which a magnified icon lifts above the bar. A click there is the dock's own.
bool point_over_dock(const DockPlacementFacts& dock, double bar_height_dip,
                     std::span<const ItemFrame> frames, PixelPoint point) noexcept;

// --- The submenu's close deadline --------------------------------------------------------------

// What a mouse move over a menu does to the submenu.
struct MenuHoverOutcome {
    bool open_submenu = false;  // the newly hovered row's submenu replaces the open one
    bool clear_deadline = false;
    std::optional<Instant> set_deadline;
};
// Over the submenu the deadline is cleared. Over the main menu, when the hovered row changed: a
// row with a submenu opens it (and a pending close is called off, or it would take the new
// submenu with it); otherwise an open submenu closes after the delay.
MenuHoverOutcome menu_hover_outcome(bool on_submenu, bool hover_changed,
                                    bool hovered_row_opens_submenu, bool submenu_open,
                                    Instant now) noexcept;

bool submenu_deadline_passed(std::optional<Instant> deadline, Instant now) noexcept;

// --- Keys and buttons --------------------------------------------------------------------------

// The keys and buttons the overlay tick watches, down or up.
struct WatchedInput {
    bool escape = false;
    bool up = false;
    bool down = false;
    bool enter = false;
    bool left_button = false;
    bool right_button = false;
    friend bool operator==(const WatchedInput&, const WatchedInput&) = default;
};

// Down now and not at the previous tick.
WatchedInput input_edges(const WatchedInput& previous, const WatchedInput& now) noexcept;

// With swapped mouse buttons the primary (left-hand) button is the right one.
struct ButtonKeys {
    int left = 0;
    int right = 0;
};
ButtonKeys button_keys(bool swapped, int vk_left, int vk_right) noexcept;

struct OverlayInputFacts {
    WatchedInput edges;
    bool tray_overflow_open = false;
    bool context_menu_open = false;  // the main menu (a submenu never stands alone)
    bool quick_controls_text_entry = false;
    bool over_popup = false;
    bool over_dock = false;
};

enum class OverlayInputAction : std::uint8_t {
    none,
    close_menus_only,  // the menu came from the tray overflow, which stays
    close_all,
    select_previous,
    select_next,
    choose_selected,
};
OverlayInputAction decide_overlay_input(const OverlayInputFacts& facts) noexcept;

// --- The overlay tick ----------------------------------------------------------------------------

// The overlay tick's steps, carried out by the dock. A true result means the step changed what
// the dock shows. Steps of panels this build does not have answer through the dock's services.
class OverlayHost {
  public:
    virtual ~OverlayHost() = default;

    virtual bool poll_unread_badge(Instant now) = 0;
    virtual Result<bool> poll_taskbar_guard() = 0;
    virtual bool drain_close_app_replies() = 0;
    virtual bool expire_notice(Instant now) = 0;
    virtual Result<void> animate_menus(Instant now) = 0;
    virtual std::optional<Instant> submenu_deadline() = 0;
    // Clears the deadline and starts the submenu's close.
    virtual void close_submenu(Instant now) = 0;
    virtual void step_window_preview(Instant now) = 0;
    virtual Result<bool> step_caption_fades(Instant now) = 0;
    virtual void advance_closing_popups(Instant now) = 0;
    virtual Result<bool> tick_quick_controls(Instant now) = 0;
    virtual Result<bool> tick_status_panel(Instant now) = 0;
    virtual Result<void> tick_tray_overflow(Instant now) = 0;

    // Steps 13 to 20 run only while a menu or panel is open.
    virtual bool popup_open() = 0;
    virtual Result<void> status_panel_hover() = 0;
    virtual bool update_hovered_system_button() = 0;  // true when it changed
    virtual OverlayInputFacts read_input() = 0;       // edges taken, history updated
    virtual void close_context_menus() = 0;
    virtual void close_all_popups() = 0;
    virtual Result<void> move_menu_selection(int step) = 0;
    virtual Result<void> choose_selected_row() = 0;
};

// One overlay tick in its fixed order; true when the dock needs a repaint.
Result<bool> run_overlay_tick(OverlayHost& host, Instant now, bool timed_run);

}  // namespace vellora::dock
