#pragma once
// The settings window's decisions: what a target does when activated, the page switch, the
// Pins section's filtering, and the keyboard, pointer, wheel and drag handling over the targets
// the last paint recorded. Window calls go through `MainWindowHost`, so all of it runs and is
// tested without Windows. Points are client DIPs.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app_window/main_window_action.hpp"
#include "app_window/main_window_state.hpp"
#include "app_window/targets.hpp"
#include "appearance/settings_records.hpp"
#include "graphics/geometry.hpp"
#include "lighting/records.hpp"
#include "shell/pin_catalog/app_catalog.hpp"

namespace vellora::app_window {

// What the window reads of the dock (through the last sync and the dock's settings).
struct DockFacts {
    MainWindowSync sync;
    appearance::ClockConfig clock;  // "DesktopClock"
    appearance::Controls controls;  // the live size controls
    appearance::Controls defaults;  // the dock style's values
    std::span<const appearance::App> pins;
    bool lighting_enabled = false;
    appearance::SeasonKind season = appearance::SeasonKind::Auto;  // the effective one
};

class MainWindowHost {
  public:
    virtual ~MainWindowHost() = default;
    // Coalesced: at most one invalidation outstanding (the state's paint-pending flag).
    virtual void repaint() = 0;
    virtual void capture_mouse() = 0;
    virtual void release_capture() = 0;
    virtual bool has_capture() const = 0;
    virtual bool shift_down() const = 0;
    virtual void minimize() = 0;
    virtual void toggle_maximize() = 0;
    // Empties the search box and gives it the keyboard.
    virtual void clear_search_box() = 0;
    // Starts the catalogue job unless one is outstanding.
    virtual void start_app_catalogue(std::span<const appearance::App> pins) = 0;
    virtual void drop_hosted_panel() = 0;
    virtual void refresh_hosted_lamps() = 0;
};

// --- Targets and actions ---
std::optional<MainWindowAction> dispatch_main_window_target(MainWindowState& state,
                                                            const MainWindowTarget& target,
                                                            const DockFacts& dock,
                                                            MainWindowHost& host);
void switch_main_window_page(MainWindowState& state, SettingsFeature page, MainWindowHost& host);
std::vector<std::size_t> filter_pins_by_category(std::span<const appearance::App> pins,
                                                 AppCategory category,
                                                 const shell::AppCatalog& catalog);
// Only while the Dock page shows its Pins section.
void refilter_app_lists(MainWindowState& state, std::span<const appearance::App> pins);

// --- Keyboard and pointer ---
// Virtual-key codes the handler knows (the Windows values).
inline constexpr std::uint32_t kVkTab = 0x09;
inline constexpr std::uint32_t kVkReturn = 0x0D;
inline constexpr std::uint32_t kVkEscape = 0x1B;
inline constexpr std::uint32_t kVkSpace = 0x20;
inline constexpr std::uint32_t kVkLeft = 0x25;
inline constexpr std::uint32_t kVkUp = 0x26;
inline constexpr std::uint32_t kVkRight = 0x27;
inline constexpr std::uint32_t kVkDown = 0x28;

std::optional<MainWindowAction> on_main_window_key(MainWindowState& state, std::uint32_t vk,
                                                   const DockFacts& dock, MainWindowHost& host);
std::optional<MainWindowAction> on_main_window_mouse_move(MainWindowState& state, float x, float y,
                                                          MainWindowHost& host);
std::optional<MainWindowAction> on_main_window_button_down(MainWindowState& state, float x, float y,
                                                           const DockFacts& dock,
                                                           MainWindowHost& host);
std::optional<MainWindowAction> on_main_window_button_up(MainWindowState& state, float x, float y,
                                                         const DockFacts& dock,
                                                         MainWindowHost& host);
void on_main_window_wheel(MainWindowState& state, float x, float y, std::int32_t notches,
                          MainWindowHost& host);
std::optional<MainWindowAction> on_main_window_capture_lost(MainWindowState& state,
                                                            MainWindowHost& host);
void on_main_window_mouse_leave(MainWindowState& state, MainWindowHost& host);
// The search box's text changed.
void on_search_text(MainWindowState& state, std::string text, std::span<const appearance::App> pins,
                    MainWindowHost& host);

// Where a point (DIPs from the window's top-left corner) lies on the frameless window: within
// 6 DIPs of an edge resizes (not while maximised); the top 48 DIPs left of the three window
// buttons (140 DIPs) drag the window; the rest is the client area.
enum class FrameHit : std::uint8_t {
    Client,
    Caption,
    Left,
    Right,
    Top,
    Bottom,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};
FrameHit main_window_frame_hit(float x, float y, float width, float height,
                               bool maximised) noexcept;

// --- Drags ---
graphics::PointF clock_position_point(const ClockPreviewGeometry& g, std::uint16_t x,
                                      std::uint16_t y) noexcept;
RectDip clock_position_rect(const ClockPreviewGeometry& g, std::uint16_t x,
                            std::uint16_t y) noexcept;
std::pair<std::uint16_t, std::uint16_t> snap_clock_position(const ClockPreviewGeometry& g, float x,
                                                            float y, std::uint16_t current_x,
                                                            std::uint16_t current_y) noexcept;
void drag_clock_preview(MainWindowState& state, float x, float y, MainWindowHost& host);
void drag_list_scroll(MainWindowState& state, float y, MainWindowHost& host);
std::optional<MainWindowAction> drag_dock_slider(MainWindowState& state, float x, bool commit,
                                                 MainWindowHost& host);

// --- Tick and sync ---
// The tick's drag upkeep: a clock or slider drag whose capture is gone ends (no action).
void end_drags_without_capture(MainWindowState& state, MainWindowHost& host);
// The lamp the hosted panel shows, as the window summarises it.
LampSummary summarize_lamp(const lighting::LampState& lamp, std::string text);
// The paint empties the icon cache wholesale once it holds more than this many icons.
inline constexpr std::size_t kIconCacheLimit = 512;
// Prefetching stops this far below that limit: a catalogue with more icons than the cache holds
// would otherwise fill it past the limit by itself, get emptied, and start over for ever. The
// room left is for the icons the page shows.
inline constexpr std::size_t kIconPrefetchLimit = kIconCacheLimit - 128;
// Up to 8 catalogue icons not yet cached, in catalogue order, while the cache (`cached_count`
// icons) is below the prefetch limit; none while requests are out.
std::vector<IconRequest> next_catalog_icon_requests(
    const MainWindowState& state, const std::function<bool(std::string_view key)>& cached,
    std::size_t cached_count, bool requests_outstanding);
// The sync's effect on the window state (page fallback, catalogue start, refilter, repaint).
void apply_main_window_sync(MainWindowState& state, const DockFacts& dock, MainWindowHost& host);

}  // namespace vellora::app_window
