#pragma once
// The settings window on Windows: a frameless, resizable top-level window with no message loop
// of its own. The dock's loop hands it every message of this window, ticks it every 120 ms and
// pushes the dock's facts back after every action it applies. Every decision is made by the
// portable handlers (main_window_input.hpp) and the view (view.hpp); this side gathers the
// facts, paints into an off-screen target, keeps the search box, the icon reader, the catalogue
// job and the hosted lighting panel. UI thread only.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app_window/icon_reader.hpp"
#include "app_window/main_window_action.hpp"
#include "app_window/main_window_input.hpp"
#include "app_window/main_window_state.hpp"
#include "app_window/view.hpp"
#include "appearance/settings_records.hpp"
#include "base/channel.hpp"
#include "base/clock.hpp"
#include "base/error.hpp"
#include "base/geometry.hpp"
#include "base/unique_handle_win.hpp"
#include "graphics/canvas_d2d_win.hpp"
#include "quick_controls/quick_controls_win.hpp"
#include "shell/icons_win.hpp"
#include "shell/pin_catalog/app_catalog.hpp"

namespace vellora::app_window {

inline constexpr wchar_t kMainWindowClass[] = L"VelloraNativeMainWindow";
inline constexpr wchar_t kMainWindowTitle[] = L"Vellora";
inline constexpr int kSearchEditId = 100;
inline constexpr wchar_t kSearchCue[] = L"搜索可添加的应用…";
// Posted to itself: lay out again, the search text changed, the user asked to close.
inline constexpr UINT kMainWindowRelayout = WM_APP + 211;
inline constexpr UINT kMainWindowSearchChanged = WM_APP + 212;
inline constexpr UINT kMainWindowCloseRequest = WM_APP + 213;

// What the window reads of the dock on each message, tick and sync.
struct MainWindowDock {
    DockFacts facts;
    appearance::Preferences preferences;
    // The dock style's, for the miniature dock.
    double corner_radius = appearance::Appearance{}.cornerRadius;
    double horizontal_padding = appearance::Appearance{}.horizontalPadding;
};

using IconReader = IconReaderLink<shell::IconReadRequest, shell::IconReadReply>;
// Starts the catalogue job with the reply's sender and a copy of the pins; false when no thread
// could be made.
using CatalogueStarter =
    std::function<bool(std::vector<appearance::App> pins, Sender<shell::AppCatalog> reply)>;

struct MainWindowOptions {
    HINSTANCE instance = nullptr;
    SettingsFeature page = SettingsFeature::Home;
    PixelRect work_area;  // of the dock's monitor, pixels
    double scale = 1;
    bool light = false;
    std::span<const std::uint8_t> logo_png;  // the program's logo: window icon and Home page
    // None: the product's (the shell's icon reader, the catalogue build, the panel's workers).
    IconReader::Starter icon_reader;
    CatalogueStarter catalogue;
    std::shared_ptr<quick_controls::PanelWorkers> panel_workers;
    // Seconds since the seasonal animation began (shared with the dock's particles); none: since
    // the window was made.
    std::function<double(Instant)> season_seconds;
};

struct MainWindowResources {
    graphics::CanvasSurface surface;
    ViewResources view;
    std::int32_t width = 0;  // client pixels
    std::int32_t height = 0;
    double scale = 1;
};

// The hosted panel's rectangle, scale and theme when it was last made; theme 2: no panel.
struct HostedPlacement {
    RectDip rect;
    double scale = 0;
    std::uint8_t theme = 2;
};

struct EditFont {
    UniqueGdiObject<HFONT> font;
    double scale = 0;
};

// The window record. Members go in reverse order: the hosted panel and the workers' ends before
// the window.
struct MainWindow {
    MainWindow(IconReader::Starter reader, CatalogueStarter catalogue);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    ~MainWindow();

    HINSTANCE instance = nullptr;
    UniqueWindow window;
    HWND edit = nullptr;  // a child: goes with the window
    UniqueIcon icon;
    graphics::ImageRef logo;
    MainWindowState state;
    std::optional<MainWindowResources> resources;
    std::optional<EditFont> edit_font;
    // Icon key to the icon read for it; an empty handle: the reader found none.
    std::map<std::string, UniqueIcon, std::less<>> icon_cache;
    IconReader icons;
    CatalogueStarter start_catalogue;
    JobSlot<shell::AppCatalog> catalogue_job;
    std::shared_ptr<quick_controls::PanelWorkers> panel_workers;
    std::function<double(Instant)> season_seconds;
    HostedPlacement placement;
    std::unique_ptr<quick_controls::QuickControlsWindow> panel;
};

// The window on `page`, centred on the work area, shown and brought to the foreground.
Result<std::unique_ptr<MainWindow>> create_settings_window(const MainWindowOptions& options);

LRESULT CALLBACK settings_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// One queued message of the window, as the dock's loop got it: an action for the dock, nothing,
// or an error (paint).
Result<std::optional<MainWindowAction>> on_main_window_message(MainWindow& window, const MSG& msg,
                                                               const MainWindowDock& dock);
// Every 120 ms; `now` goes on to the hosted panel's tick.
Result<void> tick_main_window(MainWindow& window, Instant now, const MainWindowDock& dock);
// The dock's facts after an action it applied.
void apply_main_window_sync(MainWindow& window, const MainWindowDock& dock);
// Restored or shown, in front, repainted.
void show_main_window(MainWindow& window);
void switch_main_window_page(MainWindow& window, SettingsFeature page);
// A repaint unless one is queued already.
void repaint_main_window(MainWindow& window);

// The hosted lighting panel's own messages; nothing without a panel.
void dispatch_hosted_panel_message(MainWindow& window, const MSG& msg);
HWND hosted_panel_window(const MainWindow& window) noexcept;

// The scale of the window's DPI (96 below 97).
double main_window_scale(HWND window) noexcept;

}  // namespace vellora::app_window
