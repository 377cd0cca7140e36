/*
 * Runs the settings window on Win32: creates it, paints it, and carries input between the system
 * and the portable handlers that work on MainWindowState. The window procedure sees only an HWND,
 * so it answers what needs an immediate reply and posts the rest; on_main_window_message then
 * handles those messages with the MainWindow at hand and returns actions for the caller. Painting
 * drives the child windows: each completed view result says which icons to request, where the
 * search box sits and where the hosted lighting panel goes. Icon reads and the app catalogue run
 * on detached threads by default, and tick_main_window collects their replies. Code that changes
 * state asks for a repaint instead of drawing.
 */
#include "app_window/main_window_win.hpp"

#include <shellscalingapi.h>
#include <windowsx.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "app_window/season_strip.hpp"
#include "base/detached_thread.hpp"
#include "base/units.hpp"
#include "base/utf.hpp"
#include "base/win_error_win.hpp"
#include "graphics/wic_image_win.hpp"
#include "quick_controls/lighting_page.hpp"
#include "quick_controls/lighting_page_model.hpp"
#include "shell/pin_catalog/catalog_win.hpp"
#include "windowing/window_helpers_win.hpp"

namespace vellora::app_window {
namespace {

constexpr DWORD kIconFormatVersion = 0x00030000;
constexpr DWORD kDwmImmersiveDarkMode = 20;  // DWMWA_USE_IMMERSIVE_DARK_MODE
constexpr std::uint32_t kDwmCornerRound = 2;
// WS_CLIPCHILDREN keeps the painted surface from being copied over the search box and the hosted
// panel. WS_THICKFRAME gives system sizing, while the frame it would draw is removed by the
// WM_NCCALCSIZE answer in the window procedure.
constexpr DWORD kWindowStyle =
    WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
// Counted in UTF-16 units. It limits what the edit control accepts and also sizes the buffer in
// search_box_text, so the two stay in step.
constexpr int kSearchLimit = 128;

Error win32_failure() {
    return last_error();
}

// Supplies the background for WM_CTLCOLOREDIT. The system does not free a brush returned from that
// message, which is why sharing one per theme works. The colours must equal the SetBkColor values
// there, or the text would sit on patches of another shade. A failed creation leaves the slot
// null, so the next call tries again.
HBRUSH edit_brush(bool light) {
    // One per theme for the whole process, made on first use and kept.
    static HBRUSH dark = nullptr;
    static HBRUSH bright = nullptr;
    HBRUSH& brush = light ? bright : dark;
    if (brush == nullptr) {
        brush = CreateSolidBrush(light ? RGB(255, 255, 255) : RGB(39, 39, 46));
    }
    return brush;
}

// The theme lives in the window's user data so that the window procedure can read it without a
// MainWindow. A new window holds 0 there, so it counts as dark until store_theme runs.
bool stored_light(HWND window) {
    return GetWindowLongPtrW(window, GWLP_USERDATA) != 0;
}

void store_theme(HWND window, bool light) {
    SetWindowLongPtrW(window, GWLP_USERDATA, light ? 1 : 0);
    windowing::set_dwm_attribute(window, kDwmImmersiveDarkMode, light ? 0 : 1);
}

// Turns client pixels into DIPs. The coordinates are signed 16-bit values: while the mouse is
// captured, a point left of or above the window is negative and must stay so. At scale 1.5, pixel
// 300 becomes 200.
graphics::PointF client_dip(LPARAM lparam, double scale) {
    const auto x = static_cast<std::int16_t>(GET_X_LPARAM(lparam));
    const auto y = static_cast<std::int16_t>(GET_Y_LPARAM(lparam));
    return {static_cast<float>(x / scale), static_cast<float>(y / scale)};
}

// The portable handlers' window calls over the real window.
class WinHost final : public MainWindowHost {
  public:
    explicit WinHost(MainWindow& w) : w_(w) {}

    void repaint() override { repaint_main_window(w_); }
    void capture_mouse() override { SetCapture(w_.window.get()); }
    void release_capture() override { ReleaseCapture(); }
    bool has_capture() const override { return GetCapture() == w_.window.get(); }
    bool shift_down() const override { return GetKeyState(VK_SHIFT) < 0; }
    void minimize() override { ShowWindow(w_.window.get(), SW_MINIMIZE); }
    void toggle_maximize() override {
        ShowWindow(w_.window.get(), IsZoomed(w_.window.get()) ? SW_RESTORE : SW_MAXIMIZE);
    }
    // The list is not yet refiltered when this returns. Setting the text raises EN_CHANGE, for
    // which the window procedure posts kMainWindowSearchChanged, and the filter runs when that
    // message is handled.
    void clear_search_box() override {
        if (w_.edit != nullptr) {
            SetWindowTextW(w_.edit, L"");  // its change notice refilters
            SetFocus(w_.edit);
        }
    }
    // A request made while a catalogue is still being built is dropped, so one job runs at a time.
    // The pins are copied because the worker may still need them after the caller's span is gone.
    void start_app_catalogue(std::span<const appearance::App> pins) override {
        MainWindow& w = w_;
        if (w.catalogue_job.busy()) {
            return;
        }
        Sender<shell::AppCatalog> reply = w.catalogue_job.start();
        if (!w.start_catalogue(std::vector<appearance::App>(pins.begin(), pins.end()),
                               std::move(reply))) {
            // Without this the job would go on counting as busy with nobody to answer it, and
            // later requests would be turned away above.
            w.catalogue_job.cancel();  // the catalogue stays empty until the next request
        }
    }
    void drop_hosted_panel() override {
        w_.panel.reset();
        // host_lighting_panel computes only 0 or 1 for the theme, so 2 can never match and the
        // remembered placement is void.
        w_.placement.theme = 2;
    }
    // A fresh panel reads the lamp list anew; the next paint makes it.
    void refresh_hosted_lamps() override {
        drop_hosted_panel();
        repaint();
    }

  private:
    MainWindow& w_;
};

bool default_icon_reader(Receiver<shell::IconReadRequest> requests,
                         Sender<shell::IconReadReply> replies) {
    return start_detached_thread(
        [rx = std::move(requests), tx = std::move(replies)]() mutable {
            shell::icon_read_job(std::move(rx), std::move(tx));
        },
        "settings icon reader");
}

// A false result means no worker will answer; start_app_catalogue then cancels the job.
bool default_catalogue(std::vector<appearance::App> pins, Sender<shell::AppCatalog> reply) {
    return start_detached_thread(
        [p = std::move(pins), tx = std::move(reply)]() mutable {
            shell::catalog_job(std::move(p), std::move(tx));
        },
        "settings catalogue");
}

void start_icon_workers(MainWindow& w, const std::vector<IconRequest>& requests) {
    std::vector<shell::IconReadRequest> asks;
    asks.reserve(requests.size());
    for (const IconRequest& r : requests) {
        asks.push_back(shell::IconReadRequest{r.key, r.launch_item, r.image_path});
    }
    // The predicate lets the reader check a request's path against the icons already cached.
    w.icons.ask(std::move(asks),
                [&w](const shell::IconReadRequest& r) { return w.icon_cache.contains(r.path); });
}

// Gives a summary only while the panel shows a single lamp. In the other views, or with no lamp to
// show, the result is empty, and tick_main_window then leaves its last summary alone.
std::optional<LampSummary> hosted_lamp_summary(const quick_controls::QuickControlsWindow& panel) {
    const quick_controls::QuickControlsPanel& p = quick_controls::quick_controls_state(panel);
    if (quick_controls::lighting_view(p.lighting) != quick_controls::LightingView::Lamp) {
        return std::nullopt;
    }
    const auto lamp = quick_controls::shown_lamp(p);
    if (!lamp) {
        return std::nullopt;
    }
    return summarize_lamp(*lamp, lamp->device.name);
}

// Makes the child panel match the latest paint. No rectangle destroys it; the same rectangle,
// scale and theme keep it; any difference destroys it and builds a new one. A switch from dark (0)
// to light (1) therefore rebuilds the panel even if it has not moved.
Result<void> host_lighting_panel(MainWindow& w, const std::optional<RectDip>& rect, double scale,
                                 const MainWindowDock& dock, bool light) {
    if (!rect) {
        w.panel.reset();
        w.placement.theme = 2;
        return {};
    }
    const std::uint8_t theme = light ? 1 : 0;
    if (w.panel && w.placement.rect == *rect && w.placement.scale == scale &&
        w.placement.theme == theme) {
        return {};
    }
    // Recorded before the panel exists. If creation fails, w.panel is empty, so the check above
    // does not take this placement as done and the next paint tries again.
    w.placement = HostedPlacement{*rect, scale, theme};
    w.panel.reset();
    // The workers belong to the MainWindow and not to the panel, so they carry over from one
    // rebuild to the next.
    if (!w.panel_workers) {
        w.panel_workers = quick_controls::make_panel_workers();
    }
    quick_controls::HostedPanelOptions options;
    options.instance = w.instance;
    options.parent = w.window.get();
    options.area = quick_controls::HostedArea{rect->left, rect->top, rect->right, rect->bottom};
    options.host_scale = scale;
    options.light = light;
    options.preferences = dock.preferences;
    options.controls = dock.facts.controls;
    options.workers = w.panel_workers;
    auto made = quick_controls::create_hosted_quick_controls(options, system_clock().now());
    if (!made.ok()) {
        return std::move(made).error().with_context("creating the hosted lighting panel");
    }
    w.panel = std::move(made.value());
    return {};
}

// Keeps the search box font at 13 DIPs for the current scale. The negative height asks for
// character height instead of cell height; at scale 2 it is -26. When the scale is unchanged
// nothing is created.
Result<void> ensure_edit_font(MainWindow& w, double scale) {
    if (w.edit_font && w.edit_font->scale == scale) {
        return {};
    }
    HFONT font = CreateFontW(-round_saturate_i32(13 * scale), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                             FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             CLEARTYPE_QUALITY, DEFAULT_PITCH, L"Segoe UI");
    if (font == nullptr) {
        return {};  // the old font stays
    }
    // The edit control must get the new font before the assignment below deletes the old one; in
    // the other order it would briefly hold a dead handle.
    SendMessageW(w.edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    w.edit_font = EditFont{UniqueGdiObject<HFONT>(font), scale};  // the previous one goes
    return {};
}

// Moves, shows or hides the edit control to follow the painted layout. The rectangle is in DIPs
// relative to the client area and is scaled to pixels here.
Result<void> place_search_box(MainWindow& w, const std::optional<RectDip>& rect, double scale) {
    const bool visible = IsWindowVisible(w.edit) != FALSE;
    if (!rect) {
        if (visible) {
            ShowWindow(w.edit, SW_HIDE);
        }
        return {};
    }
    VELLORA_TRY(ensure_edit_font(w, scale));
    // This record is part of the layout, which paint resets whenever size or scale changes. That
    // forces a fresh placement then, even if the DIP rectangle is equal, because its pixels may
    // differ.
    std::optional<RectDip>& applied = w.state.layout.applied_edit;
    // Visibility has to be tested as well: a box that was hidden and returns to the same rectangle
    // still needs SWP_SHOWWINDOW.
    if (visible && applied && *applied == *rect) {
        return {};
    }
    const int x = round_saturate_i32(rect->left * scale);
    const int y = round_saturate_i32(rect->top * scale);
    const int width = std::max(1, round_saturate_i32((rect->right - rect->left) * scale));
    const int height = std::max(1, round_saturate_i32((rect->bottom - rect->top) * scale));
    if (SetWindowPos(w.edit, nullptr, x, y, width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW) == 0) {
        return win32_failure().with_context("placing the search box");
    }
    applied = *rect;
    return {};
}

// The primary monitor, as the desktop clock sees it; what could not be read stays empty.
desktop_clock::MonitorArea primary_monitor() {
    desktop_clock::MonitorArea area;
    HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (monitor == nullptr || GetMonitorInfoW(monitor, &info) == 0) {
        return area;
    }
    area.work = PixelRect{info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
    area.monitor = PixelRect{info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right,
                             info.rcMonitor.bottom};
    UINT dpi_x = 0;
    UINT dpi_y = 0;
    // The scale keeps its default if the query fails or reports less than 96. A DPI of 144 gives
    // 1.5. The two rectangles above are kept either way.
    if (SUCCEEDED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y)) && dpi_x >= 96) {
        area.scale = dpi_x / 96.0;
    }
    return area;
}

// The weekday follows SYSTEMTIME, where 0 is Sunday.
desktop_clock::ClockTime local_clock_time() {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    return desktop_clock::ClockTime{st.wYear,
                                    static_cast<std::uint8_t>(st.wMonth),
                                    static_cast<std::uint8_t>(st.wDay),
                                    static_cast<std::uint8_t>(st.wDayOfWeek),
                                    static_cast<std::uint8_t>(st.wHour),
                                    static_cast<std::uint8_t>(st.wMinute)};
}

// Ranges from 0 to 1439; 13:05 gives 785. tick_main_window compares it with the stored minute to
// notice when the clock must be redrawn.
std::uint16_t minute_of_day() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return static_cast<std::uint16_t>(now.wHour * 60 + now.wMinute);
}

int local_month() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return now.wMonth;
}

// Only the Appearance section of an enabled dock shows particles.
SeasonStripPainter season_strip_for(const MainWindow& w, const MainWindowDock& dock, double scale) {
    // Elsewhere an empty painter is returned. The elapsed seconds come from w.season_seconds, so a
    // caller can supply its own time base.
    if (w.state.page != SettingsFeature::Dock || w.state.section != SettingsSection::Appearance ||
        !dock.facts.sync.dock_enabled) {
        return {};
    }
    return season_strip_painter(w.season_seconds(system_clock().now()), scale);
}

// Draws the whole view into an offscreen surface, copies the invalid part to the window, then
// applies what the view asked for: icon reads, search box position and hosted panel. The first
// failing step ends the paint with its error.
Result<void> paint(MainWindow& w, const MainWindowDock& dock) {
    HWND hwnd = w.window.get();
    // Lowered before any return, so that no path out of this function leaves the flag set.
    w.state.paint_pending = false;
    RECT client{};
    if (GetClientRect(hwnd, &client) == 0) {
        return win32_failure().with_context("reading the settings window's size");
    }
    const std::int32_t width = client.right - client.left;
    const std::int32_t height = client.bottom - client.top;
    if (width < 2 || height < 2 || IsIconic(hwnd) != 0) {
        // Nothing can be drawn, but the region still has to be validated, or Windows would keep
        // generating WM_PAINT.
        ValidateRect(hwnd, nullptr);
        return {};
    }
    const double scale = main_window_scale(hwnd);
    // The surface and the scaled view resources are replaced together. Both are built before the
    // emplace, so a failure leaves the previous set in place, and the mismatch makes the next
    // paint try again.
    if (!w.resources || w.resources->width != width || w.resources->height != height ||
        w.resources->scale != scale) {
        VELLORA_ASSIGN_OR_RETURN(auto surface,
                                 graphics::CanvasSurface::create(width, height, false));
        VELLORA_ASSIGN_OR_RETURN(auto view, build_view_resources(scale, w.logo));
        w.resources.emplace(
            MainWindowResources{std::move(surface), std::move(view), width, height, scale});
        // The old layout was measured for another size or scale. Dropping it also forgets the
        // applied search box rectangle, so place_search_box positions the control again.
        w.state.layout = MainWindowLayout{};
    }

    ViewInputs inputs;
    inputs.sync = dock.facts.sync;
    inputs.preferences = dock.preferences;
    inputs.controls = dock.facts.controls;
    inputs.defaults = dock.facts.defaults;
    inputs.pins = dock.facts.pins;
    inputs.corner_radius = dock.corner_radius;
    inputs.horizontal_padding = dock.horizontal_padding;
    inputs.month = static_cast<std::uint8_t>(local_month());
    inputs.catalog_outstanding = w.catalogue_job.busy();
    // This describes the panel as left by earlier paints. One created at the end of this paint is
    // first seen by the next.
    if (w.panel) {
        const quick_controls::QuickControlsPanel& p =
            quick_controls::quick_controls_state(*w.panel);
        inputs.lamp = quick_controls::lighting_page_snapshot(p);
        inputs.panel_exists = true;
        inputs.panel_height = static_cast<float>(p.frame.height);
    }
    inputs.monitor = primary_monitor();
    inputs.clock_time = local_clock_time();

    // Must happen before drawing: the lookup below hands out raw handles owned by this cache, and
    // clearing it later would destroy icons still waiting in icon_placements.
    if (w.icon_cache.size() > kIconCacheLimit) {
        w.icon_cache.clear();  // destroys every icon; the page asks again for what it shows
    }
    const IconLookup icons = [&w](std::string_view key) -> std::optional<CachedIcon> {
        const auto found = w.icon_cache.find(key);
        if (found == w.icon_cache.end()) {
            return std::nullopt;
        }
        return CachedIcon{reinterpret_cast<graphics::NativeIconHandle>(found->second.get())};
    };
    const ViewPalette palette = view_palette(dock.facts.sync.light_theme);
    const SeasonStripPainter season_strip = season_strip_for(w, dock, scale);
    MainWindowViewResult result;
    auto drawn = w.resources->surface.draw(
        std::nullopt, packed_color(palette.window_background), [&](graphics::Canvas& canvas) {
            result = paint_main_window_view(canvas, w.resources->view, w.state, inputs, icons,
                                            season_strip);
            // Icons are drawn after the view, so they lie on top of it. Positions are scaled to
            // device pixels here, and a single size taken from the width is passed, with at least
            // one pixel.
            for (const IconPlacement& p : result.icon_placements) {
                canvas.draw_native_icon(
                    p.icon, round_saturate_i32(p.left * scale), round_saturate_i32(p.top * scale),
                    std::max(1, round_saturate_i32((p.right - p.left) * scale)));
            }
        });
    if (!drawn.ok()) {
        return std::move(drawn).error().with_context("painting the settings window");
    }

    // Drawing is finished by now, so the window goes straight from old to new content. BeginPaint
    // validates the region and limits the copy to it; EndPaint runs before the copy's result is
    // checked, so the pair is kept on failure too.
    PAINTSTRUCT ps{};
    if (HDC dc = BeginPaint(hwnd, &ps); dc != nullptr) {
        auto copied = graphics::blit_render_target(w.resources->surface.target(), dc, ps.rcPaint);
        EndPaint(hwnd, &ps);
        if (!copied.ok()) {
            return std::move(copied).error().with_context("copying the settings window");
        }
    }
    // The child windows are moved only after the copy, using the rectangles from this same paint,
    // so they match the picture beneath them.
    start_icon_workers(w, result.icon_requests);
    VELLORA_TRY(place_search_box(w, result.edit, scale));
    return host_lighting_panel(w, result.panel, scale, dock, dock.facts.sync.light_theme);
}

// The extra element is for the terminator. wchar_t is 16 bits on Windows, which lets the buffer be
// viewed as UTF-16; text that is not valid UTF-16 is converted lossily instead of failing. An
// empty box or a failed read gives an empty string.
std::string search_box_text(HWND edit) {
    wchar_t buffer[kSearchLimit + 1] = {};
    const int n = GetWindowTextW(edit, buffer, kSearchLimit + 1);
    const std::u16string_view units(reinterpret_cast<const char16_t*>(buffer),
                                    static_cast<std::size_t>(std::max(n, 0)));
    return utf16_to_utf8_lossy(units);
}

}  // namespace

// A caller may inject its own reader and catalogue starter; a null one falls back to the detached
// threads above. The second argument to icons identifies a request by its path.
MainWindow::MainWindow(IconReader::Starter reader, CatalogueStarter catalogue)
    : icons(reader ? std::move(reader) : IconReader::Starter(default_icon_reader),
            [](const shell::IconReadRequest& r) -> const std::string& { return r.path; }),
      start_catalogue(catalogue ? std::move(catalogue) : CatalogueStarter(default_catalogue)) {}

MainWindow::~MainWindow() {
    // The panel's child window goes before its parent.
    panel.reset();
    if (window) {
        SetWindowLongPtrW(window.get(), GWLP_USERDATA, 0);
    }
}

// A DPI below 97, including the 0 returned for an invalid window, counts as 96. The result is
// therefore at least 1.0 and can be used as a divisor; 120 gives 1.25.
double main_window_scale(HWND window) noexcept {
    UINT dpi = GetDpiForWindow(window);
    if (dpi < 97) {
        dpi = 96;
    }
    return dpi / 96.0;
}

void repaint_main_window(MainWindow& w) {
    if (w.window) {
        windowing::request_repaint(w.window.get(), w.state.paint_pending);
    }
}

// Builds the window hidden, finishes its setup and then shows it. The MainWindow owns each piece
// as it is made, so an early error return releases what exists so far.
Result<std::unique_ptr<MainWindow>> create_settings_window(const MainWindowOptions& options) {
    auto w = std::make_unique<MainWindow>(options.icon_reader, options.catalogue);
    w->instance = options.instance;
    w->panel_workers = options.panel_workers;
    w->season_seconds = options.season_seconds;
    // The default time base counts seconds from this window's creation and gives 0 for an earlier
    // instant.
    if (!w->season_seconds) {
        const Instant made = system_clock().now();
        w->season_seconds = [made](Instant now) {
            return now > made ? std::chrono::duration<double>(now - made).count() : 0.0;
        };
    }

    const auto& logo = options.logo_png;
    // The size is passed to the icon call as a DWORD, so anything larger is refused before the
    // cast could cut it short.
    if (logo.empty() || logo.size() > std::numeric_limits<DWORD>::max()) {
        return Error::from_win32(ERROR_INVALID_DATA, "the program's logo is missing");
    }
    const int icon_side = std::max(1, round_saturate_i32(32 * options.scale));
    // The API takes a non-const pointer but only reads the bytes.
    w->icon.reset(
        CreateIconFromResourceEx(const_cast<PBYTE>(logo.data()), static_cast<DWORD>(logo.size()),
                                 TRUE, kIconFormatVersion, icon_side, icon_side, LR_DEFAULTCOLOR));
    if (!w->icon) {
        return win32_failure().with_context("making the settings window's icon");
    }
    // Unlike the icon, the bitmap is optional: a decoding error is swallowed and creation goes on.
    auto decoded = graphics::decode_logo_bitmap(logo);
    if (decoded.ok()) {
        w->logo = std::move(decoded.value());  // without it the Home page shows no logo
    }

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = settings_window_proc;
    wc.hInstance = options.instance;
    wc.hIcon = w->icon.get();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kMainWindowClass;
    // The class stays registered for the life of the process, so a second settings window finds it
    // already there, which is fine.
    if (RegisterClassExW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return win32_failure().with_context("registering the settings window's class");
    }

    const PixelRect& work = options.work_area;
    // At least 1, so the clamps below have a valid range even for an empty work area. With a 1920
    // by 1040 area at scale 1.5, the width is 1440 and the height is cut from 1080 to 1040, which
    // centres the window at offset 240, 0.
    const auto work_width = static_cast<std::int32_t>(std::max<std::int64_t>(work.width(), 1));
    const auto work_height = static_cast<std::int32_t>(std::max<std::int64_t>(work.height(), 1));
    const std::int32_t width = std::clamp(round_saturate_i32(960 * options.scale), 1, work_width);
    const std::int32_t height = std::clamp(round_saturate_i32(720 * options.scale), 1, work_height);
    const std::int32_t x = work.left + (work_width - width) / 2;
    const std::int32_t y = work.top + (work_height - height) / 2;

    // The window procedure is already called during this call, before w->window is set. It copes
    // because it relies only on the HWND and its user data.
    HWND hwnd = CreateWindowExW(WS_EX_APPWINDOW, kMainWindowClass, kMainWindowTitle, kWindowStyle,
                                x, y, width, height, nullptr, nullptr, options.instance, nullptr);
    if (hwnd == nullptr) {
        return win32_failure().with_context("creating the settings window");
    }
    w->window.reset(hwnd);

    // Created without WS_VISIBLE and at a dummy size; place_search_box gives it its real rectangle
    // and shows it once a paint asks for it.
    w->edit = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0, 20, 20,
                              hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSearchEditId)),
                              options.instance, nullptr);
    if (w->edit == nullptr) {
        return win32_failure().with_context("creating the search box");  // the window goes too
    }
    SendMessageW(w->edit, EM_LIMITTEXT, kSearchLimit, 0);
    SendMessageW(w->edit, EM_SETCUEBANNER, 0, reinterpret_cast<LPARAM>(kSearchCue));

    // Set on the window itself, because wc.hIcon has no effect when the class was already
    // registered.
    SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(w->icon.get()));
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(w->icon.get()));
    windowing::set_dwm_attribute(hwnd, windowing::kDwmWindowCornerPreference, kDwmCornerRound);

    w->state.page = options.page;
    // Stored before the window is shown, so that its frame and search box start in the right
    // theme.
    store_theme(hwnd, options.light);
    ShowWindow(hwnd, IsIconic(hwnd) != 0 ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(hwnd);
    w->state.paint_pending = InvalidateRect(hwnd, nullptr, FALSE) != 0;
    return w;
}

// Handles messages the system sends directly. Work that needs the MainWindow is posted as a
// private message and picked up by on_main_window_message. WM_PAINT is not drawn here, so it has
// to reach that function first.
LRESULT CALLBACK settings_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_SIZE:
            PostMessageW(window, kMainWindowRelayout, 0, 0);
            return DefWindowProcW(window, message, wparam, lparam);
        case WM_CLOSE:
            // Returning 0 keeps DefWindowProcW from destroying the window. The request comes back
            // as a CloseWindow action, and the caller decides.
            PostMessageW(window, kMainWindowCloseRequest, 0, 0);
            return 0;
        case WM_ERASEBKGND:
            // Claims the background is erased; paint covers the client area, and a separate erase
            // would flicker.
            return 1;
        // A window without a caption would maximize over the taskbar, so the limits come from the
        // work area of its monitor.
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
            MONITORINFO monitor{};
            monitor.cbSize = sizeof(monitor);
            HMONITOR handle = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
            if (info == nullptr || handle == nullptr || GetMonitorInfoW(handle, &monitor) == 0) {
                return DefWindowProcW(window, message, wparam, lparam);
            }
            const RECT& work = monitor.rcWork;
            const LONG max_width = work.right - work.left;
            const LONG max_height = work.bottom - work.top;
            info->ptMaxSize = {max_width, max_height};
            // The position is relative to the monitor, not the desktop. With a 60 pixel taskbar at
            // the left it is 60, 0 on whichever monitor the window is.
            info->ptMaxPosition = {work.left - monitor.rcMonitor.left,
                                   work.top - monitor.rcMonitor.top};
            const double scale = main_window_scale(window);
            // The minimum must not exceed the work area. At scale 2 the wanted width is 1640, but
            // on a screen 1366 wide it becomes 1366.
            info->ptMinTrackSize = {std::min<LONG>(round_saturate_i32(820 * scale), max_width),
                                    std::min<LONG>(round_saturate_i32(640 * scale), max_height)};
            return 0;
        }
        case WM_NCCALCSIZE:
            // Leaving the proposed rectangle untouched makes the whole window client area, so the
            // system draws no border or title bar. WM_NCHITTEST below gives moving and sizing
            // back.
            return 0;
        case WM_NCHITTEST: {
            RECT rect{};
            if (GetWindowRect(window, &rect) == 0) {
                return DefWindowProcW(window, message, wparam, lparam);
            }
            const double scale = main_window_scale(window);
            // Screen coordinates, which may be negative on a monitor left of the primary one,
            // become DIPs from the window's corner. That corner is also the client origin, since
            // there is no frame.
            const auto x = static_cast<float>((GET_X_LPARAM(lparam) - rect.left) / scale);
            const auto y = static_cast<float>((GET_Y_LPARAM(lparam) - rect.top) / scale);
            const auto w = static_cast<float>((rect.right - rect.left) / scale);
            const auto h = static_cast<float>((rect.bottom - rect.top) / scale);
            // Indexed by the value of main_window_frame_hit, so the order here must follow that
            // enumeration, and a new value there needs an entry here.
            static constexpr std::array<LRESULT, 10> kCodes{
                HTCLIENT, HTCAPTION, HTLEFT,     HTRIGHT,      HTTOP,
                HTBOTTOM, HTTOPLEFT, HTTOPRIGHT, HTBOTTOMLEFT, HTBOTTOMRIGHT};
            return kCodes[static_cast<std::size_t>(
                main_window_frame_hit(x, y, w, h, IsZoomed(window) != 0))];
        }
        case WM_COMMAND:
            if (HIWORD(wparam) == EN_CHANGE && LOWORD(wparam) == kSearchEditId) {
                PostMessageW(window, kMainWindowSearchChanged, 0, 0);
                return 0;
            }
            return DefWindowProcW(window, message, wparam, lparam);
        // The text background and the returned brush use the same colour, so the text blends into
        // the rest of the box.
        case WM_CTLCOLOREDIT: {
            const bool light = stored_light(window);
            HDC dc = reinterpret_cast<HDC>(wparam);
            SetTextColor(dc, light ? RGB(24, 26, 31) : RGB(244, 244, 246));
            SetBkColor(dc, light ? RGB(255, 255, 255) : RGB(39, 39, 46));
            return reinterpret_cast<LRESULT>(edit_brush(light));
        }
        case WM_DPICHANGED: {
            const auto* suggested = reinterpret_cast<const RECT*>(lparam);
            if (suggested != nullptr) {
                // Taking the suggested rectangle keeps the window's apparent size on the new
                // monitor. The next paint notices the new scale and rebuilds its resources.
                SetWindowPos(window, nullptr, suggested->left, suggested->top,
                             suggested->right - suggested->left, suggested->bottom - suggested->top,
                             SWP_NOZORDER | SWP_NOACTIVATE);
            }
            return 0;
        }
        default:
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

// Translates one message into a call on the portable handlers, with coordinates in DIPs. An empty
// optional means the caller has nothing to do; otherwise it must carry out the action.
Result<std::optional<MainWindowAction>> on_main_window_message(MainWindow& w, const MSG& msg,
                                                               const MainWindowDock& dock) {
    WinHost host(w);
    MainWindowState& s = w.state;
    const DockFacts& facts = dock.facts;
    const double scale = main_window_scale(w.window.get());
    switch (msg.message) {
        case WM_PAINT:
            VELLORA_TRY(paint(w, dock));
            return std::optional<MainWindowAction>{};
        case WM_KEYDOWN: {
            auto action =
                on_main_window_key(s, static_cast<std::uint32_t>(msg.wParam), facts, host);
            host.repaint();
            return action;
        }
        case WM_MOUSEMOVE: {
            const graphics::PointF p = client_dip(msg.lParam, scale);
            auto action = on_main_window_mouse_move(s, p.x, p.y, host);
            // One WM_MOUSELEAVE uses up the tracking request, so it is armed again on each move.
            TRACKMOUSEEVENT track{};
            track.cbSize = sizeof(track);
            track.dwFlags = TME_LEAVE;
            track.hwndTrack = w.window.get();
            TrackMouseEvent(&track);
            return action;
        }
        case WM_LBUTTONDOWN: {
            const graphics::PointF p = client_dip(msg.lParam, scale);
            return on_main_window_button_down(s, p.x, p.y, facts, host);
        }
        case WM_LBUTTONUP: {
            const graphics::PointF p = client_dip(msg.lParam, scale);
            return on_main_window_button_up(s, p.x, p.y, facts, host);
        }
        case WM_MOUSEWHEEL: {
            // Unlike the other mouse messages, the wheel reports screen coordinates, so client_dip
            // cannot be used. A delta of -240 gives -2 notches.
            POINT screen{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
            ScreenToClient(w.window.get(), &screen);
            const auto notches =
                static_cast<std::int32_t>(GET_WHEEL_DELTA_WPARAM(msg.wParam) / 120);
            on_main_window_wheel(s, static_cast<float>(screen.x / scale),
                                 static_cast<float>(screen.y / scale), notches, host);
            return std::optional<MainWindowAction>{};
        }
        case WM_CAPTURECHANGED:
            return on_main_window_capture_lost(s, host);
        case WM_MOUSELEAVE:
            on_main_window_mouse_leave(s, host);
            return std::optional<MainWindowAction>{};
        case kMainWindowRelayout:
            host.repaint();
            return std::optional<MainWindowAction>{};
        case kMainWindowSearchChanged:
            // The text is read now and not when the change was posted, so after several quick
            // edits each message sees the latest text.
            on_search_text(s, search_box_text(w.edit), facts.pins, host);
            return std::optional<MainWindowAction>{};
        case kMainWindowCloseRequest:
        case WM_CLOSE:
            return std::optional<MainWindowAction>{
                MainWindowAction{main_window_action::CloseWindow{}}};
        default:
            return std::optional<MainWindowAction>{};
    }
}

// Periodic work outside painting: moves the clock and particles on, ticks the hosted panel and
// takes in finished worker results. It asks for repaints only when something visible changed or is
// animated.
Result<void> tick_main_window(MainWindow& w, Instant now, const MainWindowDock& dock) {
    WinHost host(w);
    MainWindowState& s = w.state;
    HWND hwnd = w.window.get();
    const bool iconic = IsIconic(hwnd) != 0;
    // Repaints once per minute change, and not while minimized; the stored minute then still
    // differs on restore, so the clock catches up at the next tick.
    if (s.page == SettingsFeature::Widgets && !iconic) {
        const std::uint16_t minute = minute_of_day();
        if (s.clock_minute != minute) {
            s.clock_minute = minute;
            host.repaint();
        }
    }
    end_drags_without_capture(s, host);
    if (dock.facts.sync.dock_enabled && dock.facts.season != appearance::SeasonKind::Off &&
        s.page == SettingsFeature::Dock && s.section == SettingsSection::Appearance && !iconic) {
        host.repaint();  // the preview strip's particles move
    }
    if (w.panel) {
        auto ticked = quick_controls::tick_quick_controls(*w.panel, now);
        if (!ticked.ok()) {
            host.drop_hosted_panel();  // the next paint makes it again
        } else if (auto summary = hosted_lamp_summary(*w.panel);
                   summary && summary != s.lamp_summary) {
            // Only a new, non-empty summary gets here. When the panel leaves the lamp view, the
            // last summary stays.
            s.lamp_summary = std::move(summary);
            host.repaint();
        }
    }
    // Gathers the replies of one tick into a single repaint.
    bool arrived = false;
    w.icons.drain([&](shell::IconReadReply reply) {
        w.icon_cache.insert_or_assign(std::move(reply.key), std::move(reply.icon));
        arrived = true;
    });
    if (arrived) {
        host.repaint();
    }
    // Runs after the drain, so the cache size and the outstanding count already include the
    // replies just taken in.
    if (s.page == SettingsFeature::Dock && s.section == SettingsSection::Pins) {
        const auto more = next_catalog_icon_requests(
            s, [&w](std::string_view key) { return w.icon_cache.contains(key); },
            w.icon_cache.size(), w.icons.outstanding());
        if (!more.empty()) {
            start_icon_workers(w, more);
        }
    }
    shell::AppCatalog catalogue;
    if (w.catalogue_job.poll(catalogue) == JobPoll::Ready) {
        s.catalog = std::move(catalogue);
        // The shown lists derive from s.catalog, so they must be rebuilt once it is replaced and
        // before the repaint.
        refilter_app_lists(s, dock.facts.pins);
        host.repaint();
    }
    return {};
}

// Updates the window's own theme flag and dark frame first, then lets the portable overload bring
// the state in line with the dock's facts.
void apply_main_window_sync(MainWindow& w, const MainWindowDock& dock) {
    WinHost host(w);
    store_theme(w.window.get(), dock.facts.sync.light_theme);
    apply_main_window_sync(w.state, dock.facts, host);
}

void show_main_window(MainWindow& w) {
    HWND hwnd = w.window.get();
    ShowWindow(hwnd, IsIconic(hwnd) != 0 ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(hwnd);
    repaint_main_window(w);
}

void switch_main_window_page(MainWindow& w, SettingsFeature page) {
    WinHost host(w);
    switch_main_window_page(w.state, page, host);
}

void dispatch_hosted_panel_message(MainWindow& w, const MSG& msg) {
    if (!w.panel) {
        return;
    }
    quick_controls::dispatch_hosted_quick_controls(*w.panel, msg, [&w] { repaint_main_window(w); });
}

// Null while no panel is hosted. Do not keep the handle: host_lighting_panel may replace the panel
// during any paint.
HWND hosted_panel_window(const MainWindow& w) noexcept {
    return w.panel ? quick_controls::quick_controls_hwnd(*w.panel) : nullptr;
}

}  // namespace vellora::app_window
